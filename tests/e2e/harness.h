// End-to-end harness: starts the real pixavel binary on the test display with
// a private configuration folder, finds its window, acts on it with real X
// input events the way a person would and reads back what it shows.
//
// Acting like a person: every press is held and every release lasts long
// enough for the viewer, which reads its buttons and keys once a frame, to
// see each state; the pointer rests where it arrived before a button or the
// wheel acts there. A test waits for what the viewer shows (a title, a
// pixel, a window size, a file, the process's end), never a fixed time,
// except to let the lock-out after a gated action run out (WaitOutLockout).
//
// A query about a window that is gone (a viewer that ended) fails softly
// with the failure value its comment names; it never ends the test program.
#ifndef PIXAVEL_TESTS_E2E_HARNESS_H
#define PIXAVEL_TESTS_E2E_HARNESS_H

#include <stdint.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../test_files.h"

// A person's timing at the mouse and the keyboard, in milliseconds.
const int kPressHoldMs = 100;        // a click or a key press is held this long
const int kReleaseHoldMs = 100;      // a button or key stays up this long before its next press
const int kPointerRestMs = 100;      // the pointer rests where it arrived before a button or the wheel acts
const int kWheelNotchPauseMs = 40;   // between two notches of the wheel
const int kDragStepPauseMs = 20;     // between two steps of a drag
const int kDoubleClickPauseMs = 80;  // between the two clicks of a double click

struct Rgb {
    int r, g, b;
};
const Rgb kNoPixel{-1, -1, -1};  // what ClientPixel gives for a pixel it cannot read
// The colour of a pixel held as 0x00RRGGBB.
inline Rgb RgbOf(uint32_t pixel)
{
    return Rgb{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
               static_cast<int>(pixel & 0xFF)};
}

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255};

// Writes an 8-bit RGB PNG of one colour, or of `pixels` (0x00RRGGBB, row by
// row), for the viewer to open.
void WriteSolidPng(const std::string& path, int width, int height, Rgb color);
// Three 64 x 48 pictures in `folder`: B.png blue, a.png red, c.png green.
// Byte order (capitals first) is B, a, c; an order that ignores case would
// put a.png first.
void WriteThreeSolidPngs(const std::string& folder);
void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
int32_t ReadLittleInt(const std::vector<unsigned char>& bytes, int index);
void SetLittleInt(std::vector<unsigned char>& bytes, int index, int32_t value);

struct Viewer {
    pid_t pid = -1;
    unsigned long window = 0;  // the client window while the viewer shows one, else 0
    int exitCode = -1;
};

// Starts pixavel with the arguments and XDG_CONFIG_HOME = configHome, from
// `workingFolder` when one is given; its stderr goes to the file `errorPath`
// when one is given, else to the test's.
Viewer StartViewer(const std::vector<std::string>& args, const std::string& configHome,
                   const std::string& workingFolder = std::string(), const std::string& errorPath = std::string());
// Waits for the viewer's window to be mapped; false on timeout.
bool WaitForWindow(Viewer& viewer, int timeoutMs = 15000);
// Waits for the process to end and records its exit code; false on timeout
// (the process is then killed). Either way the window manager has let go of
// the viewer's window when this returns.
bool WaitForExit(Viewer& viewer, int timeoutMs = 10000);
// Ends a viewer still running, and waits until the window manager no longer
// lists its window, so that the next viewer starts on an empty desktop.
void KillViewer(Viewer& viewer);

// Polls `condition` until it holds or the time runs out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// A gated action (a step, an overlay switch or button, the bookmark, the
// double-click switch) makes the viewer ignore the next one for a lock-out
// of frame time, and the start-up lock-out runs from the first frame. That
// time shows nowhere on screen, so it is waited out by the clock; call this
// once the action's result shows, before the next gated action.
void WaitOutLockout();

// The window's title; empty when the window is gone.
std::string WindowTitle(const Viewer& viewer);
// Client area's size; false, with 0 x 0, when the window is gone.
bool ClientSize(const Viewer& viewer, int* width, int* height);
// Client area's top-left corner in screen coordinates; false when the window
// is gone.
bool ClientOrigin(const Viewer& viewer, int* x, int* y);
// Top-left corner of the window's frame as the window manager placed it;
// false when the window is gone.
bool OuterOrigin(const Viewer& viewer, int* x, int* y);
// The colour on screen at client pixel (x, y); kNoPixel when the window is
// gone or the pixel lies off the screen.
Rgb ClientPixel(const Viewer& viewer, int x, int y);
// The client pixels of a rectangle, row by row, 0x00RRGGBB; empty when the
// window is gone or the rectangle leaves the screen.
std::vector<uint32_t> ClientRegion(const Viewer& viewer, int x, int y, int width, int height);
// All client pixels, row by row, with the client area's size; empty when the
// window is gone.
std::vector<uint32_t> ClientPixels(const Viewer& viewer, int* width, int* height);
// Whether the window manager draws a frame around the window; false when the
// window is gone.
bool WindowIsDecorated(const Viewer& viewer);
// Whether the version label's white letters stand about the centre of the
// client area, where the viewer draws them once it knows the area's size.
bool VersionLabelShown(const Viewer& viewer);
void ScreenSize(int* width, int* height);

