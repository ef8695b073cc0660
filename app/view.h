// The view: how the image is shown (fit, zoom, pan, turns, flip, sampling,
// background, the overlay switch and the image pixel under the pointer) and
// the placement values of the current frame. Input, loading and drawing
// modules all read and set these; the zoom and pan are worked out in
// zoom_pan, the drawing in view_draw.
#ifndef PIXAVEL_APP_VIEW_H
#define PIXAVEL_APP_VIEW_H

// The background colours, as the settings file stores them; the value read
// from the file may be any other number too.
enum {
    BackgroundBlack = 0,
    BackgroundGray = 1,
    BackgroundWhite = 2,
};

// The inspection overlay's switch.
enum {
    OverlayOff = 0,
    OverlayOn = 1,
};

// The sampling mode is stored as the kit's own code (KitSamplingNearest,
// KitSamplingBilinear in platform/kit.h), so the settings file, the view
// and the kit share one set of values.

struct ViewState {
    float zoom;          // factor on top of fitScale; 1.0 shows the image fitted
    float fitScale;      // min(client width / image width, height / height)
    int panX, panY;      // screen pixels the image's middle is moved by
    int quarterTurns;    // 0..3 clockwise quarter turns
    int flip;            // 1: mirrored left to right
    int samplingMode;    // a KitSampling mode, or any number the settings held
    int background;      // a Background colour, or any number the settings held
    int overlayMode;     // OverlayOn while the inspection overlay is on
    int cursorPixelX;    // image pixel boundary nearest the pointer
    int cursorPixelY;
    int zoomHoldFrames;  // frames without wheel input the snap still holds
};
extern ViewState gView;

// Placement values of the current frame, computed by DrawBackgroundAndImage.
struct FrameLayout {
    int viewCentreX, viewCentreY;  // window centre moved by the pan
    int oddOffsetX, oddOffsetY;    // half a drawn pixel for odd image sides
    int sideZoneWidth;             // width of each side fifth
    int pointerInSideZone;         // 1 while the pointer is in a side fifth
};
extern FrameLayout gLayout;

// The band about the fitted size. They are doubles: a float zoom is widened
// before it is compared with one of them.
extern const double FitBandLow;
extern const double FitBandHigh;  // above it the image counts as enlarged

// 1 while the image is not enlarged past the band about its fitted size.
int IsZoomBelowEnlarged(void);

// Steps the sampling to the next mode and hands it to the kit.
void SwitchSamplingMode(void);
// Hands the kit the sampling the view's mode stands for: any mode but
// KitSamplingNearest is bilinear.
void ApplySamplingMode(void);

// value + 1, or 0 once past `last`; a value read from a file may be anything,
// so the top is tested before adding.
int NextInCycle(int value, int last);
// low <= value <= high.
int IsBetween(int value, int low, int high);

void ResetViewState(void);

#endif
