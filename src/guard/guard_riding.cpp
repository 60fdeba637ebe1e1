#include <cstdlib>

#include "elevators/call_table.h"
#include "elevators/car.h"
#include "guard/guard.h"
#include "scene/figures.h"
#include "scene/shaft.h"
#include "services/graphics.h"
#include "state/game_state.h"

namespace {

constexpr int16_t kLeaveWider = 10;
constexpr int16_t kCarFigure = 2;  // half the width erased of the figure in a car

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A car request for floor index k in the guard's car; one already set is
// neither set again nor relit.
void requestFloor(const Shaft& s, int k) {
    auto& flag = game.callTable[callRow(k)][s.car.requestColumn];
    if (flag != 0) return;
    flag = 1;
    drawRequestLamp(s, Colour::yellow, static_cast<int16_t>(k));
}

// The topmost and bottom-most floor index requested in the guard's car; 7,
// below the bottom floor, when nothing is.
int topRequest(const Shaft& s) { return floorOfRow(highestFlaggedFloor(s.car.requestColumn)); }
int bottomRequest(const Shaft& s) { return floorOfRow(lowestFlaggedFloor(s.car.requestColumn)); }
bool noRequest(const Shaft& s) { return highestFlaggedFloor(s.car.requestColumn) == 0; }

// The player walks a hallway: ask for the player's floor when it lies in the
// car's direction of service, and step out there.
void towardWalkingPlayer(const Shaft& s, const Car& own) {
    const int pf = game.playerFloor, gf = game.guardFloor;
    if (std::abs(pf - gf) <= 1 || noRequest(s)) {
        if ((own.headingUp == 1 && pf <= gf) || (own.headingDown == 1 && pf >= gf)) requestFloor(s, pf);
    }
    if (pf == gf && doorsWiderThan(own, kLeaveWider)) guardLeaveCar(s);
}

// The player rides the other car: head where that car is going, and step
// out to meet it.
void towardRidingPlayer(const Shaft& s, const Car& own, const Car& other) {
    const int pf = game.playerFloor, gf = game.guardFloor;
    if (pf == gf && other.movingUp == 0 && other.movingDown == 0) {
        requestFloor(s, gf);  // it stands here
    } else if (own.movingDown == 1 && other.movingUp == 1 &&
               (pf == gf + 2 || pf == gf + 3 || (pf < gf && bottomRequest(s) > gf + 1))) {
        requestFloor(s, gf + 1);  // stop on the way down to meet it
    } else if (own.movingUp == 1 && other.movingDown == 1 &&
               (pf == gf - 2 || pf == gf - 3 || (pf > gf && topRequest(s) < gf - 1))) {
        requestFloor(s, gf - 1);  // stop on the way up to meet it
    } else if (noRequest(s) && pf > gf) {
        requestFloor(s, kBottomFloor);  // nothing asked yet: all the way down toward it
    } else if (noRequest(s) && pf < gf) {
        requestFloor(s, kTopFloor);  // nothing asked yet: all the way up toward it
    }

    if (!doorsWiderThan(own, kLeaveWider)) return;
    const int top = topRequest(s), bottom = bottomRequest(s);
    // Step out to meet the player when the other car climbs toward this floor
    // from one to three floors below, or comes down to it from one to three
    // above; when it stands here with its doors moving; or when this car is
    // asked away from the player: above while the player is below, or below
    // (which, reading 7 when nothing is asked, also holds for an empty panel)
    // while the player is above.
    const bool leave = (other.movingUp == 1 && between(pf - gf, 1, 3)) ||
                       (other.movingDown == 1 && between(gf - pf, 1, 3)) ||
                       (pf == gf && (other.doorsOpen == 1 || other.doorsClosing == 1)) || (top < gf && gf < pf) ||
                       (pf < gf && gf < bottom);
    if (leave) guardLeaveCar(s);
}

}  // namespace

void guardRide(const Shaft& s) {
    const Car& own = carOf(s);
    const Car& other = carOf(otherShaft(s));
    if (inHallway(game.playerX)) {
        towardWalkingPlayer(s, own);
    } else if (game.*otherShaft(s).car.playerRides == 1) {
        towardRidingPlayer(s, own, other);
    } else if (game.*s.car.playerRides == 1) {
        zapPlayerInCar(s);
    }
    // The opening doors have just painted the car's middle columns black over
    // the guard: show it again.
    if (own.doorsOpen == 1 && own.step == 3) drawGuard(Colour::lightGreen);
}

void guardLeaveCar(const Shaft& s) {
    game.*s.car.guardRides = 0;
    setColour(Colour::black);
    fillRect(static_cast<int16_t>(s.doorX - kCarFigure), static_cast<int16_t>(s.doorX + kCarFigure),
             static_cast<int16_t>(game.guardY - 9), static_cast<int16_t>(game.guardY + 10));
    game.*s.guard.leaveWalking = 1;
    game.*s.guard.leaveTurnX = otherShaft(s).landing;
    game.guardX = s.landing;
    game.guardY = static_cast<int16_t>(game.guardY + 3);
}
