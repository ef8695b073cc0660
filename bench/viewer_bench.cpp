// Viewer benchmark: starts Pixavel, nsxiv and feh one after the other on the
// picture set of bench_images, watches the X server for what each of them
// shows and prints one table of medians: time to the first pixel, peak memory,
// idle processor use, the time of one step and the time to open a big folder.
//
// A picture has arrived when the screen pixels just above and below the
// centre of the viewer's window show the picture's marker colour
// (bench_set.h), read back from the root window with XGetImage every
// millisecond; nothing is taken from what the viewers report about
// themselves. Input goes through XTest, so a key press is timed from the
// moment the server has it.
//
// Usage: viewer_bench [--runs N] [--idle SECONDS] [--steps N] [--viewers LIST]
//                     [--first-only] --pixavel BINARY PICTURE-SET-FOLDER
// Needs DISPLAY set to a display of its own with a window manager (scripts/bench
// starts Xvfb and openbox).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_set.h"
#include "tests/e2e/x11_clients.h"

namespace {

namespace fs = std::filesystem;
using benchset::Rgb;
using Clock = std::chrono::steady_clock;

const int ColourTolerance = 40;       // per channel, for scaling, noise and JPEG loss
// Screen pixels above and below the window's centre where the marker is read:
// inside the marker patch also for the small picture shown unscaled in a
// window with a status bar.
const int MarkerProbeOffset = 24;
const int ArrivalTimeoutMs = 120000;  // the 300 MP picture takes seconds, not minutes
const int StepTimeoutMs = 30000;
const int SettleMs = 1000;            // after a picture arrives, before anything else is done
const int KeyHoldMs = 60;             // long enough for a viewer that polls keys once a frame
const int ClickHoldMs = 100;

// ---------------------------------------------------------------- the display

Display* gDisplay = nullptr;

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a window may vanish between two requests

std::vector<unsigned long> ClientWindows() { return ListClientWindows(gDisplay); }

// The viewer's mapped client window: the one the window manager lists with
// the viewer's process id, or with none given.
Window FindViewerWindow(pid_t pid) { return FindMappedClientWindow(gDisplay, pid, true); }

// The centre of the window in screen coordinates, asked anew each time, since
// window managers and viewers move and resize windows after mapping them.
bool WindowCentre(Window window, int* x, int* y)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(gDisplay, window, &attributes) || attributes.map_state != IsViewable) return false;
    Window child;
    if (!XTranslateCoordinates(gDisplay, window, DefaultRootWindow(gDisplay), attributes.width / 2,
                               attributes.height / 2, x, y, &child))
        return false;
    int screen = DefaultScreen(gDisplay);
    return *x >= 0 && *y >= MarkerProbeOffset && *x < DisplayWidth(gDisplay, screen) &&
           *y + MarkerProbeOffset < DisplayHeight(gDisplay, screen);
}

// The two pixels `MarkerProbeOffset` above and below (x, y). Not the centre
// itself: a viewer may print a label there (Pixavel does).
bool ProbePixels(int x, int y, Rgb* above, Rgb* below)
{
    XImage* image = XGetImage(gDisplay, DefaultRootWindow(gDisplay), x, y - MarkerProbeOffset, 1,
                              2 * MarkerProbeOffset + 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    auto colour = [image](int row) {
        unsigned long pixel = XGetPixel(image, 0, row);
        return Rgb{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                   static_cast<int>(pixel & 0xFF)};
    };
    *above = colour(0);
    *below = colour(2 * MarkerProbeOffset);
    XDestroyImage(image);
    return true;
}

bool ColourNear(Rgb a, Rgb b)
{
    return abs(a.r - b.r) <= ColourTolerance && abs(a.g - b.g) <= ColourTolerance && abs(a.b - b.b) <= ColourTolerance;
}

// Whether the window shows a picture with this marker at its middle.
bool MarkerShown(Window window, Rgb marker)
{
    int x, y;
    Rgb above, below;
    return WindowCentre(window, &x, &y) && ProbePixels(x, y, &above, &below) && ColourNear(above, marker) &&
           ColourNear(below, marker);
}

// Whether a pixel grid is drawn across the window's middle: along a row of
// 121 pixels, one-pixel-wide lines brighter than both neighbours. An image
// pixel enlarged to five or more screen pixels cannot make such a line.
bool GridShown(Window window)
{
    const int width = 121, minimumLines = 10;
    int x, y;
    if (!WindowCentre(window, &x, &y)) return false;
    XImage* image = XGetImage(gDisplay, DefaultRootWindow(gDisplay), x - width / 2, y + MarkerProbeOffset, width, 1,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    std::vector<int> brightness;
    for (int i = 0; i < width; i++) {
        unsigned long pixel = XGetPixel(image, i, 0);
        brightness.push_back(static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)));
    }
    XDestroyImage(image);
    int lines = 0;
    for (int i = 1; i + 1 < width; i++)
        if (brightness[i] - brightness[i - 1] >= 20 && brightness[i] - brightness[i + 1] >= 20) lines++;
    return lines >= minimumLines;
}

