/*
 * Looks up a keypad key in one table that holds both its meanings.
 */
#include "hosts/common/pc_keys.h"

namespace {

struct KeypadKey {
    char digit;
    uint8_t arrowScan;  // 0: no keystroke with NumLock off
};
constexpr KeypadKey kKeypad[kKeypadKeys] = {
    {'1', 0}, {'2', kScanDown}, {'3', 0}, {'4', kScanLeft}, {'5', 0}, {'6', kScanRight},
    {'7', 0}, {'8', kScanUp},   {'9', 0}, {'0', 0},         {'.', 0},
};

}  // namespace

// i is not checked and must be 0 to 10; 1 gives '2' or the down arrow.
std::optional<Keystroke> keypadKeystroke(int i, bool numLock) {
    const KeypadKey& k = kKeypad[i];
    if (numLock) return character(k.digit);
    if (k.arrowScan) return extended(k.arrowScan);
    return std::nullopt;
}
