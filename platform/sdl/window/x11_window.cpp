// The X11 window behind SDL's (x11_window.h).
#include "platform/sdl/window/x11_window.h"

// Fills the X11 display and window from SDL's window-manager info; on false, neither output is
// written.
bool FindX11Window(SDL_Window* window, Display** display, Window* xwindow)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the caller's SDL version is set first.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}
