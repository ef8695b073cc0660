// Image loading: the current entry decoded into a pixel buffer (stored
// colours, read by the overlay) and a premultiplied drawable image.
#ifndef PIXAVEL_APP_IMAGE_LOAD_H
#define PIXAVEL_APP_IMAGE_LOAD_H

#include "platform/kit.h"

struct CurrentImage {
    KitHandle pixelBuffer;    // the decoded file, -1 when none
    KitHandle drawableImage;  // premultiplied image drawn, -1 when none
    int imageW;               // image width in pixels, 1 before any load
    int imageH;               // image height in pixels, 1 before any load
    int transparencyFlag;     // 1 unless the pixel buffer has no alpha
    int firstLoadFlag;        // 1 until the first load that made a buffer
};
extern CurrentImage gImage;

// Loads entries[currentIndex]; expects a list that is not empty. Returns 1
// when the file was decoded and the view fitted to it; 0 when it could not
// be decoded: the previous image is released, the fit and pan stay.
int LoadCurrentImage(void);

// fitScale and sideZoneWidth from the recorded client size and the image
// size; the load and every pass of the image drawing share this rule.
void UpdateFitScaleAndSideZone(void);

void ResetImageState(void);

#endif
