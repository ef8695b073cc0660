#include "app/window_mode.h"

WindowModeState gMode;

void ResetWindowModeState(void)
{
    gMode.windowMode = 0;
    gMode.appliedWindowMode = -1;
    gMode.acceptDrops = 0;
}

void ApplyWindowMode(int acceptDrops) { (void)acceptDrops; }
void HandleWindowModeToggle(void) {}
