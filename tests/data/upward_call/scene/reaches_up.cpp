// A fixture for scripts/check-layers: the scene includes nothing from above,
// but declares a screen's function itself and calls it.
void showPrize();

void drawBuilding() { showPrize(); }
