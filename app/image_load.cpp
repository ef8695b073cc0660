#include "app/image_load.h"

#include <stdint.h>

#include "app/file_list.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"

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

namespace {

void ReleaseCurrentImage(void)
{
    if (gImage.drawableImage != -1) {
        ReleaseHandle(gImage.drawableImage);
        gImage.drawableImage = -1;
    }
    if (gImage.pixelBuffer != -1) {
        DeletePixelBuffer(gImage.pixelBuffer);
        gImage.pixelBuffer = -1;
    }
}

// The first image of the run gives the framed window its height: the image's
// proportions at the current width, at most 0.9 of the smallest display.
void FitWindowHeightToImage(void)
{
    if (gMode.windowMode != WindowModeBorderless) {
        int width = 0, unusedHeight = 0;
        QueryClientSize(&width, &unusedHeight);
        // The product is taken in 64 bits: a very tall image would overflow
        // 32. Capping before the truncation gives the same height and keeps
        // the conversion in range.
        float height = static_cast<float>(static_cast<int64_t>(width) * gImage.imageH) /
                       static_cast<float>(gImage.imageW);
        double cap = 0.9 * gDisplays.smallestDisplayHeight;
        int newHeight = static_cast<double>(height) > cap ? static_cast<int>(cap)
                                                          : static_cast<int>(height);
        ResizeWindow(width, newHeight);
    }
    gImage.firstLoadFlag = 0;
}

// Fitted and centred: the client size read again, the pan back to 0.
void ResetViewToImage(void)
{
    int width = 0, height = 0;
    QueryClientSize(&width, &height);
    SetWindowGeometry(width, height);
    gFramePacing.sizePollMs = SizePollPeriodMs;
    gView.panX = 0;
    gView.panY = 0;
    UpdateFitScaleAndSideZone();
}

}  // namespace

void UpdateFitScaleAndSideZone(void)
{
    float byWidth = static_cast<float>(gWindow.clientWidth) / static_cast<float>(gImage.imageW);
    float byHeight = static_cast<float>(gWindow.clientHeight) / static_cast<float>(gImage.imageH);
    gView.fitScale = byWidth < byHeight ? byWidth : byHeight;
    gLayout.sideZoneWidth = static_cast<int>(gWindow.clientWidth * 0.2);
}

int LoadCurrentImage(void)
{
    ReleaseCurrentImage();

    // The pixel buffer keeps the file's own colours for the readout; only
    // the drawable image is premultiplied, by the filter below.
    SetPremultiplyOnLoad(0);
    KitHandle pixelBuffer = LoadPixelBuffer(gFiles.entries[gFiles.currentIndex]);
    if (pixelBuffer < 0) {
        SetPremultiplyOnLoad(1);
        return 0;
    }
    gImage.pixelBuffer = pixelBuffer;
    gImage.transparencyFlag = ClassifyPixelAlpha(pixelBuffer) != KitAlphaAbsent ? 1 : 0;

    // When the drawable image cannot be made, the previous size stays and the
    // pixel buffer stays loaded for the readout.
    KitHandle image = CreateImageFromPixelBuffer(pixelBuffer);
    if (image >= 0) {
        gImage.drawableImage = image;
        ApplyImageFilter(image, KitFilterPremultiply);
        QueryImageSize(image, &gImage.imageW, &gImage.imageH);
    }
    SetPremultiplyOnLoad(1);

    if (gImage.firstLoadFlag == 1) FitWindowHeightToImage();
    ResetViewToImage();
    return 1;
}
