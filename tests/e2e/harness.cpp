#include "harness.h"
#include "x11_clients.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const int kViewerLockoutMs = 300;     // the viewer's lock-out after a gated action, in frame time
const int kLockoutOverrunMs = 50;     // a few frames more, for the frame already under way
const int kConditionPollMs = 20;      // between two looks at a condition
const int kWindowGoneTimeoutMs = 5000;
const int kPointerMoveTimeoutMs = 2000;
const int kDragSteps = 10;

// X errors on the harness's display connection. A query about a window that
// is gone fails with an error; Xlib's own handler would end the test program.
struct XErrorRecord {
    unsigned long count;  // errors seen since the connection opened
};
XErrorRecord gXErrors = {0};

// When the harness last changed each button or key, named by its kind and
// name ("mouse 1", "key Right"), and when the pointer last arrived.
struct InputTimes {
    std::map<std::string, Clock::time_point> since;  // when each was last pressed or released
    Clock::time_point pointerArrived;                // when the pointer last arrived somewhere
};
InputTimes gInputTimes;

int RecordXError(Display*, XErrorEvent*)
{
    gXErrors.count++;
    return 0;
}

Display* TestDisplay()
{
    static Display* display = nullptr;
    if (display == nullptr) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) throw std::runtime_error("the end-to-end tests need a display (DISPLAY)");
        XSetErrorHandler(RecordXError);
    }
    return display;
}

// Runs one request with a reply (a query) and tells whether it succeeded:
// its own status says yes and it raised no X error.
bool QuerySucceeded(const std::function<bool()>& request)
{
    unsigned long errorsBefore = gXErrors.count;
    bool succeeded = request();
    return succeeded && gXErrors.count == errorsBefore;
}

void RunCommand(const std::string& command)
{
    if (system(command.c_str()) != 0) fprintf(stderr, "command failed: %s\n", command.c_str());
}

void SleepUntil(Clock::time_point moment) { std::this_thread::sleep_until(moment); }

Clock::time_point After(Clock::time_point moment, int ms) { return moment + std::chrono::milliseconds(ms); }

// When `input` last changed, or the distant past.
Clock::time_point LastChange(const std::string& input)
{
    auto found = gInputTimes.since.find(input);
    return found == gInputTimes.since.end() ? Clock::time_point() : found->second;
}

// Waits until the pointer has rested where it last arrived.
void RestPointer() { SleepUntil(After(gInputTimes.pointerArrived, kPointerRestMs)); }

// Waits until `input` ("mouse 1", "key Right") may change: a press until it
// has been up kReleaseHoldMs, a release until it has been down
// `heldAtLeastMs`; a pointer button also until the pointer has rested
// kPointerRestMs.
void WaitBeforeChange(const std::string& kind, const std::string& input, bool down, int heldAtLeastMs)
{
    SleepUntil(After(LastChange(input), down ? kReleaseHoldMs : heldAtLeastMs));
    if (kind == "mouse") RestPointer();
}

// A press or release of one button or key ("mouse" or "key", and its name:
// a button's number or a key's X name), made by the server `afterMs` after
// the input before it.
FakeInput FakeChange(const std::string& kind, const std::string& name, bool down, int afterMs)
{
    const bool key = kind == "key";
    const unsigned int code =
        key ? XKeysymToKeycode(TestDisplay(), XStringToKeysym(name.c_str())) : std::stoul(name);
    return FakeInput{key, code, down, static_cast<unsigned long>(afterMs)};
}

// Presses or releases one button or key, once WaitBeforeChange allows.
void ChangeInput(const std::string& kind, const std::string& name, bool down, int heldAtLeastMs)
{
    const std::string input = kind + " " + name;
    WaitBeforeChange(kind, input, down, heldAtLeastMs);
    PlayFakeInput(TestDisplay(), {FakeChange(kind, name, down, 0)});
    gInputTimes.since[input] = Clock::now();
}

// A press and its release `holdMs` later, timed by the server: a harness
// slowed by a busy machine cannot lengthen the hold.
void PressInput(const std::string& kind, const std::string& name, int holdMs)
{
    PlaySequence({{kind, name, true, 0}, {kind, name, false, holdMs}});
}

// A window of the harness's own, never shown, whose property changes come
// back as events stamped with the server's clock.
Window ClockWindow()
{
    static Window window = 0;
    if (window == 0) {
        Display* display = TestDisplay();
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
    }
    return window;
}

// Whether server time `a` comes before `b`; the clock wraps.
bool ServerTimeBefore(unsigned long a, unsigned long b) { return static_cast<int32_t>(a - b) < 0; }

