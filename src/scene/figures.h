// The line-art figures: the player's twelve poses and the robot guard, and
// the player's figure moved a walking step or erased. The actors and the
// screens (the win walk, the cheer) call them.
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

// A walking step of 2 pixels: the old figure covered in black, the next
// frame of the walk drawn at the new playerX.
void stepPlayerLeft();
void stepPlayerRight();
void erasePlayer(int16_t halfWidth);  // black over the figure, halfWidth either side of playerX
