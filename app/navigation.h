// Navigation: stepping through the list in a ring by arrow key or side-fifth
// click, the bookmark marker and jump, and the side controls' drawing.
#ifndef PIXAVEL_APP_NAVIGATION_H
#define PIXAVEL_APP_NAVIGATION_H

struct NavigationState {
    int bookmarkSet;        // 1 when the bookmark's text is longer than 2 bytes
    int currentIsBookmark;  // 1 when the current entry is the bookmark
    int leftArrowDown;      // the left arrow key is down this frame
    int rightArrowDown;     // the right arrow key is down this frame
};
extern NavigationState gNav;

// Reads the arrow keys; runs on every pass, whatever the overlay.
void ReadNavigationInput(void);
// The rest of the navigation stage, run in passes with the overlay off: the
// bookmark jump and marker, the step and, on drawn frames, the controls.
void HandleNavigation(void);
void JumpToBookmark(void);
void ToggleBookmark(void);
void StepCurrentEntry(void);
// Loads the current entry and, when its file decoded, brings the bookmark
// marker up to date; a file that cannot be decoded leaves the marker as it
// was. Returns 1 when the file decoded.
int LoadCurrentEntry(void);
void DrawNavigationControls(void);
void DrawSideArrow(int x, int y, int direction);
void DrawBookmarkLabel(void);
void RefreshBookmarkFlags(void);

void ResetNavigationState(void);

#endif
