// What the process asks of the system about itself: the processor time it
// has used, whether its standard error is a terminal a person watches, and
// on a system whose programs start without one, a console to write to.
// Called by main, the run's statistics and the video's progress line.
#pragma once

#include <string>
#include <vector>

// The command line's arguments after the program's name, in UTF-8.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// User and system time of the whole process, every thread's, in seconds.
double processorSeconds();

// Whether standard error is a terminal (or a console) rather than a file or
// a pipe: a progress line that rewrites itself is for a terminal only.
bool standardErrorIsTerminal();

// Makes the standard streams reach the console the program was started from,
// where the system does not give a windowed program one by itself. Nothing
// happens when the program was not started from a console, or its streams
// already go somewhere (a file, a pipe).
void reachStartingConsole();
