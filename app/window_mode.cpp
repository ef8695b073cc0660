#include "app/window_mode.h"

#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/kit.h"
#include "platform/shell.h"

WindowModeState gMode;

namespace {

enum {
    ModeFramed = 0,
    ModeBorderless = 1,
    ModeFullScreen = 2,
    ShowMaximized = 3,
    ShowRestored = 9,
};

// Replacing the window's styles drops its accept-files flag; switching drops
// off before and on after the change sets it again.
void SuspendDrops(void)
{
    if (gMode.acceptDrops != 0) SetAcceptDroppedFiles(0);
}

void ResumeDrops(void)
{
    if (gMode.acceptDrops != 0) SetAcceptDroppedFiles(1);
}

void EnterFullScreen(void)
{
    ChangeWindowMode(0);
    SetScreenMode(gDisplays.primaryDisplayWidth, gDisplays.primaryDisplayHeight, 32, 60);
    gMode.appliedWindowMode = ModeFullScreen;
    ShowMouseCursor(1);
}

// Into the borderless form the frame goes first and the window is maximised
// last, so the maximised size covers the whole display.
void EnterBorderless(void)
{
    SuspendDrops();
    gMode.appliedWindowMode = ModeBorderless;
    SetWindowBorderless(GetKitWindowHandle(), 1);
    ShowWindowState(GetKitWindowHandle(), ShowMaximized);
    ResumeDrops();
}

// Back into the framed form the window is restored first, while still
// borderless, so it gets back its size and place from before; the frame is
// added after.
void EnterFramed(void)
{
    SuspendDrops();
    gMode.appliedWindowMode = ModeFramed;
    ShowWindowState(GetKitWindowHandle(), ShowRestored);
    SetWindowBorderless(GetKitWindowHandle(), 0);
    ResumeDrops();
}

}  // namespace

void ResetWindowModeState(void)
{
    gMode.windowMode = 0;
    gMode.appliedWindowMode = -1;
    gMode.acceptDrops = 0;
}

void ApplyWindowMode(int acceptDrops)
{
    if (acceptDrops >= 0) gMode.acceptDrops = acceptDrops;
    int mode = gMode.windowMode;
    // Only the three known forms are applied; any other value leaves the
    // window as the kit created it.
    if (mode != ModeFramed && mode != ModeBorderless && mode != ModeFullScreen) return;
    if (gMode.appliedWindowMode == mode) return;
    if (mode == ModeFullScreen) EnterFullScreen();
    else if (mode == ModeBorderless) EnterBorderless();
    else EnterFramed();
}

void HandleWindowModeToggle(void)
{
    int mode = gMode.windowMode;
    if (mode != ModeFramed && mode != ModeBorderless) return;
    if (gMouse.lockoutTimer != 0 || gMouse.doubleClick != 1) return;
    gMode.windowMode = mode == ModeFramed ? ModeBorderless : ModeFramed;
    ApplyWindowMode(-1);
    gView.zoom = 1.0f;
    gMouse.lockoutTimer = LockoutMs;
    // The poll later in this pass takes the new client size and centre.
    gFramePacing.sizePollMs = SizePollPeriodMs;
}
