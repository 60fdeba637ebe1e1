/*
 * Holds the last context told until the next call replaces it whole.
 */
#include "services/controls_context.h"

namespace {
ControlsContext current;
}  // namespace

void tellControls(ControlsContext context) { current = context; }
ControlsContext controlsContext() { return current; }
