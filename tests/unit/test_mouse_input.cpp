#include <gtest/gtest.h>

#include <limits.h>

#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

class MouseInput : public ViewerUnitTest {
protected:
    // One pass of the mouse stages with the given buttons and frame duration.
    void Pass(int buttons, int frameMs, int notches = 0)
    {
        gFramePacing.frameMs = frameMs;
        FakeSetMouseButtons(buttons);
        FakeSetMousePosition(x_, y_);
        if (notches) FakeAddWheelNotches(notches);
        UpdateMouseInput();
        UpdatePointerVisibility();
        CountDownLockout();
    }

    // Passes until the lock-out has run out, with the overlay as it is.
    void RunOutLockout()
    {
        for (int i = 0; i < 40 && gMouse.lockoutTimer != 0; i++) Pass(0, 16);
        ASSERT_EQ(0, gMouse.lockoutTimer);
    }

    int x_ = 100, y_ = 100;
};

TEST(ButtonCounter, RestartsOnAChangeThenCounts)
{
    struct Case {
        int start, down, increment, expected;
    } cases[] = {
        {5, 1, 16, 21},       // held: grows by the increment
        {-7, 1, 16, 16},      // first down frame gives the increment itself
        {0, 1, 0, 0},         // a down frame of duration 0 stays at 0
        {-100, 1, 1, 1},      // the middle counter's start
        {30, 0, 16, -1},      // first up frame
        {-1, 0, 16, -2},      // then one per frame, whatever the duration
        {0, 0, 0, -1},
        {-100, 0, 1, -101},
        {INT_MIN, 0, 1, INT_MIN},      // long idle does not wrap around
        {INT_MAX - 5, 1, 16, INT_MAX}, // nor does a very long hold
    };
    for (const Case& c : cases) {
        int counter = c.start;
        UpdateButtonCounter(&counter, c.down, c.increment);
        EXPECT_EQ(c.expected, counter) << "start " << c.start << " down " << c.down;
    }
}

TEST_F(MouseInput, FirstFrameWithNothingDown)
{
    Pass(0, 0);
    EXPECT_EQ(-1, gMouse.leftCounter);
    EXPECT_EQ(-1, gMouse.rightCounter);
    EXPECT_EQ(-101, gMouse.middleCounter);
    EXPECT_EQ(300, gMouse.lockoutTimer);
    // The first reading is no movement, although it differs from 0, 0.
    EXPECT_EQ(0, gMouse.pointerShown);
    EXPECT_TRUE(FakeCallsNamed("ShowMouseCursor").empty());
    EXPECT_EQ(100, gMouse.mouseDX);
}

TEST_F(MouseInput, CountersFollowTheButtons)
{
    Pass(KitButtonLeft | KitButtonMiddle, 0);
    EXPECT_EQ(0, gMouse.leftCounter);  // first pass: frame duration 0
    EXPECT_EQ(1, gMouse.middleCounter);
    Pass(KitButtonLeft | KitButtonMiddle | KitButtonRight, 16);
    Pass(KitButtonLeft | KitButtonMiddle | KitButtonRight, 17);
    EXPECT_EQ(33, gMouse.leftCounter);
    EXPECT_EQ(3, gMouse.middleCounter);
    EXPECT_EQ(33, gMouse.rightCounter);
    Pass(0, 16);
    Pass(0, 16);
    EXPECT_EQ(-2, gMouse.leftCounter);
    EXPECT_EQ(-2, gMouse.middleCounter);
    EXPECT_EQ(-2, gMouse.rightCounter);
}

TEST_F(MouseInput, StartUpLockoutLastsUntilTheLeftButtonIsUp)
{
    Pass(KitButtonLeft, 0);
    for (int i = 0; i < 10; i++) Pass(KitButtonLeft, 16);
    EXPECT_EQ(-1, gMouse.lockoutTimer);
    Pass(0, 16);
    EXPECT_EQ(300, gMouse.lockoutTimer);
    Pass(0, 16);
    EXPECT_EQ(284, gMouse.lockoutTimer);
}

