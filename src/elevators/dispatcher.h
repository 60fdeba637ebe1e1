// The two car controllers, one per tick each.
#pragma once

void leftCarTick();
void rightCarTick();
