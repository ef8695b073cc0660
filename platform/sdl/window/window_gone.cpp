// The kit's window destroyed by another program (window_gone.h).
#include "platform/sdl/window/window_gone.h"

#include <unistd.h>

#include "platform/sdl/window/x11_window.h"

// After x11_window.h: Xlib's hooks into its reading of the wire.
#include <X11/Xlibint.h>

namespace {

using ConvertEvent = Bool (*)(Display*, XEvent*, xEvent*);

struct WindowWatch {
    Display* display;             // the window's connection; null while nothing is watched
    Window window;                // the kit's X11 window
    XErrorHandler replaced;       // the error handler the kit's stands in front of
    ConvertEvent convertDestroy;  // Xlib's own reading of a DestroyNotify; null once put back
};
WindowWatch gWatch = {nullptr, 0, nullptr, nullptr};

// The window is gone and the code that is running does not expect it: no
// more of it runs (window_gone.h).
[[noreturn]] void EndWithWindow(void)
{
    _exit(0);
}

int HandleXError(Display* display, XErrorEvent* error)
{
    const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (display == gWatch.display && missing && error->resourceid == gWatch.window) EndWithWindow();
    return gWatch.replaced(display, error);
}

// Runs for every DestroyNotify the connection reads, as Xlib turns it into
// an event; one that another client sent proves nothing.
Bool ReadDestroyNotify(Display* display, XEvent* event, xEvent* wire)
{
    const Bool converted = gWatch.convertDestroy(display, event, wire);
    const XDestroyWindowEvent& destroyed = event->xdestroywindow;
    if (converted && !destroyed.send_event && destroyed.window == gWatch.window) EndWithWindow();
    return converted;
}

}  // namespace

void StartWatchingWindow(SDL_Window* window)
{
    if (!FindX11Window(window, &gWatch.display, &gWatch.window)) {
        gWatch.display = nullptr;
        return;
    }
    gWatch.replaced = XSetErrorHandler(HandleXError);
    gWatch.convertDestroy = XESetWireToEvent(gWatch.display, DestroyNotify, ReadDestroyNotify);
}

void DestroyWatchedWindow(SDL_Window* window)
{
    if (gWatch.display != nullptr) {
        XSync(gWatch.display, False);
        XESetWireToEvent(gWatch.display, DestroyNotify, gWatch.convertDestroy);
        gWatch.convertDestroy = nullptr;
    }
    SDL_DestroyWindow(window);
    if (gWatch.display == nullptr) return;
    XSync(gWatch.display, False);
    XSetErrorHandler(gWatch.replaced);
    gWatch.display = nullptr;
    gWatch.window = 0;
}
