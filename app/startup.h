// Start-up and window set-up: the kit's settings, the displays, the window's
// first size and place, and the colours and font every drawing stage shares.
#ifndef PIXAVEL_APP_STARTUP_H
#define PIXAVEL_APP_STARTUP_H

#include "platform/kit.h"

struct DisplaySizes {
    int primaryDisplayWidth;    // the primary display (1920 until measured)
    int primaryDisplayHeight;   // (1080 until measured)
    int largestDisplayWidth;    // the largest width among the displays
    int largestDisplayHeight;   // the largest height, taken on its own
    int smallestDisplayWidth;   // the smallest width among the displays
    int smallestDisplayHeight;  // the smallest height, taken on its own
};
extern DisplaySizes gDisplays;

struct WindowGeometry {
    int clientWidth;   // the viewer's record of the client width in pixels
    int clientHeight;  // ... and height
    int centreX;       // clientWidth x 0.5, truncated
    int centreY;       // clientHeight x 0.5, truncated
};
extern WindowGeometry gWindow;

struct DrawingResources {
    ColorValue colorWhite;  // 255, 255, 255
    ColorValue colorBlack;  // 0, 0, 0
    ColorValue colorGray;   // 80, 80, 80
    ColorValue colorRed;    // 255, 0, 0
    KitHandle overlayFont;  // every text of the viewer: 17 px, edged
};
extern DrawingResources gDraw;

// The kit's premultiplied-alpha blend mode, the one every drawing stage uses.
enum { BlendPremultiplied = 17 };

// Records a client size and its centre.
void SetWindowGeometry(int clientWidth, int clientHeight);

void ConfigureKit(void);
// 0 when the kit started, -1 when it failed to.
int InitializeViewer(void);
void MeasureDisplays(void);
void CreateDrawingResources(void);

void ResetStartupState(void);

#endif
