// The inspection overlay: dim layer, pixel grid, frame, centre cross, cursor
// lines, position and colour readouts, measuring rectangle, and its buttons.
#ifndef PIXAVEL_APP_OVERLAY_H
#define PIXAVEL_APP_OVERLAY_H

void DrawOverlay(void);
void HandleOverlayClicks(void);

#endif
