// What the program needs of the console and the process outside the
// graphics screen.
// Called by the rest of the services, the game loop and the screens.
#pragma once

#include <cstdint>

void printText(const char* text);     // formatted output to standard output, printed as it stands
void consoleWrite(const char* text);  // the operating system's console string output
struct TextCursorPosition {
    int16_t row = 0, column = 0;
};
TextCursorPosition textCursor();  // cursor of the active text page
void clearTextPage();             // every cell a blank, light grey on black
bool isTextMode(int16_t mode);
[[noreturn]] void endProcess(int status);
