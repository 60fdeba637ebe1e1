#include "programs/session/script_feed.h"

#include "services/keyboard_state.h"

bool ScriptFeed::feedUpTo(long read) {
    for (; next_ < lines_.size() && lines_[next_].read <= read; ++next_) {
        if (!lines_[next_].key) return true;  // END stays the next line: nothing is fed after it
        pushKeystroke(*lines_[next_].key);
    }
    return false;
}

bool ScriptFeed::feedNext() {
    if (exhausted() || !lines_[next_].key) return false;
    pushKeystroke(*lines_[next_++].key);
    return true;
}
