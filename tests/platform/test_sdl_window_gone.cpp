// The real kit's window destroyed by another X client (a connection of the
// test's own) right before each kit call that changes the window, and in
// the middle of a show: the process ends at once with status 0 and prints
// nothing, inside the call or at the latest in the next message
// processing; no code goes on after a request about the window has
// failed. Each case runs in a child process, a death test that runs this
// binary again up to the case (the "threadsafe" style: the kit starts
// threads), so the kit's window, its connections and its end are the
// child's own. An X error about something else still reaches the handler
// that was in place before the kit, and the kit's own end of its window
// ends nothing.
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// gtest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/window/x11_window.h"
#include "platform/shell.h"
#include "tests/e2e/x11_clients.h"
#include "tests/platform/sdl_test_support.h"

namespace {

// A case's child is ended by SIGALRM after this many seconds: a child that
// waits for ever fails the case instead of hanging the test.
const unsigned kChildSeconds = 20;
// The status a child ends with when it went on as it should.
const int kWentOn = 3;

// The errors that reached the handler the kit's stands in front of.
std::vector<XErrorEvent> gRecorded;

int RecordError(Display*, XErrorEvent* error)
{
    gRecorded.push_back(*error);
    return 0;
}

XWindowAttributes Attributes(Display* test, Window window)
{
    XWindowAttributes attributes = {};
    XGetWindowAttributes(test, window, &attributes);
    return attributes;
}

Window ParentOf(Display* test, Window window)
{
    Window root, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(test, window, &root, &parent, &children, &count);
    if (children != nullptr) XFree(children);
    return parent;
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

bool KitWindowHas(Uint32 flag)
{
    return (SDL_GetWindowFlags(gSdl.window) & flag) != 0;
}

// ---- The states the window is brought to before it goes --------------------

void LeaveShown(Display*, Window) {}

void MakeBorderless(Display*, Window)
{
    SetWindowBorderless(GetKitWindowHandle(), ShellFormBorderless);
    ShowWindowState(GetKitWindowHandle(), ShellShowMaximized);
    ASSERT_TRUE(PumpUntil([] { return KitWindowHas(SDL_WINDOW_MAXIMIZED); }));
}

void Maximise(Display*, Window)
{
    ShowWindowState(GetKitWindowHandle(), ShellShowMaximized);
    ASSERT_TRUE(PumpUntil([] { return KitWindowHas(SDL_WINDOW_MAXIMIZED); }));
}

void EnterFullScreen(Display*, Window)
{
    ASSERT_EQ(0, ChangeWindowMode(KitFullScreen));
    ASSERT_TRUE(PumpUntil([] { return KitWindowHas(SDL_WINDOW_FULLSCREEN_DESKTOP); }));
}

// A new size applied by the window manager whose ConfigureNotify the kit
// has not read yet: SDL asks about the window, and then about its parent.
void ResizeUnread(Display* test, Window window)
{
    ASSERT_EQ(0, ResizeWindow(kTestClientWidth - 140, kTestClientHeight - 80));
    ASSERT_TRUE(WaitWithoutPumping([&] {
        const XWindowAttributes attributes = Attributes(test, window);
        return attributes.width == kTestClientWidth - 140 && attributes.height == kTestClientHeight - 80;
    }));
}

// Hidden, let go by the window manager and back on the root window: no
// request of the kit's is about the window until it is shown again. The
// kit reads its messages only once the window is back on the root: SDL
// asks about a moved window's parent, and the manager's frame goes away.
void Withdraw(Display* test, Window window)
{
    SDL_HideWindow(gSdl.window);
    ASSERT_TRUE(WaitWithoutPumping([&] {
        return ReadListProperty(test, window, "WM_STATE").empty() && ParentOf(test, window) == DefaultRootWindow(test);
    }));
}

// Withdrawn, then moved into a window of the test's own whose children's
// map requests come to the test: the test plays the window manager, and
// the window's show stops where it waits for the manager to map it.
void WithdrawUnderTheTestsManager(Display* test, Window window)
{
    ASSERT_NO_FATAL_FAILURE(Withdraw(test, window));
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    const Window manager = XCreateWindow(test, DefaultRootWindow(test), 0, 0, 1, 1, 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XSelectInput(test, manager, SubstructureRedirectMask);
    XReparentWindow(test, window, manager, 0, 0);
    XSync(test, False);
}

// ---- How the window goes ----------------------------------------------------

void DestroyNow(Display* test, Window window)
{
    XDestroyWindow(test, window);
    XSync(test, False);
}

// Takes the window's map request and destroys the window instead of
// mapping it, as another program may while the window manager is taking a
// shown window in.
void DestroyAtMapRequest(Display* test, Window window)
{
    std::thread([test, window] {
        XEvent event = {};
        while (!(event.type == MapRequest && event.xmaprequest.window == window)) XNextEvent(test, &event);
        DestroyNow(test, window);
    }).detach();
}

// ---- The kit calls made once it has gone --------------------------------------

void CallBorderless() { SetWindowBorderless(GetKitWindowHandle(), ShellFormBorderless); }
void CallFramed() { SetWindowBorderless(GetKitWindowHandle(), ShellFormFramed); }
void CallMaximise() { ShowWindowState(GetKitWindowHandle(), ShellShowMaximized); }
void CallRestore() { ShowWindowState(GetKitWindowHandle(), ShellShowRestored); }
void CallFullScreen() { ChangeWindowMode(KitFullScreen); }
void CallWindowed() { ChangeWindowMode(KitWindowed); }
void CallResize() { ResizeWindow(kTestClientWidth + 100, kTestClientHeight + 60); }
void CallShutDown() { ShutDownKit(); }
void CallPumpMessages() { PumpMessages(); }
void CallShow() { SDL_ShowWindow(gSdl.window); }  // as the kit's start shows its window

void CallPresent()
{
    DrawRectangle(10, 10, 200, 100, MakeColor(200, 40, 40), 1);
    PresentBackScreen();
}

struct GoneCase {
    const char* name;
    void (*bringTo)(Display* test, Window window);
    void (*destroy)(Display* test, Window window);
    void (*call)(void);
};

void PrintTo(const GoneCase& gone, std::ostream* out)
{
    *out << gone.name;
}

// The case in the child: the kit (started by the test environment) has its
// window destroyed, then makes the call and processes its messages once;
// returning from here is going on.
void RunInChild(const GoneCase& gone)
{
    alarm(kChildSeconds);
    Display* test = XOpenDisplay(nullptr);
    Display* kitDisplay = nullptr;
    Window window = 0;
    if (test == nullptr || !FindX11Window(gSdl.window, &kitDisplay, &window)) {
        fprintf(stderr, "no X11 window or no second connection\n");
        return;
    }
    gone.bringTo(test, window);
    if (::testing::Test::HasFatalFailure()) {
        fprintf(stderr, "the window did not come to its state\n");
        return;
    }
    gone.destroy(test, window);
    gone.call();
    PumpMessages();
}

class SdlWindowGoneTest : public ::testing::TestWithParam<GoneCase> {};

TEST_P(SdlWindowGoneTest, EndsTheProcessAtOnceWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunInChild(GetParam()), ::testing::ExitedWithCode(0), "^$")
        << "\"failed to die\": the process went on; signal 14: it was still running after " << kChildSeconds
        << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SdlWindowGoneTest,
    ::testing::Values(GoneCase{"Borderless", LeaveShown, DestroyNow, CallBorderless},
                      GoneCase{"Framed", MakeBorderless, DestroyNow, CallFramed},
                      GoneCase{"Maximised", LeaveShown, DestroyNow, CallMaximise},
                      GoneCase{"Restored", Maximise, DestroyNow, CallRestore},
                      GoneCase{"FullScreen", LeaveShown, DestroyNow, CallFullScreen},
                      GoneCase{"Windowed", EnterFullScreen, DestroyNow, CallWindowed},
                      GoneCase{"Resized", LeaveShown, DestroyNow, CallResize},
                      GoneCase{"Drawn", LeaveShown, DestroyNow, CallPresent},
                      GoneCase{"MessagesAfterAnUnreadResize", ResizeUnread, DestroyNow, CallPumpMessages},
                      GoneCase{"MessagesWhileWithdrawn", Withdraw, DestroyNow, CallPumpMessages},
                      GoneCase{"ShutDown", LeaveShown, DestroyNow, CallShutDown},
                      GoneCase{"ShutDownWhileWithdrawn", Withdraw, DestroyNow, CallShutDown},
                      GoneCase{"InTheMiddleOfAShow", WithdrawUnderTheTestsManager, DestroyAtMapRequest, CallShow}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

// In a child: the kit starts again over the recording handler. An error
// about another resource on the kit's connection reaches that handler and
// the kit goes on; the kit's own end of its window goes on too and puts
// that handler back. Each check that fails says so on stderr.
void OtherErrorsGoOn(void)
{
    alarm(kChildSeconds);
    ShutDownKit();
    const XErrorHandler previous = XSetErrorHandler(RecordError);
    StartTestKit();
    Display* kitDisplay = nullptr;
    Window window = 0;
    if (!FindX11Window(gSdl.window, &kitDisplay, &window)) _exit(1);
    const XID neverMade = XAllocID(kitDisplay);
    XMapWindow(kitDisplay, neverMade);
    XSync(kitDisplay, False);
    bool held = true;
    if (gRecorded.size() != 1 || gRecorded[0].error_code != BadWindow || gRecorded[0].resourceid != neverMade) {
        fprintf(stderr, "the replaced handler saw %zu errors, not the one BadWindow on 0x%lx\n", gRecorded.size(),
                neverMade);
        held = false;
    }
    if (PumpMessages() != 0) {
        fprintf(stderr, "message processing failed\n");
        held = false;
    }
    ShutDownKit();
    if (XSetErrorHandler(previous) != RecordError) {
        fprintf(stderr, "the kit's handler is still in place\n");
        held = false;
    }
    _exit(held ? kWentOn : 1);
}

TEST(SdlWindowGone, OtherErrorsReachTheReplacedHandlerAndTheKitsOwnEndGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OtherErrorsGoOn(), ::testing::ExitedWithCode(kWentOn), "^$");
}

}  // namespace
