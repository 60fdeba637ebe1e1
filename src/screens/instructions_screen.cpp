/*
 * Fills the instructions screen: the text lines first, then the pictures in their gaps, then a
 * wait for a key. The figures are drawn through the game's own position fields, so the screen
 * overwrites playerX, playerY, guardX and guardY and leaves the last values there. It draws over
 * whatever is on the screen without clearing it first.
 */
#include <string_view>

#include "scene/building.h"
#include "scene/figures.h"
#include "screens/game_end.h"
#include "screens/screen_text.h"
#include "screens/title_and_instructions.h"
#include "services/controls_state.h"
#include "services/graphics.h"
#include "services/keyboard.h"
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

constexpr int16_t kFirstRow = 2, kRowsApart = 3, kColumn = 2;

// drawPlayer reads its place from the game state, so each picture has to move the player first.
void playerAt(int16_t x, int16_t y, Pose pose) {
    game.playerX = x;
    game.playerY = y;
    drawPlayer(pose, Colour::white);
}

}  // namespace

void instructionsScreen() {
    tellControls({Asked::anyKey, 0, Screen::instructions});
    setColour(Colour::lightCyan);
    for (int16_t i = 0; i < kInstructionLineCount; ++i)
        writeAt(static_cast<int16_t>(kFirstRow + kRowsApart * i), kColumn, kInstructionLines[i]);
    setColour(Colour::lightRed);
    writeAt(23, 23, "Press any key now to continue.");

    playerAt(92, 25, Pose::standing);
    playerAt(272, 110, Pose::walkLeft1);
    playerAt(392, 110, Pose::walkRight1);

    setLabelWorld();
    setColour(Colour::lightMagenta);
    worldMoveTo(2.1, 3.15);
    drawStrokeText("EXIT", 4, -1);

    setColour(Colour::lightGreen);
    drawGemAt(69, 74);

    // An open pair of elevator doors in the car's outline.
    setColour(Colour::lightGrey);
    fillRect(170, 180, 140, 180);
    fillRect(200, 210, 140, 180);
    // The outline shares its edge pixels with the doors, so it is drawn after them to stay whole.
    setColour(Colour::lightCyan);
    moveTo(170, 140);
    lineTo(210, 140);
    lineTo(210, 180);
    lineTo(170, 180);
    lineTo(170, 140);

    // The call panel with its UP button lit.
    setColour(Colour::lightGrey);
    // The grey panel goes first; the two 7 x 7 lamps painted on it leave a one-pixel rim and row
    // 194 between them.
    fillRect(326, 334, 186, 202);
    setColour(Colour::yellow);
    fillRect(327, 333, 187, 193);
    setColour(Colour::darkGrey);
    fillRect(327, 333, 195, 201);

    game.guardX = 590;
    game.guardY = 242;
    drawGuard(Colour::lightRed);

    readKeyWait();
    // creditsPanel clears the instructions away, so a further key is awaited before returning; any
    // other key returns at once.
    if (game.keyChar == '!') {
        creditsPanel(10);
        flushAndWaitKey();
    }
}
