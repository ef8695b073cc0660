// The drawing state (blend, target) and the untextured shapes:
// rectangles, one-pixel lines, circles and smooth triangles. Each shape is
// turned into rectangles, line pairs or triangles for the frame's list, in
// the colour premultiplied by the current opacity.
#include <math.h>

#include <vector>

#include "platform/kit.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_state.h"

namespace {

// The back buffer's drawable size, or false before the kit has started.
bool QueryTargetSize(int* width, int* height)
{
    if (gSdl.renderer == nullptr) return false;
    return SDL_GetRendererOutputSize(gSdl.renderer, width, height) == 0;
}

SDL_Color CurrentColor(ColorValue color)
{
    return PremultipliedColor(color, gSdl.blendParam);
}

void AddRect(std::vector<SDL_FRect>& rects, int left, int top, int right, int bottom, int width,
             int height)
{
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > width) right = width;
    if (bottom > height) bottom = height;
    if (left >= right || top >= bottom) return;
    rects.push_back(SDL_FRect{(float)left, (float)top, (float)(right - left), (float)(bottom - top)});
}

// A closed outline whose points move outward together: point i at offset d
// is centre + direction[i] x (base + d). A circle has unit directions and
// its radius as base; a triangle its corners' directions from the incentre
// divided by the inradius, so every edge moves by exactly d.
struct Outline {
    float centreX, centreY;
    float base;
    std::vector<SDL_FPoint> directions;
};

std::vector<SDL_Vertex> gShapeVertices;  // scratch, kept to avoid allocating

SDL_FPoint OutlinePoint(const Outline& outline, size_t index, float offset)
{
    const SDL_FPoint& direction = outline.directions[index % outline.directions.size()];
    float reach = outline.base + offset;
    if (reach < 0.0f) reach = 0.0f;
    return SDL_FPoint{outline.centreX + direction.x * reach, outline.centreY + direction.y * reach};
}

SDL_Color ScaleColor(SDL_Color color, float coverage)
{
    return SDL_Color{(Uint8)lroundf(color.r * coverage), (Uint8)lroundf(color.g * coverage),
                     (Uint8)lroundf(color.b * coverage), (Uint8)lroundf(color.a * coverage)};
}

// The band between offsets `inner` and `outer`, its coverage going linearly
// from `innerCoverage` to `outerCoverage`: the smooth edges are such bands
// one pixel wide that fade to nothing.
void AddBand(const Outline& outline, float inner, float innerCoverage, float outer,
             float outerCoverage, SDL_Color color)
{
    const SDL_Color innerColor = ScaleColor(color, innerCoverage);
    const SDL_Color outerColor = ScaleColor(color, outerCoverage);
    for (size_t i = 0; i < outline.directions.size(); i++) {
        const SDL_Vertex a = MakeVertex(OutlinePoint(outline, i, inner), innerColor);
        const SDL_Vertex b = MakeVertex(OutlinePoint(outline, i + 1, inner), innerColor);
        const SDL_Vertex c = MakeVertex(OutlinePoint(outline, i + 1, outer), outerColor);
        const SDL_Vertex d = MakeVertex(OutlinePoint(outline, i, outer), outerColor);
        const SDL_Vertex quad[6] = {a, b, c, a, c, d};
        gShapeVertices.insert(gShapeVertices.end(), quad, quad + 6);
    }
}

// The outline filled at offset `offset`, as a fan from its centre.
void AddCore(const Outline& outline, float offset, SDL_Color color)
{
    const SDL_Vertex centre = MakeVertex(SDL_FPoint{outline.centreX, outline.centreY}, color);
    for (size_t i = 0; i < outline.directions.size(); i++) {
        gShapeVertices.push_back(centre);
        gShapeVertices.push_back(MakeVertex(OutlinePoint(outline, i, offset), color));
        gShapeVertices.push_back(MakeVertex(OutlinePoint(outline, i + 1, offset), color));
    }
}

