// Input through SDL's real event queue: dropped paths, the wheel, latched
// button presses and key taps, the pointer outside the window, and the
// start without a display.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// gtest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/sdl/kit_state.h"
#include "tests/platform/sdl_test_support.h"

#include <SDL_syswm.h>

namespace {

class SdlInputTest : public SdlKitTest {
protected:
    void SetUp() override
    {
        SdlKitTest::SetUp();
        ASSERT_NE(nullptr, gSdl.window);
        SetAcceptDroppedFiles(1);
        PumpMessages();
        char path[16];
        while (TakeDroppedFilePath(path, sizeof path) == 0) {
        }
        TakeWheelNotches(1);
        ReadMouseButtons();
        IsKeyDown(KitKeyLeftArrow);
        IsKeyDown(KitKeyRightArrow);
    }

    // Pushes a drop as the platform would; false when SDL itself filtered it
    // out (then the path is freed here).
    static bool PushDrop(const char* path)
    {
        SDL_Event event = {};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(path);
        event.drop.windowID = SDL_GetWindowID(gSdl.window);
        if (SDL_PushEvent(&event) == 1) return true;
        SDL_free(event.drop.file);
        return false;
    }

    static void PushWheel(float preciseY, Uint32 direction)
    {
        SDL_Event event = {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(gSdl.window);
        event.wheel.y = (Sint32)preciseY;
        event.wheel.preciseY = preciseY;
        event.wheel.direction = direction;
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }

    static void PushKey(Uint32 type, SDL_Scancode scancode)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(gSdl.window);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }

    static void PushButton(Uint32 type, Uint8 button)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(gSdl.window);
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        ASSERT_EQ(1, SDL_PushEvent(&event));
    }

    static unsigned long KitXWindow()
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(gSdl.window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
        return info.info.x11.window;
    }

    static int Run(const std::string& command) { return system(command.c_str()); }
};

TEST_F(SdlInputTest, DroppedPathsComeOutOldestFirstOnePerCall)
{
    ASSERT_TRUE(PushDrop("/pics/first.png"));
    ASSERT_TRUE(PushDrop("/pics/second folder"));
    ASSERT_TRUE(PushDrop("/pics/third.jpg"));
    EXPECT_EQ(0, CountDroppedFiles());  // not before the messages are processed
    ASSERT_EQ(0, PumpMessages());
    EXPECT_EQ(3, CountDroppedFiles());
    const char* expected[] = {"/pics/first.png", "/pics/second folder", "/pics/third.jpg"};
    for (int i = 0; i < 3; i++) {
        char path[520];
        memset(path, 'x', sizeof path);
        ASSERT_EQ(0, TakeDroppedFilePath(path, sizeof path));
        EXPECT_STREQ(expected[i], path);
        EXPECT_EQ(2 - i, CountDroppedFiles());
    }
    char path[520] = "unchanged";
    EXPECT_EQ(-1, TakeDroppedFilePath(path, sizeof path));
    EXPECT_STREQ("unchanged", path);
}

