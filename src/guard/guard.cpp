#include "guard/guard.h"

// The guard is not in the building yet.
void placeGuard() {}
void guardTick() {}
