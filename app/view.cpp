#include "app/view.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "app/file_list.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "platform/kit.h"

ViewState gView;
FrameLayout gLayout;

// The zoom's steps and bands. They are doubles: a float zoom is widened before
// it is compared with or stepped by one of them.
static const double ZoomStepLarge = 0.2;
static const double ZoomStepSmall = 0.05;
static const double ZoomSmallStepLimit = 0.41;  // at or below: the small step
static const double ZoomFloor = 0.01;
static const double FitBandLow = 0.99;   // the band about the fitted size
static const double FitBandHigh = 1.01;  // above it the image counts as enlarged
enum {
    SnapHoldFrames = 10,      // frames without wheel input the snap holds 1.0
    SamplingLabelFrames = 14, // frames after a middle release the label stays
};

void ResetViewState(void)
{
    memset(&gView, 0, sizeof gView);
    gView.zoom = 1.0f;
    gView.fitScale = 1.0f;
    memset(&gLayout, 0, sizeof gLayout);
}

int NextInCycle(int value, int last) { return value >= last ? 0 : value + 1; }

int IsBetween(int value, int low, int high) { return low <= value && value <= high; }

void ApplySamplingMode(void) { SetSamplingMode(gView.samplingMode != 0 ? 1 : 0); }

void SwitchSamplingMode(void)
{
    gView.samplingMode = NextInCycle(gView.samplingMode, 1);
    ApplySamplingMode();
}

int IsZoomBelowEnlarged(void) { return static_cast<double>(gView.zoom) < FitBandHigh; }

static int SamplingLabelWanted(void)
{
    if (gMouse.middleCounter >= -SamplingLabelFrames) return 1;
    if (gView.overlayMode != 0) return 1;
    return gLayout.pointerInSideZone && IsZoomBelowEnlarged();
}

void HandleSamplingSwitch(void)
{
    if (gMouse.middleCounter == 1) SwitchSamplingMode();
    if (!gFramePacing.drawThisFrame || !SamplingLabelWanted()) return;
    if (gView.samplingMode != 0 && gView.samplingMode != 1) return;
    SetBlend(BlendPremultiplied, 200);
    DrawTextFormatted(0, gWindow.clientHeight - 22, gDraw.colorWhite, gDraw.overlayFont,
                      gView.samplingMode == 0 ? "NEAREST" : "BILINEAR");
    SetBlend(BlendPremultiplied, 255);
}

// Truncates toward zero. A value with no 32-bit result (not finite, or out of
// range) becomes INT_MIN, which lies outside every image.
static int TruncateToInt(float value)
{
    if (!isfinite(value)) return INT_MIN;
    if (value >= 2147483648.0f || value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

static void StepZoom(float oldZoom)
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
static int AnchorPan(int pan, int imageSide, int cursorPixel, float oldZoom)
{
    if (cursorPixel == INT_MIN) return pan;  // no pixel was under the pointer
    float d = static_cast<float>(static_cast<long long>(imageSide / 2) - cursorPixel);
    float moved = (gView.zoom * d - d * oldZoom) * gView.fitScale + static_cast<float>(pan);
    return TruncateToInt(moved);
}

static void UpdatePan(float oldZoom)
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
static int PixelUnderPointer(int imageSide, int mouse, int centre, int pan, float s)
{
    float value = (static_cast<float>(imageSide) * s * 0.5f + static_cast<float>(mouse - centre) + s * 0.5f) / s -
                  (static_cast<float>(pan) / gView.fitScale) / gView.zoom;
    return TruncateToInt(value);
}

static void UpdateCursorPixel(void)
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

void UpdateZoomAndPan(void)
{
    float oldZoom = gView.zoom;
    if (gFiles.count <= 0) return;
    StepZoom(oldZoom);
    UpdatePan(oldZoom);
    UpdateCursorPixel();
}
