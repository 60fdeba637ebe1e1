#include <string_view>

#include "platform/controls_context.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "scene/building.h"
#include "scene/figures.h"
#include "screens/game_end.h"
#include "screens/screens.h"
#include "state/game_state.h"

// The runs of spaces leave the gaps the pictures are drawn into.
const std::string_view kInstructionLines[kInstructionLineCount] = {
    "    YOU      want OUT.         But, first, you must pick up all seven",
    "GEMS      using the UP arrow key when you pass them.  Use the LEFT and",
    "RIGHT arrow keys to walk back      and forth      and to enter and leave",
    "an open ELEVATOR.           Signal the elevator with the UP and DOWN arrow",
    "keys when passing the center BUTTONS.      When inside the elevator, choose",
    "your floor with the NUMBER keys.  Try not to encounter the ROBO-GUARD       ",
    "which is patrolling the building.  Press the ESCape key to exit the game.",
};

namespace {

using i16 = int16_t;

constexpr i16 kFirstRow = 2, kRowsApart = 3, kColumn = 2;

void writeAt(i16 row, i16 column, std::string_view text) {
    setTextCursor(row, column);
    writeText(text.data(), static_cast<i16>(text.size()));
}

void playerAt(i16 x, i16 y, Pose pose) {
    game.playerX = x;
    game.playerY = y;
    drawPlayer(pose, Colour::white);
}

}  // namespace

void instructionsScreen() {
    tellControls({Asked::anyKey});
    setColor(Colour::lightCyan);
    for (i16 i = 0; i < kInstructionLineCount; ++i)
        writeAt(static_cast<i16>(kFirstRow + kRowsApart * i), kColumn, kInstructionLines[i]);
    setColor(Colour::lightRed);
    writeAt(23, 23, "Press any key now to continue.");

    playerAt(92, 25, Pose::standing);
    playerAt(272, 110, Pose::walkLeft1);
    playerAt(392, 110, Pose::walkRight1);

    initWorld();
    setWorldWindow(0.0, 6.39, 0.0, 3.49);
    setCharHeight(0.1);
    setCharRatio(1.0);
    setColor(Colour::lightMagenta);
    worldMoveTo(2.1, 3.15);
    drawStrokeText("EXIT", 4, -1);

    setColor(Colour::lightGreen);
    drawGemAt(69, 74);

    // An open pair of elevator doors in the car's outline.
    setColor(Colour::lightGrey);
    fillRect(170, 180, 140, 180);
    fillRect(200, 210, 140, 180);
    setColor(Colour::lightCyan);
    moveTo(170, 140);
    lineTo(210, 140);
    lineTo(210, 180);
    lineTo(170, 180);
    lineTo(170, 140);

    // The call panel with its UP button lit.
    setColor(Colour::lightGrey);
    fillRect(326, 334, 186, 202);
    setColor(Colour::yellow);
    fillRect(327, 333, 187, 193);
    setColor(Colour::darkGrey);
    fillRect(327, 333, 195, 201);

    game.guardX = 590;
    game.guardY = 242;
    drawGuard(Colour::lightRed);

    readKeyWait();
    if (game.keyChar == '!') {
        creditsPanel(10);
        flushAndWaitKey();
    }
}
