// A scene file that reaches up to the screens: the folder check must refuse it.
#include "scene/building.h"
#include "screens/game_end.h"
