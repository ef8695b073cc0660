// The ground floor of app/: the state every module reads and the constants
// every drawing shares. The displays, the window's client size, the colours
// and font, the frame's pacing flags, and the open request that any module
// may post. Start-up, the frame loop and the open fill these in; every module
// may read them.
//
// Includes in app/ run one way, down this order (a module includes only
// modules below it): path_buffer; shared_state; view, file_list; mouse_input;
// window_mode; settings, image_load; startup, view_draw, zoom_pan, overlay,
// navigation; open_request; frame_loop.
#ifndef PIXAVEL_APP_SHARED_STATE_H
#define PIXAVEL_APP_SHARED_STATE_H

#include "app/path_buffer.h"
#include "platform/kit.h"

// Every drawing stage blends with the kit's KitBlendPremultiplied; this
// opacity draws at full strength.
enum { FullOpacity = 255 };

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

// Records a client size and its centre.
void SetWindowGeometry(int clientWidth, int clientHeight);

enum {
    TextRowHeight = 22,  // pixels from one text row to the next
    FontSizePx = 17,     // the size of every text the viewer draws, in pixels
};

struct DrawingResources {
    ColorValue colorWhite;  // 255, 255, 255
    ColorValue colorBlack;  // 0, 0, 0
    ColorValue colorGray;   // 80, 80, 80
    ColorValue colorRed;    // 255, 0, 0
    KitHandle overlayFont;  // every text of the viewer: FontSizePx, edged
};
extern DrawingResources gDraw;

enum {
    SizePollPeriodMs = 300,  // frame time between two reads of the client size
    LagLimitMs = 500,        // a lag above this is dropped, not worked off
};
extern const float FrameBudgetMs;  // 16.666666 ms: one frame at 60 per second

// The frame loop keeps these; every stage reads whether this pass draws and
// how long the last one took.
struct FramePacing {
    int drawThisFrame;    // 1 while the current pass draws and presents
    int frameMs;          // duration of the previous pass in ms, 0 on the first
    float frameLag;       // accumulated lag in ms, positive while behind
    int frameStartMs;     // clock reading at the end of the previous PaceFrame
    int frameStartTaken;  // 0 until the first PaceFrame took frameStartMs
    int sizePollMs;       // frame time accumulated toward the next size poll
};
extern FramePacing gFramePacing;

// The command line and a bookmark jump post a path here; HandleOpenRequest
// serves it and derives the folder, which the file list reads.
struct OpenState {
    PathBuffer openPath;    // the path to open, then the path that was opened
    int openRequested;      // 1: HandleOpenRequest opens openPath next pass
    PathBuffer folderPath;  // the folder whose images are listed
};
extern OpenState gOpen;

// Puts every struct above back to its start values.
void ResetSharedState(void);

#endif
