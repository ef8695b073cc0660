/*
 * Tests how window modes are applied and toggled, against a fake kit that records each platform
 * call by name. ApplyWindowMode turns gMode.windowMode into kit calls, notes the result in
 * appliedWindowMode and stores the drop flag. HandleWindowModeToggle reads the double-click and
 * lockout from gMouse and switches between the framed and borderless forms. Most tests run a table
 * of cases in a loop, with each row traced by its values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

class WindowModes : public ViewerUnitTest {};

TEST_F(WindowModes, ApplyingAFormMakesItsCallsInOrder)
{
    // Each row gives the mode asked for, the mode already applied, the drop flag passed in, and
    // the exact calls expected. Dropping is turned off around a framed or borderless change only
    // when it will be accepted afterwards. A mode equal to the applied one, or out of range (-1,
    // 3), makes no calls.
    struct Case {
        int mode;
        int applied;
        int acceptDrops;
        std::vector<std::string> calls;
    } cases[] = {
        {WindowModeBorderless, WindowModeFramed, 1,
         {"SetAcceptDroppedFiles(0)", "GetKitWindowHandle", BorderlessCall, "GetKitWindowHandle", MaximizeCall,
          "SetAcceptDroppedFiles(1)"}},
        {WindowModeFramed, WindowModeBorderless, 1,
         {"SetAcceptDroppedFiles(0)", "GetKitWindowHandle", RestoreCall, "GetKitWindowHandle", FramedCall,
          "SetAcceptDroppedFiles(1)"}},
        {WindowModeFramed, WindowModeNone, 0, {"GetKitWindowHandle", RestoreCall, "GetKitWindowHandle", FramedCall}},
        {WindowModeBorderless, WindowModeBorderless, 1, {}},
        {WindowModeFullScreen, WindowModeNone, 1,
         {FullScreenCall, "SetScreenMode(1920,1080,32,60)", "ShowMouseCursor(1)"}},
        {WindowModeFullScreen, WindowModeFullScreen, 1, {}},
        {-1, WindowModeNone, 1, {}},
        {3, WindowModeNone, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " over " + std::to_string(c.applied));
        // Cleared for each row, so each row's calls are compared on their own.
        FakeClearCalls();
        gMode.windowMode = c.mode;
        gMode.appliedWindowMode = c.applied;
        ApplyWindowMode(c.acceptDrops);
        EXPECT_EQ(c.calls, RecordedCalls());
        // Only modes from framed to full screen are recorded as applied. For -1 or 3 the earlier
        // applied value stays.
        bool known = c.mode >= WindowModeFramed && c.mode <= WindowModeFullScreen;
        EXPECT_EQ(known ? c.mode : c.applied, gMode.appliedWindowMode);
        // The flag is stored even when no call is made, as in the rows whose mode matches.
        EXPECT_EQ(c.acceptDrops, gMode.acceptDrops);
    }
}

TEST_F(WindowModes, FullScreenUsesThePrimaryDisplaysSize)
{
    // 2560 x 1440 differs from the 1920 x 1080 in the first table, so the screen mode is shown to
    // come from the primary display.
    gDisplays.primaryDisplayWidth = 2560;
    gDisplays.primaryDisplayHeight = 1440;
    gMode.windowMode = WindowModeFullScreen;
    ApplyWindowMode(1);
    ASSERT_EQ(1u, FakeCallsNamed("SetScreenMode").size());
    EXPECT_EQ((std::vector<double>{2560, 1440, 32, 60}), FakeCallsNamed("SetScreenMode")[0].args);
    EXPECT_TRUE(FakeCallsNamed("SetAcceptDroppedFiles").empty());
}

TEST_F(WindowModes, DoubleClickSwitchesOnlyBetweenTheTwoWindowFormsOutsideTheLockout)
{
    // Lockouts of 1, -1 and 300 all block a switch, and only 0 lets it through.
    struct Case {
        int mode;
        int lockout;
        int doubleClick;
        int expectMode;
    } cases[] = {
        {WindowModeFramed, 0, 1, WindowModeBorderless},
        {WindowModeBorderless, 0, 1, WindowModeFramed},
        {WindowModeFramed, 1, 1, WindowModeFramed},
        {WindowModeFramed, -1, 1, WindowModeFramed},
        {WindowModeBorderless, 300, 1, WindowModeBorderless},
        {WindowModeFramed, 0, 0, WindowModeFramed},
        {WindowModeFullScreen, 0, 1, WindowModeFullScreen},
        {-1, 0, 1, -1},
        {3, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " lockout " + std::to_string(c.lockout) +
                     " double " + std::to_string(c.doubleClick));
        ResetViewerState();
        gMode.windowMode = c.mode;
        gMode.appliedWindowMode = c.mode;
        gMode.acceptDrops = 1;
        gMouse.lockoutTimer = c.lockout;
        gMouse.doubleClick = c.doubleClick;
        // These are sentinels. A switch resets zoom to 1 and sets both the lockout and the size
        // poll to 300.
        gView.zoom = 3.4f;
        gFramePacing.sizePollMs = 20;

        HandleWindowModeToggle();

        bool switched = c.expectMode != c.mode;
        EXPECT_EQ(c.expectMode, gMode.windowMode);
        EXPECT_EQ(c.expectMode, gMode.appliedWindowMode);
        EXPECT_EQ(switched ? 1.0f : 3.4f, gView.zoom);
        EXPECT_EQ(switched ? 300 : c.lockout, gMouse.lockoutTimer);
        EXPECT_EQ(switched ? 300 : 20, gFramePacing.sizePollMs);
        EXPECT_EQ(1, gMode.acceptDrops);
    }
}

TEST_F(WindowModes, DroppingStaysPossibleThroughAnyNumberOfSwitches)
{
    gMode.windowMode = WindowModeFramed;
    ApplyWindowMode(1);
    // Three toggles from framed go framed, borderless, framed, borderless.
    for (int i = 0; i < 3; i++) {
        gMouse.lockoutTimer = 0;
        gMouse.doubleClick = 1;
        HandleWindowModeToggle();
        EXPECT_EQ(1, FakeAcceptDrops());
    }
    EXPECT_EQ(WindowModeBorderless, gMode.windowMode);
    // One call comes from the first apply and one from each of the three switches.
    EXPECT_EQ(4u, FakeCallsNamed("ShowWindowState").size());
}

}  // namespace
