// The frame's list of draw commands and its carrying out.
//
// Every drawing operation appends here; PresentBackScreen clears the back
// buffer to black (or to the colour of an opaque rectangle over the whole
// target that starts the frame) and replays the list. A texture released
// while the frame is being drawn first has the commands recorded so far
// carried out, so what was drawn with it stays in the frame; the present
// then replays only the rest, over them. Commands hold plain values (no
// pointers into other commands), so two frames' lists can be compared.
// Consecutive lines of one colour, rectangles of one colour and untextured
// triangles share one command and reach the renderer in one call.
//
// A frame whose list equals the one on screen, on a window that was not
// exposed, resized or moved since, is not drawn again: the viewer draws the
// same still picture sixty times a second, and under a software renderer
// each needless frame costs a good part of a core.
#include <math.h>

#include <vector>

#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_state.h"

namespace {

enum DrawKind { kDrawTexture, kDrawTriangles, kDrawLines, kDrawRects };

struct DrawCommand {
    DrawKind kind;
    SDL_Color color;          // the lines' or rectangles' colour, or the
                              // texture's colour and alpha modulation
    int first;                // the first vertex, point or rectangle
    int count;                // how many of them
    SDL_Texture* texture;     // textured quads only, from here on
    uint64_t textureId;
    SDL_Rect source;
    SDL_FRect target;
    double angleDegrees;
    SDL_FPoint centre;
    SDL_RendererFlip flip;
    SDL_ScaleMode scaleMode;
    int opaque;
};

struct DrawList {
    std::vector<DrawCommand> commands;
    std::vector<SDL_Vertex> vertices;  // of the triangle commands
    std::vector<SDL_FPoint> points;    // of the line commands, in pairs
    std::vector<SDL_FRect> rects;      // of the rectangle commands
    size_t carriedOut;                 // leading commands already drawn into the back
                                       // buffer, because a texture they use was released
};

const float kTieShift = 1.0f / 64.0f;

// What the window shows: the list last presented and whether it still
// stands for the window's content.
struct ScreenState {
    DrawList shown;     // the list of the frame on screen
    bool valid;         // false until a frame is presented, and after any
                        // window change that may have spoilt or resized it
    int width, height;  // the renderer's output size at that present
    int presentCount;   // frames carried out and presented, for tests
    int rendererCalls;  // renderer calls of the last frame carried out
};

DrawList gDrawList;  // the frame being drawn, until ClearTargetScreen
ScreenState gScreen;
std::vector<SDL_Vertex> gLineVertices;  // scratch, kept to avoid allocating
uint64_t gLastTextureId = 0;

bool SameColor(SDL_Color a, SDL_Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The last command when it is of `kind` (and `color`, for lines and
// rectangles), so the new primitives can join it; else a new command.
DrawCommand& OpenBatch(DrawKind kind, SDL_Color color, int first)
{
    if (gDrawList.commands.size() > gDrawList.carriedOut) {
        DrawCommand& last = gDrawList.commands.back();
        if (last.kind == kind && (kind == kDrawTriangles || SameColor(last.color, color)))
            return last;
    }
    DrawCommand command{};
    command.kind = kind;
    command.color = color;
    command.first = first;
    gDrawList.commands.push_back(command);
    return gDrawList.commands.back();
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameFRect(const SDL_FRect& a, const SDL_FRect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SamePoint(const SDL_FPoint& a, const SDL_FPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b)
{
    return SamePoint(a.position, b.position) && SameColor(a.color, b.color) &&
           SamePoint(a.tex_coord, b.tex_coord);
}

// Textures are compared by their never-reused numbers, so a texture made
// at a freed one's address, or refilled, counts as another.
bool SameCommand(const DrawCommand& a, const DrawCommand& b)
{
    return a.kind == b.kind && SameColor(a.color, b.color) && a.first == b.first &&
           a.count == b.count && a.textureId == b.textureId && SameRect(a.source, b.source) &&
           SameFRect(a.target, b.target) && a.angleDegrees == b.angleDegrees &&
           SamePoint(a.centre, b.centre) && a.flip == b.flip && a.scaleMode == b.scaleMode &&
           a.opaque == b.opaque;
}

template <typename T>
bool SameItems(const std::vector<T>& a, const std::vector<T>& b, bool (*same)(const T&, const T&))
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!same(a[i], b[i])) return false;
    return true;
}

bool SameList(const DrawList& a, const DrawList& b)
{
    return SameItems(a.commands, b.commands, SameCommand) &&
           SameItems(a.vertices, b.vertices, SameVertex) &&
           SameItems(a.points, b.points, SamePoint) && SameItems(a.rects, b.rects, SameFRect);
}

// True when presenting the frame would show what the window already shows.
bool FrameIsOnScreen(int width, int height)
{
    return gScreen.valid && gScreen.width == width && gScreen.height == height &&
           SameList(gDrawList, gScreen.shown);
}

// One line pair as two triangles: a band one pixel across, centred on the
// line through the pixel centres, spanning the pixels from a's up to b's
// along the longer axis. Each step along that axis covers exactly one pixel
// centre, so the result matches a one-pixel line without gaps or doubles.
void AddLineQuad(std::vector<SDL_Vertex>& out, SDL_FPoint a, SDL_FPoint b, SDL_Color color)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    if (dx == 0.0f && dy == 0.0f) return;
    const bool alongX = fabsf(dx) >= fabsf(dy);
    const float ua = alongX ? a.x : a.y;
    const float va = alongX ? a.y : a.x;
    const float du = alongX ? dx : dy;
    const float slope = (alongX ? dy : dx) / du;
    // The covered pixel edges along u: [ua, ub) forward, (ub, ua] backward.
    const float u0 = du > 0 ? ua : ua + du + 1.0f;
    const float u1 = du > 0 ? ua + du : ua + 1.0f;
    // Moved by a 64th of a pixel, so a line passing exactly between two pixel
    // centres (a slope of 1/2, say) takes the lower one on every rasterizer
    // instead of touching both band edges.
    const float v0 = va + 0.5f + kTieShift + (u0 - 0.5f - ua) * slope;
    const float v1 = va + 0.5f + kTieShift + (u1 - 0.5f - ua) * slope;
    const float corners[4][2] = {
        {u0, v0 - 0.5f}, {u1, v1 - 0.5f}, {u1, v1 + 0.5f}, {u0, v0 + 0.5f}};
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; i++) {
        const float u = corners[i][0];
        const float v = corners[i][1];
        quad[i] = MakeVertex(alongX ? SDL_FPoint{u, v} : SDL_FPoint{v, u}, color);
    }
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int index : order) out.push_back(quad[index]);
}

