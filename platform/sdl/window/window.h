// The window's settings, made before start and applied to the window at
// StartUpKit, and the requests its messages raise. window.cpp starts and
// ends the kit around the window; window_form.cpp switches its form.
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_WINDOW_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_WINDOW_H

struct SdlWindowSettings {
    char title[512];         // UTF-8, never cut inside a character
    char className[256];     // the X11 WM_CLASS, empty for SDL's default
    int builtInIcon;         // 1 once KitIconBuiltIn was asked for
    int windowed;            // 1 windowed, 0 full screen (the default)
    int backBufferWidth;     // SetScreenMode's size: the largest client
    int backBufferHeight;    //   area the window may have
    int resizable;           // the user may resize the framed window
    int sizeRequested;       // ResizeWindow made before start
    int requestedWidth, requestedHeight;
    int placeRequested;      // PlaceWindow made before start
    int requestedLeft, requestedTop;  // outer position, frame included
    int closeButtonEnds;     // 1: the close button ends the program
    int closeRequested;      // the close button was pressed, not yet taken
    int quitRequested;       // a termination signal (SDL_QUIT), or the close button when it ends
};
extern SdlWindowSettings gSdlWindow;

// Lets SDL see the window manager's answer to a change of form (maximise,
// restore, full screen): until then SDL keeps the old size, and its next
// change of the window would put that size back. Returns once the size
// differs from the one given, or after a second.
void WaitForWindowSizeChange(int oldWidth, int oldHeight);

#endif
