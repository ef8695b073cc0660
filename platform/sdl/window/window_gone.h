// The kit's window destroyed by another program (X11 only).
//
// SDL 2 and the OpenGL driver do not expect a request about the window to
// fail. After one fails, SDL waits in loops for a window that is viewable
// again or for an event the server can no longer send, and SDL and the
// driver read the answers the failed request left unset (attributes, a
// parent, a size to allocate by); without a request that fails, SDL may
// still wait for an event the window would have had (a show waits for its
// MapNotify). So no code goes on after the kit's connection learns that
// the window is gone: the process ends at once with status 0, from inside
// the Xlib call that learnt it, whichever call of SDL, the driver or the
// kit that was. Nothing is saved on that way out, as on any other that is
// not the close button's (the viewer saves at the close request, before
// the kit shuts down).
//
// The connection learns it in either of two ways, whichever comes first:
// - the window's DestroyNotify as Xlib reads it from the wire (SDL selects
//   the window's structure events). The server sends it when the window
//   goes, ahead of its answer to any later request of the kit, so it is
//   read before a request about the window fails, also during a wait for
//   another event;
// - an X error that says the window or its drawable does not exist
//   (BadWindow or BadDrawable on the window's id, whoever made the
//   request: the kit, SDL, XInput2 or the driver). While SDL selects the
//   structure events the DestroyNotify comes first; should it not, this
//   still ends the process before the request's caller goes on.
// Every other error goes on to the handler the kit's replaced.
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_WINDOW_GONE_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_WINDOW_GONE_H

#include <SDL.h>

// For StartUpKit, once the window exists: watches its X11 window as above.
// SDL must keep that window for the kit's whole run (it does for a window
// made with SDL_WINDOW_OPENGL). Nothing happens off X11.
void StartWatchingWindow(SDL_Window* window);

// For ShutDownKit, in place of SDL_DestroyWindow and before SDL_Quit.
// Waits for the answers to every request made so far, so a window another
// program destroyed ends the process here; then destroys the window, the
// kit's own DestroyNotify ending nothing, while an error that says the
// window is gone still ends the process (another program destroyed it
// while SDL hid it). Then puts back the handler it replaced. SDL_Quit puts
// back the one SDL replaced when its video started and closes the display,
// so the process's handlers are then as they were before.
void DestroyWatchedWindow(SDL_Window* window);

#endif
