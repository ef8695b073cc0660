#include "app/zoom_pan.h"

#include <limits.h>
#include <math.h>

#include "app/file_list.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"

namespace {

// The zoom's steps. They are doubles: a float zoom is widened before it is
// stepped by one of them.
const double ZoomStepLarge = 0.2;
const double ZoomStepSmall = 0.05;
const double ZoomSmallStepLimit = 0.41;  // at or below: the small step
const double ZoomFloor = 0.01;
enum { SnapHoldFrames = 10 };  // frames without wheel input the snap holds 1.0

// Truncates toward zero. A value with no 32-bit result (not finite, or out of
// range) becomes INT_MIN, which lies outside every image.
int TruncateOrIntMin(float value)
{
    if (!isfinite(value)) return INT_MIN;
    if (value >= 2147483648.0f || value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

void StepZoom(float oldZoom)
{
    double oldWide = oldZoom;
    double step = oldWide > ZoomSmallStepLimit ? ZoomStepLarge : ZoomStepSmall;
    gView.zoom = static_cast<float>(gMouse.wheelNotches * step + oldWide);

    // Crossing the band about the fitted size stops at the fitted size.
    double zoom = gView.zoom;
    if ((oldWide > FitBandHigh && zoom < FitBandHigh) || (oldWide < FitBandLow && zoom > FitBandLow)) {
        gView.zoom = 1.0f;
        gView.zoomHoldFrames = SnapHoldFrames;
    }
    // The pause at the fitted size runs down only on frames without notches.
    if (gView.zoomHoldFrames > 0) {
        if (gMouse.wheelNotches == 0) gView.zoomHoldFrames--;
        gView.zoom = 1.0f;
    }
    if (static_cast<double>(gView.zoom) < ZoomFloor) gView.zoom = static_cast<float>(ZoomFloor);
}

// Moves the pan so that the image point under the pointer (as the previous
// frame found it) keeps its screen place while the scale changes.
int AnchorPan(int pan, int imageSide, int cursorPixel, float oldZoom)
{
    if (cursorPixel == INT_MIN) return pan;  // no pixel was under the pointer
    float d = static_cast<float>(static_cast<long long>(imageSide / 2) - cursorPixel);
    float moved = (gView.zoom * d - d * oldZoom) * gView.fitScale + static_cast<float>(pan);
    return TruncateOrIntMin(moved);
}

void UpdatePan(float oldZoom)
{
    if (!(static_cast<double>(gView.zoom) > FitBandHigh)) {
        // At or below the fitted size the image stays centred.
        gView.panX = 0;
        gView.panY = 0;
        return;
    }
    if (gMouse.leftCounter > 0) {
        gView.panX += gMouse.mouseDX;
        gView.panY += gMouse.mouseDY;
    }
    if (gMouse.wheelNotches != 0) {
        gView.panX = AnchorPan(gView.panX, gImage.imageW, gView.cursorPixelX, oldZoom);
        gView.panY = AnchorPan(gView.panY, gImage.imageH, gView.cursorPixelY, oldZoom);
    }
}

// The image-pixel boundary nearest to the pointer along one axis, counted in
// the unturned, unflipped placement.
int PixelUnderPointer(int imageSide, int mouse, int centre, int pan, float s)
{
    float value = (static_cast<float>(imageSide) * s * 0.5f + static_cast<float>(mouse - centre) + s * 0.5f) / s -
                  (static_cast<float>(pan) / gView.fitScale) / gView.zoom;
    return TruncateOrIntMin(value);
}

void UpdateCursorPixel(void)
{
    float s = gView.zoom * gView.fitScale;
    // An empty client area gives a zero scale: no pixel lies under the pointer.
    if (s == 0.0f || !isfinite(s)) {
        gView.cursorPixelX = INT_MIN;
        gView.cursorPixelY = INT_MIN;
        return;
    }
    gView.cursorPixelX = PixelUnderPointer(gImage.imageW, gMouse.mouseX, gWindow.centreX, gView.panX, s);
    gView.cursorPixelY = PixelUnderPointer(gImage.imageH, gMouse.mouseY, gWindow.centreY, gView.panY, s);
}

}  // namespace

void UpdateZoomAndPan(void)
{
    float oldZoom = gView.zoom;
    if (gFiles.count <= 0) return;
    StepZoom(oldZoom);
    UpdatePan(oldZoom);
    UpdateCursorPixel();
}
