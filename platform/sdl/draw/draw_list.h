// The frame's list of draw commands that every drawing operation appends to,
// and the drawing helpers the image, shape and text modules share.
//
// Drawing is recorded, not carried out at once: each drawing operation
// appends a command, and PresentBackScreen carries the whole list out and
// presents, unless the list equals that of the frame on screen and the window
// did not change since. Colours in commands are premultiplied by their
// opacity, and every command is blended with premultiplied alpha (ONE,
// ONE_MINUS_SRC_ALPHA) unless it asks to be drawn opaque.
#ifndef PIXAVEL_PLATFORM_SDL_DRAW_DRAW_LIST_H
#define PIXAVEL_PLATFORM_SDL_DRAW_DRAW_LIST_H

#include <SDL.h>
#include <stdint.h>

#include "platform/kit.h"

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

// Destroys a texture of the image or text module. Whatever the frame being
// drawn has already drawn with it stays in that frame: those commands are
// carried out into the back buffer first, as if drawing were immediate, and
// the rest of the frame is drawn over them at PresentBackScreen. A viewer that
// releases the image it has just drawn (a step to the next one) thus still
// presents that image, never a frame without it, and needs no memory to keep
// the texture until the present.
void ReleaseTexture(SDL_Texture* texture);

// Drops the frame's pending commands that draw with `texture`, without
// drawing them: for textures that went with a renderer that is gone.
void ForgetTexture(SDL_Texture* texture);

// The window's content may no longer be the last presented frame (it was
// exposed, resized, moved, shown or restored, or the renderer is new): the
// next PresentBackScreen draws and presents even an unchanged list.
void MarkScreenStale(void);

// For platform tests: carries out the frame's list as PresentBackScreen
// would, without presenting, and reads the target's pixels in the rectangle
// (x, y, width, height) as 0xAARRGGBB, row by row. 0, or -1.
int RenderFrameForTest(uint32_t* pixels, int x, int y, int width, int height);

// The number of commands in the frame's list: consecutive lines of one
// colour, rectangles of one colour and triangles share one command.
int CountDrawCommandsForTest(void);

// For platform tests: how many frames PresentBackScreen has carried out and
// presented (an unchanged frame on an unchanged window is not), and how
// many renderer drawing calls the last frame carried out took.
int CountPresentedFramesForTest(void);
int CountRendererCallsForTest(void);

#endif
