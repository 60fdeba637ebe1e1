#include "scene/figures.h"

#include "services/graphics.h"
#include "state/game_state.h"

namespace {

// A stroke is a polyline of offsets (dx right, dy down) from the reference
// point; each of its lines includes both ends.
struct Stroke {
    int8_t points;
    int8_t at[5][2];
};
// Every pose is the head followed by three strokes.
using Strokes = Stroke[3];

// Walking left: legs (foot, knee, hip, knee, foot), arms (hand, elbow,
// neck, elbow, hand), trunk. The hip leans toward the walk. Walking right
// is the same drawn with every dx negated.
constexpr Strokes kWalkLeft[4] = {
    {{5, {{-2, 17}, {-1, 13}, {1, 8}, {2, 13}, {6, 14}}},
     {5, {{-4, 5}, {-1, 6}, {0, 2}, {2, 6}, {0, 8}}},
     {2, {{0, 2}, {1, 8}}}},
    {{5, {{-1, 17}, {-1, 13}, {1, 8}, {1, 13}, {5, 14}}},
     {5, {{-3, 5}, {0, 6}, {0, 2}, {2, 6}, {-1, 7}}},
     {2, {{0, 2}, {1, 8}}}},
    {{5, {{1, 17}, {0, 13}, {1, 8}, {-1, 13}, {3, 14}}},
     {4, {{-3, 6}, {1, 6}, {0, 2}, {0, 6}}},  // one arm hidden behind the body
     {2, {{0, 2}, {1, 8}}}},
    {{5, {{-1, 16}, {-2, 12}, {1, 8}, {1, 13}, {4, 16}}},
     {5, {{-3, 5}, {0, 6}, {0, 2}, {1, 6}, {-2, 7}}},
     {2, {{0, 2}, {1, 8}}}},
};

// Upright: the arms change, the legs and the trunk stay.
constexpr Stroke kUprightArms[4] = {
    {5, {{-2, 8}, {-3, 5}, {0, 2}, {3, 5}, {2, 8}}},    // standing
    {5, {{-2, 9}, {-2, 6}, {0, 2}, {4, 1}, {2, -2}}},   // arm raised
    {5, {{-6, -2}, {-4, 1}, {0, 2}, {4, 1}, {6, -2}}},  // cheering, arms wide
    {5, {{-4, -2}, {-4, 1}, {0, 2}, {4, 1}, {4, -2}}},  // cheering, forearms up
};
constexpr Stroke kUprightLegs{5, {{-2, 17}, {-2, 13}, {0, 8}, {2, 13}, {2, 17}}};
constexpr Stroke kUprightTrunk{2, {{0, 2}, {0, 8}}};

void drawStroke(const Stroke& s, int16_t x, int16_t y, int mirror) {
    moveTo(static_cast<int16_t>(x + mirror * s.at[0][0]), static_cast<int16_t>(y + s.at[0][1]));
    for (int i = 1; i < s.points; ++i)
        lineTo(static_cast<int16_t>(x + mirror * s.at[i][0]), static_cast<int16_t>(y + s.at[i][1]));
}

// The guard: straight lines, light grey, then the lamp block.
struct Segment {
    int8_t x0, y0, x1, y1;
};
constexpr Segment kGuardBody[7] = {
    {0, 0, 0, 10},   {1, 0, 1, 10},   {-1, 0, -1, 10},  // body
    {2, 8, 2, 10},   {-2, 8, -2, 10},                   // base
    {-1, -8, 1, -8}, {-2, -9, 2, -9},                   // cap
};
constexpr Segment kGuardLamp[3] = {{-1, -7, -1, -1}, {0, -7, 0, -1}, {1, -7, 1, -1}};

void drawSegments(const Segment* segments, int n, int16_t x, int16_t y) {
    for (int i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        drawLine(static_cast<int16_t>(x + s.x0), static_cast<int16_t>(y + s.y0), static_cast<int16_t>(x + s.x1),
                 static_cast<int16_t>(y + s.y1));
    }
}

}  // namespace

void drawPlayer(Pose pose, int16_t colour) {
    const int16_t x = game.playerX, y = game.playerY;
    setColour(colour);
    moveTo(x, y);
    drawEllipse(1, 2);
    const int p = static_cast<int>(pose);
    if (pose <= Pose::walkRight4) {
        const int mirror = pose >= Pose::walkRight1 ? -1 : 1;
        for (const Stroke& s : kWalkLeft[p % 4]) drawStroke(s, x, y, mirror);
    } else {
        drawStroke(kUprightArms[p - static_cast<int>(Pose::standing)], x, y, 1);
        drawStroke(kUprightLegs, x, y, 1);
        drawStroke(kUprightTrunk, x, y, 1);
    }
}

void drawGuard(int16_t lampColour) {
    setColour(Colour::lightGrey);
    drawSegments(kGuardBody, 7, game.guardX, game.guardY);
    setColour(lampColour);
    drawSegments(kGuardLamp, 3, game.guardX, game.guardY);
}
