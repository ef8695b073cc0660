#include "app/navigation.h"

#include <string.h>

NavigationState gNav;

void ResetNavigationState(void) { memset(&gNav, 0, sizeof gNav); }

void ReadNavigationInput(void) {}
void HandleNavigation(void) {}
void JumpToBookmark(void) {}
void ToggleBookmark(void) {}
void StepCurrentEntry(void) {}
void DrawNavigationControls(void) {}
void DrawSideArrow(int x, int y, int direction) { (void)x; (void)y; (void)direction; }
void DrawBookmarkLabel(void) {}
void RefreshBookmarkFlags(void) {}
