// What holds of the game state at the end of every tick, whatever was
// typed: flags are flags, the cars and the figures are where they can be.
#pragma once

#include <string>

#include "state/game_state.h"

// Reads the global game state without changing it and reports the first broken rule as text. Flags
// are tested before the rules that add them up, because a sum of 1 proves "exactly one" only when
// each term is 0 or 1. The player and the guard are then each held to one of two sets of
// positions, riding a car or on foot.
inline bool isFlag(int v) { return v == 0 || v == 1; }

// Returns what is wrong with the state, or an empty string.
inline std::string stateInconsistency() {
    for (const Car* c : {&game.leftCar, &game.rightCar}) {
        for (int v :
             {c->movingUp, c->movingDown, c->doorsOpen, c->doorsClosing, c->ready, c->headingUp, c->headingDown})
            if (!isFlag(v)) return "a car flag is not 0 or 1";
        if (c->headingUp + c->headingDown != 1) return "a car without exactly one heading";
        // A sum of 0 is allowed: the car is at rest.
        if (c->movingUp + c->movingDown + c->doorsOpen + c->doorsClosing > 1) return "a car doing two things";
        if (c->floor < 0 || c->floor > 6) return "a car off the floors";
    }
    for (const auto& row : game.callTable)
        for (int v : row)
            if (!isFlag(v)) return "a call flag is not 0 or 1";
    for (int v : game.gemTaken)
        if (!isFlag(v)) return "a gem flag is not 0 or 1";
    for (int v : {game.playerWalkingLeft, game.playerWalkingRight, game.playerInLeftCar, game.playerInRightCar,
                  game.allGemsTaken, game.guardWalkingLeft, game.guardWalkingRight, game.guardInLeftCar,
                  game.guardInRightCar, game.gameActive, game.playAgain})
        if (!isFlag(v)) return "a flag is not 0 or 1";

    const int pf = game.playerFloor;
    if (pf < 0 || pf > 6) return "the player off the floors";
    if (game.playerWalkingLeft && game.playerWalkingRight) return "the player walks both ways";
    if (game.playerInLeftCar && game.playerInRightCar) return "the player in both cars";
    if (game.playerInLeftCar || game.playerInRightCar) {
        const Car& car = game.playerInLeftCar ? game.leftCar : game.rightCar;
        if (game.playerX != (game.playerInLeftCar ? 140 : 500)) return "the rider is not in the car";
        // A rider is drawn three rows higher than a player on foot: on floor 4, y is 227 in the
        // car and 230 in the hallway.
        if (car.floor != pf || game.playerY != 50 * pf + 27) return "the rider's floor is not the car's";
    } else if (game.gameActive == 1) {
        // On foot the position counts only while a game is active; x must be even, from 170 to
        // 470.
        if (game.playerX < 170 || game.playerX > 470 || game.playerX % 2) return "the player off the hallway";
        if (game.playerY != 50 * pf + 30) return "the player's y is not the floor's";
    }

    const int gf = game.guardFloor;
    if (gf < 0 || gf > 6) return "the guard off the floors";
    if (game.guardInLeftCar && game.guardInRightCar) return "the guard in both cars";
    if (game.guardInLeftCar || game.guardInRightCar) {
        const Car& car = game.guardInLeftCar ? game.leftCar : game.rightCar;
        if (game.guardWalkingLeft || game.guardWalkingRight) return "the guard walks in a car";
        if (game.guardX != (game.guardInLeftCar ? 140 : 500)) return "the guard is not in its car";
        // On floor 2 the guard's y is 134 in a car and 137 on foot.
        if (car.floor != gf || game.guardY != 50 * gf + 34) return "the guard's floor is not its car's";
    } else {
        // Unlike the player, who may stand still, a guard on foot has exactly one direction set.
        if (game.guardWalkingLeft + game.guardWalkingRight != 1) return "the guard on foot walks no way";
        if (game.guardX < 168 || game.guardX > 472 || game.guardX % 2) return "the guard off its hallway";
        if (game.guardY != 50 * gf + 37) return "the guard's y is not the floor's";
    }
    return {};
}