// Every button and key the display holds down, as ChangeInput names them.
std::vector<std::pair<std::string, std::string>> InputDownOnDisplay()
{
    Display* display = TestDisplay();
    std::vector<std::pair<std::string, std::string>> down;
    char keys[32];
    XQueryKeymap(display, keys);
    for (int code = 0; code < 256; code++) {
        if ((keys[code / 8] & (1 << (code % 8))) == 0) continue;
        const char* name = XKeysymToString(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
        if (name != nullptr) down.emplace_back("key", name);
    }
    Window root, child;
    int rootX, rootY, winX, winY;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    const unsigned int buttonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
    for (int button = 1; button <= 5; button++)
        if (mask & buttonMasks[button - 1]) down.emplace_back("mouse", std::to_string(button));
    return down;
}

bool MovePointerOnScreen(int x, int y)
{
    // xdotool's own --sync waits for ever when the pointer is already there,
    // so wait here for the server to report the new place.
    RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    Display* display = TestDisplay();
    bool arrived = WaitUntil(
        [&] {
            Window root, child;
            int rootX, rootY, winX, winY;
            unsigned int mask;
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
            return rootX == x && rootY == y;
        },
        kPointerMoveTimeoutMs);
    gInputTimes.pointerArrived = Clock::now();
    return arrived;
}

bool WindowListed(unsigned long window)
{
    std::vector<unsigned long> windows = ListClientWindows(TestDisplay());
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// After the viewer's process ended: the window manager lets go of its window
// a moment later; until then the window is listed but gone.
void ForgetWindow(Viewer& viewer)
{
    if (viewer.window == 0) return;
    if (!WaitUntil([&] { return !WindowListed(viewer.window); }, kWindowGoneTimeoutMs))
        ADD_FAILURE() << "the window manager still lists the ended viewer's window";
    viewer.window = 0;
}

bool ProcessEnded(Viewer& viewer)
{
    if (viewer.pid <= 0) return true;
    int status = 0;
    pid_t done = waitpid(viewer.pid, &status, WNOHANG);
    if (done != viewer.pid) return false;
    viewer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    viewer.pid = -1;
    return true;
}

}  // namespace

void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            row[x * 3] = static_cast<unsigned char>(p >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

void WriteSolidPng(const std::string& path, int width, int height, Rgb color)
{
    uint32_t packed = (static_cast<uint32_t>(color.r) << 16) | (color.g << 8) | color.b;
    WritePng(path, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, packed));
}

void WriteThreeSolidPngs(const std::string& folder)
{
    WriteSolidPng(folder + "/B.png", 64, 48, Blue);
    WriteSolidPng(folder + "/a.png", 64, 48, Red);
    WriteSolidPng(folder + "/c.png", 64, 48, Green);
}

int32_t ReadLittleInt(const std::vector<unsigned char>& bytes, int index)
{
    const unsigned char* p = bytes.data() + 4 * index;
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

void SetLittleInt(std::vector<unsigned char>& bytes, int index, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) bytes[4 * index + i] = static_cast<unsigned char>(v >> (8 * i));
}

Viewer StartViewer(const std::vector<std::string>& args, const std::string& configHome,
                   const std::string& workingFolder, const std::string& errorPath)
{
    Viewer viewer;
    viewer.pid = fork();
    if (viewer.pid == 0) {
        // A viewer never outlives its test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        // The test display has no session bus; without this SDL's desktop
        // integration spends a second launching one for every start.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-pixavel-test-bus", 1);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
        if (!errorPath.empty()) {
            int errorFd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errorFd < 0 || dup2(errorFd, STDERR_FILENO) < 0) _exit(126);
            close(errorFd);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(PIXAVEL_BINARY));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(PIXAVEL_BINARY, argv.data());
        _exit(127);
    }
    return viewer;
}

bool WaitForWindow(Viewer& viewer, int timeoutMs)
{
    Display* display = TestDisplay();
    return WaitUntil(
        [&] {
            viewer.window = FindMappedClientWindow(display, viewer.pid, false);
            if (viewer.window == 0) return false;
            // For WaitForTitleChange.
            XSelectInput(display, viewer.window, PropertyChangeMask);
            return true;
        },
        timeoutMs);
}

bool WaitForExit(Viewer& viewer, int timeoutMs)
{
    if (!WaitUntil([&] { return ProcessEnded(viewer); }, timeoutMs)) {
        KillViewer(viewer);
        return false;
    }
    ForgetWindow(viewer);
    return true;
}

