// The lamps of the call panels and of the car-request panels, and the hall
// lanterns. Each is switched by drawing its shape again in another colour.
// Called by the rest of the scene, the player, the guard, the elevators and
// the tests.
#pragma once

#include <cstdint>

struct Shaft;

// A lamp is a filled rectangle at fixed x, offset from its floor's top row.
struct Lamp {
    int16_t xmin, xmax, top, bottom;
};

void drawUpCallLamp(int16_t colour, int16_t floor);
void drawDownCallLamp(int16_t colour, int16_t floor);
void drawRequestLamp(const Shaft& shaft, int16_t colour, int16_t floor);

// The lanterns beside a shaft's landing doors: an arrow up, apex at
// (lanternLeft + 4, y0 + 10), and an arrow down, apex at (lanternLeft + 4, y0 + 20).
void drawUpLantern(const Shaft& shaft, int16_t colour, int16_t floor);
void drawDownLantern(const Shaft& shaft, int16_t colour, int16_t floor);
