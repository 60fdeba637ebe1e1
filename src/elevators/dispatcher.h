// The two car controllers, one per tick each.
// Called by the game loop and the tests.
#pragma once

void leftCarTick();
void rightCarTick();
