// The kit's window destroyed by another program (window_gone.h).
#include "platform/sdl/window/window_gone.h"

#include "platform/sdl/window/x11_window.h"

namespace {

struct WindowWatch {
    Display* display;        // the window's connection; null while nothing is watched
    Window window;           // the kit's X11 window
    XErrorHandler replaced;  // the handler the kit's stands in front of
    int gone;                // 1 once the window is known to be destroyed
};
WindowWatch gWatch = {nullptr, 0, nullptr, 0};

bool SaysWindowIsGone(Display* display, const XErrorEvent& error)
{
    if (error.error_code != BadWindow && error.error_code != BadDrawable) return false;
    return error.resourceid == gWatch.window || (gWatch.gone && display == gWatch.display);
}

int HandleXError(Display* display, XErrorEvent* error)
{
    if (!SaysWindowIsGone(display, *error)) return gWatch.replaced(display, error);
    gWatch.gone = 1;
    return 0;
}

// SDL 2 hides a window before destroying it. Asked whether a gone window is
// mapped, it reads an answer its failed query left unset, and when that
// says mapped it waits for an UnmapNotify the server can no longer send.
// One put in the queue ends that wait; unused, it goes with the display.
void QueueUnmapOfGoneWindow(void)
{
    XEvent unmap = {};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = gWatch.display;
    unmap.xunmap.event = gWatch.window;
    unmap.xunmap.window = gWatch.window;
    XPutBackEvent(gWatch.display, &unmap);
}

}  // namespace

void StartWatchingWindow(SDL_Window* window)
{
    gWatch.gone = 0;
    if (!FindX11Window(window, &gWatch.display, &gWatch.window)) {
        gWatch.display = nullptr;
        return;
    }
    gWatch.replaced = XSetErrorHandler(HandleXError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteWindowSystemEvent(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& xevent = event.syswm.msg->msg.x11.event;
    if (xevent.type == DestroyNotify && xevent.xdestroywindow.window == gWatch.window) gWatch.gone = 1;
}

bool WindowIsGone(void)
{
    return gWatch.gone != 0;
}

void DestroyWatchedWindow(SDL_Window* window)
{
    if (gWatch.display != nullptr && gWatch.gone) QueueUnmapOfGoneWindow();
    SDL_DestroyWindow(window);
    if (gWatch.display == nullptr) return;
    XSync(gWatch.display, False);
    XSetErrorHandler(gWatch.replaced);
    gWatch.display = nullptr;
    gWatch.window = 0;
}