void KillViewer(Viewer& viewer)
{
    if (viewer.pid > 0) {
        kill(viewer.pid, SIGKILL);
        int status;
        waitpid(viewer.pid, &status, 0);
        viewer.pid = -1;
    }
    ForgetWindow(viewer);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = After(Clock::now(), timeoutMs);
    while (true) {
        if (condition()) return true;
        if (Clock::now() > deadline) return false;
        SleepMs(kConditionPollMs);
    }
}

void WaitOutLockout() { SleepMs(kViewerLockoutMs + kLockoutOverrunMs); }

std::string WindowTitle(const Viewer& viewer)
{
    Display* display = TestDisplay();
    Atom property = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    bool read = QuerySucceeded([&] {
        return XGetWindowProperty(display, viewer.window, property, 0, 4096, False, utf8, &type, &format, &count,
                                  &after, &data) == Success;
    });
    if (data != nullptr) {
        if (read) title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

bool ClientSize(const Viewer& viewer, int* width, int* height)
{
    XWindowAttributes attributes;
    if (!QuerySucceeded([&] { return XGetWindowAttributes(TestDisplay(), viewer.window, &attributes) != 0; })) {
        *width = *height = 0;
        return false;
    }
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool ClientOrigin(const Viewer& viewer, int* x, int* y)
{
    Display* display = TestDisplay();
    Window child;
    return QuerySucceeded([&] {
        return XTranslateCoordinates(display, viewer.window, DefaultRootWindow(display), 0, 0, x, y, &child) != 0;
    });
}

bool OuterOrigin(const Viewer& viewer, int* x, int* y)
{
    Display* display = TestDisplay();
    Window root = DefaultRootWindow(display);
    Window window = viewer.window;
    // Climb to the child of the root: the window manager's frame.
    while (true) {
        Window rootReturn, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        bool queried = QuerySucceeded(
            [&] { return XQueryTree(display, window, &rootReturn, &parent, &children, &count) != 0; });
        if (children != nullptr) XFree(children);
        if (!queried) return false;
        if (parent == root || parent == 0) break;
        window = parent;
    }
    XWindowAttributes attributes;
    if (!QuerySucceeded([&] { return XGetWindowAttributes(display, window, &attributes) != 0; })) return false;
    *x = attributes.x;
    *y = attributes.y;
    return true;
}

std::vector<uint32_t> ClientRegion(const Viewer& viewer, int x, int y, int width, int height)
{
    Display* display = TestDisplay();
    std::vector<uint32_t> pixels;
    int ox, oy;
    if (width <= 0 || height <= 0 || !ClientOrigin(viewer, &ox, &oy)) return pixels;
    XImage* image = nullptr;
    if (!QuerySucceeded([&] {
            image = XGetImage(display, DefaultRootWindow(display), ox + x, oy + y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
            return image != nullptr;
        })) {
        if (image != nullptr) XDestroyImage(image);
        return pixels;
    }
    pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; row++)
        for (int column = 0; column < width; column++)
            pixels[static_cast<size_t>(row) * width + column] =
                static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

Rgb ClientPixel(const Viewer& viewer, int x, int y)
{
    std::vector<uint32_t> pixel = ClientRegion(viewer, x, y, 1, 1);
    if (pixel.empty()) return kNoPixel;
    return RgbOf(pixel[0]);
}

std::vector<uint32_t> ClientPixels(const Viewer& viewer, int* width, int* height)
{
    if (!ClientSize(viewer, width, height)) return std::vector<uint32_t>();
    return ClientRegion(viewer, 0, 0, *width, *height);
}

bool WindowIsDecorated(const Viewer& viewer)
{
    std::vector<unsigned long> extents = ReadListProperty(TestDisplay(), viewer.window, "_NET_FRAME_EXTENTS");
    for (unsigned long side : extents)
        if (side != 0) return true;
    return false;
}

bool VersionLabelShown(const Viewer& viewer)
{
    // "TEST VERSION" spans about 150 x 20 pixels over the centre.
    const int halfWidth = 90, halfHeight = 14;
    int w, h;
    if (!ClientSize(viewer, &w, &h)) return false;
    std::vector<uint32_t> box =
        ClientRegion(viewer, w / 2 - halfWidth, h / 2 - halfHeight, 2 * halfWidth + 1, 2 * halfHeight + 1);
    return std::find(box.begin(), box.end(), 0xFFFFFFu) != box.end();
}

void ScreenSize(int* width, int* height)
{
    Display* display = TestDisplay();
    *width = DisplayWidth(display, DefaultScreen(display));
    *height = DisplayHeight(display, DefaultScreen(display));
}

bool MoveMouse(const Viewer& viewer, int x, int y)
{
    int ox, oy;
    if (!ClientOrigin(viewer, &ox, &oy)) return false;
    return MovePointerOnScreen(ox + x, oy + y);
}

void ParkPointer()
{
    int w, h;
    ScreenSize(&w, &h);
    MovePointerOnScreen(w - 1, h - 1);
}

void ButtonDown(int button) { ChangeInput("mouse", std::to_string(button), true, 0); }
void ButtonUp(int button, int heldAtLeastMs) { ChangeInput("mouse", std::to_string(button), false, heldAtLeastMs); }

void PressButton(int button, int holdMs) { PressInput("mouse", std::to_string(button), holdMs); }

void ClickAt(const Viewer& viewer, int x, int y, int button)
{
    MoveMouse(viewer, x, y);
    PressButton(button);
}

void KeyDown(const char* key) { ChangeInput("key", key, true, 0); }
void KeyUp(const char* key, int heldAtLeastMs) { ChangeInput("key", key, false, heldAtLeastMs); }

void PressKey(const char* key, int holdMs) { PressInput("key", key, holdMs); }

void Wheel(int notchesAway)
{
    const std::string button = notchesAway > 0 ? "4" : "5";
    int count = notchesAway > 0 ? notchesAway : -notchesAway;
    // The viewer anchors a notch at the pixel the previous frame found under
    // the pointer: it has to have seen the pointer where it came to rest.
    RestPointer();
    for (int i = 0; i < count; i++) {
        if (i > 0) SleepMs(kWheelNotchPauseMs);
        RunCommand("xdotool click " + button);
    }
}

unsigned long PlaySequence(const std::vector<InputChange>& changes)
{
    std::vector<std::string> inputs;
    std::vector<FakeInput> fakes;
    for (const InputChange& change : changes) {
        const std::string input = change.kind + " " + change.name;
        if (std::find(inputs.begin(), inputs.end(), input) == inputs.end()) {
            WaitBeforeChange(change.kind, input, change.down, 0);
            inputs.push_back(input);
        }
        fakes.push_back(FakeChange(change.kind, change.name, change.down, change.afterMs));
    }
    // A property change queued just before the first input is stamped with
    // the moment the server makes that input.
    Display* display = TestDisplay();
    const Window clock = ClockWindow();
    XChangeProperty(display, clock, XInternAtom(display, "PIXAVEL_TEST_CLOCK", False), XA_CARDINAL, 32,
                    PropModeReplace, nullptr, 0);
    PlayFakeInput(display, fakes);
    for (const std::string& input : inputs) gInputTimes.since[input] = Clock::now();
    XEvent event;
    if (!XCheckTypedWindowEvent(display, clock, PropertyNotify, &event))
        throw std::runtime_error("the server did not stamp its clock");
    return event.xproperty.time;
}

bool WaitForTitleChange(const Viewer& viewer, unsigned long since, unsigned long* changedAt, int timeoutMs)
{
    Display* display = TestDisplay();
    const Atom title = XInternAtom(display, "_NET_WM_NAME", False);
    return WaitUntil(
        [&] {
            XEvent event;
            while (XCheckTypedWindowEvent(display, viewer.window, PropertyNotify, &event)) {
                if (event.xproperty.atom != title || ServerTimeBefore(event.xproperty.time, since)) continue;
                *changedAt = event.xproperty.time;
                return true;
            }
            return false;
        },
        timeoutMs);
}

void ClickTwice(int pauseMs)
{
    PlaySequence({{"mouse", "1", true, 0},
                  {"mouse", "1", false, kPressHoldMs},
                  {"mouse", "1", true, pauseMs},
                  {"mouse", "1", false, kPressHoldMs}});
}

void DoubleClickAt(const Viewer& viewer, int x, int y)
{
    MoveMouse(viewer, x, y);
    ClickTwice(kDoubleClickPauseMs);
}

void DragHeld(const Viewer& viewer, int button, int x1, int y1, int x2, int y2)
{
    MoveMouse(viewer, x1, y1);
    ButtonDown(button);
    for (int i = 1; i <= kDragSteps; i++) {
        SleepMs(kDragStepPauseMs);
        MoveMouse(viewer, x1 + (x2 - x1) * i / kDragSteps, y1 + (y2 - y1) * i / kDragSteps);
    }
}

void Drag(const Viewer& viewer, int button, int x1, int y1, int x2, int y2)
{
    DragHeld(viewer, button, x1, y1, x2, y2);
    ButtonUp(button);
}

void ReleaseHeldInput()
{
    for (const auto& input : InputDownOnDisplay()) ChangeInput(input.first, input.second, false, 0);
}

void CloseWithWindowManager(const Viewer& viewer)
{
    char id[32];
    snprintf(id, sizeof id, "0x%lx", viewer.window);
    RunCommand(std::string("wmctrl -i -c ") + id);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool ColorNear(Rgb seen, Rgb expected, int tolerance)
{
    return abs(seen.r - expected.r) <= tolerance && abs(seen.g - expected.g) <= tolerance &&
           abs(seen.b - expected.b) <= tolerance;
}

void ViewerTest::Start(const std::vector<std::string>& args, const std::string& from, const std::string& errorPath)
{
    ReleaseHeldInput();
    ParkPointer();
    viewer = StartViewer(args, config.path, from, errorPath);
    ASSERT_TRUE(WaitForWindow(viewer)) << "no window appeared";
}

void ViewerTest::CloseAndWait()
{
    CloseWithWindowManager(viewer);
    ASSERT_TRUE(WaitForExit(viewer)) << "the viewer did not end";
    EXPECT_EQ(0, viewer.exitCode);
}

void ViewerTest::WaitForTitle(const std::string& title)
{
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(viewer) == title; }))
        << "title is \"" << WindowTitle(viewer) << "\", expected \"" << title << "\"";
}

void ViewerTest::WaitForEightBySixFilled(Rgb firstCell, Rgb lastCell)
{
    int w = 0, h = 0;
    ASSERT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        return w == 1440 && h == 972;
    })) << "these tests expect a 1920 x 1080 display; client " << w << "x" << h;
    ASSERT_TRUE(WaitForPixel(72 + 81, 81, firstCell));
    ASSERT_TRUE(WaitForPixel(72 + 162 * 7 + 81, 162 * 5 + 81, lastCell));
}

