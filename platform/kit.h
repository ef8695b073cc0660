// The kit: every window, drawing, image, font, input and clock operation the
// viewer calls, and nothing else. The viewer's logic in app/ sees only this
// header and platform/shell.h.
//
// Two implementations exist and one is chosen when linking: the real one in
// platform/sdl/ (SDL2 with the OpenGL renderer, SDL2_ttf, fontconfig, libpng,
// libjpeg) and a scripted one in platform/fake/ for unit tests.
//
// Conventions shared by every operation:
// - A failing operation returns -1 (or another negative value); the viewer
//   checks only what it needs.
// - Handles (`KitHandle`) name an image, a pixel buffer or a font; -1 is none.
//   Everything the kit holds is released by ShutDownKit.
// - Strings are NUL-terminated UTF-8. Text buffers passed in are written
//   within the size given, always terminated, never split inside a UTF-8
//   character.
// - Coordinates are client pixels from the window's top-left corner; the back
//   buffer is shown 1:1, never stretched.
// - Codes (keys, buttons, modes, resources) are the named constants below,
//   each beside the operations that take or give it, defined here and nowhere
//   else. They cross the seam as plain ints.
#ifndef PIXAVEL_PLATFORM_KIT_H
#define PIXAVEL_PLATFORM_KIT_H

#include <stdint.h>

typedef int KitHandle;
typedef uint32_t ColorValue;  // packed 0x00RRGGBB, made by MakeColor

#define KIT_FORMAT_ATTR(fmtIndex, firstArg) \
    __attribute__((format(printf, fmtIndex, firstArg)))

// ---- Settings made before the kit starts -----------------------------------

enum { KitCodePageUtf8 = 65001 };  // SetCharCode: every string is UTF-8
enum { KitIconBuiltIn = 1002 };    // SetWindowIconResource: the built-in icon
// ChangeWindowMode's two presentations.
enum {
    KitFullScreen = 0,  // the primary display's full-screen mode
    KitWindowed = 1,    // a window on the desktop
};

int SetAllowSecondInstance(int allow);
int SetUseDirectInput(int use);
int SetSkipSoundInit(int skip);
int SetCharCode(int codePage);           // only KitCodePageUtf8
int SetLogFileOutput(int enabled);
int SetRunWhenInactive(int run);
int SetWindowTitle(const char* title);   // also after start: retitles
int SetWindowClassName(const char* name);
int SetWindowIconResource(int resourceId);  // only KitIconBuiltIn
int ChangeWindowMode(int windowed);      // KitWindowed or KitFullScreen
int SetScreenMode(int width, int height, int colorBits, int refreshRate);
int SetWindowResizable(int resizable, int stretchBackBuffer);
int ResizeWindow(int clientWidth, int clientHeight);
int PlaceWindow(int outerLeft, int outerTop);
int SetWindowScale(double scaleX, double scaleY);
int SetDefaultFontSize(int size);

// Displays: their number (-1 when they cannot be listed) and one display's
// full rectangle with 1 in *primary for the primary display. Returns 0.
int CountMonitors(void);
int QueryMonitor(int index, int* left, int* top, int* width, int* height,
                 int* primary);

// ---- Start and end ---------------------------------------------------------

// Creates the window and starts the kit's systems: 0, or negative on failure.
int StartUpKit(void);
// Ends the kit: the window closes and every handle is released.
int ShutDownKit(void);
// Processes pending window messages: 0 while the program may go on, non-zero
// once the window is gone or the program must end (a termination signal).
int PumpMessages(void);
// Non-zero when the close button was pressed since the request was last
// taken; with take = 1 the request is taken, so it is reported once.
int TakeCloseRequest(int take);
// The kit's window, for the window-form switch of platform/shell.h.
void* GetKitWindowHandle(void);

// ---- Settings made after the kit starts ------------------------------------

int SetPremultiplyOnLoad(int premultiply);
int SetFontCachePremultiplied(int premultiplied);
int SetResetGraphicsOnModeChange(int reset);
int SetCloseButtonEndsProgram(int ends);
int SetAcceptDroppedFiles(int accept);   // equal to the stored setting: no-op

