// The page's host borrowing the window's key table: a host that reaches
// another host's folder instead of the parts the hosts share.
#include "hosts/common/controls.h"
#include "hosts/sdl/key_map.h"