bool ViewerTest::WaitForPixel(int x, int y, Rgb expected, int tolerance, int timeoutMs)
{
    Rgb seen{};
    bool ok = WaitUntil(
        [&] {
            seen = ClientPixel(viewer, x, y);
            return ColorNear(seen, expected, tolerance);
        },
        timeoutMs);
    if (!ok)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << seen.r << "," << seen.g << "," << seen.b
                      << ", expected " << expected.r << "," << expected.g << "," << expected.b;
    return ok;
}

void ViewerTest::WriteWindowFile(int mode, int width, int height, int left, int top)
{
    mkdir((config.path + "/Brillast").c_str(), 0700);
    mkdir(SettingsFolder().c_str(), 0700);
    std::vector<unsigned char> record(1000, 0);
    SetLittleInt(record, 0, mode);
    SetLittleInt(record, 1, width);
    SetLittleInt(record, 2, height);
    SetLittleInt(record, 3, left);
    SetLittleInt(record, 4, top);
    record[999] = 0x5A;  // a byte the viewer does not use must survive
    WriteFileBytes(SettingsFolder() + "/ww_save.dat", record);
}

namespace {

const int kBriskClickMs = 60;  // the press and the pause of a brisk double click

// Queues, behind the input queued before it, a pointer motion of nothing
// made `afterMs` later, then the window's destruction; the caller's XSync
// sends them and waits.
void QueueDestroyAfter(Display* display, const Viewer& viewer, int afterMs)
{
    XTestFakeRelativeMotionEvent(display, 0, 0, static_cast<unsigned long>(afterMs));
    XDestroyWindow(display, viewer.window);
}

}  // namespace

void DoubleClickThenDestroyWindow(const Viewer& viewer, int x, int y, int afterMs)
{
    MoveMouse(viewer, x, y);
    WaitBeforeChange("mouse", "mouse 1", true, 0);
    Display* display = TestDisplay();
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, kBriskClickMs);
    XTestFakeButtonEvent(display, 1, True, kBriskClickMs);
    QueueDestroyAfter(display, viewer, afterMs);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    gInputTimes.since["mouse 1"] = Clock::now();
}

void PressKeyThenDestroyWindow(const Viewer& viewer, const char* key, int afterMs)
{
    const std::string input = std::string("key ") + key;
    WaitBeforeChange("key", input, true, 0);
    Display* display = TestDisplay();
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    XTestFakeKeyEvent(display, code, True, 0);
    QueueDestroyAfter(display, viewer, afterMs);
    XTestFakeKeyEvent(display, code, False, 0);
    XSync(display, False);
    gInputTimes.since[input] = Clock::now();
}

void DestroyWindowAfter(const Viewer& viewer, int afterMs)
{
    Display* display = TestDisplay();
    QueueDestroyAfter(display, viewer, afterMs);
    XSync(display, False);
}