// ---- Clock -----------------------------------------------------------------

int GetMillisecondCount(void);           // differences are elapsed ms
int WaitMilliseconds(int ms);

// ---- Window ----------------------------------------------------------------

int QueryClientSize(int* width, int* height);
int QueryWindowPosition(int* outerLeft, int* outerTop);

// ---- Drawing ---------------------------------------------------------------
// Drawing goes to the back buffer and reaches the screen at PresentBackScreen.
//
// Where a coordinate falls, which the overlay's pixel-exact drawing relies on:
// - Pixel (x, y) is the square from (x, y) to (x + 1, y + 1).
// - A rectangle covers the pixels from its near corner up to, not including,
//   its far corner.
// - A line lights the pixel of its start point and every pixel along its
//   longer axis up to, not including, the pixel of its end point.
// - Circles and triangles take each point as the centre of that pixel,
//   (x + 0.5, y + 0.5), and are sampled at pixel centres.
// - Images and texts place an integer coordinate at a pixel's edge: text
//   drawn at (x, y) has its top-left corner at the corner of pixel (x, y),
//   and an image's pivot pixel (pivotX, pivotY) is placed by its top-left
//   corner at the point (x, y).

// SetBlend's one mode, premultiplied alpha: result = source + destination x
// (1 - source alpha).
enum { KitBlendPremultiplied = 17 };
enum { KitTargetBackBuffer = -2 };  // SelectDrawTarget: the back buffer
// SetSamplingMode's modes for scaled images; any other mode is bilinear.
enum {
    KitSamplingNearest = 0,   // each screen pixel takes its nearest image pixel
    KitSamplingBilinear = 1,  // the four nearest image pixels, weighted
};

// `param` is the opacity 0..255 of what is drawn next.
int SetBlend(int mode, int param);
int SelectDrawTarget(int target);        // only KitTargetBackBuffer
int ClearTargetScreen(void);
int PresentBackScreen(void);
ColorValue MakeColor(int red, int green, int blue);
int SetSamplingMode(int mode);

// The rectangle between two corners in either order, far edges exclusive;
// filled (fill 1) or as a one-pixel outline (fill 0).
int DrawRectangle(int x1, int y1, int x2, int y2, ColorValue color, int fill);
// A line between two points, clipped to the target.
int DrawLineSegment(int x1, int y1, int x2, int y2, ColorValue color,
                    int thickness);
// A circle of `radius` about (x, y): with thickness above 1 a ring of that
// width (fill ignored); with thickness 1 and fill 1 a filled disc.
int DrawCircle(int x, int y, int radius, ColorValue color, int fill,
               int thickness);
// An anti-aliased triangle: filled (fill 1) or its outline of `lineWidth`.
int DrawTriangleSmooth(float x1, float y1, float x2, float y2, float x3,
                       float y3, ColorValue color, int fill, float lineWidth);
// Draws `image` so that its pixel (pivotX, pivotY) lands on screen point
// (x, y), scaled by `scale` and turned clockwise by `angle` radians about
// that point; transparent 1 honours the image's (premultiplied) alpha, 0
// draws it opaque; flipH mirrors it left to right in place.
int DrawImageRotated(int x, int y, int pivotX, int pivotY, double scale,
                     double angle, KitHandle image, int transparent,
                     int flipH, int flipV);

// ---- Text ------------------------------------------------------------------

// CreateFontToHandle's type bits; a type of -1 is anti-aliased without an edge.
enum {
    KitFontEdged = 1,        // a black edge, edgeSize pixels wide (below 1: one)
    KitFontAntialiased = 2,  // smooth glyph outlines
};

// `type` is a sum of the KitFont bits, or -1. Returns a font handle or -1.
KitHandle CreateFontToHandle(const char* face, int size, int thickness,
                             int type, int charSet, int edgeSize, int italic,
                             KitHandle reuse);
