// Zoom and pan: the wheel steps the zoom about the pointer, with a pause at
// the fitted size; the left drag pans an enlarged image; and the image pixel
// under the pointer is found again for the next frame.
#ifndef PIXAVEL_APP_ZOOM_PAN_H
#define PIXAVEL_APP_ZOOM_PAN_H

// Runs once a pass, after the drawing: zoom, pan and cursor pixel, in that
// order; nothing moves while the list is empty.
void UpdateZoomAndPan(void);

#endif
