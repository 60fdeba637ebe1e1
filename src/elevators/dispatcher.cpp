#include "elevators/dispatcher.h"

// The cars stand at their start floors until their controllers are built.
void leftCarTick() {}
void rightCarTick() {}
