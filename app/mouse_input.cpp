#include "app/mouse_input.h"

#include <limits.h>
#include <string.h>

#include "app/shared_state.h"
#include "app/view.h"
#include "platform/kit.h"

MouseState gMouse;

enum {
    DoubleClickMinMs = 11,   // the shortest up time that still pairs two presses
    DoubleClickMaxMs = 229,  // the longest
};

void ResetMouseState(void)
{
    memset(&gMouse, 0, sizeof gMouse);
    gMouse.middleCounter = -100;
    gMouse.lockoutTimer = -1;
}

// Counts stop at the ends of the int range instead of wrapping; no reader
// tells apart values that far out.
void UpdateButtonCounter(int* counter, int down, int increment)
{
    long long value = *counter;
    if (down) {
        if (value < 0) value = 0;
        value += increment;
    } else {
        if (value > 0) value = 0;
        value -= 1;
    }
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    *counter = static_cast<int>(value);
}

static void ReadPointerPosition(void)
{
    gMouse.prevMouseX = gMouse.mouseX;
    gMouse.prevMouseY = gMouse.mouseY;
    ReadMousePosition(&gMouse.mouseX, &gMouse.mouseY);
    gMouse.mouseDX = gMouse.mouseX - gMouse.prevMouseX;
    gMouse.mouseDY = gMouse.mouseY - gMouse.prevMouseY;
    // The very first reading has nothing to compare with.
    gMouse.pointerMoved = gMouse.positionRead && (gMouse.mouseDX != 0 || gMouse.mouseDY != 0);
    gMouse.positionRead = 1;
}

static void UpdateRightButton(int down)
{
    // The pixel the measuring rectangle starts from is taken on the first
    // down frame after an up frame.
    if (down && gMouse.rightCounter < 0) {
        gMouse.pressPixelX = gView.cursorPixelX;
        gMouse.pressPixelY = gView.cursorPixelY;
    }
    UpdateButtonCounter(&gMouse.rightCounter, down, gFramePacing.frameMs);
    // A long right hold is the measuring gesture: keep everything gated until
    // it ends, so its release does not switch the overlay off.
    if (down && gMouse.rightCounter > RightHoldLockoutMs) gMouse.lockoutTimer = LockoutMs;
}

static void SwitchOverlay(int rightDown)
{
    if (gMouse.lockoutTimer != 0) return;
    if (gView.overlayMode == OverlayOff) {
        if (rightDown) {
            gView.overlayMode = OverlayOn;
            gMouse.lockoutTimer = LockoutMs;
        }
    } else if (gMouse.rightCounter == -1) {
        gView.overlayMode = OverlayOff;
        gMouse.lockoutTimer = LockoutMs;
    }
}

// Notches turned while the middle button is down or just released are
// dropped, so a middle click does not zoom by accident.
static void GateWheel(void)
{
    int notches = TakeWheelNotches(1);
    gMouse.wheelNotches = gMouse.middleCounter <= -WheelQuietFrames ? notches : 0;
}

static void TimeDoubleClick(void)
{
    gMouse.doubleClick = 0;
    if (gMouse.leftCounter > 0) {
        if (IsBetween(gMouse.msSinceLeftDown, DoubleClickMinMs, DoubleClickMaxMs))
            gMouse.doubleClick = 1;
        gMouse.msSinceLeftDown = 0;
    } else if (gMouse.msSinceLeftDown < LeftUpCountLimitMs) {
        gMouse.msSinceLeftDown += gFramePacing.frameMs;
    }
}

void UpdateMouseInput(void)
{
    int buttons = ReadMouseButtons();
    ReadPointerPosition();
    UpdateButtonCounter(&gMouse.leftCounter, (buttons & KitButtonLeft) != 0, gFramePacing.frameMs);
    UpdateButtonCounter(&gMouse.middleCounter, (buttons & KitButtonMiddle) != 0, 1);
    int rightDown = (buttons & KitButtonRight) != 0;
    UpdateRightButton(rightDown);
    SwitchOverlay(rightDown);
    GateWheel();
    TimeDoubleClick();
}

void UpdatePointerVisibility(void)
{
    int active = gMouse.pointerMoved || gMouse.leftCounter > 0 || gMouse.wheelNotches != 0;
    if (active) {
        if (gMouse.pointerShown == 0) {
            ShowMouseCursor(1);
            gMouse.pointerShown = 1;
        }
        gMouse.idleFrames = 0;
        return;
    }
    if (gMouse.idleFrames < INT_MAX) gMouse.idleFrames++;
    if (gMouse.pointerShown == 1 && gMouse.idleFrames > PointerIdleFrames) {
        ShowMouseCursor(0);
        gMouse.pointerShown = 0;
    }
}

void CountDownLockout(void)
{
    if (gMouse.lockoutTimer > 0) {
        gMouse.lockoutTimer -= gFramePacing.frameMs;
        if (gMouse.lockoutTimer < 0) gMouse.lockoutTimer = 0;
    }
    // The start-up lock-out ends once the left button has been seen up.
    if (gMouse.leftCounter < 0 && gMouse.lockoutTimer < 0) gMouse.lockoutTimer = LockoutMs;
}
