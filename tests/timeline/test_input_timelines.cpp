// What a person does with the buttons and arrow keys, against what the
// viewer makes of it, at any pace of its frame loop.
//
// Each row runs the viewer's own frame loop (ViewerMain) on the real kit and
// window, on a folder of small images. Input is real X input made by the X
// server through XTest, so the spacing of every press and release is the
// server's own, however busy the machine. The test sets the pace through
// the kit's message processing, which waits until the pass has lasted the
// row's pace before it takes the events in, and makes a step's image load
// as long as the row says through the kit's image loading (both seams are
// linked in with --wrap). What the viewer did is read off its own state:
// images loaded, the window's form, the sampling, the pan.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// gtest comes before Xlib, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "platform/kit.h"

// The kit's own functions behind the two wrapped seams (C++ names, as the
// linker's --wrap sees them).
KitHandle RealLoadPixelBuffer(const char* path) asm("__real__Z15LoadPixelBufferPKc");
int RealPumpMessages(void) asm("__real__Z12PumpMessagesv");
int RealReadMouseButtons(void) asm("__real__Z16ReadMouseButtonsv");
KitHandle SlowLoadPixelBuffer(const char* path) asm("__wrap__Z15LoadPixelBufferPKc");
int WatchedPumpMessages(void) asm("__wrap__Z12PumpMessagesv");
int PacedReadMouseButtons(void) asm("__wrap__Z16ReadMouseButtonsv");