void MovePointer(int x, int y)
{
    XTestFakeMotionEvent(gDisplay, -1, x, y, CurrentTime);
    XSync(gDisplay, False);
}

void SetButton(unsigned int button, bool down)
{
    XTestFakeButtonEvent(gDisplay, button, down, CurrentTime);
    XSync(gDisplay, False);
}

void SetKey(KeySym key, bool down)
{
    XTestFakeKeyEvent(gDisplay, XKeysymToKeycode(gDisplay, key), down, CurrentTime);
    XSync(gDisplay, False);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---------------------------------------------------------------- processes

struct Viewer {
    pid_t pid = -1;
    Clock::time_point start;
    std::string configHome;
    Window window = 0;
};

// Every viewer gets the same environment: a fresh, private configuration
// folder, and a session-bus address that fails at once (the virtual display
// has no session bus, and looking for one costs SDL a second per start).
Viewer StartViewer(const std::vector<std::string>& command)
{
    // The pointer waits in the screen's far corner, away from where windows
    // are placed, so no viewer starts with the pointer over its window.
    int screen = DefaultScreen(gDisplay);
    MovePointer(DisplayWidth(gDisplay, screen) - 1, DisplayHeight(gDisplay, screen) - 1);
    Viewer viewer;
    char folder[] = "/tmp/pixavel-viewer-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        perror("viewer_bench: mkdtemp");
        exit(1);
    }
    viewer.configHome = folder;
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    viewer.start = Clock::now();
    viewer.pid = fork();
    if (viewer.pid == 0) {
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return viewer;
}

bool ViewerRunning(const Viewer& viewer)
{
    int status;
    return waitpid(viewer.pid, &status, WNOHANG) == 0;
}

// Ends the viewer and waits until its window has left the screen, so the
// next start finds the display as empty as the first one did.
void StopViewer(Viewer& viewer)
{
    kill(viewer.pid, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(5);
    int status;
    while (waitpid(viewer.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(viewer.pid, SIGKILL);
            waitpid(viewer.pid, &status, 0);
            break;
        }
        SleepMs(10);
    }
    deadline = Clock::now() + std::chrono::seconds(5);
    while (!ClientWindows().empty() && Clock::now() < deadline) SleepMs(10);
    std::error_code error;
    fs::remove_all(viewer.configHome, error);
}

// Milliseconds from `from` until the window's centre shows `marker`; NaN when
// the viewer ends or the time runs out. `whilePolling` runs on every poll
// with the milliseconds so far (the step uses it to let go of the key).
double WaitForMarker(Viewer& viewer, Rgb marker, Clock::time_point from, int timeoutMs,
                     const std::function<void(double)>& whilePolling = nullptr)
{
    while (true) {
        double elapsed = MsSince(from);
        if (whilePolling) whilePolling(elapsed);
        if (viewer.window == 0) viewer.window = FindViewerWindow(viewer.pid);
        if (viewer.window != 0 && MarkerShown(viewer.window, marker)) return MsSince(from);
        if (elapsed > timeoutMs || !ViewerRunning(viewer)) return NAN;
        SleepMs(1);
    }
}

// Processor seconds the process has used so far, all threads (utime + stime).
double CpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');  // the command name may hold spaces
    if (end == std::string::npos) return NAN;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; number++)
        if (number >= 14) ticks += atof(field.c_str());
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Resident memory in MiB from the process's status, read while it still
// runs: "VmHWM:" its peak so far, "VmRSS:" what it holds now.
double RssMiB(pid_t pid, const std::string& field)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(field, 0) == 0) return atof(line.c_str() + field.size()) / 1024.0;
    return NAN;
}

// Processor use over `seconds`, as a percentage of one core.
double CpuPercent(const Viewer& viewer, int seconds)
{
    double before = CpuSeconds(viewer.pid);
    auto start = Clock::now();
    SleepMs(seconds * 1000);
    double used = CpuSeconds(viewer.pid) - before;
    return 100.0 * used / (MsSince(start) / 1000.0);
}

// ---------------------------------------------------------------- viewers and measures

