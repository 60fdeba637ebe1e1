// The one record of everything that changes during a run. Every part of the
// game reads and writes it directly. Fields are 16-bit signed unless noted;
// a flag holds 0 or 1.
// Called by the game loop, the player, the guard, the screens, the elevators,
// the scene, the libretro core, the session, the build's tools, the benchmarks
// and the tests.
#pragma once

#include <cstdint>

#include "services/screen.h"

// One elevator car. `floor` keeps the floor of departure during travel.
struct Car {
    int16_t floor = 0;     // floor index, 0 top .. 6 bottom
    int16_t step = 1;      // 1 at rest; 1..50 travelling; 0..66 opening and held; 19..1 closing
    int16_t movingUp = 0;  // travelling toward floor index 0
    int16_t movingDown = 0;
    int16_t doorsOpen = 0;  // opening or held open
    int16_t doorsClosing = 0;
    int16_t ready = 1;      // not travelling: the dispatcher may decide
    int16_t headingUp = 0;  // direction of service; exactly one of the two is 1
    int16_t headingDown = 0;
};

// Hall calls and car requests: row = floor number (1 bottom .. 7 top; row 0 unused).
enum CallColumn : int { leftCarRequest = 0, upCall = 1, downCall = 2, rightCarRequest = 3 };
using CallTable = uint8_t[8][4];

constexpr int kFloors = 7;
constexpr int16_t kTopFloor = 0, kBottomFloor = 6;

// The call table's row of floor index f, and the floor index of row r: the
// table counts floors from the bottom, the screen from the top.
constexpr int callRow(int f) { return kFloors - f; }
constexpr int16_t floorOfRow(int r) { return static_cast<int16_t>(kFloors - r); }

struct GameState {
    // The elevators.
    Car leftCar{.headingUp = 1};
    Car rightCar{.headingDown = 1};

    // Calls.
    CallTable callTable = {};
    int16_t lowestUpCall = 0;
    int16_t highestDownCall = 0;
    int16_t scanFloor = 0;

    // The player; (playerX, playerY) is the centre of the figure's head.
    int16_t playerX = 0;
    int16_t playerY = 0;
    int16_t playerFloor = 0;
    int16_t playerWalkingLeft = 0;
    int16_t playerWalkingRight = 0;
    int16_t playerInLeftCar = 0;
    int16_t playerInRightCar = 0;
    int16_t playerColor = Colour::white;

    // The gems, by floor index.
    uint8_t gemTaken[kFloors] = {};
    int16_t allGemsTaken = 0;

    // The robot guard; (guardX, guardY) is the top of its body.
    int16_t guardX = 0;
    int16_t guardY = 0;
    int16_t guardFloor = 0;
    int16_t guardWalkingLeft = 1;
    int16_t guardWalkingRight = 0;
    int16_t guardLeftTurnX = 201;
    int16_t guardRightTurnX = 0;
    int16_t guardLampColor = Colour::lightGreen;
    int16_t guardBlinkCount = 1;
    int16_t guardInLeftCar = 0;
    int16_t guardInRightCar = 0;

    // Control, keyboard and video.
    int16_t playAgain = 1;
    int16_t gameActive = 1;
    uint8_t keyChar = 0;  // character code of the last key read, 0 for none
    uint8_t keyScan = 0;  // extended code of the last key read, 0 for none or a character key
    int16_t savedVideoMode = 0;
};

extern GameState game;

// The first step of each game's set-up.
void writeGameResetValues();

// Every key the game reads goes through here, so keyChar and keyScan always
// hold the last one.
void readKeyPoll();
void readKeyWait();