namespace {

// A press, release or pointer move made by the X server `afterMs` after
// the one before it in the row's script.
enum InputKind { RightKey, LeftButton, MiddleButton, PointerRight };
struct Input {
    InputKind kind;
    bool down;             // a press, else a release (a move: unused)
    unsigned long afterMs;
};

// Where the pointer rests when the script starts, in fifths of the width.
enum PointerPlace { Middle, LeftFifth, RightFifth };

struct Row {
    const char* name;
    int paceMs;                  // every pass lasts at least this long; 0: the loop's own pace
    std::vector<int> loadMs;     // how long each step's image load takes, in order; later ones at once
    PointerPlace place;
    int slowPassMs;              // > 0: the script plays during one pass this long
    bool enlarged;               // the image is shown enlarged, so a drag pans
    std::vector<Input> script;
    // What the viewer must do.
    int steps;                   // images stepped to; -1: at least stepsAtLeast
    int stepsAtLeast;
    int stepDirection;           // +1 forward, -1 back: where the steps end
    int windowSwitches;
    int samplingSwitches;
    int panX;                    // -1: not checked
    bool noStepAfterRelease;     // no step once the release is taken in
};

std::vector<Input> Taps(int count, unsigned long apartMs, unsigned long holdMs)
{
    std::vector<Input> script;
    for (int i = 0; i < count; i++) {
        script.push_back({RightKey, true, i == 0 ? 0 : apartMs - holdMs});
        script.push_back({RightKey, false, holdMs});
    }
    return script;
}

// A Right tap that steps to an image whose load takes a while, then two
// left clicks 400 ms apart while it loads.
const std::vector<Input> kTwoClicksInALoad = {
    {RightKey, true, 0},     {RightKey, false, 80},    {LeftButton, true, 120},
    {LeftButton, false, 100}, {LeftButton, true, 300}, {LeftButton, false, 100},
};
const std::vector<Input> kDoubleClick = {
    {LeftButton, true, 0}, {LeftButton, false, 70}, {LeftButton, true, 60}, {LeftButton, false, 70}};

Row DoubleClickRow(const char* name, int paceMs)
{
    return {name, paceMs, {}, Middle, 0, false, kDoubleClick, 0, 0, 1, 1, 0, -1, false};
}

Row ClickAtTheEndOfASlowPass(const char* name, int passMs)
{
    const unsigned long pressAt = (unsigned long)passMs - 25;
    return {name, 0, {}, LeftFifth, passMs, false, {{LeftButton, true, pressAt}, {LeftButton, false, 100}},
            1, 0, -1, 0, 0, -1, false};
}

// Names the row in gtest's messages instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const Row kRows[] = {
    {"TwoTapsWhileTheFirstStepLoads", 0, {1000}, Middle, 0, false, Taps(2, 300, 80), 2, 0, 1, 0, 0, -1, false},
    {"FourTapsEachStepLoading", 0, {1000, 1000, 1000, 1000}, Middle, 0, false, Taps(4, 300, 80), 4, 0, 1, 0, 0,
     -1, false},
    {"TwoClicksMidWindowDuringALoad", 0, {1500}, Middle, 0, false, kTwoClicksInALoad, 1, 0, 1, 0, 0, -1, false},
    {"TwoClicksInTheRightFifthDuringALoad", 0, {1500}, RightFifth, 0, false, kTwoClicksInALoad, 3, 0, 1, 0, 0, -1,
     false},
    DoubleClickRow("DoubleClickAtTheLoopsOwnPace", 0),
    DoubleClickRow("DoubleClickAt35MsPasses", 35),
    DoubleClickRow("DoubleClickAt50MsPasses", 50),
    DoubleClickRow("DoubleClickAt70MsPasses", 70),
    DoubleClickRow("DoubleClickAt100MsPasses", 100),
    ClickAtTheEndOfASlowPass("ClickAtTheEndOfA150MsPass", 150),
    ClickAtTheEndOfASlowPass("ClickAtTheEndOfA1sPass", 1000),
    {"MiddlePressedTwice30MsApart", 0, {}, Middle, 0, false,
     {{MiddleButton, true, 0}, {MiddleButton, false, 15}, {MiddleButton, true, 15}, {MiddleButton, false, 15}}, 0,
     0, 1, 0, 2, -1, false},
    {"HeldRightWhileImagesLoad", 0, {1000, 1000, 1000, 1000}, Middle, 0, false,
     {{RightKey, true, 0}, {RightKey, false, 2000}}, -1, 2, 1, 0, 0, -1, true},
    {"HoldWhollyInsideALoadIsOneStep", 0, {1500}, Middle, 0, false,
     {{RightKey, true, 0}, {RightKey, false, 80}, {RightKey, true, 120}, {RightKey, false, 800}}, 2, 0, 1, 0, 0, -1,
     false},
    {"DragOverLongPassesPans", 100, {}, Middle, 0, true,
     {{LeftButton, true, 0}, {PointerRight, false, 100}, {PointerRight, false, 100}, {PointerRight, false, 100},
      {PointerRight, false, 100}, {PointerRight, false, 100}, {LeftButton, false, 200}},
     0, 0, 1, 0, 0, 5 * 20, false},
};
const int kPointerStepPx = 20;       // one PointerRight move
const int kQuietEndMs = 1200;        // the run ends this long after the last thing that happened
const int kLongestRunMs = 30000;     // a run that goes on past this has failed

// What the seams and the test share while the viewer's loop runs.
struct TimelineRun {
    const Row* row = nullptr;
    Display* display = nullptr;   // the test's own connection, for the set-up
    Window kitWindow = 0;
    int rootX = 0, rootY = 0;     // the client area's origin on the screen
    int startIndex = 0;           // the list entry shown when the script started
    int loads = 0;                // images loaded since the last pass was watched
    Uint32 startMs = 0;
    Uint32 lastPumpMs = 0;
    Uint32 lastEventMs = 0;       // the last step, switch or release taken in
    bool scriptStarted = false;
    bool slowPassDone = false;
    std::thread player;
    std::atomic<bool> scriptDone{false};
    bool releaseTakenIn = false;  // SDL holds every button and key up after the script
    int steps = 0, stepsAfterRelease = 0, windowSwitches = 0, samplingSwitches = 0;
    int lastWindowMode = 0, lastSamplingMode = 0;
    bool timedOut = false;
};
TimelineRun* gRun = nullptr;

unsigned int CodeOf(Display* display, InputKind kind)
{
    switch (kind) {
    case RightKey: return XKeysymToKeycode(display, XK_Right);
    case LeftButton: return 1;
    case MiddleButton: return 2;
    default: return 0;
    }
}

