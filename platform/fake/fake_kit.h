// The scripted kit for unit tests: a clock, input, drops, displays, images
// and a window that tests set up, and a record of every kit call with its
// arguments so a test can assert the order and the values.
#ifndef PIXAVEL_PLATFORM_FAKE_KIT_H
#define PIXAVEL_PLATFORM_FAKE_KIT_H

#include <stdint.h>

#include <string>
#include <vector>

struct FakeCall {
    std::string name;          // the kit operation, e.g. "DrawRectangle"
    std::vector<double> args;  // its numeric arguments in order
    std::string text;          // its text: formatted text, title, path
};

struct FakeMonitor {
    int left, top, width, height, primary;
};

struct FakeImageFile {
    int width, height;
    int alphaClass;                // the KitAlpha class ClassifyPixelAlpha answers
    std::vector<uint32_t> pixels;  // 0xAARRGGBB row by row, may be empty
};

// Every scripted value back to its default and the record emptied.
void FakeKitReset(void);

const std::vector<FakeCall>& FakeCalls(void);
void FakeClearCalls(void);
// The recorded calls of one operation, in order.
std::vector<FakeCall> FakeCallsNamed(const char* name);
// The names of all recorded calls, in order.
std::vector<std::string> FakeCallNames(void);

// Clock: GetMillisecondCount answers the queued readings first, then the
// current time; WaitMilliseconds(n) advances the current time by n.
void FakeSetClock(int ms);
void FakeQueueClockReading(int ms);
int FakeClock(void);

// Input.
void FakeSetMouseButtons(int bits);  // the KitButton bits held
void FakeSetMousePosition(int x, int y);
void FakeAddWheelNotches(int notches);  // taken by the next TakeWheelNotches
void FakeSetKeyDown(int keyCode, int down);  // keyCode: a KitKey code
void FakeQueueDrop(const char* path);
int FakeCursorShown(void);  // the last ShowMouseCursor value, 1 at start

// Window and kit.
void FakeSetMonitors(const std::vector<FakeMonitor>& monitors);
void FakeSetMonitorCount(int count);  // overrides the count, e.g. -1
void FakeSetStartUpResult(int result);
void FakeSetPumpResult(int result);
void FakeSetCloseRequest(int pending);
void FakeSetClientSize(int width, int height);
void FakeSetWindowPosition(int left, int top);
std::string FakeWindowTitle(void);
int FakeAcceptDrops(void);
int FakeBlendParam(void);     // the opacity of the last SetBlend
int FakeSamplingMode(void);
int FakePremultiplyOnLoad(void);

// Text: MeasureTextFormatted answers 7 pixels a byte unless a width is set
// for that exact text.
void FakeSetTextWidth(const char* text, int width);

// Images: LoadPixelBuffer(path) succeeds only for added files.
void FakeAddImageFile(const char* path, const FakeImageFile& file);
void FakeFailNextImageCreation(void);
int FakeLiveHandleCount(void);  // pixel buffers and images not yet released

#endif
