// The scripted kit: answers from state that tests set and records each call.
#include "platform/fake/fake_kit.h"

#include <stdarg.h>
#include <stdio.h>

#include <deque>
#include <map>

#include "platform/kit.h"
#include "platform/shell.h"

namespace {

// All of the fake kit's state is kept in one object, so FakeKitReset can replace every setting,
// record and handle at once.
struct FakeState {
    std::vector<FakeCall> calls;
    int clock = 0;
    // Queued readings are taken one by each GetMillisecondCount call. Once the queue is empty,
    // clock keeps the last value taken until it is set again or advanced by WaitMilliseconds.
    std::deque<int> clockReadings;
    int mouseButtons = 0;
    int mouseX = 0, mouseY = 0;
    int wheelNotches = 0;
    std::map<int, int> keysDown;
    std::deque<std::string> drops;
    int cursorShown = 1;
    // By default there is one primary 1920x1080 monitor at the origin.
    std::vector<FakeMonitor> monitors{{0, 0, 1920, 1080, 1}};
    // CountMonitors reports this count instead of the list's size once the flag is set, so it can
    // disagree with what QueryMonitor answers. Only FakeKitReset clears the flag.
    int monitorCountOverride = 0;
    bool monitorCountOverridden = false;
    int startUpResult = 0;
    int pumpResult = 0;
    int closeRequest = 0;
    int clientWidth = 1440, clientHeight = 810;
    int screenWidth = 0, screenHeight = 0;  // back buffer; 0: not limited
    int windowLeft = 100, windowTop = 100;
    std::string title;
    int acceptDrops = 0;
    int blendParam = 255;
    // Both start at the values the kit is taken to begin with; the setters overwrite them and the
    // test controls read them back.
    int samplingMode = KitSamplingNearest;
    int premultiplyOnLoad = 1;
    bool started = false;
    std::map<std::string, int> textWidths;
    // Files that LoadPixelBuffer can find, keyed by path. A path absent here fails to load.
    std::map<std::string, FakeImageFile> imageFiles;
    // Live pixel buffers and live images, keyed by handle. Both take their handles from
    // nextHandle, as fonts do, so a handle is never reused for a different kind of object until
    // reset.
    std::map<int, FakeImageFile> pixelBuffers;
    std::map<int, FakeImageFile> images;
    int nextHandle = 1;
    // A one-shot failure, cleared by the next failing CreateImageFromPixelBuffer.
    bool failNextImageCreation = false;
};

// Replaced, never freed in place, by FakeKitReset.
FakeState* gFake = new FakeState();

// Every argument is stored as a double, so int and float parameters share one vector; strings go
// in text.
void Record(const char* name, std::vector<double> args, const std::string& text = std::string())
{
    gFake->calls.push_back(FakeCall{name, std::move(args), text});
}

std::string FormatText(const char* format, va_list args)
{
    // vsnprintf truncates longer text to 2047 characters plus the terminator.
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

int TextWidth(const std::string& text)
{
    auto found = gFake->textWidths.find(text);
    if (found != gFake->textWidths.end()) return found->second;
    // A width set through FakeSetTextWidth wins; otherwise each byte counts 7 pixels, so "abc"
    // measures 21.
    return 7 * static_cast<int>(text.size());
}

}  // namespace

// ---- Test controls -----------------------------------------------------------

void FakeKitReset(void)
{
    // After a reset, every recorded call, queued input, file, handle and setting is gone, and
    // handles start again at 1.
    delete gFake;
    gFake = new FakeState();
}

const std::vector<FakeCall>& FakeCalls(void) { return gFake->calls; }
void FakeClearCalls(void) { gFake->calls.clear(); }

// Keeps the recorded order of the matching calls.
std::vector<FakeCall> FakeCallsNamed(const char* name)
{
    std::vector<FakeCall> named;
    for (const FakeCall& call : gFake->calls)
        if (call.name == name) named.push_back(call);
    return named;
}

std::vector<std::string> FakeCallNames(void)
{
    std::vector<std::string> names;
    for (const FakeCall& call : gFake->calls) names.push_back(call.name);
    return names;
}

void FakeSetClock(int ms) { gFake->clock = ms; }
void FakeQueueClockReading(int ms) { gFake->clockReadings.push_back(ms); }
int FakeClock(void) { return gFake->clock; }

void FakeSetMouseButtons(int bits) { gFake->mouseButtons = bits; }
void FakeSetMousePosition(int x, int y) { gFake->mouseX = x; gFake->mouseY = y; }
// Notches add up until a TakeWheelNotches call with a nonzero take clears them.
void FakeAddWheelNotches(int notches) { gFake->wheelNotches += notches; }
void FakeSetKeyDown(int keyCode, int down) { gFake->keysDown[keyCode] = down; }
void FakeQueueDrop(const char* path) { gFake->drops.push_back(path); }
int FakeCursorShown(void) { return gFake->cursorShown; }

void FakeSetMonitors(const std::vector<FakeMonitor>& monitors) { gFake->monitors = monitors; }
// FakeSetMonitors leaves this override in place.
void FakeSetMonitorCount(int count)
{
    gFake->monitorCountOverride = count;
    gFake->monitorCountOverridden = true;
}
// A negative result leaves the kit not started, so PumpMessages then gives -1.
void FakeSetStartUpResult(int result) { gFake->startUpResult = result; }
void FakeSetPumpResult(int result) { gFake->pumpResult = result; }
void FakeSetCloseRequest(int pending) { gFake->closeRequest = pending; }
void FakeSetClientSize(int width, int height)
{
    gFake->clientWidth = width;
    gFake->clientHeight = height;
}
void FakeSetWindowPosition(int left, int top)
{
    gFake->windowLeft = left;
    gFake->windowTop = top;
}
std::string FakeWindowTitle(void) { return gFake->title; }
int FakeAcceptDrops(void) { return gFake->acceptDrops; }
int FakeBlendParam(void) { return gFake->blendParam; }
int FakeSamplingMode(void) { return gFake->samplingMode; }
int FakePremultiplyOnLoad(void) { return gFake->premultiplyOnLoad; }

void FakeSetTextWidth(const char* text, int width) { gFake->textWidths[text] = width; }

void FakeAddImageFile(const char* path, const FakeImageFile& file) { gFake->imageFiles[path] = file; }
void FakeFailNextImageCreation(void) { gFake->failNextImageCreation = true; }
int FakeLiveHandleCount(void)
{
    return static_cast<int>(gFake->pixelBuffers.size() + gFake->images.size());
}

// ---- Settings before start -----------------------------------------------------

int SetAllowSecondInstance(int allow) { Record("SetAllowSecondInstance", {double(allow)}); return 0; }
int SetUseDirectInput(int use) { Record("SetUseDirectInput", {double(use)}); return 0; }
int SetSkipSoundInit(int skip) { Record("SetSkipSoundInit", {double(skip)}); return 0; }
int SetCharCode(int codePage) { Record("SetCharCode", {double(codePage)}); return 0; }
int SetLogFileOutput(int enabled) { Record("SetLogFileOutput", {double(enabled)}); return 0; }
int SetRunWhenInactive(int run) { Record("SetRunWhenInactive", {double(run)}); return 0; }

int SetWindowTitle(const char* title)
{
    Record("SetWindowTitle", {}, title);
    gFake->title = title;
    return 0;
}

int SetWindowClassName(const char* name) { Record("SetWindowClassName", {}, name); return 0; }
int SetWindowIconResource(int resourceId) { Record("SetWindowIconResource", {double(resourceId)}); return 0; }
int ChangeWindowMode(int windowed) { Record("ChangeWindowMode", {double(windowed)}); return 0; }

int SetScreenMode(int width, int height, int colorBits, int refreshRate)
{
    Record("SetScreenMode", {double(width), double(height), double(colorBits), double(refreshRate)});
    gFake->screenWidth = width;
    gFake->screenHeight = height;
    return 0;
}

int SetWindowResizable(int resizable, int stretch)
{
    Record("SetWindowResizable", {double(resizable), double(stretch)});
    return 0;
}

int ResizeWindow(int clientWidth, int clientHeight)
{
    Record("ResizeWindow", {double(clientWidth), double(clientHeight)});
    // A framed window takes the size at once, limited to the back buffer.
    int w = clientWidth, h = clientHeight;
    // A back-buffer side of 0 places no limit. With a back buffer of 1280x720, a request for
    // 1920x1080 leaves the client at 1280x720; a request for 800x1000 leaves 800x720.
    if (gFake->screenWidth > 0 && w > gFake->screenWidth) w = gFake->screenWidth;
    if (gFake->screenHeight > 0 && h > gFake->screenHeight) h = gFake->screenHeight;
    gFake->clientWidth = w;
    gFake->clientHeight = h;
    return 0;
}

int PlaceWindow(int outerLeft, int outerTop)
{
    Record("PlaceWindow", {double(outerLeft), double(outerTop)});
    gFake->windowLeft = outerLeft;
    gFake->windowTop = outerTop;
    return 0;
}

int SetWindowScale(double scaleX, double scaleY) { Record("SetWindowScale", {scaleX, scaleY}); return 0; }
int SetDefaultFontSize(int size) { Record("SetDefaultFontSize", {double(size)}); return 0; }

int CountMonitors(void)
{
    Record("CountMonitors", {});
    // Returns the override even when it differs from the monitor list.
    if (gFake->monitorCountOverridden) return gFake->monitorCountOverride;
    return static_cast<int>(gFake->monitors.size());
}

int QueryMonitor(int index, int* left, int* top, int* width, int* height, int* primary)
{
    Record("QueryMonitor", {double(index)});
    // The index is checked against the list, not against the count override, and the outputs are
    // left untouched on failure.
    if (index < 0 || index >= static_cast<int>(gFake->monitors.size())) return -1;
    const FakeMonitor& m = gFake->monitors[index];
    *left = m.left;
    *top = m.top;
    *width = m.width;
    *height = m.height;
    *primary = m.primary;
    return 0;
}

// ---- Start and end -------------------------------------------------------------

int StartUpKit(void)
{
    Record("StartUpKit", {});
    // Only a result of 0 or above counts as started; the result is returned as set either way.
    gFake->started = gFake->startUpResult >= 0;
    return gFake->startUpResult;
}

int ShutDownKit(void)
{
    Record("ShutDownKit", {});
    gFake->started = false;
    // Drops every pixel buffer and image, so FakeLiveHandleCount is 0 afterwards. Font handles are
    // never tracked.
    gFake->pixelBuffers.clear();
    gFake->images.clear();
    return 0;
}

int PumpMessages(void)
{
    Record("PumpMessages", {});
    // Before StartUpKit, or after ShutDownKit, pumping fails whatever pumpResult holds.
    if (!gFake->started) return -1;
    return gFake->pumpResult;
}

int TakeCloseRequest(int take)
{
    Record("TakeCloseRequest", {double(take)});
    // A take of 0 reads the pending request without clearing it. A nonzero take returns it and
    // clears it, so the next call gives 0.
    int pending = gFake->closeRequest;
    if (take) gFake->closeRequest = 0;
    return pending;
}

void* GetKitWindowHandle(void)
{
    Record("GetKitWindowHandle", {});
    // The state's address is non-null and stays the same until FakeKitReset replaces the state.
    return gFake;
}

// ---- Settings after start ------------------------------------------------------

int SetPremultiplyOnLoad(int premultiply)
{
    Record("SetPremultiplyOnLoad", {double(premultiply)});
    gFake->premultiplyOnLoad = premultiply;
    return 0;
}

int SetFontCachePremultiplied(int on) { Record("SetFontCachePremultiplied", {double(on)}); return 0; }
int SetResetGraphicsOnModeChange(int reset) { Record("SetResetGraphicsOnModeChange", {double(reset)}); return 0; }
int SetCloseButtonEndsProgram(int ends) { Record("SetCloseButtonEndsProgram", {double(ends)}); return 0; }

int SetAcceptDroppedFiles(int accept)
{
    Record("SetAcceptDroppedFiles", {double(accept)});
    gFake->acceptDrops = accept;
    return 0;
}

// ---- Clock ---------------------------------------------------------------------

int GetMillisecondCount(void)
{
    Record("GetMillisecondCount", {});
    // With readings 10 and 20 queued, successive calls give 10, 20, 20 and so on. A
    // WaitMilliseconds call in between advances from the last reading taken.
    if (!gFake->clockReadings.empty()) {
        gFake->clock = gFake->clockReadings.front();
        gFake->clockReadings.pop_front();
    }
    return gFake->clock;
}

int WaitMilliseconds(int ms)
{
    Record("WaitMilliseconds", {double(ms)});
    // Waiting never blocks; it only advances the clock, so tests run without real delays.
    gFake->clock += ms;
    return 0;
}

// ---- Window --------------------------------------------------------------------

int QueryClientSize(int* width, int* height)
{
    Record("QueryClientSize", {});
    *width = gFake->clientWidth;
    *height = gFake->clientHeight;
    return 0;
}

int QueryWindowPosition(int* outerLeft, int* outerTop)
{
    Record("QueryWindowPosition", {});
    *outerLeft = gFake->windowLeft;
    *outerTop = gFake->windowTop;
    return 0;
}

// ---- Drawing -------------------------------------------------------------------

int SetBlend(int mode, int param)
{
    Record("SetBlend", {double(mode), double(param)});
    gFake->blendParam = param;
    return 0;
}

int SelectDrawTarget(int target) { Record("SelectDrawTarget", {double(target)}); return 0; }
int ClearTargetScreen(void) { Record("ClearTargetScreen", {}); return 0; }
int PresentBackScreen(void) { Record("PresentBackScreen", {}); return 0; }

ColorValue MakeColor(int red, int green, int blue)
{
    Record("MakeColor", {double(red), double(green), double(blue)});
    // Packs the channels as 0x00RRGGBB, each masked to 8 bits. For example, (300, 0, 0) keeps 300
    // & 0xFF = 44 and gives 0x2C0000.
    return (static_cast<ColorValue>(red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

int SetSamplingMode(int mode)
{
    Record("SetSamplingMode", {double(mode)});
    gFake->samplingMode = mode;
    return 0;
}

int DrawRectangle(int x1, int y1, int x2, int y2, ColorValue color, int fill)
{
    Record("DrawRectangle", {double(x1), double(y1), double(x2), double(y2), double(color), double(fill)});
    return 0;
}

int DrawLineSegment(int x1, int y1, int x2, int y2, ColorValue color, int thickness)
{
    Record("DrawLineSegment", {double(x1), double(y1), double(x2), double(y2), double(color), double(thickness)});
    return 0;
}

int DrawCircle(int x, int y, int radius, ColorValue color, int fill, int thickness)
{
    Record("DrawCircle", {double(x), double(y), double(radius), double(color), double(fill), double(thickness)});
    return 0;
}

int DrawTriangleSmooth(float x1, float y1, float x2, float y2, float x3, float y3,
                       ColorValue color, int fill, float lineWidth)
{
    Record("DrawTriangleSmooth", {x1, y1, x2, y2, x3, y3, double(color), double(fill), lineWidth});
    return 0;
}

int DrawImageRotated(int x, int y, int pivotX, int pivotY, double scale, double angle,
                     KitHandle image, int transparent, int flipH, int flipV)
{
    Record("DrawImageRotated", {double(x), double(y), double(pivotX), double(pivotY), scale, angle,
                                double(image), double(transparent), double(flipH), double(flipV)});
    // The call is recorded even when the handle names no live image, in which case it gives -1.
    return gFake->images.count(image) ? 0 : -1;
}

// ---- Text ----------------------------------------------------------------------

KitHandle CreateFontToHandle(const char* face, int size, int thickness, int type, int charSet,
                             int edgeSize, int italic, KitHandle reuse)
{
    Record("CreateFontToHandle", {double(size), double(thickness), double(type), double(charSet),
                                  double(edgeSize), double(italic), double(reuse)},
           face);
    // Fonts take a handle from the shared counter but are not stored, so they never count as live
    // handles and ShutDownKit has nothing of theirs to drop.
    return gFake->nextHandle++;
}

int MeasureTextFormatted(KitHandle font, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    Record("MeasureTextFormatted", {double(font)}, text);
    // The width comes from the formatted text, so a test's FakeSetTextWidth entry must match the
    // text after formatting.
    return TextWidth(text);
}

int DrawTextFormatted(int x, int y, ColorValue color, KitHandle font, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    Record("DrawTextFormatted", {double(x), double(y), double(color), double(font)}, text);
    return 0;
}

// ---- Input ---------------------------------------------------------------------

int ReadMouseButtons(void)
{
    Record("ReadMouseButtons", {});
    return gFake->mouseButtons;
}

int ReadMousePosition(int* x, int* y)
{
    Record("ReadMousePosition", {});
    *x = gFake->mouseX;
    *y = gFake->mouseY;
    return 0;
}

int TakeWheelNotches(int take)
{
    Record("TakeWheelNotches", {double(take)});
    int notches = gFake->wheelNotches;
    if (take) gFake->wheelNotches = 0;
    return notches;
}

int ShowMouseCursor(int show)
{
    Record("ShowMouseCursor", {double(show)});
    gFake->cursorShown = show;
    return 0;
}

int IsKeyDown(int keyCode)
{
    Record("IsKeyDown", {double(keyCode)});
    auto found = gFake->keysDown.find(keyCode);
    // A key never set, or set to 0, reads as up.
    return found != gFake->keysDown.end() && found->second ? 1 : 0;
}

// ---- Dropped files -------------------------------------------------------------

int CountDroppedFiles(void)
{
    Record("CountDroppedFiles", {});
    return static_cast<int>(gFake->drops.size());
}

int TakeDroppedFilePath(char* path, int limit)
{
    Record("TakeDroppedFilePath", {double(limit)});
    // A nonzero limit shorter than the path truncates it to limit - 1 characters, and the drop is
    // consumed all the same.
    if (gFake->drops.empty() || limit <= 0) return -1;
    snprintf(path, static_cast<size_t>(limit), "%s", gFake->drops.front().c_str());
    gFake->drops.pop_front();
    return 0;
}

// ---- Images --------------------------------------------------------------------

KitHandle LoadPixelBuffer(const char* path)
{
    Record("LoadPixelBuffer", {}, path);
    auto found = gFake->imageFiles.find(path);
    // The file's data is copied under a fresh handle, so loading one path twice gives two
    // independent buffers.
    if (found == gFake->imageFiles.end()) return -1;
    int handle = gFake->nextHandle++;
    gFake->pixelBuffers[handle] = found->second;
    return handle;
}

int ClassifyPixelAlpha(KitHandle pixelBuffer)
{
    Record("ClassifyPixelAlpha", {double(pixelBuffer)});
    auto found = gFake->pixelBuffers.find(pixelBuffer);
    if (found == gFake->pixelBuffers.end()) return -1;
    return found->second.alphaClass;
}

int ReadPixel(KitHandle pixelBuffer, int x, int y, int* red, int* green, int* blue, int* alpha)
{
    Record("ReadPixel", {double(pixelBuffer), double(x), double(y)});
    auto found = gFake->pixelBuffers.find(pixelBuffer);
    if (found == gFake->pixelBuffers.end()) return -1;
    const FakeImageFile& file = found->second;
    if (x < 0 || y < 0 || x >= file.width || y >= file.height) return -1;
    // Pixels are stored row by row. The vector may hold fewer than width x height entries, so the
    // index is checked against its size as well.
    size_t index = static_cast<size_t>(y) * file.width + x;
    if (index >= file.pixels.size()) return -1;
    // Pixels are packed as 0xAARRGGBB, so 0x80FF0000 reads as alpha 128, red 255, green 0, blue 0.
    uint32_t p = file.pixels[index];
    *alpha = (p >> 24) & 0xFF;
    *red = (p >> 16) & 0xFF;
    *green = (p >> 8) & 0xFF;
    *blue = p & 0xFF;
    return 0;
}

int DeletePixelBuffer(KitHandle pixelBuffer)
{
    Record("DeletePixelBuffer", {double(pixelBuffer)});
    // std::map::erase returns the number of entries removed, so an unknown or already-deleted
    // handle gives -1.
    return gFake->pixelBuffers.erase(pixelBuffer) ? 0 : -1;
}

KitHandle CreateImageFromPixelBuffer(KitHandle pixelBuffer)
{
    Record("CreateImageFromPixelBuffer", {double(pixelBuffer)});
    auto found = gFake->pixelBuffers.find(pixelBuffer);
    // The flag is cleared by any failed creation, including one for an unknown buffer, so it can
    // be spent without failing a valid buffer.
    if (found == gFake->pixelBuffers.end() || gFake->failNextImageCreation) {
        gFake->failNextImageCreation = false;
        return -1;
    }
    int handle = gFake->nextHandle++;
    // The image takes its own copy of the buffer's data, so deleting the pixel buffer afterwards
    // leaves the image intact.
    gFake->images[handle] = found->second;
    return handle;
}

int ApplyImageFilter(KitHandle image, int filter)
{
    Record("ApplyImageFilter", {double(image), double(filter)});
    return gFake->images.count(image) ? 0 : -1;
}

int QueryImageSize(KitHandle image, int* width, int* height)
{
    Record("QueryImageSize", {double(image)});
    auto found = gFake->images.find(image);
    if (found == gFake->images.end()) return -1;
    *width = found->second.width;
    *height = found->second.height;
    return 0;
}

int ReleaseHandle(KitHandle image)
{
    Record("ReleaseHandle", {double(image)});
    // Only images are released here; a pixel-buffer handle gives -1 and stays live until
    // DeletePixelBuffer.
    return gFake->images.erase(image) ? 0 : -1;
}

// ---- Window-form switch (platform/shell.h), recorded like the kit calls --------

void SetWindowBorderless(void* window, int borderless)
{
    (void)window;
    // The window argument is ignored. Only the requested form is recorded, so tests check the call
    // sequence rather than any window state.
    Record("SetWindowBorderless", {double(borderless)});
}

void ShowWindowState(void* window, int command)
{
    (void)window;
    Record("ShowWindowState", {double(command)});
}
