#include "app/image_load.h"

CurrentImage gImage;

void ResetImageState(void)
{
    gImage.pixelBuffer = -1;
    gImage.drawableImage = -1;
    gImage.imageW = 1;
    gImage.imageH = 1;
    gImage.transparencyFlag = 0;
    gImage.firstLoadFlag = 1;
}

void LoadCurrentImage(void) {}
