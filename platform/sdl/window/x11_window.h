// The X11 side of the kit's window, for the few things SDL 2 does not do on
// X11 (every icon size, the UTF-8 title, the class after video start, the
// taskbar hint, the pointer outside the window). Only the kit's own X11
// files include this: Xlib's macros would clash elsewhere.
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_X11_WINDOW_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_X11_WINDOW_H

#include <SDL.h>
#include <SDL_syswm.h>

// The X11 display and window behind `window`; false when it is not on X11.
bool FindX11Window(SDL_Window* window, Display** display, Window* xwindow);

#endif
