// The display check at the program's start.
#pragma once

void checkVideo();
