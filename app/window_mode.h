// Window modes: framed (0), borderless maximised (1) and full screen (2), and
// the double click that switches between the first two.
#ifndef PIXAVEL_APP_WINDOW_MODE_H
#define PIXAVEL_APP_WINDOW_MODE_H

struct WindowModeState {
    int windowMode;         // 0 framed, 1 borderless maximised, 2 full screen
    int appliedWindowMode;  // the mode ApplyWindowMode last applied, -1 none
    int acceptDrops;        // non-zero: drops switched off and on around a change
};
extern WindowModeState gMode;

// Gives the window the form windowMode names; an argument of 0 or more
// replaces the stored drop setting.
void ApplyWindowMode(int acceptDrops);
void HandleWindowModeToggle(void);

void ResetWindowModeState(void);

#endif
