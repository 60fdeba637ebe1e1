#include "scene/figures.h"
#include "services/graphics.h"
#include "state/game_state.h"

namespace {

// One walking step: 2 pixels, a black rectangle over the old figure, and the
// frame that follows from the new x, so either way the frames run 1, 2, 3, 4.
struct WalkStep {
    int16_t dx;
    int16_t eraseLeft, eraseRight;  // the rectangle around the new x
    Pose frameFor[4];               // by (playerX / 2) mod 4
};
constexpr WalkStep kStepLeft{-2, 8, 9, {Pose::walkLeft4, Pose::walkLeft3, Pose::walkLeft2, Pose::walkLeft1}};
constexpr WalkStep kStepRight{+2, 8, 8, {Pose::walkRight1, Pose::walkRight2, Pose::walkRight3, Pose::walkRight4}};

void step(const WalkStep& s) {
    setColour(Colour::black);
    game.playerX = static_cast<int16_t>(game.playerX + s.dx);
    const int16_t x = game.playerX, y = game.playerY;
    fillRect(static_cast<int16_t>(x - s.eraseLeft), static_cast<int16_t>(x + s.eraseRight), static_cast<int16_t>(y - 2),
             static_cast<int16_t>(y + 17));
    drawPlayer(s.frameFor[(x / 2) % 4], game.playerColor);
}

}  // namespace

void stepPlayerLeft() { step(kStepLeft); }
void stepPlayerRight() { step(kStepRight); }

void erasePlayer(int16_t a) {
    const int16_t x = game.playerX, y = game.playerY;
    setColour(Colour::black);
    fillRect(static_cast<int16_t>(x - a), static_cast<int16_t>(x + a), static_cast<int16_t>(y - 2),
             static_cast<int16_t>(y + 17));
}
