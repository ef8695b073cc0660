#include "app/overlay.h"

void DrawOverlay(void) {}
void HandleOverlayClicks(void) {}
