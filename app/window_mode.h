// Window modes: framed, borderless maximised and full screen, and the double
// click that switches between the first two.
#ifndef PIXAVEL_APP_WINDOW_MODE_H
#define PIXAVEL_APP_WINDOW_MODE_H

// The window modes, as the window file stores them; a value read from the file
// may be any other number too, which no form is applied for.
enum {
    WindowModeNone = -1,       // appliedWindowMode before any mode was applied
    WindowModeFramed = 0,      // a framed, resizable window
    WindowModeBorderless = 1,  // borderless and maximised
    WindowModeFullScreen = 2,  // the primary display's full-screen mode
};

// The presentation the back buffer is asked for, framed or full screen.
enum {
    ScreenColorBits = 32,  // bits per pixel
    ScreenRefreshHz = 60,  // refresh rate in frames per second
};

struct WindowModeState {
    int windowMode;         // a WindowMode value, as stored in the window file
    int appliedWindowMode;  // the mode ApplyWindowMode last applied, or WindowModeNone
    int acceptDrops;        // non-zero: drops switched off and on around a change
};
extern WindowModeState gMode;

// Gives the window the form windowMode names; an argument of 0 or more
// replaces the stored drop setting.
void ApplyWindowMode(int acceptDrops);
void HandleWindowModeToggle(void);

void ResetWindowModeState(void);

#endif
