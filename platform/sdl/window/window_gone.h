// Noticing that another program destroyed the kit's window (X11 only).
//
// Xlib keeps one error handler for the whole process, and its default one
// prints the error and ends the program. While the kit's window exists, the
// kit's handler stands in front of the one it replaced. An error that says
// the window or its drawable no longer exists (BadWindow or BadDrawable on
// its id, whoever made the request: the viewer, SDL, XInput2 or the OpenGL
// driver) marks the window gone and goes no further. So does, once it is
// gone, a BadWindow or BadDrawable on any id of the kit's connection: SDL
// goes on with the unset answers of its failed queries about the window (its
// parent, for one) and asks about those. Every other error goes on to the
// replaced handler. A window destroyed while nothing asks about it (one
// that was not mapped) shows as its DestroyNotify, which SDL hands over as
// SDL_SYSWMEVENT once asked to.
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_WINDOW_GONE_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_WINDOW_GONE_H

#include <SDL.h>

// For StartUpKit, once the window exists: installs the handler and asks SDL
// for the window system's raw events. Nothing happens off X11.
void StartWatchingWindow(SDL_Window* window);

// For PumpMessages: notes the raw event that tells the window was destroyed.
void NoteWindowSystemEvent(const SDL_Event& event);

// Whether the window is gone by other means than the kit's own shutdown.
bool WindowIsGone(void);

// For ShutDownKit, in place of SDL_DestroyWindow and before SDL_Quit:
// destroys the window, also one that is gone, and waits for the answers to
// every request made so far, so the errors its end raises still meet the
// kit's handler; then puts back the handler it replaced. SDL_Quit puts back
// the one SDL replaced when its video started and closes the display, so
// the process's handlers are then as they were before.
void DestroyWatchedWindow(SDL_Window* window);

#endif