struct ViewerKind {
    std::string name;
    std::string binary;             // empty: not installed
    std::vector<std::string> file;  // options before a file to show
    std::vector<std::string> folder;  // options before a folder to show
    bool stepsFromFolder;           // shown the first step file, it steps through its folder itself
    KeySym next;                    // the key that shows the next file
    bool hasOverlay;
    bool opensWithoutPicture;       // shows a window when started with no file
};

enum Measure {
    FirstJpeg24,
    FirstPng24,
    FirstPng300,
    PeakRss,
    SteadyRss,
    EmptyRss,
    IdleCpu,
    OverlayCpu,
    StepJpeg24,
    FolderMany,
    FolderOne,
    MeasureCount
};

const char* const MeasureNames[MeasureCount] = {
    "first pixel, 24 MP JPEG (ms)",
    "first pixel, 24 MP PNG (ms)",
    "first pixel, 300 MP PNG (ms)",
    "peak RSS, 24 MP JPEG shown (MiB)",
    "RSS after the idle time, same (MiB)",
    "peak RSS, empty window (MiB)",
    "idle CPU, image shown (% of a core)",
    "idle CPU, overlay with grid (% of a core)",
    "step to next 24 MP JPEG (ms)",
    "open folder of 4999 files (ms)",
    "open folder of 1 file (ms)",
};

struct Options {
    int runs = 3;
    int idleSeconds = 10;
    int steps = 5;
    std::string pixavel;
    std::string viewers = "pixavel,nsxiv,feh";
    bool firstOnly = false;  // only the first-pixel rows of the 24 MP JPEG and the one-file folder
    fs::path set;
};

// samples[measure][viewer]
using Samples = std::vector<std::vector<std::vector<double>>>;

std::string FindInPath(const std::string& name)
{
    const char* path = getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return std::string();
}

std::vector<std::string> Command(const ViewerKind& kind, const std::vector<std::string>& options,
                                 const std::vector<std::string>& paths)
{
    std::vector<std::string> command = {kind.binary};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), paths.begin(), paths.end());
    return command;
}

void Note(const std::string& message) { fprintf(stderr, "viewer_bench: %s\n", message.c_str()); }

// Pixavel's overlay with its pixel grid over the whole window: a right click
// switches the overlay on, then the wheel enlarges the picture about the
// window's centre until an image pixel spans well over five screen pixels.
void ShowOverlayWithGrid(const Viewer& viewer)
{
    int x, y;
    if (!WindowCentre(viewer.window, &x, &y)) return;
    MovePointer(x, y);
    SleepMs(200);
    SetButton(3, true);
    SleepMs(ClickHoldMs);
    SetButton(3, false);
    SleepMs(400);
    // The fitted 24 MP picture is drawn at about a quarter of its size and
    // each notch adds a fifth of that: 120 notches give about six screen
    // pixels per image pixel.
    for (int notch = 0; notch < 120; notch++) {
        SetButton(4, true);
        SetButton(4, false);
        SleepMs(10);
    }
    SleepMs(SettleMs);
}

// One start on the 24 MP JPEG: first pixel, then idle use with the pointer
// resting over the picture, the peak memory, and Pixavel's overlay.
void MeasureJpegStart(const ViewerKind& kind, const Options& options, std::vector<std::vector<double>*> out)
{
    Viewer viewer = StartViewer(Command(kind, kind.file, {(options.set / benchset::Jpeg24).string()}));
    double first = WaitForMarker(viewer, benchset::MarkerA, viewer.start, ArrivalTimeoutMs);
    out[FirstJpeg24]->push_back(first);
    if (!std::isnan(first)) {
        int x, y;
        if (WindowCentre(viewer.window, &x, &y)) MovePointer(x, y);
        SleepMs(SettleMs);
        out[IdleCpu]->push_back(CpuPercent(viewer, options.idleSeconds));
        out[PeakRss]->push_back(RssMiB(viewer.pid, "VmHWM:"));
        out[SteadyRss]->push_back(RssMiB(viewer.pid, "VmRSS:"));
        if (kind.hasOverlay) {
            ShowOverlayWithGrid(viewer);
            if (GridShown(viewer.window)) {
                out[OverlayCpu]->push_back(CpuPercent(viewer, options.idleSeconds));
            } else {
                Note(kind.name + " shows no pixel grid after the right click and the wheel");
                out[OverlayCpu]->push_back(NAN);
            }
        }
    }
    StopViewer(viewer);
}

