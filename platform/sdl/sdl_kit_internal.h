// Shared inside the real kit only: the SDL window and renderer, the drawing
// state that SetBlend and SetSamplingMode make, and the frame's list of draw
// commands that every drawing operation appends to.
//
// Drawing is recorded, not carried out at once: each drawing operation
// appends a command, and PresentBackScreen carries the whole list out and
// presents, unless the list equals that of the frame on screen and the window
// did not change since. Colours in commands are premultiplied by their opacity, and every
// command is blended with premultiplied alpha (ONE, ONE_MINUS_SRC_ALPHA)
// unless it asks to be drawn opaque.
#ifndef PIXAVEL_PLATFORM_SDL_KIT_INTERNAL_H
#define PIXAVEL_PLATFORM_SDL_KIT_INTERNAL_H

#include <SDL.h>
#include <stdint.h>

#include "platform/kit.h"

struct SdlKitState {
    SDL_Window* window;      // the viewer's one window, null before start
    SDL_Renderer* renderer;  // its OpenGL renderer
    int blendParam;          // opacity 0..255 of what is drawn next
    int samplingMode;        // 0 nearest, 1 bilinear for scaled images
    int premultiplyOnLoad;   // SetPremultiplyOnLoad's setting, 1 at start
    int maxTextureSize;      // the renderer's largest texture side in pixels
};
extern SdlKitState gSdl;

// The premultiplied-alpha blend mode every textured and untextured command
// is drawn with.
SDL_BlendMode PremultipliedBlendMode(void);

// A colour of MakeColor at the current opacity, premultiplied.
SDL_Color PremultipliedColor(ColorValue color, int opacity);

// Textures are identified by a number that is never reused, so the frame
// list can tell one texture from a later one at the same address.
uint64_t NextTextureId(void);

// Appends a textured quad: the texel rectangle `source` of `texture` drawn
// into `target`, turned by `angleDegrees` clockwise about `centre` (relative
// to target's corner), mirrored by `flip`, its colour and alpha modulated by
// `modulate`. `opaque` 1 replaces the destination instead of blending.
void AppendTextureCommand(SDL_Texture* texture, uint64_t textureId,
                          const SDL_Rect& source, const SDL_FRect& target,
                          double angleDegrees, SDL_FPoint centre,
                          SDL_RendererFlip flip, SDL_Color modulate,
                          SDL_ScaleMode scaleMode, int opaque);

// An untextured vertex at `point` in `color`.
SDL_Vertex MakeVertex(SDL_FPoint point, SDL_Color color);

// Appends untextured triangles (three vertices each), colours premultiplied.
void AppendTriangles(const SDL_Vertex* vertices, int count);

// Appends one-pixel lines as point pairs, in one premultiplied colour. A
// pair (a, b) covers the pixels from a's pixel up to, not including, b's
// along the longer axis, one pixel per step, like the line through the two
// pixels' centres; the points may be fractional on the shorter axis.
void AppendLines(const SDL_FPoint* points, int pointCount, SDL_Color color);

// Appends filled rectangles in one premultiplied colour.
void AppendFilledRects(const SDL_FRect* rects, int count, SDL_Color color);

// Called by the image and text modules before a texture they drew with is
// destroyed, so no pending command points at a freed texture.
void ForgetTexture(SDL_Texture* texture);

// For platform tests: carries out the frame's list as PresentBackScreen
// would, without presenting, and reads the target's pixels in the rectangle
// (x, y, width, height) as 0xAARRGGBB, row by row. 0, or -1.
int RenderFrameForTest(uint32_t* pixels, int x, int y, int width, int height);

// The number of commands in the frame's list: consecutive lines of one
// colour, rectangles of one colour and triangles share one command.
int CountDrawCommandsForTest(void);

// The window's content may no longer be the last presented frame (it was
// exposed, resized, moved, shown or restored, or the renderer is new): the
// next PresentBackScreen draws and presents even an unchanged list.
void MarkScreenStale(void);

// For platform tests: how many frames PresentBackScreen has carried out and
// presented (an unchanged frame on an unchanged window is not), and how
// many renderer drawing calls the last frame carried out took.
int CountPresentedFramesForTest(void);
int CountRendererCallsForTest(void);

// Modules that hold SDL resources (images, pixel buffers, fonts) register a
// release step; every ShutDownKit runs the steps, newest first, while the
// renderer still exists. A step stays registered for later starts, and
// registering the same step again keeps one.
void AddKitShutdownStep(void (*releaseAll)(void));

// The window's settings, made before start and applied to the window at
// StartUpKit, and the requests its messages raise.
struct SdlWindowSettings {
    char title[512];         // UTF-8, never cut inside a character
    char className[256];     // the X11 WM_CLASS, empty for SDL's default
    int builtInIcon;         // 1 once icon resource 1002 was asked for
    int windowed;            // 1 windowed, 0 full screen (the default)
    int backBufferWidth;     // SetScreenMode's size: the largest client
    int backBufferHeight;    //   area the window may have
    int resizable;           // the user may resize the framed window
    int sizeRequested;       // ResizeWindow made before start
    int requestedWidth, requestedHeight;
    int placeRequested;      // PlaceWindow made before start
    int requestedLeft, requestedTop;  // outer position, frame included
    int closeButtonEnds;     // 1: the close button ends the program
    int closeRequested;      // the close button was pressed, not yet taken
    int quitRequested;       // a termination signal or the window is gone
};
extern SdlWindowSettings gSdlWindow;

// Lets SDL see the window manager's answer to a change of form (maximise,
// restore, full screen): until then SDL keeps the old size, and its next
// change of the window would put that size back. Returns once the size
// differs from the one given, or after a second.
void WaitForWindowSizeChange(int oldWidth, int oldHeight);

// The window's input: every event PumpMessages takes goes through here, so
// presses and drops between two reads are not lost.
void NoteInputEvent(const SDL_Event& event);
// Applies the input settings made before start (cursor, drops) to the new
// window; forgets every latched input and dropped path at shutdown.
void ApplyInputSettings(void);
void ForgetInput(void);

// Copies `text` into `out` (of `size` bytes, at least 1) as the longest
// prefix that fits with its terminator without ending inside a UTF-8
// character.
void CopyUtf8(char* out, size_t size, const char* text);

// Starts drawing the built-in icon's sizes on a worker, so the window finds
// them ready; without it they are drawn when the window needs them.
void StartDrawingBuiltInIcon(void);
// The built-in window icon in every size, on the window (all sizes through
// _NET_WM_ICON on X11, the largest through SDL elsewhere).
void SetBuiltInWindowIcon(SDL_Window* window);
// The icon artwork: `size` x `size` pixels as 0xAARRGGBB, row by row.
void DrawIconArtwork(int size, uint32_t* pixels);

#endif
