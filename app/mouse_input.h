// Mouse input: the button counters, the overlay switch, the wheel gate, the
// double-click timing, the pointer's hiding and the lock-out timer.
#ifndef PIXAVEL_APP_MOUSE_INPUT_H
#define PIXAVEL_APP_MOUSE_INPUT_H

enum {
    LockoutMs = 300,          // the lock-out most gated actions set
    RightHoldLockoutMs = 300, // a right hold beyond this keeps the lock-out up
    PointerIdleFrames = 180,  // still frames after which the pointer hides
    WheelQuietFrames = 20,    // the wheel works from this many frames after a middle release
    LeftUpCountLimitMs = 1000, // msSinceLeftDown stops counting once it reaches this
};

struct MouseState {
    int leftCounter;      // ms held (>0) or frames since release (<0)
    int middleCounter;    // frames held (>0) or since release (<0); -100 at start
    int rightCounter;     // ms held (>0) or frames since release (<0)
    int mouseX, mouseY;   // pointer in client pixels this frame
    int prevMouseX, prevMouseY;  // the previous frame's position
    int mouseDX, mouseDY;        // movement since the previous frame
    int positionRead;     // 1 once a frame has read the pointer position
    int pointerMoved;     // 1 when this frame's position differs from the last
    int pressPixelX, pressPixelY;  // image pixel where the right button went down
    int wheelNotches;     // notches used this frame (0 in the middle's quiet time)
    int msSinceLeftDown;  // ms since the left button was last down, up to LeftUpCountLimitMs
    int doubleClick;      // 1 when this frame's left press is a double click
    int pointerShown;     // 1 while the viewer has the pointer shown
    int idleFrames;       // consecutive frames without pointer activity
    int lockoutTimer;     // ms during which gated actions are ignored; -1 at start
};
extern MouseState gMouse;

// The button-counter rule: restart from 0 on a change of state, then add the
// increment while down or subtract 1 while up.
void UpdateButtonCounter(int* counter, int down, int increment);

void UpdateMouseInput(void);
void UpdatePointerVisibility(void);
void CountDownLockout(void);

void ResetMouseState(void);

#endif
