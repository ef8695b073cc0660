// End-to-end harness: starts the real pixavel binary on the test display with
// a private configuration folder, finds its window, acts on it with real X
// input events and reads back what it shows.
#ifndef PIXAVEL_TESTS_E2E_HARNESS_H
#define PIXAVEL_TESTS_E2E_HARNESS_H

#include <stdint.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
};

// A fresh temporary folder, removed with its contents by the destructor.
struct TempFolder {
    std::string path;
    TempFolder();
    ~TempFolder();
};

// Writes an 8-bit RGBA PNG of one colour (or of `pixels`, row by row,
// 0xAARRGGBB) for the viewer to open.
void WriteSolidPng(const std::string& path, int width, int height, Rgb color);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> ReadFileBytes(const std::string& path);
int32_t ReadLittleInt(const std::vector<unsigned char>& bytes, int index);
void SetLittleInt(std::vector<unsigned char>& bytes, int index, int32_t value);

struct Viewer {
    pid_t pid = -1;
    unsigned long window = 0;  // the client window, once found
    int exitCode = -1;
};

// Starts pixavel with the arguments and XDG_CONFIG_HOME = configHome, from
// `workingFolder` when one is given.
Viewer StartViewer(const std::vector<std::string>& args, const std::string& configHome,
                   const std::string& workingFolder = std::string());
// Waits for the viewer's window to be mapped; false on timeout.
bool WaitForWindow(Viewer& viewer, int timeoutMs = 15000);
// Waits for the process to end and records its exit code; false on timeout
// (the process is then killed).
bool WaitForExit(Viewer& viewer, int timeoutMs = 10000);
void KillViewer(Viewer& viewer);

// Polls `condition` until it holds or the time runs out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

std::string WindowTitle(const Viewer& viewer);
void ClientSize(const Viewer& viewer, int* width, int* height);
// Client area's top-left corner in screen coordinates.
void ClientOrigin(const Viewer& viewer, int* x, int* y);
// Top-left corner of the window's frame as the window manager placed it.
void OuterOrigin(const Viewer& viewer, int* x, int* y);
// The colour on screen at client pixel (x, y).
Rgb ClientPixel(const Viewer& viewer, int x, int y);
// All client pixels, row by row, 0x00RRGGBB.
std::vector<uint32_t> ClientPixels(const Viewer& viewer, int* width, int* height);
bool WindowIsDecorated(const Viewer& viewer);
void ScreenSize(int* width, int* height);

// Real X input through xdotool; positions in client pixels.
void MoveMouse(const Viewer& viewer, int x, int y);
void PressButton(int button, int holdMs = 100);
void ButtonDown(int button);
void ButtonUp(int button);
void ClickAt(const Viewer& viewer, int x, int y, int button = 1, int holdMs = 100);
void PressKey(const char* key, int holdMs = 100);
void KeyDown(const char* key);
void KeyUp(const char* key);
void Wheel(int notchesAway);  // positive: away from the user (zoom in)
void CloseWithWindowManager(const Viewer& viewer);
void SleepMs(int ms);

#endif