TEST_F(SdlInputTest, LongDroppedPathIsCutToFitWithoutSplittingACharacter)
{
    // "/a/" then the euro sign (3 bytes) and "b": 7 bytes.
    const char* path = "/a/\xE2\x82\xAC" "b";
    struct Case {
        int limit;
        const char* expected;
    };
    const Case cases[] = {{8, "/a/\xE2\x82\xAC" "b"}, {7, "/a/\xE2\x82\xAC"}, {6, "/a/"},
                          {5, "/a/"}, {4, "/a/"}, {3, "/a"}, {1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ASSERT_TRUE(PushDrop(path));
        PumpMessages();
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        ASSERT_EQ(0, TakeDroppedFilePath(buffer, c.limit));
        EXPECT_STREQ(c.expected, buffer);
        EXPECT_EQ('#', buffer[c.limit]);  // nothing written past the limit
    }
    ASSERT_TRUE(PushDrop(path));
    PumpMessages();
    char buffer[4];
    EXPECT_EQ(-1, TakeDroppedFilePath(buffer, 0));  // no room even for the terminator
    EXPECT_EQ(1, CountDroppedFiles());              // and the path still waits
}

TEST_F(SdlInputTest, DropQueueHoldsAThousandPaths)
{
    for (int i = 0; i < 1003; i++) ASSERT_TRUE(PushDrop(("/drop/" + std::to_string(i)).c_str()));
    PumpMessages();
    EXPECT_EQ(1000, CountDroppedFiles());
    char path[64];
    ASSERT_EQ(0, TakeDroppedFilePath(path, sizeof path));
    EXPECT_STREQ("/drop/0", path);
    std::string last;
    while (TakeDroppedFilePath(path, sizeof path) == 0) last = path;
    EXPECT_EQ("/drop/999", last);
}

TEST_F(SdlInputTest, DropAcceptanceSwitchesTheWindowsDropTarget)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(gSdl.window, &info));
    Display* display = info.info.x11.display;
    const Atom aware = XInternAtom(display, "XdndAware", False);
    auto advertised = [&] {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, info.info.x11.window, aware, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        if (data != nullptr) XFree(data);
        return type != 0;
    };
    EXPECT_TRUE(advertised());
    ASSERT_EQ(0, SetAcceptDroppedFiles(0));
    EXPECT_FALSE(advertised());
    PushDrop("/ignored.png");  // as if it came in before the window manager heard
    PumpMessages();
    EXPECT_EQ(0, CountDroppedFiles());
    ASSERT_EQ(0, SetAcceptDroppedFiles(0));  // the same setting again changes nothing
    ASSERT_EQ(0, SetAcceptDroppedFiles(1));
    EXPECT_TRUE(advertised());
    EXPECT_TRUE(PushDrop("/taken.png"));
    PumpMessages();
    EXPECT_EQ(1, CountDroppedFiles());
}

TEST_F(SdlInputTest, WheelGivesWholeNotchesAndCarriesTheFraction)
{
    struct Step {
        float preciseY;
        Uint32 direction;
        int take;
        int expected;
    };
    const Step steps[] = {
        {0.5f, SDL_MOUSEWHEEL_NORMAL, 1, 0},    // half a notch waits
        {0.75f, SDL_MOUSEWHEEL_NORMAL, 0, 1},   // 1.25: looked at, not taken
        {0.0f, SDL_MOUSEWHEEL_NORMAL, 1, 1},    // taken, 0.25 stays
        {-1.5f, SDL_MOUSEWHEEL_NORMAL, 1, -1},  // -1.25 toward the user
        {1.0f, SDL_MOUSEWHEEL_FLIPPED, 1, -1},  // a flipped device turned away: -0.25 - 1
        {3.0f, SDL_MOUSEWHEEL_NORMAL, 1, 2},    // -0.25 + 3
        {0.0f, SDL_MOUSEWHEEL_NORMAL, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.preciseY);
        if (step.preciseY != 0.0f) PushWheel(step.preciseY, step.direction);
        PumpMessages();
        EXPECT_EQ(step.expected, TakeWheelNotches(step.take));
    }
}

TEST_F(SdlInputTest, ArrowTapBetweenTwoReadsIsSeenOnce)
{
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LEFT);
    PumpMessages();
    EXPECT_EQ(0, IsKeyDown(KitKeyRightArrow));
    EXPECT_NE(0, IsKeyDown(KitKeyLeftArrow));
    EXPECT_EQ(0, IsKeyDown(KitKeyLeftArrow));
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RIGHT);
    PumpMessages();
    EXPECT_EQ(0, IsKeyDown(KitKeyLeftArrow));
    EXPECT_NE(0, IsKeyDown(KitKeyRightArrow));
    EXPECT_EQ(0, IsKeyDown(KitKeyRightArrow));
    EXPECT_EQ(0, IsKeyDown(57));  // other codes are never down
}

// Presses (D) and releases (U) pushed before each read ('|' parts the
// reads), and what each read reports (1 down, 0 up). A w is a long pass: a
// real wait before the read's pump, so the changes pushed before that pump
// piled up while the viewer was busy. Pushed events carry no server time,
// so each is taken to have happened at the pump that took it in; the
// timing rule itself is tried with real X input in the timeline tests.
// Pushed events leave SDL's own button and key state up, so once the
// queued changes are read the button or key reads up.
struct ChangeCase {
    const char* name;
    const char* pushed;
    const char* reported;
};
const ChangeCase kChangeCases[] = {
    {"a click between two reads is seen down once", "DU||", "100"},
    {"a release and a new press between two reads part two presses", "D|UD||", "1010"},
    {"two whole clicks between two reads are two presses", "DUDU||||", "10100"},
    {"a press, release and press between two reads", "DUD|||", "1010"},
    {"a repeated press is one press", "DD|D||", "1000"},
    {"a release without a press is no change", "U||", "000"},
    {"past eight taps the newest release and press merge", "DUDUDUDUDUDUDUDUDUDU|||||||||||||||||",
     "101010101010101000"},
    {"a press that came in a long pass is read a read late", "wD|U||", "0100"},
    {"a press waits one read however many long passes follow", "wD|wU|w|", "0100"},
    {"two clicks in a long pass are both seen", "wDUDU||||", "01010"},
    {"a long pass keeps the changes still queued", "DUD|wU|||", "1010"},
    {"a click in a long pass after a press is seen", "D|UwDU|||", "1010"},
};