// The filled shape with a one-pixel soft edge centred on its outline.
void AddSmoothFill(const Outline& outline, SDL_Color color)
{
    const float inner = outline.base > 0.5f ? -0.5f : -outline.base;
    if (outline.base > 0.5f) AddCore(outline, inner, color);
    AddBand(outline, inner, 1.0f, 0.5f, 0.0f, color);
}

// A stroke of `width` pixels centred on the outline, both edges soft.
void AddSmoothStroke(const Outline& outline, float width, SDL_Color color)
{
    if (width < 1.0f) width = 1.0f;
    const float inner = -width * 0.5f;
    const float outer = width * 0.5f;
    AddBand(outline, inner - 0.5f, 0.0f, inner + 0.5f, 1.0f, color);
    if (width > 1.0f) AddBand(outline, inner + 0.5f, 1.0f, outer - 0.5f, 1.0f, color);
    AddBand(outline, outer - 0.5f, 1.0f, outer + 0.5f, 0.0f, color);
}

void FlushShape(void)
{
    AppendTriangles(gShapeVertices.data(), (int)gShapeVertices.size());
    gShapeVertices.clear();
}

// One clipped line along its longer axis u: the pixel cells [first, last)
// on u, with the shorter axis' pixel v(c) = startV + (c - startU) x slope.
struct LineSpan {
    double first, last;
};

// Narrows the span to the cells whose v lies within [low, high].
void ClipSpanToBand(LineSpan& span, double startU, double startV, double slope, double low,
                    double high)
{
    if (slope == 0.0) {
        if (startV < low || startV > high) span.last = span.first;
        return;
    }
    double a = startU + (low - startV) / slope;
    double b = startU + (high - startV) / slope;
    if (a > b) {
        const double swap = a;
        a = b;
        b = swap;
    }
    if (ceil(a) > span.first) span.first = ceil(a);
    if (floor(b) + 1.0 < span.last) span.last = floor(b) + 1.0;
}

}  // namespace

ColorValue MakeColor(int red, int green, int blue)
{
    return ((ColorValue)(red & 0xFF) << 16) | ((ColorValue)(green & 0xFF) << 8) | (ColorValue)(blue & 0xFF);
}

int SetBlend(int mode, int param)
{
    if (mode != KitBlendPremultiplied) return -1;  // the viewer draws in no other mode
    if (param < 0) param = 0;
    if (param > 255) param = 255;
    gSdl.blendParam = param;
    return 0;
}

int SelectDrawTarget(int target)
{
    return target == KitTargetBackBuffer ? 0 : -1;
}

int DrawRectangle(int x1, int y1, int x2, int y2, ColorValue color, int fill)
{
    int width, height;
    if (!QueryTargetSize(&width, &height)) return -1;
    const int left = x1 < x2 ? x1 : x2;
    const int right = x1 < x2 ? x2 : x1;
    const int top = y1 < y2 ? y1 : y2;
    const int bottom = y1 < y2 ? y2 : y1;
    if (left == right || top == bottom) return 0;
    static std::vector<SDL_FRect> rects;
    rects.clear();
    if (fill) {
        AddRect(rects, left, top, right, bottom, width, height);
    } else {
        // Four pieces that never overlap, so a translucent outline has even
        // corners.
        AddRect(rects, left, top, right, top + 1, width, height);
        if (bottom - 1 > top) AddRect(rects, left, bottom - 1, right, bottom, width, height);
        AddRect(rects, left, top + 1, left + 1, bottom - 1, width, height);
        if (right - 1 > left) AddRect(rects, right - 1, top + 1, right, bottom - 1, width, height);
    }
    AppendFilledRects(rects.data(), (int)rects.size(), CurrentColor(color));
    return 0;
}