void CarryOutTexture(SDL_Renderer* renderer, const DrawCommand& command)
{
    SDL_Texture* texture = command.texture;
    SDL_SetTextureBlendMode(texture, command.opaque ? SDL_BLENDMODE_NONE : PremultipliedBlendMode());
    SDL_SetTextureColorMod(texture, command.color.r, command.color.g, command.color.b);
    SDL_SetTextureAlphaMod(texture, command.color.a);
    SDL_SetTextureScaleMode(texture, command.scaleMode);
    SDL_RenderCopyExF(renderer, texture, &command.source, &command.target, command.angleDegrees,
                      &command.centre, command.flip);
}

void CarryOutLines(SDL_Renderer* renderer, const DrawCommand& command)
{
    gLineVertices.clear();
    for (int i = 0; i + 1 < command.count; i += 2) {
        AddLineQuad(gLineVertices, gDrawList.points[command.first + i],
                    gDrawList.points[command.first + i + 1], command.color);
    }
    if (gLineVertices.empty()) return;
    SDL_RenderGeometry(renderer, nullptr, gLineVertices.data(), (int)gLineVertices.size(), nullptr, 0);
    gScreen.rendererCalls++;
}

// True when the frame starts with an opaque rectangle over the whole target,
// as the viewer's background is: it replaces everything under it, so the
// clear can take its colour instead, which spares the software renderer one
// full-window fill a frame.
bool StartsWithOpaqueBackground(int width, int height)
{
    if (gDrawList.commands.empty()) return false;
    const DrawCommand& first = gDrawList.commands.front();
    if (first.kind != kDrawRects || first.color.a != 255) return false;
    const SDL_FRect& rect = gDrawList.rects[first.first];
    return rect.x <= 0.0f && rect.y <= 0.0f && rect.x + rect.w >= (float)width &&
           rect.y + rect.h >= (float)height;
}