// Runs every case: pushes its changes with `push` before each read, then
// lets `check` read and compare with what the case expects (1 down, 0 up).
void RunChangeCases(const std::function<void(bool down)>& push, const std::function<void(int expectedDown)>& check)
{
    const Uint32 kLongPassMs = 100;  // far longer than a frame
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.name);
        const char* change = c.pushed;
        for (int read = 0; c.reported[read] != '\0'; read++) {
            for (; *change != '\0' && *change != '|'; change++) {
                if (*change == 'w')
                    SDL_Delay(kLongPassMs);
                else
                    push(*change == 'D');
            }
            if (*change == '|') change++;
            PumpMessages();
            SCOPED_TRACE("read " + std::to_string(read));
            check(c.reported[read] == '1');
        }
    }
}

TEST_F(SdlInputTest, ButtonChangesBetweenReadsAreReportedOnePerRead)
{
    struct Button {
        Uint8 sdlButton;
        int bit;
    };
    const Button buttons[] = {
        {SDL_BUTTON_LEFT, KitButtonLeft}, {SDL_BUTTON_RIGHT, KitButtonRight}, {SDL_BUTTON_MIDDLE, KitButtonMiddle}};
    for (const Button& button : buttons) {
        SCOPED_TRACE("bit " + std::to_string(button.bit));
        RunChangeCases(
            [&](bool down) { PushButton(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, button.sdlButton); },
            [&](int expectedDown) { EXPECT_EQ(expectedDown ? button.bit : 0, ReadMouseButtons()); });
    }
}

TEST_F(SdlInputTest, ArrowChangesBetweenReadsAreReportedOnePerRead)
{
    struct Arrow {
        SDL_Scancode scancode;
        int code, otherCode;
    };
    const Arrow arrows[] = {{SDL_SCANCODE_LEFT, KitKeyLeftArrow, KitKeyRightArrow},
                            {SDL_SCANCODE_RIGHT, KitKeyRightArrow, KitKeyLeftArrow}};
    for (const Arrow& arrow : arrows) {
        SCOPED_TRACE("key " + std::to_string(arrow.code));
        RunChangeCases([&](bool down) { PushKey(down ? SDL_KEYDOWN : SDL_KEYUP, arrow.scancode); },
                       [&](int expectedDown) {
                           EXPECT_EQ(0, IsKeyDown(arrow.otherCode));
                           EXPECT_EQ(expectedDown, IsKeyDown(arrow.code));
                       });
    }
}

TEST_F(SdlInputTest, ClickBetweenTwoReadsIsSeenDownOnce)
{
    const unsigned long window = KitXWindow();
    ASSERT_NE(0u, window);
    struct Case {
        int xButton;
        int bit;
    };
    const Case cases[] = {{1, 1}, {3, 2}, {2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xButton);
        ASSERT_EQ(0, Run("xdotool mousemove --window " + std::to_string(window) + " 100 100 click " +
                         std::to_string(c.xButton)));
        int seen = 0;
        for (int i = 0; i < 200 && seen == 0; i++) {
            SDL_Delay(10);
            PumpMessages();
            seen = ReadMouseButtons();
        }
        EXPECT_EQ(c.bit, seen);
        PumpMessages();
        EXPECT_EQ(0, ReadMouseButtons());  // released: the latch was read once
    }
}

