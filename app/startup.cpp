#include "app/startup.h"

#include <locale.h>
#include <stdio.h>

#include "app/settings.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"

namespace {

enum {
    MinBackBufferSide = 720,  // the back buffer is never smaller on either side
    MinSavedWindowSide = 30,  // a saved side must exceed this to be used
    ProductVersion = 301,
    TitleSize = 256,
    FontThickness = 9,  // the heaviest on the kit's 0..9 scale: a bold face
};

const char* const ProductName = "Pixavel";

int Larger(int a, int b) { return a > b ? a : b; }
int Smaller(int a, int b) { return a < b ? a : b; }

// The back buffer, the size and the place the window is created with.
void RequestWindowGeometry(int windowMode)
{
    SetWindowGeometry(Larger(gDisplays.largestDisplayWidth, MinBackBufferSide),
                      Larger(gDisplays.largestDisplayHeight, MinBackBufferSide));
    int defaultWidth = static_cast<int>(gDisplays.smallestDisplayWidth * 0.75);
    int defaultHeight = static_cast<int>(gDisplays.smallestDisplayHeight * 0.75);
    bool windowed = windowMode < WindowModeFullScreen;

    if (windowed) {
        ChangeWindowMode(KitWindowed);
        SetScreenMode(gWindow.clientWidth, gWindow.clientHeight, ScreenColorBits, ScreenRefreshHz);
    } else {
        // The kit starts in its own full-screen presentation.
        SetScreenMode(gDisplays.primaryDisplayWidth, gDisplays.primaryDisplayHeight, ScreenColorBits,
                      ScreenRefreshHz);
    }
    SetWindowResizable(1, 0);

    if (!windowed) return;  // full screen takes neither a size nor a place
    const unsigned char* record = gSettings.windowRecord;
    int savedWidth = ReadRecordInt(record, 1);
    int savedHeight = ReadRecordInt(record, 2);
    if (gSettings.windowFileRead == 1 && savedWidth > MinSavedWindowSide &&
        savedHeight > MinSavedWindowSide) {
        ResizeWindow(savedWidth, savedHeight);
        PlaceWindow(ReadRecordInt(record, 3), ReadRecordInt(record, 4));
    } else {
        ResizeWindow(defaultWidth, defaultHeight);
    }
}

}  // namespace

void ConfigureKit(void)
{
    SetAllowSecondInstance(1);
    SetUseDirectInput(0);
    SetSkipSoundInit(1);
}

int InitializeViewer(void)
{
    LoadWindowFile();

    setlocale(LC_ALL, "C.UTF-8");
    SetCharCode(KitCodePageUtf8);
    SetLogFileOutput(0);
    SetRunWhenInactive(1);

    char windowTitle[TitleSize];
    snprintf(windowTitle, sizeof windowTitle, "%s%s%d", ProductName, " v", ProductVersion);
    SetWindowTitle(windowTitle);
    SetWindowClassName(ProductName);
    SetWindowIconResource(KitIconBuiltIn);

    MeasureDisplays();
    gMode.windowMode = gSettings.windowFileRead == 1 ? ReadRecordInt(gSettings.windowRecord, 0) : WindowModeFramed;
    RequestWindowGeometry(gMode.windowMode);
    SetWindowScale(1.0, -1.0);

    if (StartUpKit() < 0) return -1;

    SetPremultiplyOnLoad(1);
    SetFontCachePremultiplied(1);
    SetResetGraphicsOnModeChange(0);
    SetCloseButtonEndsProgram(0);
    SetBlend(KitBlendPremultiplied, FullOpacity);
    SelectDrawTarget(KitTargetBackBuffer);
    ApplyWindowMode(1);
    return 0;
}

void MeasureDisplays(void)
{
    int count = CountMonitors();
    int measured = 0;
    for (int i = 0; i < count; i++) {
        int left = 0, top = 0, width = 0, height = 0, primary = 0;
        // A display that cannot be queried has no size to contribute.
        if (QueryMonitor(i, &left, &top, &width, &height, &primary) < 0) continue;
        if (primary == 1) {
            gDisplays.primaryDisplayWidth = width;
            gDisplays.primaryDisplayHeight = height;
        }
        gDisplays.largestDisplayWidth = Larger(gDisplays.largestDisplayWidth, width);
        gDisplays.largestDisplayHeight = Larger(gDisplays.largestDisplayHeight, height);
        if (measured == 0) {
            gDisplays.smallestDisplayWidth = width;
            gDisplays.smallestDisplayHeight = height;
        } else {
            gDisplays.smallestDisplayWidth = Smaller(gDisplays.smallestDisplayWidth, width);
            gDisplays.smallestDisplayHeight = Smaller(gDisplays.smallestDisplayHeight, height);
        }
        measured++;
    }
}

void CreateDrawingResources(void)
{
    gDraw.colorWhite = MakeColor(255, 255, 255);
    gDraw.colorBlack = MakeColor(0, 0, 0);
    gDraw.colorGray = MakeColor(80, 80, 80);
    gDraw.colorRed = MakeColor(255, 0, 0);
    gDraw.overlayFont = CreateFontToHandle("Meiryo UI", FontSizePx, FontThickness,
                                           KitFontEdged | KitFontAntialiased, -1, -1, 0, -1);
    ApplySamplingMode();
}