// Pixavel started without a picture: its window's peak memory, the base
// that a shown picture's memory adds to. (nsxiv and feh open no window
// without a picture.)
void MeasureEmptyWindow(const ViewerKind& kind, std::vector<double>* out)
{
    Viewer viewer = StartViewer(Command(kind, {}, {}));
    auto deadline = Clock::now() + std::chrono::milliseconds(ArrivalTimeoutMs);
    while (viewer.window == 0 && ViewerRunning(viewer) && Clock::now() < deadline) {
        viewer.window = FindViewerWindow(viewer.pid);
        SleepMs(10);
    }
    if (viewer.window == 0) {
        Note(kind.name + " showed no window without a picture");
        out->push_back(NAN);
    } else {
        SleepMs(SettleMs);
        out->push_back(RssMiB(viewer.pid, "VmHWM:"));
    }
    StopViewer(viewer);
}

void MeasureFirstPixel(const ViewerKind& kind, const std::vector<std::string>& viewerOptions, const fs::path& path,
                       std::vector<double>* out)
{
    Viewer viewer = StartViewer(Command(kind, viewerOptions, {path.string()}));
    out->push_back(WaitForMarker(viewer, benchset::MarkerA, viewer.start, ArrivalTimeoutMs));
    StopViewer(viewer);
}

// Shown the first of the twenty 24 MP JPEGs, the viewer is asked for the next
// one `steps` times, each after the current one has been on screen a second.
void MeasureSteps(const ViewerKind& kind, const Options& options, std::vector<double>* out)
{
    fs::path folder = options.set / benchset::StepFolder;
    std::vector<std::string> paths;
    for (int number = 1; number <= (kind.stepsFromFolder ? 1 : benchset::StepCount); number++)
        paths.push_back((folder / benchset::StepName(number)).string());
    Viewer viewer = StartViewer(Command(kind, kind.file, paths));
    if (std::isnan(WaitForMarker(viewer, benchset::StepMarker(1), viewer.start, ArrivalTimeoutMs))) {
        Note(kind.name + " did not show " + paths[0]);
        out->push_back(NAN);
    } else {
        int x, y;
        if (WindowCentre(viewer.window, &x, &y)) MovePointer(x, y);
        for (int number = 2; number <= std::min(options.steps + 1, benchset::StepCount); number++) {
            SleepMs(SettleMs);
            bool keyDown = true;
            Clock::time_point pressed = Clock::now();
            SetKey(kind.next, true);
            double ms = WaitForMarker(viewer, benchset::StepMarker(number), pressed, StepTimeoutMs, [&](double held) {
                if (keyDown && held >= KeyHoldMs) {
                    SetKey(kind.next, false);
                    keyDown = false;
                }
            });
            if (keyDown) {
                SleepMs(std::max(0, KeyHoldMs - static_cast<int>(MsSince(pressed))));
                SetKey(kind.next, false);
            }
            out->push_back(ms);
            if (std::isnan(ms)) {
                Note(kind.name + " did not step to " + benchset::StepName(number));
                break;
            }
        }
    }
    StopViewer(viewer);
}

void RunOnce(const ViewerKind& kind, const Options& options, Samples& samples, size_t column)
{
    std::vector<std::vector<double>*> out;
    for (int measure = 0; measure < MeasureCount; measure++) out.push_back(&samples[measure][column]);
    if (options.firstOnly) {
        MeasureFirstPixel(kind, kind.file, options.set / benchset::Jpeg24, out[FirstJpeg24]);
        MeasureFirstPixel(kind, kind.folder, options.set / benchset::OneFolder, out[FolderOne]);
        return;
    }
    MeasureJpegStart(kind, options, out);
    if (kind.opensWithoutPicture) MeasureEmptyWindow(kind, out[EmptyRss]);
    MeasureFirstPixel(kind, kind.file, options.set / benchset::Png24, out[FirstPng24]);
    MeasureFirstPixel(kind, kind.file, options.set / benchset::Png300, out[FirstPng300]);
    MeasureSteps(kind, options, out[StepJpeg24]);
    MeasureFirstPixel(kind, kind.folder, options.set / benchset::ManyFolder, out[FolderMany]);
    MeasureFirstPixel(kind, kind.folder, options.set / benchset::OneFolder, out[FolderOne]);
}

// ---------------------------------------------------------------- the table

// The median of the samples that succeeded; "fail" when none did, "-" when
// nothing was measured (viewer missing, or the measure does not apply).
std::string Cell(const std::vector<double>& values, int decimals)
{
    if (values.empty()) return "-";
    std::vector<double> good;
    for (double value : values)
        if (!std::isnan(value)) good.push_back(value);
    if (good.empty()) return "fail";
    std::sort(good.begin(), good.end());
    size_t middle = good.size() / 2;
    double median = good.size() % 2 == 1 ? good[middle] : (good[middle - 1] + good[middle]) / 2.0;
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, median);
    std::string cell = text;
    if (good.size() < values.size()) cell += " (" + std::to_string(values.size() - good.size()) + " failed)";
    return cell;
}

