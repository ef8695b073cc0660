// The real kit's window under the test display's window manager: its place
// and size, its class and icon, the close request, termination signals,
// full screen and the borderless form. Positions are checked against what
// the X server reports for the window manager's frame, through a connection
// of the test's own.
#include <signal.h>
#include <stdlib.h>

#include <string>

// gtest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/shell.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/window/icon.h"
#include "tests/platform/sdl_test_support.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

// Each window test queries the server through gDisplay, a connection opened once per suite and
// separate from SDL's own, so what it reads is what the server holds, not what the kit caches.
class SdlWindowTest : public SdlKitTest {
protected:
    // XOpenDisplay(nullptr) connects to the display named by DISPLAY. If it returns null, every
    // SetUp fails through the assert below.
    static void SetUpTestSuite() { gDisplay = XOpenDisplay(nullptr); }
    static void TearDownTestSuite()
    {
        if (gDisplay != nullptr) XCloseDisplay(gDisplay);
        gDisplay = nullptr;
    }
    void SetUp() override
    {
        SdlKitTest::SetUp();
        ASSERT_NE(nullptr, gDisplay);
        ASSERT_NE(nullptr, gSdl.window);
    }

    static Window KitXWindow()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // 0 stands for "no X11 window", and the callers then query the server with it.
        if (!SDL_GetWindowWMInfo(gSdl.window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
        return info.info.x11.window;
    }

    // The top-level window that holds the kit's window: the window
    // manager's frame, or the window itself without one.
    static Window OuterXWindow()
    {
        // Climbs parents until the parent is the root. For example, kit window → frame → root
        // yields the frame. If XQueryTree fails, the window reached so far is returned.
        Window window = KitXWindow();
        for (;;) {
            Window root, parent;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(gDisplay, window, &root, &parent, &children, &count)) return window;
            // The children list is never used, but Xlib allocates it and it must be freed on every
            // pass.
            if (children != nullptr) XFree(children);
            if (parent == root) return window;
            window = parent;
        }
    }

    // XTranslateCoordinates gives the root position of the area inside the border. Subtracting the
    // border width gives the outer corner: an origin at 100,100 with a 2-pixel border reports
    // 98,98.
    static void RootPosition(Window window, int* x, int* y)
    {
        Window child;
        XTranslateCoordinates(gDisplay, window, DefaultRootWindow(gDisplay), 0, 0, x, y, &child);
        XWindowAttributes attributes;
        XGetWindowAttributes(gDisplay, window, &attributes);
        *x -= attributes.border_width;
        *y -= attributes.border_width;
    }

    static bool OuterIsAt(int left, int top)
    {
        int x, y;
        RootPosition(OuterXWindow(), &x, &y);
        return x == left && y == top;
    }