// Plays the script on a connection of its own; the server makes each input
// at its own time and holds this connection's later requests until then.
void PlayScript(const std::vector<Input> script, int startX, int startY)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    int x = startX;
    for (const Input& input : script) {
        if (input.kind == PointerRight) {
            x += kPointerStepPx;
            XTestFakeMotionEvent(display, -1, x, startY, input.afterMs);
        } else if (input.kind == RightKey) {
            XTestFakeKeyEvent(display, CodeOf(display, input.kind), input.down, input.afterMs);
        } else {
            XTestFakeButtonEvent(display, CodeOf(display, input.kind), input.down, input.afterMs);
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    gRun->scriptDone = true;
}

bool SdlHoldsEverythingUp(void)
{
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    return SDL_GetMouseState(nullptr, nullptr) == 0 && keys != nullptr && !keys[SDL_SCANCODE_RIGHT];
}

int PointerTargetX(const TimelineRun& run)
{
    const double fifths[] = {2.5, 0.5, 4.5};
    return (int)(gWindow.clientWidth * fifths[run.row->place] / 5.0);
}

// Before the script: the window shown and focused, the pointer at its
// place and seen there by the viewer. True once all holds.
bool PrepareScript(TimelineRun& run)
{
    if (run.kitWindow == 0) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* window = (SDL_Window*)GetKitWindowHandle();
        if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) return false;
        run.kitWindow = info.info.x11.window;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(run.display, run.kitWindow, &attributes) || attributes.map_state != IsViewable)
        return false;
    Window focus;
    int revert;
    XGetInputFocus(run.display, &focus, &revert);
    if (focus != run.kitWindow) {
        XSetInputFocus(run.display, run.kitWindow, RevertToParent, CurrentTime);
        XSync(run.display, False);
        return false;
    }
    Window child;
    XTranslateCoordinates(run.display, run.kitWindow, DefaultRootWindow(run.display), 0, 0, &run.rootX, &run.rootY,
                          &child);
    const int targetX = PointerTargetX(run);
    const int targetY = gWindow.centreY;
    if (gMouse.mouseX != targetX || gMouse.mouseY != targetY || gMouse.pointerShown != 1) {
        XTestFakeMotionEvent(run.display, -1, run.rootX + targetX, run.rootY + targetY, 0);
        XSync(run.display, False);
        return false;
    }
    return gFiles.count > 0 && gMouse.lockoutTimer == 0 && gMouse.leftCounter < 0;
}

void StartScript(TimelineRun& run)
{
    if (run.row->enlarged) gView.zoom = 2.0f;
    run.startIndex = gFiles.currentIndex;
    run.lastWindowMode = gMode.windowMode;
    run.lastSamplingMode = gView.samplingMode;
    run.loads = 0;
    run.scriptStarted = true;
    run.player = std::thread(PlayScript, run.row->script, run.rootX + PointerTargetX(run),
                             run.rootY + gWindow.centreY);
}

// After each pump: what the pass before it did.
void WatchPass(TimelineRun& run, Uint32 now)
{
    if (run.loads > 0) {
        run.steps += run.loads;
        if (run.releaseTakenIn) run.stepsAfterRelease += run.loads;
        run.loads = 0;
        run.lastEventMs = now;
    }
    if (gMode.windowMode != run.lastWindowMode) {
        run.windowSwitches++;
        run.lastWindowMode = gMode.windowMode;
        run.lastEventMs = now;
    }
    if (gView.samplingMode != run.lastSamplingMode) {
        run.samplingSwitches++;
        run.lastSamplingMode = gView.samplingMode;
        run.lastEventMs = now;
    }
}

}  // namespace

// The kit's image loading, made as slow as the row says for each step.
KitHandle SlowLoadPixelBuffer(const char* path)
{
    if (gRun != nullptr && gRun->scriptStarted) {
        const std::vector<int>& loads = gRun->row->loadMs;
        const int step = gRun->steps + gRun->loads;
        if (step < (int)loads.size()) SDL_Delay((Uint32)loads[step]);
        gRun->loads++;
    }
    return RealLoadPixelBuffer(path);
}

