/*
 * Starts the player standing at a fixed column on a randomly drawn floor.
 */
#include "player/player.h"
#include "scene/figures.h"
#include "scene/geometry.h"
#include "services/random.h"
#include "state/game_state.h"

void placePlayer() {
    const int16_t f = static_cast<int16_t>(randomNumber() % 7);
    game.playerX = 440;
    game.playerY = static_cast<int16_t>(floorY(f) + 30);
    game.playerFloor = f;
    // Takes no position argument, so the fields are set first.
    drawPlayer(Pose::standing, game.playerColor);
}