    static bool HasWindowManager()
    {
        // A running EWMH window manager puts exactly one window id in this root property, so count
        // == 1 is taken as a manager being present.
        const Atom check = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(gDisplay, DefaultRootWindow(gDisplay), check, 0, 1, False,
                                              XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                           count == 1;
        if (data != nullptr) XFree(data);
        return found;
    }

    // The window's 32-bit property as longs, empty when it is not set.
    static std::vector<long> ReadProperty(Window window, const char* name, Atom type)
    {
        std::vector<long> values;
        Atom actualType;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // Flushes this connection and waits for the server, so the read below sees the server's
        // state after this connection's earlier requests.
        XSync(gDisplay, False);
        // The length is counted in 32-bit units and is large enough for the whole icon list. Xlib
        // hands format-32 data to the client as an array of long, hence the cast below.
        if (XGetWindowProperty(gDisplay, window, XInternAtom(gDisplay, name, False), 0, 1 << 20, False, type,
                               &actualType, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            const long* longs = (const long*)data;
            values.assign(longs, longs + count);
        }
        if (data != nullptr) XFree(data);
        return values;
    }

    // What the kit and the X server say about the window, for failure messages.
    static std::string DescribeWindow()
    {
        int w = 0, h = 0, left = 0, top = 0, outerX = 0, outerY = 0;
        QueryClientSize(&w, &h);
        QueryWindowPosition(&left, &top);
        RootPosition(OuterXWindow(), &outerX, &outerY);
        XWindowAttributes attributes;
        XGetWindowAttributes(gDisplay, KitXWindow(), &attributes);
        return "kit: " + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(left) + "," +
               std::to_string(top) + "; X: " + std::to_string(attributes.width) + "x" +
               std::to_string(attributes.height) + " frame at " + std::to_string(outerX) + "," +
               std::to_string(outerY);
    }

    // The position passed to PlaceWindow while the kit is down is the one the next StartTestKit
    // opens at; the restart test below relies on this.
    static void RestartKitAt(int left, int top)
    {
        ShutDownKit();
        PlaceWindow(left, top);
        StartTestKit();
    }

    static Display* gDisplay;
};

Display* SdlWindowTest::gDisplay = nullptr;

// The saved position is the frame's outer corner, not the client area's, so OuterIsAt compares the
// frame against the same numbers QueryWindowPosition returns.
TEST_F(SdlWindowTest, SavedOuterPositionRoundTripsThroughARestart)
{
    RestartKitAt(230, 170);
    ASSERT_NE(nullptr, gSdl.window);
    EXPECT_TRUE(PumpUntil([] { return OuterIsAt(230, 170); })) << DescribeWindow();
    int left = -1, top = -1;
    ASSERT_EQ(0, QueryWindowPosition(&left, &top));
    EXPECT_EQ(230, left);
    EXPECT_EQ(170, top);

    // Moved while running, saved, and restored by the next start.
    ASSERT_EQ(0, PlaceWindow(410, 95));
    EXPECT_TRUE(PumpUntil([] { return OuterIsAt(410, 95); })) << DescribeWindow();
    ASSERT_EQ(0, QueryWindowPosition(&left, &top));
    EXPECT_EQ(410, left);
    EXPECT_EQ(95, top);
    // Restarts at the position the kit itself reported, which proves the query and the placement
    // use the same corner.
    RestartKitAt(left, top);
    EXPECT_TRUE(PumpUntil([] { return OuterIsAt(410, 95); })) << DescribeWindow();
    ASSERT_EQ(0, QueryWindowPosition(&left, &top));
    EXPECT_EQ(410, left);
    EXPECT_EQ(95, top);
    int width = 0, height = 0;
    QueryClientSize(&width, &height);
    EXPECT_EQ(kTestClientWidth, width);
    EXPECT_EQ(kTestClientHeight, height);
}

// The size the kit reports follows ResizeWindow at once, while the X window is polled. With an 800
// x 600 back buffer, 1000 x 550 becomes 800 x 550: only the width is over the limit.
TEST_F(SdlWindowTest, ResizeIsReportedAtOnceAndLimitedToTheBackBuffer)
{
    int width = 0, height = 0;
    ASSERT_EQ(0, ResizeWindow(500, 400));
    QueryClientSize(&width, &height);
    EXPECT_EQ(500, width);
    EXPECT_EQ(400, height);
    SetScreenMode(800, 600, 32, 60);
    ASSERT_EQ(0, ResizeWindow(1000, 550));
    QueryClientSize(&width, &height);
    EXPECT_EQ(800, width);
    EXPECT_EQ(550, height);
    EXPECT_TRUE(PumpUntil([] {
        XWindowAttributes attributes;
        XGetWindowAttributes(gDisplay, KitXWindow(), &attributes);
        return attributes.width == 800 && attributes.height == 550;
    })) << DescribeWindow();
    // Puts back the shared mode and size, since the kit stays up for the later tests.
    SetScreenMode(kTestBackBufferWidth, kTestBackBufferHeight, 32, 60);
    ResizeWindow(kTestClientWidth, kTestClientHeight);
}

TEST_F(SdlWindowTest, ClassNameTitleAndAllIconSizesReachTheWindow)
{
    // The title contains multi-byte UTF-8, so it must come back byte for byte through the
    // UTF8_STRING property.
    const char* title = "cat \xE7\x8C\xAB \xE2\x80\x94 Pixavel";
    ASSERT_EQ(0, SetWindowTitle(title));
    const Atom utf8 = XInternAtom(gDisplay, "UTF8_STRING", False);
    EXPECT_TRUE(PumpUntil([&] {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // Asks for at most 256 32-bit units, which is enough for this title. With another type the
        // server returns no data, and the check then fails.
        XGetWindowProperty(gDisplay, KitXWindow(), XInternAtom(gDisplay, "_NET_WM_NAME", False), 0, 256, False,
                           utf8, &type, &format, &count, &after, &data);
        const bool same = data != nullptr && std::string((const char*)data, count) == title;
        if (data != nullptr) XFree(data);
        return same;
    }));

    XClassHint hint;
    // XGetClassHint allocates both strings, and they are freed right after the checks.
    ASSERT_NE(0, XGetClassHint(gDisplay, KitXWindow(), &hint));
    EXPECT_STREQ("Pixavel", hint.res_name);
    EXPECT_STREQ("Pixavel", hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);

    // The _NET_WM_ICON property holds, for each image, a width, a height, then width * height ARGB
    // pixels. A 16-pixel icon, for example, takes 2 + 256 longs.
    const std::vector<long> icon = ReadProperty(KitXWindow(), "_NET_WM_ICON", XA_CARDINAL);
    std::vector<long> sizes;
    size_t at = 0;
    while (at + 2 <= icon.size()) {
        const long size = icon[at];
        ASSERT_EQ(size, icon[at + 1]);
        // Stops the walk before it reads past the property if a stated size is larger than the
        // data that follows.
        ASSERT_LE(at + 2 + (size_t)(size * size), icon.size());
        const long* pixels = &icon[at + 2];
        EXPECT_EQ(0u, (unsigned long)pixels[0] >> 24) << size;  // a transparent corner
        // Alpha is in the top byte. For size 16 the centre pixel is at index 8 * 16 + 8 = 136 and
        // must be opaque.
        EXPECT_EQ(255u, ((unsigned long)pixels[size / 2 * size + size / 2] >> 24) & 0xFF) << size;
        // Drawn ahead on a worker, each size must still be that size's artwork.
        std::vector<uint32_t> artwork((size_t)(size * size));
        DrawIconArtwork((int)size, artwork.data());
        EXPECT_TRUE(std::equal(artwork.begin(), artwork.end(), pixels,
                               [](uint32_t drawn, long shown) { return drawn == (uint32_t)shown; }))
            << size;
        sizes.push_back(size);
        at += 2 + (size_t)(size * size);
    }
    // The sizes must appear largest first and each exactly once.
    EXPECT_EQ((std::vector<long>{128, 96, 48, 32, 16}), sizes);
}

TEST_F(SdlWindowTest, CloseButtonRaisesOneRequestAndKeepsTheWindow)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(gSdl.window);
    ASSERT_EQ(1, SDL_PushEvent(&event));
    // PumpMessages returns 0 here because StartTestKit turned off the close button ending the
    // program.
    EXPECT_EQ(0, PumpMessages());
    EXPECT_NE(0, TakeCloseRequest(0));  // looked at, not taken
    EXPECT_NE(0, TakeCloseRequest(1));
    EXPECT_EQ(0, TakeCloseRequest(1));
    EXPECT_EQ(0, PumpMessages());

    // The pushed event above needs no window manager, but a real close through wmctrl does.
    if (!HasWindowManager()) GTEST_SKIP() << "no window manager to press the close button";
    const std::string command = "wmctrl -i -c " + std::to_string((unsigned long)KitXWindow());
    ASSERT_EQ(0, system(command.c_str()));
    EXPECT_TRUE(PumpUntil([] { return TakeCloseRequest(0) != 0; }));
    EXPECT_NE(0, TakeCloseRequest(1));
    EXPECT_EQ(0, TakeCloseRequest(1));
    EXPECT_EQ(0, PumpMessages());
    // After a real close request the window is still shown; only the request was raised.
    EXPECT_NE(0u, SDL_GetWindowFlags(gSdl.window) & SDL_WINDOW_SHOWN);
}

TEST_F(SdlWindowTest, CloseButtonEndsTheProgramWhenToldTo)
{
    // With this setting the same close event makes PumpMessages report the end and leaves no
    // request to take. The restart then brings back StartTestKit's setting of 0.
    SetCloseButtonEndsProgram(1);
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(gSdl.window);
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_NE(0, PumpMessages());
    EXPECT_EQ(0, TakeCloseRequest(1));
    ShutDownKit();
    StartTestKit();
    EXPECT_EQ(0, PumpMessages());
}

TEST_F(SdlWindowTest, TerminationSignalEndsMessageProcessing)
{
    ASSERT_EQ(0, PumpMessages());
    // The next pumps must report the end, and no close request may be left behind by it.
    raise(SIGTERM);
    EXPECT_NE(0, PumpMessages());
    EXPECT_NE(0, PumpMessages());  // and stays ended
    EXPECT_EQ(0, TakeCloseRequest(1));
    ShutDownKit();
    EXPECT_NE(0, PumpMessages());  // no window at all
    // A fresh start after ShutDownKit is expected to pump normally again, so the ended state does
    // not outlive the kit.
    StartTestKit();
    EXPECT_EQ(0, PumpMessages());
}

TEST_F(SdlWindowTest, StartsFullScreenUnlessWindowedPresentationIsAsked)
{
    ShutDownKit();
    // Set before StartUpKit, so the kit starts full screen. The client is expected to match the X
    // screen, with its frame at 0,0.
    ChangeWindowMode(KitFullScreen);
    ASSERT_EQ(0, StartUpKit());
    const int screenWidth = DisplayWidth(gDisplay, DefaultScreen(gDisplay));
    const int screenHeight = DisplayHeight(gDisplay, DefaultScreen(gDisplay));
    EXPECT_TRUE(PumpUntil([&] {
        int w = 0, h = 0;
        QueryClientSize(&w, &h);
        return w == screenWidth && h == screenHeight && OuterIsAt(0, 0);
    })) << DescribeWindow();
    ShutDownKit();
    // StartTestKit sets windowed mode again, so the normal client size returns.
    StartTestKit();
    int w = 0, h = 0;
    QueryClientSize(&w, &h);
    EXPECT_EQ(kTestClientWidth, w);
    EXPECT_EQ(kTestClientHeight, h);
}

TEST_F(SdlWindowTest, FullScreenTakesThePrimaryDisplayAndWindowedComesBack)
{
    int left, top, width, height, primary;
    ASSERT_GE(CountMonitors(), 1);
    // Monitor 0 must be the primary display and the size of the X screen; its corner is where the
    // full-screen frame must land.
    ASSERT_EQ(0, QueryMonitor(0, &left, &top, &width, &height, &primary));
    EXPECT_EQ(1, primary);
    EXPECT_EQ(DisplayWidth(gDisplay, DefaultScreen(gDisplay)), width);
    EXPECT_EQ(DisplayHeight(gDisplay, DefaultScreen(gDisplay)), height);

    // The windowed position is taken before switching, so the return to windowed mode can be
    // checked against it.
    int windowedLeft, windowedTop;
    QueryWindowPosition(&windowedLeft, &windowedTop);
    ASSERT_EQ(0, ChangeWindowMode(KitFullScreen));
    ASSERT_EQ(0, SetScreenMode(width, height, 32, 60));
    EXPECT_TRUE(PumpUntil([&] {
        int w = 0, h = 0;
        QueryClientSize(&w, &h);
        return w == width && h == height && OuterIsAt(left, top);
    })) << DescribeWindow();
    ASSERT_EQ(0, ChangeWindowMode(KitFullScreen));  // already in force: nothing changes
    ASSERT_EQ(0, ChangeWindowMode(KitWindowed));
    SetScreenMode(kTestBackBufferWidth, kTestBackBufferHeight, 32, 60);
    EXPECT_TRUE(PumpUntil([&] {
        int w = 0, h = 0;
        QueryClientSize(&w, &h);
        return w == kTestClientWidth && h == kTestClientHeight && OuterIsAt(windowedLeft, windowedTop);
    })) << DescribeWindow();
}

// Asks for the borderless form and maximising through the shell calls on the kit's handle. It
// expects a screen-sized client with skip-taskbar in _NET_WM_STATE, then the framed 150,120 window
// without that state once restored.
TEST_F(SdlWindowTest, BorderlessMaximisedFormAndBackToTheFramedWindow)
{
    if (!HasWindowManager()) GTEST_SKIP() << "maximising needs a window manager";
    // Starts from a known size and place, because the restore at the end is checked against them.
    ASSERT_EQ(0, ResizeWindow(kTestClientWidth, kTestClientHeight));
    ASSERT_EQ(0, PlaceWindow(150, 120));
    ASSERT_TRUE(PumpUntil([] { return OuterIsAt(150, 120); })) << DescribeWindow();

    SetWindowBorderless(GetKitWindowHandle(), ShellFormBorderless);
    ShowWindowState(GetKitWindowHandle(), ShellShowMaximized);
    const int screenWidth = DisplayWidth(gDisplay, DefaultScreen(gDisplay));
    const int screenHeight = DisplayHeight(gDisplay, DefaultScreen(gDisplay));
    EXPECT_TRUE(PumpUntil([&] {
        int w = 0, h = 0;
        QueryClientSize(&w, &h);
        return w == screenWidth && h == screenHeight;
    })) << DescribeWindow();
    const Atom skipTaskbar = XInternAtom(gDisplay, "_NET_WM_STATE_SKIP_TASKBAR", False);
    EXPECT_TRUE(PumpUntil([&] {
        // An unset property reads as empty, so the loop finds nothing and the poll goes on.
        for (long atom : ReadProperty(KitXWindow(), "_NET_WM_STATE", XA_ATOM))
            if ((Atom)atom == skipTaskbar) return true;
        return false;
    })) << DescribeWindow();

    ShowWindowState(GetKitWindowHandle(), ShellShowRestored);
    // Restored before the frame is given back; the position check below must see the frame at its
    // old place.
    SetWindowBorderless(GetKitWindowHandle(), ShellFormFramed);
    EXPECT_TRUE(PumpUntil([] {
        int w = 0, h = 0;
        QueryClientSize(&w, &h);
        return w == kTestClientWidth && h == kTestClientHeight && OuterIsAt(150, 120);
    })) << DescribeWindow();
    EXPECT_TRUE(PumpUntil([&] {
        for (long atom : ReadProperty(KitXWindow(), "_NET_WM_STATE", XA_ATOM))
            if ((Atom)atom == skipTaskbar) return false;
        return true;
    })) << DescribeWindow();
    int left, top;
    QueryWindowPosition(&left, &top);
    EXPECT_EQ(150, left);
    EXPECT_EQ(120, top);
}

}  // namespace
