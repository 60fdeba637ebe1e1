/*
 * Keeps one shared context; a field the caller leaves out returns to its default.
 */
#include "services/controls_state.h"

namespace {
ControlsContext current;
}  // namespace

void tellControls(ControlsContext context) { current = context; }
ControlsContext controlsContext() { return current; }
