#include "app/overlay.h"

#include <limits.h>

#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/kit.h"

namespace {

const int DimOpacity = 45;
const int LineOpacity = 200;
const int MeasureFillOpacity = 50;

const int GridMinPixelSize = 5;   // screen pixels per image pixel
const int GridMaxLevel = 13;      // the grid's opacity stops rising here
const int GridHalfRange = 500;    // boundaries each side of the centre
const int CrossReach = 20;        // pixels the cross passes the frame by
const int TopRowLast = 21;        // the top button row is y 1 to 21
const int ButtonHalfWidth = 44;   // pixels each side of a band's middle
const int SideButtonWidth = 88;   // sampling and background buttons
const int MeasureDelayMs = 200;   // right-button hold before measuring shows

// Where the image lies on screen this frame, in its unturned placement.
struct OverlayPlacement {
    float scale;     // screen pixels per image pixel
    int gridLevel;   // 0: no grid; else the pixel size, at most 13
    int ox, oy;      // the image's centre on screen
    int left, right, top, bottom;
};

int GridLevelOf(float scale)
{
    // Compared as floats so an enormous scale never goes through an int.
    if (scale < static_cast<float>(GridMinPixelSize)) return 0;
    if (scale >= static_cast<float>(GridMaxLevel)) return GridMaxLevel;
    return static_cast<int>(scale);
}

OverlayPlacement DerivePlacement(void)
{
    OverlayPlacement p;
    p.scale = gView.zoom * gView.fitScale;
    p.gridLevel = GridLevelOf(p.scale);
    p.ox = gLayout.viewCentreX;
    p.oy = gLayout.viewCentreY;
    int hw = static_cast<int>(gImage.imageW * 0.5 * static_cast<double>(gView.fitScale) *
                              static_cast<double>(gView.zoom));
    int hh = static_cast<int>(gImage.imageH * 0.5 * static_cast<double>(gView.fitScale) *
                              static_cast<double>(gView.zoom));
    p.left = p.ox - hw;
    p.right = p.ox + hw;
    p.top = p.oy - hh;
    p.bottom = p.oy + hh;
    return p;
}

// Truncation toward zero that saturates: a cursor pixel left at the most
// negative int by an empty client area meets a real scale once the window
// is back, and its screen place lies far outside every int.
int TruncateSaturating(double value)
{
    if (!(value > -2147483649.0)) return INT_MIN;
    if (value >= 2147483648.0) return INT_MAX;
    return static_cast<int>(value);
}

// The top-left corner of image column i (or row j, with top) on screen.
int ScreenPosition(int pixel, float scale, int origin)
{
    return TruncateSaturating(static_cast<float>(pixel) * scale + static_cast<float>(origin));
}

// One direction of the grid: the 1001 pixel boundaries nearest the image's
// centre once the pan is taken off, each kept inside the image and the window.
void DrawGridLines(const OverlayPlacement& p, int vertical)
{
    int centre = vertical ? p.ox : p.oy;
    int oddOffset = vertical ? gLayout.oddOffsetX : gLayout.oddOffsetY;
    int pan = vertical ? gView.panX : gView.panY;
    float low = static_cast<float>(vertical ? p.left : p.top);
    float high = static_cast<float>(vertical ? p.right : p.bottom);
    float windowEnd = static_cast<float>(vertical ? gWindow.clientWidth : gWindow.clientHeight);
    // Only reached with a scale of 5 or more, so neither divisor is 0.
    int panPixels = static_cast<int>(static_cast<float>(pan) / gView.fitScale / gView.zoom);

    for (int n = -GridHalfRange; n <= GridHalfRange; ++n) {
        float k = static_cast<float>(n + panPixels);
        float at = static_cast<float>(centre) - k * gView.fitScale * gView.zoom +
                   static_cast<float>(oddOffset);
        if (at < low || at > high || at < 0.0f || at > windowEnd) continue;
        int line = static_cast<int>(at);
        if (vertical)
            DrawLineSegment(line, p.top, line, p.bottom, gDraw.colorWhite, 1);
        else
            DrawLineSegment(p.left, line, p.right, line, gDraw.colorWhite, 1);
    }
}

void DrawPixelGrid(const OverlayPlacement& p)
{
    if (p.gridLevel == 0) return;
    SetBlend(KitBlendPremultiplied, (p.gridLevel - 3) * 15);
    DrawGridLines(p, 1);
    DrawGridLines(p, 0);
}

void DrawFrameAndCross(const OverlayPlacement& p)
{
    ColorValue white = gDraw.colorWhite;
    DrawLineSegment(p.left, p.top, p.left, p.bottom, white, 1);
    DrawLineSegment(p.right, p.top, p.right, p.bottom, white, 1);
    DrawLineSegment(p.left, p.top, p.right, p.top, white, 1);
    DrawLineSegment(p.left, p.bottom, p.right, p.bottom, white, 1);
    DrawLineSegment(p.ox, p.top - CrossReach, p.ox, p.bottom + CrossReach, white, 1);
    DrawLineSegment(p.left - CrossReach, p.oy, p.right + CrossReach, p.oy, white, 1);
}

void DrawCursorLines(const OverlayPlacement& p)
{
    int cx = ScreenPosition(gView.cursorPixelX, p.scale, p.left);
    int cy = ScreenPosition(gView.cursorPixelY, p.scale, p.top);
    DrawLineSegment(cx, 0, cx, gWindow.clientHeight, gDraw.colorRed, 1);
    DrawLineSegment(0, cy, gWindow.clientWidth, cy, gDraw.colorRed, 1);
}

void DrawPositionTexts(void)
{
    DrawTextFormatted(0, 0, gDraw.colorWhite, gDraw.overlayFont, "x:%d(%d)",
                      gView.cursorPixelX, gImage.imageW);
    DrawTextFormatted(0, TextRowHeight, gDraw.colorWhite, gDraw.overlayFont, "y:%d(%d)",
                      gView.cursorPixelY, gImage.imageH);
}

// One channel's row, right-aligned: its value and its share of 255 in percent.
void DrawReadoutRow(const char* format, int value, int y)
{
    int percent = value * 100 / 255;
    int width = MeasureTextFormatted(gDraw.overlayFont, format, value, percent);
    DrawTextFormatted(gWindow.clientWidth - width, y, gDraw.colorWhite, gDraw.overlayFont,
                      format, value, percent);
}

void DrawColourReadout(void)
{
    if (gImage.pixelBuffer == -1) return;
    if (gView.cursorPixelX < 0 || gView.cursorPixelX >= gImage.imageW) return;
    if (gView.cursorPixelY < 0 || gView.cursorPixelY >= gImage.imageH) return;
    int red = 0, green = 0, blue = 0, alpha = 0;
    ReadPixel(gImage.pixelBuffer, gView.cursorPixelX, gView.cursorPixelY, &red, &green, &blue,
              &alpha);
    // A floating-point buffer can give values past 255; such a frame shows no readout.
    if (red > 255 || green > 255 || blue > 255 || alpha > 255) return;
    DrawReadoutRow("R:%03d(%03d)", red, 0);
    DrawReadoutRow("G:%03d(%03d)", green, TextRowHeight);
    DrawReadoutRow("B:%03d(%03d)", blue, 2 * TextRowHeight);
    DrawReadoutRow("A:%03d(%03d)", alpha, 3 * TextRowHeight);
}

// The rectangle from the right button's press pixel to the cursor pixel,
// with its signed width and height above the cursor's corner. The blend
// settings are made whether or not the rectangle shows.
void DrawMeasuringRectangle(const OverlayPlacement& p)
{
    int measuring = gMouse.rightCounter > MeasureDelayMs;
    int cx = ScreenPosition(gView.cursorPixelX, p.scale, p.left);
    int cy = ScreenPosition(gView.cursorPixelY, p.scale, p.top);
    int qx = ScreenPosition(gMouse.pressPixelX, p.scale, p.left);
    int qy = ScreenPosition(gMouse.pressPixelY, p.scale, p.top);

    SetBlend(KitBlendPremultiplied, MeasureFillOpacity);
    if (measuring) DrawRectangle(cx, cy, qx, qy, gDraw.colorRed, 1);
    SetBlend(KitBlendPremultiplied, LineOpacity);
    if (!measuring) return;
    DrawRectangle(cx, cy, qx, qy, gDraw.colorWhite, 0);
    float cursorTop = static_cast<float>(gView.cursorPixelY) * p.scale + static_cast<float>(p.top);
    // Widened: the cursor pixel of an empty client area is the most negative int.
    long long width = static_cast<long long>(gView.cursorPixelX) - gMouse.pressPixelX;
    long long height = static_cast<long long>(gView.cursorPixelY) - gMouse.pressPixelY;
    DrawTextFormatted(cx, TruncateSaturating(cursorTop - 44.0f), gDraw.colorWhite, gDraw.overlayFont,
                      "(W:%lld)", width);
    DrawTextFormatted(cx, TruncateSaturating(cursorTop - 22.0f), gDraw.colorWhite, gDraw.overlayFont,
                      "(H:%lld)", height);
}

// The labels are fixed upper-case words from this file, never user text, so
// each serves as its own format; hardened builds would flag that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"

void DrawCentredLabel(const char* label, double widthFraction, int y)
{
    int half = MeasureTextFormatted(gDraw.overlayFont, label) / 2;
    int x = static_cast<int>(gWindow.clientWidth * widthFraction - half);
    DrawTextFormatted(x, y, gDraw.colorWhite, gDraw.overlayFont, label);
}

const char* BackgroundLabel(void)
{
    if (gView.background == BackgroundBlack) return "BLACK";
    if (gView.background == BackgroundGray) return "GRAY";
    return "WHITE";
}

void DrawButtonLabels(void)
{
    int bottomRow = gWindow.clientHeight - TextRowHeight;
    DrawCentredLabel("x1.0", 0.35, 0);
    DrawCentredLabel("x5.0", 0.65, 0);
    DrawCentredLabel("FLIP", 0.35, bottomRow);
    DrawCentredLabel("TURN->", 0.65, bottomRow);
    const char* label = BackgroundLabel();
    int width = MeasureTextFormatted(gDraw.overlayFont, label);
    DrawTextFormatted(gWindow.clientWidth - width, bottomRow, gDraw.colorWhite,
                      gDraw.overlayFont, label);
}

#pragma GCC diagnostic pop

// Open at both ends, 44 pixels each side of the given share of the width.
int InBand(int x, double widthFraction)
{
    double middle = gWindow.clientWidth * widthFraction;
    return middle - ButtonHalfWidth < x && x < middle + ButtonHalfWidth;
}

void HandleTopRowClick(void)
{
    // Without a visible client area the fit scale is 0 and a size button
    // would make the zoom infinite for good.
    if (!(gView.fitScale > 0.0f)) return;
    if (InBand(gMouse.mouseX, 0.35)) {
        gView.zoom = 1.0f / gView.fitScale;
        gMouse.lockoutTimer = LockoutMs;
    } else if (InBand(gMouse.mouseX, 0.65)) {
        gView.zoom = 1.0f / gView.fitScale * 5.0f;
        gMouse.lockoutTimer = LockoutMs;
    }
}

void HandleBottomRowClick(void)
{
    int x = gMouse.mouseX;
    if (x < SideButtonWidth)
        SwitchSamplingMode();
    else if (InBand(x, 0.35))
        gView.flip = NextInCycle(gView.flip, 1);
    else if (InBand(x, 0.65))
        gView.quarterTurns = NextInCycle(gView.quarterTurns, 3);
    else if (x > gWindow.clientWidth - SideButtonWidth)
        gView.background = NextInCycle(gView.background, BackgroundWhite);
    else
        return;
    gMouse.lockoutTimer = LockoutMs;
}

}  // namespace