TEST_F(SdlInputTest, PointerPositionIsInClientPixelsAlsoOutsideTheWindow)
{
    const unsigned long window = KitXWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(gSdl.window, &info));
    int clientX = 0, clientY = 0;
    Window child;
    XTranslateCoordinates(info.info.x11.display, window, DefaultRootWindow(info.info.x11.display), 0, 0, &clientX,
                          &clientY, &child);
    ASSERT_GT(clientX, 40);
    ASSERT_GT(clientY, 40);
    struct Case {
        int dx, dy;
    };
    const Case cases[] = {{25, 30}, {-37, 12}, {15, -29}, {kTestClientWidth + 9, kTestClientHeight + 4}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, Run("xdotool mousemove " + std::to_string(clientX + c.dx) + " " + std::to_string(clientY + c.dy)));
        PumpMessages();
        int x = 0, y = 0;
        ASSERT_EQ(0, ReadMousePosition(&x, &y));
        EXPECT_EQ(c.dx, x);
        EXPECT_EQ(c.dy, y);
    }
}

// A pointer resting in the window is read without asking the display
// server each frame; once it moves, the next read follows it.
TEST_F(SdlInputTest, RestingPointerReadsSteadyAndAMoveIsFollowed)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(gSdl.window, &info));
    Display* display = info.info.x11.display;
    int clientX = 0, clientY = 0;
    Window child;
    XTranslateCoordinates(display, KitXWindow(), DefaultRootWindow(display), 0, 0, &clientX, &clientY, &child);
    ASSERT_EQ(0, Run("xdotool mousemove " + std::to_string(clientX + 40) + " " + std::to_string(clientY + 50)));
    for (int i = 0; i < 50 && SDL_GetMouseFocus() != gSdl.window; i++) {
        SDL_Delay(10);
        PumpMessages();
    }
    ASSERT_EQ(gSdl.window, SDL_GetMouseFocus());
    int x = 0, y = 0;
    ASSERT_EQ(0, ReadMousePosition(&x, &y));
    EXPECT_EQ(40, x);
    EXPECT_EQ(50, y);
    for (int i = 0; i < 3; i++) {
        PumpMessages();
        ASSERT_EQ(0, ReadMousePosition(&x, &y));
        EXPECT_EQ(40, x);
        EXPECT_EQ(50, y);
    }
    // With no event taken in between, a second read asks the server nothing
    // (pumping itself may make requests, so none is taken here).
    const unsigned long requests = XNextRequest(display);
    ASSERT_EQ(0, ReadMousePosition(&x, &y));
    EXPECT_EQ(requests, XNextRequest(display));
    EXPECT_EQ(40, x);

    ASSERT_EQ(0, Run("xdotool mousemove " + std::to_string(clientX + 41) + " " + std::to_string(clientY + 57)));
    PumpMessages();
    ASSERT_EQ(0, ReadMousePosition(&x, &y));
    EXPECT_EQ(41, x);
    EXPECT_EQ(57, y);
}

TEST_F(SdlInputTest, ClockCountsMillisecondsAcrossAWait)
{
    const int before = GetMillisecondCount();
    ASSERT_EQ(0, WaitMilliseconds(30));
    const int elapsed = GetMillisecondCount() - before;
    EXPECT_GE(elapsed, 30);
    EXPECT_LT(elapsed, 30000);
}

// Re-runs this binary without a display: the start must fail with one line
// on stderr, and message processing must report that there is no window.
TEST(SdlKitWithoutDisplay, StartFailsCleanlyWithOneLine)
{
    if (getenv(kNoDisplayVariable) != nullptr) {
        EXPECT_LT(StartUpKit(), 0);
        EXPECT_NE(0, PumpMessages());
        EXPECT_EQ(nullptr, GetKitWindowHandle());
        return;
    }
    char errorFile[] = "/tmp/pixavel-nodisplay-XXXXXX";
    const int errorFd = mkstemp(errorFile);
    ASSERT_GE(errorFd, 0);
    EXPECT_EQ(0, RunTestInChild("SdlKitWithoutDisplay.StartFailsCleanlyWithOneLine", true, errorFd))
        << "the child's own checks failed";

    char text[1024] = {0};
    const ssize_t length = pread(errorFd, text, sizeof text - 1, 0);
    close(errorFd);
    unlink(errorFile);
    ASSERT_GT(length, 0);
    const std::string message(text, (size_t)length);
    EXPECT_EQ(1, std::count(message.begin(), message.end(), '\n')) << message;
    EXPECT_NE(std::string::npos, message.find("display")) << message;
}

}  // namespace
