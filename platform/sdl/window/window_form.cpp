// The switch between the framed window and the borderless maximised one.
// SDL gives the frame, maximise and restore; keeping the borderless window
// off the taskbar is asked of the X11 window manager directly.
#include "platform/shell.h"
#include "platform/sdl/window/window.h"
#include "platform/sdl/window/x11_window.h"

namespace {

// Adds or removes _NET_WM_STATE_SKIP_TASKBAR on a shown X11 window.
void SetSkipTaskbar(SDL_Window* window, bool skip)
{
    Display* display;
    Window xwindow;
    if (!FindX11Window(window, &display, &xwindow)) return;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = skip ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    event.xclient.data.l[1] = (long)XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    event.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace

void SetWindowBorderless(void* window, int borderless)
{
    SDL_Window* sdlWindow = (SDL_Window*)window;
    if (sdlWindow == nullptr) return;
    SDL_SetWindowBordered(sdlWindow, borderless != ShellFormFramed ? SDL_FALSE : SDL_TRUE);
    // Stays resizable while borderless: on X11 a window of fixed size cannot
    // be maximised, and without a frame there is no edge to drag anyway.
    SDL_SetWindowResizable(sdlWindow, SDL_TRUE);
    SetSkipTaskbar(sdlWindow, borderless != ShellFormFramed);
}

void ShowWindowState(void* window, int command)
{
    SDL_Window* sdlWindow = (SDL_Window*)window;
    if (sdlWindow == nullptr) return;
    if (command != ShellShowMaximized && command != ShellShowRestored) return;
    const Uint32 maximized = SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED;
    if ((command == ShellShowMaximized) == (maximized != 0)) return;
    int width, height;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    if (command == ShellShowMaximized) {
        SDL_MaximizeWindow(sdlWindow);
    } else {
        SDL_RestoreWindow(sdlWindow);
    }
    WaitForWindowSizeChange(width, height);
}
