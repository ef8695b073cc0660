// The view's drawing: each pass the background colour and the image, placed
// by the zoom, pan, turns and flip, and the sampling label with the middle
// click that switches the sampling.
#ifndef PIXAVEL_APP_VIEW_DRAW_H
#define PIXAVEL_APP_VIEW_DRAW_H

// Computes the frame's placement values (also on a pass that is not drawn),
// then draws the background and the image.
void DrawBackgroundAndImage(void);
// A middle press switches the sampling; the label naming it shows for a
// while after, with the overlay on, or in a side fifth at the fitted size.
void HandleSamplingSwitch(void);

#endif
