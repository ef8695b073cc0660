#include "app/window_mode.h"

#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/kit.h"
#include "platform/shell.h"

WindowModeState gMode;

namespace {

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
    ChangeWindowMode(KitFullScreen);
    SetScreenMode(gDisplays.primaryDisplayWidth, gDisplays.primaryDisplayHeight, ScreenColorBits, ScreenRefreshHz);
    gMode.appliedWindowMode = WindowModeFullScreen;
    ShowMouseCursor(1);
}

// Into the borderless form the frame goes first and the window is maximised
// last, so the maximised size covers the whole display.
void EnterBorderless(void)
{
    SuspendDrops();
    gMode.appliedWindowMode = WindowModeBorderless;
    SetWindowBorderless(GetKitWindowHandle(), ShellFormBorderless);
    ShowWindowState(GetKitWindowHandle(), ShellShowMaximized);
    ResumeDrops();
}

// Back into the framed form the window is restored first, while still
// borderless, so it gets back its size and place from before; the frame is
// added after.
void EnterFramed(void)
{
    SuspendDrops();
    gMode.appliedWindowMode = WindowModeFramed;
    ShowWindowState(GetKitWindowHandle(), ShellShowRestored);
    SetWindowBorderless(GetKitWindowHandle(), ShellFormFramed);
    ResumeDrops();
}

}  // namespace

void ResetWindowModeState(void)
{
    gMode.windowMode = WindowModeFramed;
    gMode.appliedWindowMode = WindowModeNone;
    gMode.acceptDrops = 0;
}

void ApplyWindowMode(int acceptDrops)
{
    if (acceptDrops >= 0) gMode.acceptDrops = acceptDrops;
    int mode = gMode.windowMode;
    // Only the three known forms are applied; any other value leaves the
    // window as the kit created it.
    if (mode != WindowModeFramed && mode != WindowModeBorderless && mode != WindowModeFullScreen) return;
    if (gMode.appliedWindowMode == mode) return;
    if (mode == WindowModeFullScreen) EnterFullScreen();
    else if (mode == WindowModeBorderless) EnterBorderless();
    else EnterFramed();
}

void HandleWindowModeToggle(void)
{
    int mode = gMode.windowMode;
    if (mode != WindowModeFramed && mode != WindowModeBorderless) return;
    if (gMouse.lockoutTimer != 0 || gMouse.doubleClick != 1) return;
    gMode.windowMode = mode == WindowModeFramed ? WindowModeBorderless : WindowModeFramed;
    ApplyWindowMode(-1);
    gView.zoom = 1.0f;
    gMouse.lockoutTimer = LockoutMs;
    // The poll later in this pass takes the new client size and centre.
    gFramePacing.sizePollMs = SizePollPeriodMs;
}
