#include "hosts/common/typematic.h"

#include "services/keyboard_state.h"

void Typematic::repeatDue(int64_t nowMicros, const Sink& sink) {
    if (!repeating_) return;
    // After a long stall the BIOS buffer would have filled up: give no more
    // than it holds, then carry on from now.
    for (int given = 0; repeatAt_ <= nowMicros; ++given) {
        if (given == kKeyboardBufferSize) {
            repeatAt_ = nowMicros + kTypematicPeriodMicros;
            break;
        }
        sink(key_);
        repeatAt_ += kTypematicPeriodMicros;
    }
}
