// What must hold of a car record at the end of every tick, whatever the
// calls: flags of 0 or 1, one heading, one thing at a time, and a step in the
// range of what the car is doing.
#pragma once

#include <string>

#include "state/game_state.h"

// What is wrong with the car, or an empty string.
inline std::string carFault(const Car& c) {
    for (int flag : {c.movingUp, c.movingDown, c.doorsOpen, c.doorsClosing, c.ready, c.headingUp, c.headingDown})
        if (flag != 0 && flag != 1) return "a car flag is not 0 or 1";
    if (c.headingUp + c.headingDown != 1) return "a car without exactly one heading";
    if (c.movingUp + c.movingDown + c.doorsOpen + c.doorsClosing > 1) return "a car doing two things";
    if (c.floor < kTopFloor || c.floor > kBottomFloor) return "a car off the floors";
    if (c.movingUp == 1 || c.movingDown == 1) {
        if (c.step < 1 || c.step > 50) return "a travel step out of 1 .. 50";
        if (c.ready != 0) return "a travelling car ready to decide";
        if (c.movingUp == 1 && c.floor == kTopFloor) return "travelling up from the top floor";
        if (c.movingDown == 1 && c.floor == kBottomFloor) return "travelling down from the bottom floor";
    } else if (c.doorsOpen == 1) {
        if (c.step < 0 || c.step > 66) return "an opening step out of 0 .. 66";
    } else if (c.doorsClosing == 1) {
        if (c.step < 1 || c.step > 19) return "a closing step out of 1 .. 19";
    } else if (c.step != 1 || c.ready != 1) {
        return "a car at rest not at step 1 and ready";
    }
    return {};
}
