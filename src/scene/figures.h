// The line-art figures: the player's twelve poses and the robot guard.
#pragma once

#include <cstdint>

enum class Pose : uint8_t {
    walkLeft1,
    walkLeft2,
    walkLeft3,
    walkLeft4,
    walkRight1,
    walkRight2,
    walkRight3,
    walkRight4,
    standing,
    armRaised,
    cheering1,
    cheering2,
};

void drawPlayer(Pose pose, int16_t colour);  // at (playerX, playerY), the centre of the head
void drawGuard(int16_t lampColour);          // at (guardX, guardY)