TEST_F(MouseInput, RightHoldDuringStartUpLockoutSetsItDirectly)
{
    Pass(KitButtonLeft, 0);
    int passes = 0;
    while (gMouse.rightCounter <= 300 && passes++ < 40) Pass(KitButtonLeft | KitButtonRight, 16);
    // The hold passed 300 ms: the timer is 300 less this pass's countdown.
    EXPECT_EQ(284, gMouse.lockoutTimer);
    EXPECT_EQ(OverlayOff, gView.overlayMode);  // never found the timer at 0
}

TEST_F(MouseInput, LockoutCountsDownToZeroNeverBelow)
{
    Pass(0, 0);
    gMouse.lockoutTimer = 10;
    Pass(0, 16);
    // A negative result would have been taken for the start-up lock-out.
    EXPECT_EQ(0, gMouse.lockoutTimer);
    Pass(0, 16);
    EXPECT_EQ(0, gMouse.lockoutTimer);
}

TEST_F(MouseInput, OverlayOnAtThePressOffAtAShortRelease)
{
    Pass(0, 0);
    RunOutLockout();
    Pass(KitButtonRight, 16);
    EXPECT_EQ(OverlayOn, gView.overlayMode);
    EXPECT_EQ(300 - 16, gMouse.lockoutTimer);
    Pass(0, 16);  // released while the timer runs: stays on
    EXPECT_EQ(OverlayOn, gView.overlayMode);
    RunOutLockout();  // the release is not acted on later
    Pass(0, 16);
    EXPECT_EQ(OverlayOn, gView.overlayMode);

    for (int i = 0; i < 5; i++) Pass(KitButtonRight, 16);
    EXPECT_EQ(OverlayOn, gView.overlayMode);
    EXPECT_EQ(0, gMouse.lockoutTimer);
    gFramePacing.frameMs = 16;
    FakeSetMouseButtons(0);
    UpdateMouseInput();
    EXPECT_EQ(OverlayOff, gView.overlayMode);
    EXPECT_EQ(300, gMouse.lockoutTimer);
}

TEST_F(MouseInput, LongRightHoldKeepsTheOverlayOn)
{
    Pass(0, 0);
    RunOutLockout();
    gView.overlayMode = OverlayOn;
    for (int i = 0; i < 15; i++) Pass(KitButtonRight, 20);
    EXPECT_EQ(300, gMouse.rightCounter);
    EXPECT_EQ(0, gMouse.lockoutTimer);  // 300 ms held is not yet beyond 300
    for (int i = 0; i < 30; i++) {
        gFramePacing.frameMs = 20;
        FakeSetMouseButtons(KitButtonRight);
        UpdateMouseInput();
        EXPECT_EQ(300, gMouse.lockoutTimer) << "frame " << i;
        CountDownLockout();
    }
    Pass(0, 20);
    EXPECT_EQ(OverlayOn, gView.overlayMode);
    EXPECT_EQ(300 - 20 - 20, gMouse.lockoutTimer);
}

TEST_F(MouseInput, RightPressDuringALockoutSwitchesOnOnceItRunsOut)
{
    struct Case {
        int lockout;
        int expectedOverlay;
    } cases[] = {
        {100, OverlayOn},   // runs out while the hold is short: on in that frame
        {300, OverlayOff},  // the hold passes 300 ms first and keeps the timer up
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        Pass(0, 0);
        RunOutLockout();
        gMouse.lockoutTimer = c.lockout;
        for (int i = 0; i < 40 && gView.overlayMode == OverlayOff; i++) Pass(KitButtonRight, 16);
        EXPECT_EQ(c.expectedOverlay, gView.overlayMode) << "lock-out " << c.lockout;
        if (c.expectedOverlay == OverlayOn) {
            EXPECT_EQ(128, gMouse.rightCounter);  // the eighth frame of the hold
        }
    }
}