// Real X input; positions in client pixels. Buttons and keys go through
// XTest, and where one call makes a press and its release (a click, a key
// press, a double click) the X server times them, so a busy machine cannot
// stretch a hold. A press waits, if need be, until the button or key has
// been up kReleaseHoldMs, and a pointer button until the pointer has rested
// kPointerRestMs.
// Moves the pointer; false when the window is gone.
bool MoveMouse(const Viewer& viewer, int x, int y);
// Puts the pointer in the screen's bottom-right corner, where no viewer
// window starts.
void ParkPointer();
void PressButton(int button, int holdMs = kPressHoldMs);
void ButtonDown(int button);
// Releases once the button has been down `heldAtLeastMs` and the pointer has
// rested where it is.
void ButtonUp(int button, int heldAtLeastMs = 0);
void ClickAt(const Viewer& viewer, int x, int y, int button = 1);
void PressKey(const char* key, int holdMs = kPressHoldMs);
void KeyDown(const char* key);
// Releases once the key has been down `heldAtLeastMs`.
void KeyUp(const char* key, int heldAtLeastMs = 0);
// Positive: away from the user (zoom in).
void Wheel(int notchesAway);
// One press or release in a sequence the server makes: of a pointer button
// (kind "mouse", name its number) or a key (kind "key", name its X name),
// `afterMs` after the change before it.
struct InputChange {
    std::string kind;
    std::string name;
    bool down;
    int afterMs;
};
// Has the server make the changes with their spacing, once each button or
// key in them may change (as a press waits above), and returns when the last
// is made, with the server's time, in milliseconds, of the first.
unsigned long PlaySequence(const std::vector<InputChange>& changes);
// The server's time at which the viewer's title next changed at or after
// the server time `since`, waited for; false on timeout.
bool WaitForTitleChange(const Viewer& viewer, unsigned long since, unsigned long* changedAt, int timeoutMs = 10000);
// Two left clicks where the pointer is, the button up `pauseMs` between them.
void ClickTwice(int pauseMs);
// Two left clicks kDoubleClickPauseMs apart at (x, y).
void DoubleClickAt(const Viewer& viewer, int x, int y);
// Holds `button` from (x1, y1) to (x2, y2), moving in steps, then releases.
void Drag(const Viewer& viewer, int button, int x1, int y1, int x2, int y2);
// The same drag, with the button still held at (x2, y2).
void DragHeld(const Viewer& viewer, int button, int x1, int y1, int x2, int y2);
// Lets go of every button and key the display holds down: what a test left
// held, or a test program stopped in the middle of a press.
void ReleaseHeldInput();
void CloseWithWindowManager(const Viewer& viewer);
void SleepMs(int ms);

bool ColorNear(Rgb seen, Rgb expected, int tolerance = 3);

// A test with a private configuration folder, a folder for its images and
// one viewer, killed at the end if still running; nothing is left held down.
class ViewerTest : public ::testing::Test {
protected:
    ScratchFolder config;
    ScratchFolder images;
    Viewer viewer;

    void TearDown() override
    {
        KillViewer(viewer);
        ReleaseHeldInput();
    }
    std::string SettingsFolder() const { return config.path + "/Brillast/Pixavel"; }
    // Lets go of every held button and key, parks the pointer, starts the
    // viewer (see StartViewer) and waits for its window (a fatal failure
    // without).
    void Start(const std::vector<std::string>& args = {}, const std::string& from = std::string(),
               const std::string& errorPath = std::string());
    // Closes through the window manager and expects exit code 0.
    void CloseAndWait();
    void WaitForTitle(const std::string& title);
    // The colour at a client pixel, waited for until it is near `expected`.
    bool WaitForPixel(int x, int y, Rgb expected, int tolerance = 3, int timeoutMs = 5000);
    // Waits until an 8 x 6 picture fills the 1440 x 972 client area a 1920 x
    // 1080 display gives (162 screen pixels an image pixel, from x = 72): the
    // size, then its first and last cells where the viewer draws them once it
    // has taken that size. Fatal failures when it does not.
    void WaitForEightBySixFilled(Rgb firstCell, Rgb lastCell);
    void WriteWindowFile(int mode, int width, int height, int left, int top);
};

// The viewer's window destroyed as another client (a task manager,
// `xdotool windowclose`) would, at a moment the X server times: the
// harness's connection asks for the destruction `afterMs` after the input
// it made just before (the server holds a client's later requests until it
// has made a delayed input), so a busy machine cannot shift the moment.
// Each returns once the window is destroyed, with every button and key up.
// A double click at (x, y), briskly: pressed 60 ms, up 60 ms, pressed
// again; the window goes `afterMs` after the second press.
void DoubleClickThenDestroyWindow(const Viewer& viewer, int x, int y, int afterMs);
// A press of `key`; the window goes `afterMs` after it.
void PressKeyThenDestroyWindow(const Viewer& viewer, const char* key, int afterMs);
// The window goes `afterMs` from now.
void DestroyWindowAfter(const Viewer& viewer, int afterMs);

#endif
