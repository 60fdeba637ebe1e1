// The keys as input scripts and recordings write them.
// Used within the session, and by the tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/keyboard.h"

// ESC ENTER SPACE TAB BACKSPACE UP DOWN LEFT RIGHT, or one printable ASCII
// character other than space and '#', which stands for itself. END is not a
// key: the script reader handles it.
std::optional<Keystroke> keystrokeNamed(std::string_view name);

// The name a script gives the keystroke; none for the few a script cannot
// hold: '#' (it starts a comment) and keystrokes with neither a name nor a
// printable character, such as Shift+Tab.
std::optional<std::string> scriptNameOf(Keystroke k);

// "esc" -> "ESC": the name meant when a name was written in the wrong case;
// empty when there is none.
std::string_view nameInOtherCase(std::string_view name);
