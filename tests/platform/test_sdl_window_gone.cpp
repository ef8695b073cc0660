// The real kit's window destroyed by another X client (a connection of the
// test's own) in the states a viewer's window can be in: message processing
// reports failure and the shutdown ends, while the X error handler that was
// in place before the kit started sees only the errors about other things,
// and is in place again once the kit has shut down.
#include <stdio.h>

#include <ostream>
#include <string>
#include <vector>

// gtest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/window/x11_window.h"
#include "tests/e2e/x11_clients.h"
#include "tests/platform/sdl_test_support.h"

namespace {

// The errors that reached the handler the kit's stands in front of.
std::vector<XErrorEvent> gRecorded;

int RecordError(Display*, XErrorEvent* error)
{
    gRecorded.push_back(*error);
    return 0;
}

std::string DescribeRecorded(void)
{
    std::string text;
    for (const XErrorEvent& error : gRecorded) {
        char line[96];
        snprintf(line, sizeof line, "error %d of request %d.%d on 0x%lx; ", error.error_code, error.request_code,
                 error.minor_code, error.resourceid);
        text += line;
    }
    return text;
}

// Waits for what the X server says, without letting the kit read its
// messages meanwhile.
bool WaitWithoutPumping(const std::function<bool()>& done)
{
    const Uint32 start = SDL_GetTicks();
    while (!done()) {
        if (SDL_GetTicks() - start >= (Uint32)kSettleMs) return false;
        SDL_Delay(10);
    }
    return true;
}

// The state the window is brought to before it goes.
struct GoneCase {
    const char* name;
    void (*bringTo)(Display* test, Window window);
};

void PrintTo(const GoneCase& gone, std::ostream* out)
{
    *out << gone.name;
}

XWindowAttributes Attributes(Display* test, Window window)
{
    XWindowAttributes attributes = {};
    XGetWindowAttributes(test, window, &attributes);
    return attributes;
}

// Shown and still: what fails is SDL's own answer to the window going (its
// unmapping, the focus and the properties it loses).
void LeaveShown(Display*, Window) {}

// Withdrawn, let go by the window manager, and rid of the frame extents it
// left: as on a display without a window manager, nothing asks about the
// window once it is gone, and only its DestroyNotify tells that it went.
void Withdraw(Display* test, Window window)
{
    SDL_HideWindow(gSdl.window);
    ASSERT_TRUE(PumpUntil([&] { return ReadListProperty(test, window, "WM_STATE").empty(); }));
    XDeleteProperty(test, window, XInternAtom(test, "_NET_FRAME_EXTENTS", False));
    XSync(test, False);
    PumpMessages();  // SDL reads the deletion while the window exists
}

// A new size applied by the window manager whose ConfigureNotify the kit
// has not read yet: SDL asks about the window, and then about the parent
// its failed query left unset.
void ResizeUnread(Display* test, Window window)
{
    ASSERT_EQ(0, ResizeWindow(kTestClientWidth - 140, kTestClientHeight - 80));
    ASSERT_TRUE(WaitWithoutPumping([&] {
        const XWindowAttributes attributes = Attributes(test, window);
        return attributes.width == kTestClientWidth - 140 && attributes.height == kTestClientHeight - 80;
    }));
}

class SdlWindowGoneTest : public SdlKitTest, public ::testing::WithParamInterface<GoneCase> {
protected:
    // The kit starts again over the recording handler.
    void SetUp() override
    {
        test = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, test);
        ShutDownKit();
        gRecorded.clear();
        previous = XSetErrorHandler(RecordError);
        StartTestKit();
        SdlKitTest::SetUp();
        ASSERT_TRUE(FindX11Window(gSdl.window, &kitDisplay, &window));
    }
    void TearDown() override
    {
        ShutDownKit();
        XSetErrorHandler(previous);
        if (test != nullptr) XCloseDisplay(test);
        StartTestKit();
        SdlKitTest::TearDown();
    }

    Display* test = nullptr;          // the other client
    Display* kitDisplay = nullptr;    // the kit's connection
    Window window = 0;                // the kit's window
    XErrorHandler previous = nullptr; // the handler before the recording one
};

TEST_P(SdlWindowGoneTest, MessageProcessingFailsAndOnlyOtherErrorsReachTheReplacedHandler)
{
    // An error about another resource on the kit's connection goes on, and
    // the window is not taken for gone.
    const XID neverMade = XAllocID(kitDisplay);
    XMapWindow(kitDisplay, neverMade);
    XSync(kitDisplay, False);
    ASSERT_EQ(1u, gRecorded.size()) << DescribeRecorded();
    EXPECT_EQ(BadWindow, gRecorded[0].error_code);
    EXPECT_EQ(neverMade, gRecorded[0].resourceid);
    EXPECT_EQ(0, PumpMessages());
    gRecorded.clear();

    ASSERT_NO_FATAL_FAILURE(GetParam().bringTo(test, window));
    XDestroyWindow(test, window);
    XSync(test, False);
    EXPECT_TRUE(PumpUntil([] { return PumpMessages() != 0; })) << "message processing goes on";
    EXPECT_NE(0, PumpMessages());  // and stays ended
    EXPECT_EQ(0, TakeCloseRequest(1));  // a close request would save the settings

    ShutDownKit();
    EXPECT_TRUE(gRecorded.empty()) << DescribeRecorded();
    EXPECT_EQ(&RecordError, XSetErrorHandler(previous)) << "the kit's handler is still in place";
}

INSTANTIATE_TEST_SUITE_P(States, SdlWindowGoneTest,
                         ::testing::Values(GoneCase{"Shown", LeaveShown}, GoneCase{"Withdrawn", Withdraw},
                                           GoneCase{"WithAnUnreadResize", ResizeUnread}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
