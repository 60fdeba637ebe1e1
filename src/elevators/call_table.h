// The call table's scans and the lamps that show pending calls.
#pragma once

#include <cstdint>

void clearCallTable();
void findLowestUpCall();
void findHighestDownCall();
int16_t highestFlaggedFloor(int column);
int16_t lowestFlaggedFloor(int column);

void drawUpCallLamp(int16_t colour, int16_t floor);
void drawDownCallLamp(int16_t colour, int16_t floor);
void drawLeftRequestLamp(int16_t colour, int16_t floor);
void drawRightRequestLamp(int16_t colour, int16_t floor);
