#include "app/frame_loop.h"

#include <string.h>

#include "app/file_list.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/navigation.h"
#include "app/open_request.h"
#include "app/overlay.h"
#include "app/path_buffer.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/startup.h"
#include "app/view.h"
#include "app/view_draw.h"
#include "app/window_mode.h"
#include "app/zoom_pan.h"
#include "platform/kit.h"
#include "platform/shell.h"

namespace {

enum {
    ProgramFolderSize = 4096,
    VersionLabelRise = 11,    // the label's top stands this far above the centre
};

// Drops every double quote, but only from a text whose end lies within the
// first QuoteScanBytes bytes; a longer text is kept as it is, quotes and all.
void RemoveDoubleQuotes(char* text)
{
    char kept[QuoteScanBytes];
    int keptCount = 0;
    for (int i = 0; i < QuoteScanBytes; i++) {
        if (text[i] == '\0') {
            kept[keptCount] = '\0';
            memcpy(text, kept, static_cast<size_t>(keptCount) + 1);
            return;
        }
        if (text[i] != '"') kept[keptCount++] = text[i];
    }
}

// Elapsed milliseconds between two clock readings; the clock may wrap.
int ClockDifference(int later, int earlier)
{
    return static_cast<int>(static_cast<unsigned int>(later) - static_cast<unsigned int>(earlier));
}

}  // namespace

void ResetViewerState(void)
{
    ResetSharedState();
    ResetFileListState();
    ResetImageState();
    ResetMouseState();
    ResetViewState();
    ResetNavigationState();
    ResetSettingsState();
    ResetWindowModeState();
}

int ViewerMain(const char* commandLine)
{
    ResetViewerState();
    ReadCommandLinePath(commandLine);
    CreateSettingsFolders();
    ConfigureKit();
    // A kit that failed to start has no window, so the first message
    // processing below reports failure and the loop never runs.
    InitializeViewer();
    SetDefaultFontSize(FontSizePx);
    LoadSettingsFile();
    CreateDrawingResources();
    RefreshBookmarkFlags();
    if (PumpMessages() == 0) RunFrameLoop();
    ShutDownKit();
    return 0;
}

void ReadCommandLinePath(const char* commandLine)
{
    int length = CopyTextBounded(gOpen.openPath, PathBufferSize, commandLine != nullptr ? commandLine : "");
    if (length < MinCommandLineBytes) return;
    RemoveDoubleQuotes(gOpen.openPath);
    char programFolder[ProgramFolderSize];
    if (GetProgramFolder(programFolder, ProgramFolderSize) == 0) SetCurrentFolder(programFolder);
    gOpen.openRequested = 1;
}

void RunFrameLoop(void)
{
    while (RunFramePass()) {
    }
}

int RunFramePass(void)
{
    HandleOpenRequest();
    if (TakeCloseRequest(1)) {
        // Closing is the only way out that keeps the settings; nothing else of
        // this pass runs.
        SaveSettingsFiles();
        return 0;
    }
    UpdateMouseInput();
    UpdatePointerVisibility();
    DrawBackgroundAndImage();
    ReadNavigationInput();
    if (gView.overlayMode == OverlayOn) {
        DrawOverlay();
        HandleOverlayClicks();
    } else {
        HandleNavigation();
    }
    HandleSamplingSwitch();
    DrawBookmarkLabel();
    HandleWindowModeToggle();
    UpdateZoomAndPan();
    DrawVersionLabel();
    PollWindowSize();
    CountDownLockout();
    return PaceFrame();
}

void DrawVersionLabel(void)
{
    // A black copy, then a white one a pixel up and left: the black shows as
    // a shadow. On a frame that is not drawn the target is cleared before
    // anything reaches the screen.
    const ColorValue colors[2] = {gDraw.colorBlack, gDraw.colorWhite};
    for (int i = 0; i < 2; i++) {
        int width = MeasureTextFormatted(gDraw.overlayFont, "TEST VERSION");
        int x = static_cast<int>((gWindow.centreX - i) - width / 2.0);
        int y = gWindow.centreY - i - VersionLabelRise;
        DrawTextFormatted(x, y, colors[i], gDraw.overlayFont, "TEST VERSION");
    }
}

void PollWindowSize(void)
{
    gFramePacing.sizePollMs += gFramePacing.frameMs;
    if (gFramePacing.sizePollMs <= SizePollPeriodMs) return;
    // The excess carries over, so a long pass makes the next passes poll too.
    gFramePacing.sizePollMs -= SizePollPeriodMs;
    int width = gWindow.clientWidth;
    int height = gWindow.clientHeight;
    QueryClientSize(&width, &height);
    SetWindowGeometry(width, height);
}

int PaceFrame(void)
{
    if (!gFramePacing.frameStartTaken) {
        gFramePacing.frameStartMs = GetMillisecondCount();
        gFramePacing.frameStartTaken = 1;
    }
    if (gFramePacing.drawThisFrame == 1) PresentBackScreen();

    int elapsed = ClockDifference(GetMillisecondCount(), gFramePacing.frameStartMs);
    gFramePacing.frameLag = gFramePacing.frameLag + (static_cast<float>(elapsed) - FrameBudgetMs);
    // After a stall the lag is dropped rather than worked off by a run of
    // skipped frames.
    if (gFramePacing.frameLag > LagLimitMs) gFramePacing.frameLag = 0.0f;
    gFramePacing.drawThisFrame = gFramePacing.frameLag <= FrameBudgetMs ? 1 : 0;
    if (gFramePacing.frameLag < -1.0f) {
        // Wait out the whole milliseconds we are ahead; the fraction carries.
        int ahead = static_cast<int>(gFramePacing.frameLag);
        WaitMilliseconds(-ahead);
        gFramePacing.frameLag = gFramePacing.frameLag - static_cast<float>(ahead);
    }

    int now = GetMillisecondCount();
    gFramePacing.frameMs = ClockDifference(now, gFramePacing.frameStartMs);
    gFramePacing.frameStartMs = now;
    if (gFramePacing.drawThisFrame == 1) ClearTargetScreen();
    return PumpMessages() == 0 ? 1 : 0;
}