void PrintTable(const std::vector<ViewerKind>& kinds, const Samples& samples, const Options& options)
{
    printf("Medians of %d run%s; idle CPU over %d s; %d step%s per run.\n\n", options.runs,
           options.runs == 1 ? "" : "s", options.idleSeconds, options.steps, options.steps == 1 ? "" : "s");
    printf("| %-42s |", "measure");
    for (const ViewerKind& kind : kinds) printf(" %14s |", kind.name.c_str());
    printf("\n|%s|", std::string(44, '-').c_str());
    for (size_t i = 0; i < kinds.size(); i++) printf("%s:|", std::string(15, '-').c_str());
    printf("\n");
    for (int measure = 0; measure < MeasureCount; measure++) {
        int decimals = measure == IdleCpu || measure == OverlayCpu ? 1 : 0;
        printf("| %-42s |", MeasureNames[measure]);
        for (size_t column = 0; column < kinds.size(); column++) {
            const ViewerKind& kind = kinds[column];
            bool applies = (measure != OverlayCpu || kind.hasOverlay) &&
                           (measure != EmptyRss || kind.opensWithoutPicture);
            applies = applies || kind.binary.empty();
            printf(" %14s |", applies ? Cell(samples[measure][column], decimals).c_str() : "n/a");
        }
        printf("\n");
    }
}

bool ParseOptions(int argc, char** argv, Options* options)
{
    std::vector<std::string> rest;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        bool hasValue = i + 1 < argc;
        if (word == "--runs" && hasValue) options->runs = std::max(1, atoi(argv[++i]));
        else if (word == "--idle" && hasValue) options->idleSeconds = std::max(1, atoi(argv[++i]));
        else if (word == "--steps" && hasValue) options->steps = std::max(1, atoi(argv[++i]));
        else if (word == "--viewers" && hasValue) options->viewers = argv[++i];
        else if (word == "--first-only") options->firstOnly = true;
        else if (word == "--pixavel" && hasValue) options->pixavel = argv[++i];
        else if (word.rfind("--", 0) == 0) return false;
        else rest.push_back(word);
    }
    if (rest.size() != 1 || options->pixavel.empty()) return false;
    options->set = rest[0];
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        fprintf(stderr,
                "usage: viewer_bench [--runs N] [--idle SECONDS] [--steps N] [--viewers pixavel,nsxiv,feh]\n"
                "                    [--first-only] --pixavel BINARY PICTURE-SET-FOLDER\n");
        return 2;
    }
    gDisplay = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (gDisplay == nullptr || !XTestQueryExtension(gDisplay, &event, &error, &major, &minor)) {
        fprintf(stderr, "viewer_bench: needs a display with the XTest extension (DISPLAY)\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    if (!ClientWindows().empty()) fprintf(stderr, "viewer_bench: warning: other windows are open on this display\n");

    // feh is asked to fit big pictures to its window as the other two do.
    std::vector<ViewerKind> all = {
        {"Pixavel", options.pixavel, {}, {}, true, XK_Right, true, true},
        {"nsxiv", FindInPath("nsxiv"), {}, {"-r"}, false, XK_n, false, false},
        {"feh", FindInPath("feh"), {"--scale-down"}, {"--scale-down"}, false, XK_Right, false, false},
    };
    std::vector<ViewerKind> kinds;
    for (const ViewerKind& kind : all) {
        std::string lower = kind.name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        if (options.viewers.find(lower) != std::string::npos) kinds.push_back(kind);
    }
    Samples samples(MeasureCount, std::vector<std::vector<double>>(kinds.size()));

    // Untimed starts first: libraries, fonts and font caches are then warm for
    // every viewer alike.
    for (const ViewerKind& kind : kinds) {
        if (kind.binary.empty()) continue;
        std::vector<double> ignored;
        MeasureFirstPixel(kind, kind.folder, options.set / benchset::OneFolder, &ignored);
    }
    for (int run = 1; run <= options.runs; run++)
        for (size_t column = 0; column < kinds.size(); column++) {
            if (kinds[column].binary.empty()) continue;
            Note("run " + std::to_string(run) + " of " + std::to_string(options.runs) + ": " + kinds[column].name);
            RunOnce(kinds[column], options, samples, column);
        }
    PrintTable(kinds, samples, options);
    XCloseDisplay(gDisplay);
    return 0;
}
