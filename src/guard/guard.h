// The robot guard.
#pragma once

void placeGuard();
void guardTick();