// Replays the frame's commands not yet carried out into the back buffer.
// The first of them clears it first (to black, or to the background
// rectangle's colour); later ones draw over what the earlier ones left.
int CarryOutFrame(void)
{
    SDL_Renderer* renderer = gSdl.renderer;
    if (renderer == nullptr) return -1;
    SDL_SetRenderTarget(renderer, nullptr);
    const size_t from = gDrawList.carriedOut;
    bool background = false;
    if (from == 0) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        background = StartsWithOpaqueBackground(width, height);
        const SDL_Color clear = background ? gDrawList.commands.front().color : SDL_Color{0, 0, 0, 255};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
        SDL_RenderClear(renderer);
        gScreen.rendererCalls = 0;
    }
    SDL_SetRenderDrawBlendMode(renderer, PremultipliedBlendMode());
    for (size_t i = from; i < gDrawList.commands.size(); i++) {
        DrawCommand command = gDrawList.commands[i];
        if (i == 0 && background) {
            // The background rectangle is the clear; the rest of its batch
            // is drawn.
            command.first++;
            if (--command.count == 0) continue;
        }
        switch (command.kind) {
        case kDrawTexture:
            CarryOutTexture(renderer, command);
            gScreen.rendererCalls++;
            break;
        case kDrawTriangles:
            SDL_RenderGeometry(renderer, nullptr, &gDrawList.vertices[command.first], command.count,
                               nullptr, 0);
            gScreen.rendererCalls++;
            break;
        case kDrawLines:
            CarryOutLines(renderer, command);
            break;
        case kDrawRects:
            SDL_SetRenderDrawColor(renderer, command.color.r, command.color.g, command.color.b,
                                   command.color.a);
            SDL_RenderFillRectsF(renderer, &gDrawList.rects[command.first], command.count);
            gScreen.rendererCalls++;
            break;
        }
    }
    return 0;
}

// Hands what was carried out so far to the OpenGL driver. A software driver
// keeps every texture its queued drawing uses until it renders that drawing,
// so a released image would otherwise stay in memory until a later frame is
// presented, which a still picture may never do.
void FlushToDriver(void)
{
    SDL_RenderFlush(gSdl.renderer);
    typedef void (*GlFlush)(void);
    GlFlush glFlush = (GlFlush)SDL_GL_GetProcAddress("glFlush");
    if (glFlush != nullptr) glFlush();
}

bool PendingCommandUses(SDL_Texture* texture)
{
    for (size_t i = gDrawList.carriedOut; i < gDrawList.commands.size(); i++)
        if (gDrawList.commands[i].kind == kDrawTexture && gDrawList.commands[i].texture == texture) return true;
    return false;
}

}  // namespace