// The width in pixels of the printf-formatted text in `font`.
int MeasureTextFormatted(KitHandle font, const char* format, ...)
    KIT_FORMAT_ATTR(2, 3);
// Draws the printf-formatted text with its top-left corner at (x, y).
int DrawTextFormatted(int x, int y, ColorValue color, KitHandle font,
                      const char* format, ...) KIT_FORMAT_ATTR(5, 6);

// ---- Input -----------------------------------------------------------------

// ReadMouseButtons' bits, one per button held.
enum {
    KitButtonLeft = 1,
    KitButtonRight = 2,
    KitButtonMiddle = 4,
};
// IsKeyDown's key codes.
enum {
    KitKeyLeftArrow = 203,
    KitKeyRightArrow = 205,
};

// The buttons and arrow keys as the viewer should see them in this frame,
// read once a frame. Every press and release is reported, one change a
// read, with the person's own timing at any pace of the frame loop: a
// press comes and goes with at least one read down; a release is reported
// by the read after its press, so a hold made within one long pass reads
// as a tap; a press is reported only when the pass before the read began
// at most about a frame before it, so a hold is never counted longer than
// it was; and a press after a release waits until the button or key has
// read up for as long as the person held it up (up to half a second), so
// two clicks far apart are never read as a double click.
int ReadMouseButtons(void);              // the KitButton bits held
// The pointer in client pixels, also outside the window.
int ReadMousePosition(int* x, int* y);
// Whole wheel notches since the last call, positive away from the user; a
// fraction carries over to the next call.
int TakeWheelNotches(int take);
int ShowMouseCursor(int show);
int IsKeyDown(int keyCode);              // a KitKey code; other codes: 0

// ---- Dropped files ---------------------------------------------------------

int CountDroppedFiles(void);
// Moves the oldest dropped path into `path` (at most limit - 1 bytes and the
// NUL): 0 when a path was stored, -1 when none waits.
int TakeDroppedFilePath(char* path, int limit);

// ---- Folder search ---------------------------------------------------------

#define KIT_FILE_NAME_SIZE 260
typedef struct FileSearchRecord {
    char name[KIT_FILE_NAME_SIZE];  // the match's name without its folder
} FileSearchRecord;

// `pattern` is a folder, "/*" and an extension ("/pics//*.png"): lists the
// names in the folder that end in the extension, ASCII case ignored, hidden
// names included. Returns a search handle and fills the first match, or -1
// when nothing matches or the folder cannot be read.
int BeginFileSearch(const char* pattern, FileSearchRecord* record);
int NextFileSearch(int search, FileSearchRecord* record);  // <0: no more
int EndFileSearch(int search);

// ---- Images ----------------------------------------------------------------

// ClassifyPixelAlpha's answers.
enum {
    KitAlphaAbsent = 0,   // no alpha channel
    KitAlphaOpaque = 1,   // every pixel opaque
    KitAlphaCutOut = 2,   // some fully transparent, none partly
    KitAlphaPartial = 3,  // some partly transparent
};
// ApplyImageFilter's one filter: converts the image in place to
// premultiplied alpha.
enum { KitFilterPremultiply = 11 };

// Decodes a BMP, PNG or JPEG file, chosen by its content, into a CPU-side
// pixel buffer that keeps the colour values stored in the file. -1 when the
// file cannot be read or decoded.
KitHandle LoadPixelBuffer(const char* path);
// A KitAlpha class, or -1 on failure.
int ClassifyPixelAlpha(KitHandle pixelBuffer);
// The stored values of pixel (x, y), each 0..255. -1 outside the buffer.
int ReadPixel(KitHandle pixelBuffer, int x, int y, int* red, int* green,
              int* blue, int* alpha);
int DeletePixelBuffer(KitHandle pixelBuffer);
// A drawable image of the buffer's size and colours, or -1.
KitHandle CreateImageFromPixelBuffer(KitHandle pixelBuffer);
int ApplyImageFilter(KitHandle image, int filter);  // only KitFilterPremultiply
int QueryImageSize(KitHandle image, int* width, int* height);
int ReleaseHandle(KitHandle image);

#endif