void DrawOverlay(void)
{
    if (!gFramePacing.drawThisFrame) return;

    SetBlend(KitBlendPremultiplied, DimOpacity);
    DrawRectangle(0, 0, gWindow.clientWidth, gWindow.clientHeight, gDraw.colorBlack, 1);

    OverlayPlacement placement = DerivePlacement();
    // A turned image keeps only the measuring rectangle and the buttons: the
    // frame, grid and readouts count in the unturned placement.
    if (gView.quarterTurns == 0) {
        DrawPixelGrid(placement);
        SetBlend(KitBlendPremultiplied, LineOpacity);
        DrawFrameAndCross(placement);
        DrawCursorLines(placement);
        DrawPositionTexts();
        DrawColourReadout();
    }
    DrawMeasuringRectangle(placement);
    DrawButtonLabels();
    SetBlend(KitBlendPremultiplied, FullOpacity);
}

void HandleOverlayClicks(void)
{
    if (gMouse.leftCounter <= 0 || gMouse.lockoutTimer != 0) return;
    int x = gMouse.mouseX;
    int y = gMouse.mouseY;
    int height = gWindow.clientHeight;
    if (x <= 0 || x >= gWindow.clientWidth) return;

    if (IsBetween(y, 1, TopRowLast)) HandleTopRowClick();
    // A top-row button that acted has set the lock-out and ends the frame's clicks.
    if (gMouse.lockoutTimer != 0) return;
    if (height - TextRowHeight < y && y < height) HandleBottomRowClick();
}
