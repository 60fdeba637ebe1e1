/*
 * Ends a game by win or loss: both paths draw the same box in their own colour, wait for y or n,
 * and either set the flags for another game or leave the program. The answer arrives in
 * game.keyChar, and both paths return at once when game.gameActive is 0. Answering n goes through
 * the credits to the farewell, which does not return. The credit lines are scrambled at compile
 * time and restored in a local buffer just before they are written.
 */
#include "screens/game_end.h"

#include <array>
#include <cstring>
#include <string_view>

#include "scene/building.h"
#include "scene/figures.h"
#include "screens/program_exit.h"
#include "screens/screen_text.h"
#include "services/clock.h"
#include "services/controls_state.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "state/game_state.h"

namespace {

// The credits are kept scrambled in the program: every byte raised by an
// offset, one for the top line and one for the three lines below it.
constexpr uint8_t kTopOffset = 0x5B, kLowerOffset = 0xA7;

template <size_t N>
struct Scrambled {
    std::array<uint8_t, N> bytes;
    uint8_t offset;
};

// N counts the literal's terminator, which is dropped, so the result holds N - 1 bytes. Sums wrap
// at 256: 'y' (0x79) raised by 0xA7 gives 0x20, and taking 0xA7 off again in writeScrambled wraps
// back to 0x79.
template <size_t N>
consteval Scrambled<N - 1> scramble(const char (&text)[N], uint8_t offset) {
    Scrambled<N - 1> s{};
    s.offset = offset;
    for (size_t i = 0; i + 1 < N; ++i) s.bytes[i] = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + offset);
    return s;
}

constexpr auto kCreditsTop = scramble("KELVORA, a faithful port to modern desktops and browsers", kTopOffset);
constexpr auto kCredits1 = scramble("KELVORA team", kLowerOffset);
constexpr auto kCredits2 = scramble("port ver 1.2.0", kLowerOffset);
constexpr auto kCredits3 = scramble("Free to play and share", kLowerOffset);
// The sizes count characters without the terminator, so a credit line of a new length needs its
// number changed here or the build stops.
static_assert(kCreditsTop.bytes.size() == 56 && kCredits1.bytes.size() == 12 && kCredits2.bytes.size() == 14 &&
              kCredits3.bytes.size() == 22);

template <size_t N>
void writeScrambled(const Scrambled<N>& line) {
    char text[N + 1];
    for (size_t i = 0; i < N; ++i) text[i] = static_cast<char>(static_cast<uint8_t>(line.bytes[i] - line.offset));
    text[N] = '\0';
    writeText(text, static_cast<int16_t>(std::strlen(text)));
}

// The game-end box: a grey frame, a band of the outcome's colour, a grey
// field with the outcome and the question written in the band colour.
void drawGameEndBox(int16_t band, std::string_view outcome) {
    // Each rectangle lies 8 pixels inside the one before and paints over its middle, so this order
    // is what leaves the frame and the band visible.
    setColour(Colour::lightGrey);
    fillRect(230, 410, 130, 220);
    setColour(band);
    fillRect(238, 402, 138, 212);
    setColour(Colour::lightGrey);
    fillRect(246, 394, 146, 204);
    setColour(band);
    writeAt(11, 35, outcome);
    writeAt(12, 35, "try again?");
    writeAt(13, 38, "y/n");
}

void playAnotherGame() {
    game.gameActive = 0;
    game.playAgain = 1;
}

[[noreturn]] void endTheRun() {
    // This puts the credits on rows 20 to 22, below the farewell's last line on row 14;
    // farewellScreen writes onto this panel without clearing it.
    creditsPanel(20);
    farewellScreen();
}

// A half width of 6 covers the widest cheer, whose hands reach 6 pixels either side. The colours
// are drawn over one another, so the last floor's stays until the next call.
void cheerIn(Pose pose) {
    erasePlayer(6);
    for (int f = 0; f < kFloors; ++f) drawPlayer(pose, gemColour(f));
}

}  // namespace

void winSequence() {
    if (game.gameActive == 0) return;
    // The erase works from playerX and playerY, so it must come before they are moved to the start
    // of the walk.
    erasePlayer(6);
    // Out along the bottom floor to the gap in the outer wall.
    game.playerY = 330;
    game.playerX = 110;
    game.playerWalkingLeft = 1;
    game.playerWalkingRight = 0;
    // From 110 to 40 in steps of 2 makes 35 steps, with 1.75 seconds of delay in all.
    while (game.playerX > 40) {
        stepPlayerLeft();
        delayMs(50);
    }
    drawGameEndBox(Colour::blue, "YOU WIN!!!");
    tellControls({Asked::answer, 0, Screen::won});
    // No pause: the figure flickers through the poses and colours as fast as
    // they can be drawn.
    for (;;) {
        cheerIn(Pose::cheering1);
        cheerIn(Pose::cheering2);
        readKeyPoll();
        if (game.keyChar == 'y' || game.keyChar == 'n') break;
    }
    if (game.keyChar == 'n') endTheRun();
    playAnotherGame();
}

void losePrompt() {
    if (game.gameActive == 0) return;
    drawGameEndBox(Colour::red, "YOU LOSE!!");
    tellControls({Asked::answer, 0, Screen::lost});
    for (;;) {
        readKeyWait();
        if (game.keyChar == 'y') break;
        // endTheRun does not return, so only y leaves the loop.
        if (game.keyChar == 'n') endTheRun();
        if (game.keyChar == '!') creditsPanel(10);  // the box is gone; the question stands
    }
    playAnotherGame();
}

void creditsPanel(int16_t baseRow) {
    clearScreen();
    setColour(Colour::lightCyan);
    setTextCursor(1, 5);
    writeScrambled(kCreditsTop);
    setColour(Colour::yellow);
    setTextCursor(baseRow, 25);
    writeScrambled(kCredits1);
    setTextCursor(static_cast<int16_t>(baseRow + 1), 25);
    writeScrambled(kCredits2);
    setTextCursor(static_cast<int16_t>(baseRow + 2), 25);
    writeScrambled(kCredits3);
}

void farewellScreen() {
    tellControls({Asked::anyKey, 0, Screen::farewell});
    struct Line {
        int16_t row, column, colour;
        std::string_view text;
    };
    static constexpr Line kFarewell[] = {
        {2, 5, Colour::lightCyan, "KELVORA ver 1.2"},
        {3, 5, Colour::lightGreen, "What people are saying about KELVORA:"},
        {5, 12, Colour::lightGreen, "\"I thought it was just a harmless arcade game."},
        {6, 13, Colour::lightGreen, "Now I only use the stairs.\""},
        {7, 20, Colour::lightGreen, "- Anonymous Beta Tester"},
        {9, 12, Colour::lightGreen, "\"A public nuisance (that). . . should be banned immediately!"},
        {10, 13, Colour::lightGreen, "Disparaging to the entire vertical transport industry.\""},
        {11, 20, Colour::lightGreen, "- Elevators Today"},
        {13, 12, Colour::lightGreen, "\"It's about time this mechanical menace gets the shaft!\""},
        {14, 20, Colour::lightGreen, "- Escalator Digest"},
    };
    for (const Line& line : kFarewell) {
        setColour(line.colour);
        writeAt(line.row, line.column, line.text);
    }
    flushAndWaitKey();
    exitProgram();
}
