// Which of SDL's video drivers the window opens on, one file a desktop
// system. Called by the window host before SDL's video starts.
#pragma once

#include <string>

// Chooses SDL's driver where SDL's own choice would go wrong; says why there
// is no desktop to show a window on, "" when there may be one.
std::string chooseVideoDriver();

// Why SDL's video would not start, in words a player knows.
std::string videoDidNotStart();
