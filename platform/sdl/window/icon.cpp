// Pixavel's window icon, drawn by the program itself in every size it
// offers: a magnifying glass over a grid of coloured pixels, the lens
// showing the pixels beneath it enlarged. Drawing every size takes a
// noticeable moment, so it is done on a worker from the moment the icon is
// asked for until the window is made; the window takes it from there.
#include <math.h>

#include <system_error>
#include <thread>
#include <vector>

#include <X11/Xatom.h>

#include "platform/sdl/kit_shutdown.h"
#include "platform/sdl/window/icon.h"
#include "platform/sdl/window/x11_window.h"

namespace {

const int kIconSizes[] = {128, 96, 48, 32, 16};
const int kSamplesPerAxis = 4;  // each icon pixel averages 4 x 4 samples

struct Rgb {
    float r, g, b;
};

const Rgb kGridColors[4] = {{0.18f, 0.23f, 0.35f}, {0.23f, 0.30f, 0.46f},
                            {0.29f, 0.39f, 0.57f}, {0.36f, 0.49f, 0.69f}};
const Rgb kLensColors[4] = {{0.95f, 0.76f, 0.31f}, {0.97f, 0.51f, 0.33f},
                            {0.30f, 0.56f, 0.47f}, {0.71f, 0.26f, 0.42f}};
const Rgb kRimColor = {0.91f, 0.91f, 0.91f};
const Rgb kHandleColor = {0.17f, 0.17f, 0.17f};

const float kLensX = 0.42f, kLensY = 0.42f, kLensRadius = 0.25f, kRimWidth = 0.06f;

Rgb CellColor(const Rgb* palette, float x, float y, float cells)
{
    const int column = (int)floorf(x * cells);
    const int row = (int)floorf(y * cells);
    return palette[((column * 3 + row * 5) % 4 + 4) % 4];
}

bool InsideRoundedTile(float x, float y)
{
    const float margin = 0.04f, radius = 0.2f;
    const float nearX = fminf(fmaxf(x, margin + radius), 1.0f - margin - radius);
    const float nearY = fminf(fmaxf(y, margin + radius), 1.0f - margin - radius);
    return hypotf(x - nearX, y - nearY) <= radius;
}

float DistanceToHandle(float x, float y)
{
    const float ax = 0.62f, ay = 0.62f, bx = 0.86f, by = 0.86f;
    float t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / ((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    t = fminf(fmaxf(t, 0.0f), 1.0f);
    return hypotf(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay)));
}

// The artwork's colour at one point of the unit square; false where it is
// transparent.
bool SampleArtwork(float x, float y, Rgb* color)
{
    const float lensDistance = hypotf(x - kLensX, y - kLensY);
    bool covered = false;
    if (InsideRoundedTile(x, y)) {
        *color = CellColor(kGridColors, x, y, 8.0f);
        covered = true;
    }
    if (DistanceToHandle(x, y) <= 0.065f) {
        *color = kHandleColor;
        covered = true;
    }
    if (lensDistance <= kLensRadius) {
        // The grid under the lens, twice as large, with a glint at its top left.
        *color = CellColor(kLensColors, kLensX + (x - kLensX) * 0.5f, kLensY + (y - kLensY) * 0.5f, 8.0f);
        if (hypotf(x - (kLensX - 0.09f), y - (kLensY - 0.09f)) < 0.06f) *color = {1.0f, 1.0f, 1.0f};
        covered = true;
    } else if (lensDistance <= kLensRadius + kRimWidth) {
        *color = kRimColor;
        covered = true;
    }
    return covered;
}

// Every size, as _NET_WM_ICON holds them: width, height, then the pixels
// (Xlib passes 32-bit properties as longs).
void DrawEverySize(std::vector<unsigned long>* property)
{
    std::vector<uint32_t> pixels;
    for (int size : kIconSizes) {
        pixels.resize((size_t)size * size);
        DrawIconArtwork(size, pixels.data());
        property->push_back((unsigned long)size);
        property->push_back((unsigned long)size);
        property->insert(property->end(), pixels.begin(), pixels.end());
    }
}

// The worker writes `property` only; the main thread reads it after joining.
struct IconDrawing {
    std::thread worker;
    std::vector<unsigned long> property;
};

IconDrawing gIcon;

void EndIconDrawing(void)
{
    if (gIcon.worker.joinable()) gIcon.worker.join();
    gIcon.property.clear();
}

// The drawn icon: the worker's, or drawn here when none was started.
const std::vector<unsigned long>& DrawnIcon(void)
{
    if (gIcon.worker.joinable()) gIcon.worker.join();
    if (gIcon.property.empty()) DrawEverySize(&gIcon.property);
    return gIcon.property;
}

// Sets _NET_WM_ICON with every size; false when the window is not on X11.
bool SetX11Icon(SDL_Window* window)
{
    Display* display;
    Window xwindow;
    if (!FindX11Window(window, &display, &xwindow)) return false;
    const std::vector<unsigned long>& property = DrawnIcon();
    const Atom iconAtom = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, xwindow, iconAtom, XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)property.data(), (int)property.size());
    XFlush(display);
    return true;
}

}  // namespace

void DrawIconArtwork(int size, uint32_t* pixels)
{
    const float samples = (float)(kSamplesPerAxis * kSamplesPerAxis);
    for (int row = 0; row < size; row++) {
        for (int column = 0; column < size; column++) {
            float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
            for (int sy = 0; sy < kSamplesPerAxis; sy++) {
                for (int sx = 0; sx < kSamplesPerAxis; sx++) {
                    const float x = (column + (sx + 0.5f) / kSamplesPerAxis) / size;
                    const float y = (row + (sy + 0.5f) / kSamplesPerAxis) / size;
                    Rgb color;
                    if (!SampleArtwork(x, y, &color)) continue;
                    red += color.r;
                    green += color.g;
                    blue += color.b;
                    alpha += 1.0f;
                }
            }
            uint32_t pixel = 0;
            if (alpha > 0.0f) {
                // Averaged over the covered samples only: the colours stay
                // unpremultiplied, as icon formats expect.
                pixel = ((uint32_t)lroundf(alpha / samples * 255.0f) << 24) |
                        ((uint32_t)lroundf(red / alpha * 255.0f) << 16) |
                        ((uint32_t)lroundf(green / alpha * 255.0f) << 8) |
                        (uint32_t)lroundf(blue / alpha * 255.0f);
            }
            pixels[(size_t)row * size + column] = pixel;
        }
    }
}

void StartDrawingBuiltInIcon(void)
{
    if (gIcon.worker.joinable() || !gIcon.property.empty()) return;
    AddKitShutdownStep(EndIconDrawing);
    try {
        gIcon.worker = std::thread(DrawEverySize, &gIcon.property);
    } catch (const std::system_error&) {
        // Drawn when the window needs it.
    }
}

void SetBuiltInWindowIcon(SDL_Window* window)
{
    if (SetX11Icon(window)) return;
    // The largest size, which comes first.
    const std::vector<unsigned long>& property = DrawnIcon();
    const int size = kIconSizes[0];
    std::vector<uint32_t> pixels(property.begin() + 2, property.begin() + 2 + (size_t)size * size);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
