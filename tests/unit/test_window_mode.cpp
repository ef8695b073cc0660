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
    struct Case {
        int mode;
        int applied;
        int acceptDrops;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 0, 1,
         {"SetAcceptDroppedFiles(0)", "GetKitWindowHandle", "SetWindowBorderless(1)", "GetKitWindowHandle",
          "ShowWindowState(3)", "SetAcceptDroppedFiles(1)"}},
        {0, 1, 1,
         {"SetAcceptDroppedFiles(0)", "GetKitWindowHandle", "ShowWindowState(9)", "GetKitWindowHandle",
          "SetWindowBorderless(0)", "SetAcceptDroppedFiles(1)"}},
        {0, -1, 0, {"GetKitWindowHandle", "ShowWindowState(9)", "GetKitWindowHandle", "SetWindowBorderless(0)"}},
        {1, 1, 1, {}},
        {2, -1, 1, {"ChangeWindowMode(0)", "SetScreenMode(1920,1080,32,60)", "ShowMouseCursor(1)"}},
        {2, 2, 1, {}},
        {-1, -1, 1, {}},
        {3, -1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " over " + std::to_string(c.applied));
        FakeClearCalls();
        gMode.windowMode = c.mode;
        gMode.appliedWindowMode = c.applied;
        ApplyWindowMode(c.acceptDrops);
        EXPECT_EQ(c.calls, RecordedCalls());
        bool known = c.mode >= 0 && c.mode <= 2;
        EXPECT_EQ(known ? c.mode : c.applied, gMode.appliedWindowMode);
        EXPECT_EQ(c.acceptDrops, gMode.acceptDrops);
    }
}

TEST_F(WindowModes, FullScreenUsesThePrimaryDisplaysSize)
{
    gDisplays.primaryDisplayWidth = 2560;
    gDisplays.primaryDisplayHeight = 1440;
    gMode.windowMode = 2;
    ApplyWindowMode(1);
    ASSERT_EQ(1u, FakeCallsNamed("SetScreenMode").size());
    EXPECT_EQ((std::vector<double>{2560, 1440, 32, 60}), FakeCallsNamed("SetScreenMode")[0].args);
    EXPECT_TRUE(FakeCallsNamed("SetAcceptDroppedFiles").empty());
}

TEST_F(WindowModes, DoubleClickSwitchesOnlyBetweenTheTwoWindowFormsOutsideTheLockout)
{
    struct Case {
        int mode;
        int lockout;
        int doubleClick;
        int expectMode;
    } cases[] = {
        {0, 0, 1, 1},   {1, 0, 1, 0},   {0, 1, 1, 0},  {0, -1, 1, 0}, {1, 300, 1, 1},
        {0, 0, 0, 0},   {2, 0, 1, 2},   {-1, 0, 1, -1}, {3, 0, 1, 3},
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
    gMode.windowMode = 0;
    ApplyWindowMode(1);
    for (int i = 0; i < 3; i++) {
        gMouse.lockoutTimer = 0;
        gMouse.doubleClick = 1;
        HandleWindowModeToggle();
        EXPECT_EQ(1, FakeAcceptDrops());
    }
    EXPECT_EQ(1, gMode.windowMode);
    EXPECT_EQ(4u, FakeCallsNamed("ShowWindowState").size());
}

}  // namespace