// The pass's own work made as long as the row's pace says: the viewer
// reads the buttons first thing in a pass, and the time spent before that
// read counts into the pass, as a slow machine's would.
int PacedReadMouseButtons(void)
{
    if (gRun != nullptr) {
        TimelineRun& run = *gRun;
        Uint32 passMs = (Uint32)run.row->paceMs;
        if (run.scriptStarted && run.row->slowPassMs > 0 && !run.slowPassDone) {
            passMs = (Uint32)run.row->slowPassMs;
            run.slowPassDone = true;
        }
        while ((Sint32)(run.lastPumpMs + passMs - SDL_GetTicks()) > 0) SDL_Delay(1);
    }
    return RealReadMouseButtons();
}

// The kit's message processing, watched after each pump; it ends the
// viewer's loop (by failing, as a window gone would) once the run has gone
// quiet.
int WatchedPumpMessages(void)
{
    if (gRun == nullptr) return RealPumpMessages();
    TimelineRun& run = *gRun;
    const int result = RealPumpMessages();
    const Uint32 now = SDL_GetTicks();
    run.lastPumpMs = now;
    if (result != 0) return result;
    if (!run.scriptStarted) {
        if (PrepareScript(run)) {
            StartScript(run);
        }
        return (Sint32)(now - run.startMs) > kLongestRunMs ? -1 : 0;
    }
    WatchPass(run, now);
    if (run.scriptDone && !run.releaseTakenIn && SdlHoldsEverythingUp()) {
        run.releaseTakenIn = true;
        run.lastEventMs = now;
    }
    if (run.releaseTakenIn && (Sint32)(now - run.lastEventMs) > kQuietEndMs) return -1;
    if ((Sint32)(now - run.startMs) > kLongestRunMs) {
        run.timedOut = true;
        return -1;
    }
    return 0;
}

namespace {

class InputTimeline : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        root_ = std::filesystem::temp_directory_path() /
                ("pixavel-timeline-" + std::to_string(getpid()));
        std::filesystem::create_directories(root_ / "images");
        std::filesystem::create_directories(root_ / "config");
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        const char* sources[] = {"a.png", "b.png", "c.png"};
        for (int i = 1; i <= 8; i++) {
            const std::string name = "0" + std::to_string(i) + ".png";
            std::filesystem::copy_file(std::filesystem::path(PIXAVEL_FIXTURES) / "images" / sources[i % 3],
                                       root_ / "images" / name);
        }
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path root_;
};

TEST_P(InputTimeline, ViewerDoesWhatThePersonDid)
{
    const Row& row = GetParam();
    TimelineRun run;
    run.row = &row;
    run.display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, run.display);
    run.startMs = SDL_GetTicks();
    gRun = &run;
    const std::string commandLine = (root_ / "images" / "01.png").string();
    ViewerMain(commandLine.c_str());
    gRun = nullptr;
    if (run.player.joinable()) run.player.join();
    XCloseDisplay(run.display);

    ASSERT_TRUE(run.scriptStarted) << "the window was never ready for input";
    ASSERT_FALSE(run.timedOut) << "the run never went quiet";
    ASSERT_TRUE(run.releaseTakenIn);
    if (row.steps >= 0) {
        EXPECT_EQ(row.steps, run.steps) << "images stepped to";
        const int count = gFiles.count;
        ASSERT_GT(count, 0);
        const int expected = ((run.startIndex + row.stepDirection * row.steps) % count + count) % count;
        EXPECT_EQ(expected, gFiles.currentIndex) << "where the steps ended";
    } else {
        EXPECT_GE(run.steps, row.stepsAtLeast) << "a held key repeats";
    }
    if (row.noStepAfterRelease) EXPECT_EQ(0, run.stepsAfterRelease) << "steps after the release was taken in";
    EXPECT_EQ(row.windowSwitches, run.windowSwitches) << "window switches";
    EXPECT_EQ(row.samplingSwitches, run.samplingSwitches) << "sampling switches";
    if (row.panX >= 0) EXPECT_EQ(row.panX, gView.panX) << "the pan follows the drag";
}

INSTANTIATE_TEST_SUITE_P(Rows, InputTimeline, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