int DrawLineSegment(int x1, int y1, int x2, int y2, ColorValue color, int thickness)
{
    (void)thickness;  // the viewer draws one-pixel lines only
    int width, height;
    if (!QueryTargetSize(&width, &height)) return -1;
    const double dx = (double)x2 - x1;
    const double dy = (double)y2 - y1;
    if (dx == 0.0 && dy == 0.0) return 0;
    const bool alongX = fabs(dx) >= fabs(dy);
    const double startU = alongX ? x1 : y1;
    const double startV = alongX ? y1 : x1;
    const double du = alongX ? dx : dy;
    const double slope = (alongX ? dy : dx) / du;
    // The pixels from the start point up to, not including, the end point.
    LineSpan span = du > 0 ? LineSpan{startU, startU + du} : LineSpan{startU + du + 1.0, startU + 1.0};
    const double extentU = alongX ? width : height;
    const double extentV = alongX ? height : width;
    if (span.first < 0.0) span.first = 0.0;
    if (span.last > extentU) span.last = extentU;
    ClipSpanToBand(span, startU, startV, slope, -1.0, extentV);
    if (span.first >= span.last) return 0;
    const double firstV = startV + (span.first - startU) * slope;
    const double lastV = startV + (span.last - startU) * slope;
    SDL_FPoint points[2];
    if (alongX) {
        points[0] = SDL_FPoint{(float)span.first, (float)firstV};
        points[1] = SDL_FPoint{(float)span.last, (float)lastV};
    } else {
        points[0] = SDL_FPoint{(float)firstV, (float)span.first};
        points[1] = SDL_FPoint{(float)lastV, (float)span.last};
    }
    AppendLines(points, 2, CurrentColor(color));
    return 0;
}

int DrawCircle(int x, int y, int radius, ColorValue color, int fill, int thickness)
{
    if (gSdl.renderer == nullptr) return -1;
    if (radius < 0) return -1;
    static Outline circle;
    circle.centreX = x + 0.5f;
    circle.centreY = y + 0.5f;
    circle.base = (float)radius;
    const float reach = (float)radius + (thickness > 1 ? thickness * 0.5f : 0.0f) + 1.0f;
    int segments = (int)ceilf(reach * 4.0f);
    if (segments < 16) segments = 16;
    if (segments > 1024) segments = 1024;
    circle.directions.resize((size_t)segments);
    for (int i = 0; i < segments; i++) {
        const double angle = 2.0 * M_PI * i / segments;
        circle.directions[(size_t)i] = SDL_FPoint{(float)cos(angle), (float)sin(angle)};
    }
    const SDL_Color premultiplied = CurrentColor(color);
    if (thickness <= 1 && fill) {
        AddSmoothFill(circle, premultiplied);
    } else {
        AddSmoothStroke(circle, (float)(thickness > 1 ? thickness : 1), premultiplied);
    }
    FlushShape();
    return 0;
}

int DrawTriangleSmooth(float x1, float y1, float x2, float y2, float x3, float y3,
                       ColorValue color, int fill, float lineWidth)
{
    if (gSdl.renderer == nullptr) return -1;
    // Points name pixel centres, as the other shapes' do.
    const double px[3] = {x1 + 0.5, x2 + 0.5, x3 + 0.5};
    const double py[3] = {y1 + 0.5, y2 + 0.5, y3 + 0.5};
    double side[3];  // side i lies opposite corner i
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        side[i] = hypot(px[k] - px[j], py[k] - py[j]);
    }
    const double perimeter = side[0] + side[1] + side[2];
    const double area = fabs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0])) * 0.5;
    if (!(perimeter > 0.0) || !(area > 1e-6)) return 0;  // a degenerate triangle covers nothing
    const double inradius = 2.0 * area / perimeter;
    static Outline triangle;
    triangle.centreX = (float)((side[0] * px[0] + side[1] * px[1] + side[2] * px[2]) / perimeter);
    triangle.centreY = (float)((side[0] * py[0] + side[1] * py[1] + side[2] * py[2]) / perimeter);
    triangle.base = (float)inradius;
    triangle.directions.resize(3);
    for (int i = 0; i < 3; i++) {
        triangle.directions[(size_t)i] = SDL_FPoint{(float)((px[i] - triangle.centreX) / inradius),
                                                    (float)((py[i] - triangle.centreY) / inradius)};
    }
    const SDL_Color premultiplied = CurrentColor(color);
    if (fill) {
        AddSmoothFill(triangle, premultiplied);
    } else {
        AddSmoothStroke(triangle, lineWidth, premultiplied);
    }
    FlushShape();
    return 0;
}