SDL_BlendMode PremultipliedBlendMode(void)
{
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SDL_Color PremultipliedColor(ColorValue color, int opacity)
{
    if (opacity < 0) opacity = 0;
    if (opacity > 255) opacity = 255;
    const int red = (int)((color >> 16) & 0xFF);
    const int green = (int)((color >> 8) & 0xFF);
    const int blue = (int)(color & 0xFF);
    SDL_Color result;
    result.r = (Uint8)((red * opacity + 127) / 255);
    result.g = (Uint8)((green * opacity + 127) / 255);
    result.b = (Uint8)((blue * opacity + 127) / 255);
    result.a = (Uint8)opacity;
    return result;
}

uint64_t NextTextureId(void)
{
    return ++gLastTextureId;
}

void AppendTextureCommand(SDL_Texture* texture, uint64_t textureId, const SDL_Rect& source,
                          const SDL_FRect& target, double angleDegrees, SDL_FPoint centre,
                          SDL_RendererFlip flip, SDL_Color modulate, SDL_ScaleMode scaleMode,
                          int opaque)
{
    if (texture == nullptr) return;
    DrawCommand command{};
    command.kind = kDrawTexture;
    command.color = modulate;
    command.texture = texture;
    command.textureId = textureId;
    command.source = source;
    command.target = target;
    command.angleDegrees = angleDegrees;
    command.centre = centre;
    command.flip = flip;
    command.scaleMode = scaleMode;
    command.opaque = opaque ? 1 : 0;
    gDrawList.commands.push_back(command);
}

SDL_Vertex MakeVertex(SDL_FPoint point, SDL_Color color)
{
    SDL_Vertex vertex{};
    vertex.position = point;
    vertex.color = color;
    return vertex;
}

void AppendTriangles(const SDL_Vertex* vertices, int count)
{
    count -= count % 3;
    if (vertices == nullptr || count <= 0) return;
    DrawCommand& batch = OpenBatch(kDrawTriangles, SDL_Color{0, 0, 0, 0}, (int)gDrawList.vertices.size());
    gDrawList.vertices.insert(gDrawList.vertices.end(), vertices, vertices + count);
    batch.count += count;
}

void AppendLines(const SDL_FPoint* points, int pointCount, SDL_Color color)
{
    pointCount -= pointCount % 2;
    if (points == nullptr || pointCount <= 0) return;
    DrawCommand& batch = OpenBatch(kDrawLines, color, (int)gDrawList.points.size());
    gDrawList.points.insert(gDrawList.points.end(), points, points + pointCount);
    batch.count += pointCount;
}

void AppendFilledRects(const SDL_FRect* rects, int count, SDL_Color color)
{
    if (rects == nullptr || count <= 0) return;
    DrawCommand& batch = OpenBatch(kDrawRects, color, (int)gDrawList.rects.size());
    gDrawList.rects.insert(gDrawList.rects.end(), rects, rects + count);
    batch.count += count;
}

void ReleaseTexture(SDL_Texture* texture)
{
    if (texture == nullptr) return;
    if (PendingCommandUses(texture) && CarryOutFrame() == 0) {
        // Drawn now, so the frame keeps it; those commands are never carried
        // out again and keep the texture only as its number, for comparing.
        for (size_t i = gDrawList.carriedOut; i < gDrawList.commands.size(); i++)
            if (gDrawList.commands[i].texture == texture) gDrawList.commands[i].texture = nullptr;
        gDrawList.carriedOut = gDrawList.commands.size();
        FlushToDriver();
    }
    ForgetTexture(texture);
    SDL_DestroyTexture(texture);
}

void ForgetTexture(SDL_Texture* texture)
{
    std::vector<DrawCommand>& commands = gDrawList.commands;
    size_t kept = gDrawList.carriedOut;
    for (size_t i = kept; i < commands.size(); i++) {
        if (commands[i].kind == kDrawTexture && commands[i].texture == texture) continue;
        commands[kept++] = commands[i];
    }
    commands.resize(kept);
}

int ClearTargetScreen(void)
{
    // Capacity is kept, so a steady frame allocates nothing.
    gDrawList.commands.clear();
    gDrawList.vertices.clear();
    gDrawList.points.clear();
    gDrawList.rects.clear();
    gDrawList.carriedOut = 0;
    return 0;
}

int PresentBackScreen(void)
{
    if (gSdl.renderer == nullptr) return -1;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(gSdl.renderer, &width, &height);
    if (FrameIsOnScreen(width, height)) return 0;
    if (CarryOutFrame() != 0) return -1;
    SDL_RenderPresent(gSdl.renderer);
    // Copied, not swapped: the list stays the target's content until the
    // viewer clears it. The copy reuses its capacity, so a steady frame
    // allocates nothing.
    gScreen.shown = gDrawList;
    gScreen.valid = true;
    gScreen.width = width;
    gScreen.height = height;
    gScreen.presentCount++;
    return 0;
}

void MarkScreenStale(void)
{
    gScreen.valid = false;
}

int RenderFrameForTest(uint32_t* pixels, int x, int y, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return -1;
    if (CarryOutFrame() != 0) return -1;
    SDL_Rect area = {x, y, width, height};
    if (SDL_RenderReadPixels(gSdl.renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4) != 0)
        return -1;
    return 0;
}

int CountDrawCommandsForTest(void)
{
    return (int)gDrawList.commands.size();
}

int CountPresentedFramesForTest(void)
{
    return gScreen.presentCount;
}

int CountRendererCallsForTest(void)
{
    return gScreen.rendererCalls;
}
