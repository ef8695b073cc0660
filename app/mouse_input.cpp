#include "app/mouse_input.h"

#include <string.h>

MouseState gMouse;

void ResetMouseState(void)
{
    memset(&gMouse, 0, sizeof gMouse);
    gMouse.middleCounter = -100;
    gMouse.lockoutTimer = -1;
}

void UpdateButtonCounter(int* counter, int down, int increment) { (void)counter; (void)down; (void)increment; }
void UpdateMouseInput(void) {}
void UpdatePointerVisibility(void) {}
void CountDownLockout(void) {}