TEST_F(MouseInput, PressPixelIsTakenOnTheFirstDownFrame)
{
    gView.cursorPixelX = 7;
    gView.cursorPixelY = 9;
    Pass(KitButtonRight, 0);  // held from the start: count 0, nothing recorded
    EXPECT_EQ(0, gMouse.pressPixelX);
    Pass(0, 16);
    gView.cursorPixelX = 12;
    gView.cursorPixelY = -3;
    Pass(KitButtonRight, 16);
    gView.cursorPixelX = 40;
    Pass(KitButtonRight, 16);
    EXPECT_EQ(12, gMouse.pressPixelX);
    EXPECT_EQ(-3, gMouse.pressPixelY);
}

TEST_F(MouseInput, WheelIsQuietFor19FramesAfterAMiddleClick)
{
    Pass(0, 0, 2);
    EXPECT_EQ(2, gMouse.wheelNotches);  // the middle counter starts at -100
    for (int i = 0; i < 3; i++) {
        Pass(KitButtonMiddle, 16, 1);
        EXPECT_EQ(0, gMouse.wheelNotches);
    }
    for (int up = 1; up <= 19; up++) {
        Pass(0, 16, 1);
        EXPECT_EQ(0, gMouse.wheelNotches) << "up frame " << up;
    }
    Pass(0, 16, 1);
    EXPECT_EQ(-20, gMouse.middleCounter);
    EXPECT_EQ(1, gMouse.wheelNotches);  // the dropped notches are lost
}

TEST_F(MouseInput, DoubleClickWindow)
{
    struct Case {
        int upMs[3];
        int expected;
    } cases[] = {
        {{10}, 0}, {{11}, 1}, {{229}, 1}, {{230}, 0}, {{17}, 1}, {{100, 129}, 1}, {{100, 100, 30}, 0},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        Pass(0, 0);
        Pass(KitButtonLeft, 16);
        EXPECT_EQ(0, gMouse.doubleClick);
        for (int ms : c.upMs)
            if (ms) Pass(0, ms);
        Pass(KitButtonLeft, 16);
        EXPECT_EQ(c.expected, gMouse.doubleClick) << c.upMs[0] << "+" << c.upMs[1] << "+" << c.upMs[2];
        Pass(KitButtonLeft, 16);
        EXPECT_EQ(0, gMouse.doubleClick) << "only the press frame";
    }
}

TEST_F(MouseInput, TimeSinceLeftDownStopsGrowingAt1000)
{
    Pass(0, 0);
    gMouse.msSinceLeftDown = 990;
    Pass(0, 16);
    EXPECT_EQ(1006, gMouse.msSinceLeftDown);
    Pass(0, 16);
    EXPECT_EQ(1006, gMouse.msSinceLeftDown);
}

TEST_F(MouseInput, PointerHidesOnThe181stStillFrame)
{
    Pass(0, 0);
    x_ = 150;
    Pass(0, 16);
    EXPECT_EQ(1, gMouse.pointerShown);
    EXPECT_EQ(1, FakeCursorShown());
    EXPECT_EQ(50, gMouse.mouseDX);
    for (int i = 1; i <= 180; i++) Pass(0, 16);
    EXPECT_EQ(1, gMouse.pointerShown);
    Pass(0, 16);
    EXPECT_EQ(0, gMouse.pointerShown);
    EXPECT_EQ(0, FakeCursorShown());
    y_ = -40;  // outside the window still counts as movement
    Pass(0, 16);
    EXPECT_EQ(1, FakeCursorShown());
    EXPECT_EQ(3u, FakeCallsNamed("ShowMouseCursor").size());
}

TEST_F(MouseInput, HeldButtonOrUsedNotchKeepsThePointerShown)
{
    Pass(0, 0);
    x_ = 150;
    Pass(0, 16);
    for (int i = 0; i < 300; i++) Pass(KitButtonLeft, 16);
    EXPECT_EQ(1, gMouse.pointerShown);
    for (int i = 0; i < 300; i++) Pass(0, 16, i % 100 == 0 ? 1 : 0);
    EXPECT_EQ(1, gMouse.pointerShown);
    // Notches dropped by the middle button's quiet time are no activity.
    Pass(KitButtonMiddle, 16);
    for (int i = 0; i < 180; i++) Pass(0, 16, i < 18 ? 1 : 0);
    EXPECT_EQ(0, gMouse.pointerShown);
}

}  // namespace
