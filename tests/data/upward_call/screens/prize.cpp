// A fixture for scripts/check-layers: a screen that a folder below calls.
void showPrize() {}
