#include "app/view_draw.h"

#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/kit.h"

namespace {

// Each quarter turn is this many radians.
const double QuarterTurnRadians = 1.5708;
enum {
    SamplingLabelFrames = 14,    // frames after a middle release the label stays
    SamplingLabelOpacity = 200,  // the label's opacity, 0..255
};

ColorValue BackgroundColor(void)
{
    if (gView.background == BackgroundGray) return gDraw.colorGray;
    if (gView.background == BackgroundWhite) return gDraw.colorWhite;
    return gDraw.colorBlack;
}

// The left and right fifths of the client area, edges included; whether the
// pointer is shown plays no part.
int IsPointerInSideZone(void)
{
    int width = gWindow.clientWidth;
    int zone = gLayout.sideZoneWidth;
    if (!IsBetween(gMouse.mouseY, 0, gWindow.clientHeight)) return 0;
    return IsBetween(gMouse.mouseX, 0, zone) || IsBetween(gMouse.mouseX, width - zone, width);
}

// Half a drawn pixel for an odd side, so that the middle of an odd-sized
// image lands on the view centre like that of an even-sized one.
int OddOffset(int imageSide, float scale)
{
    if (imageSide % 2 == 0) return 0;
    return static_cast<int>(static_cast<double>(scale) * 0.5);
}

int SamplingLabelWanted(void)
{
    if (gMouse.middleCounter >= -SamplingLabelFrames) return 1;
    if (gView.overlayMode != OverlayOff) return 1;
    return gLayout.pointerInSideZone && IsZoomBelowEnlarged();
}

}  // namespace

void DrawBackgroundAndImage(void)
{
    UpdateFitScaleAndSideZone();
    gLayout.pointerInSideZone = IsPointerInSideZone();

    float scale = gView.zoom * gView.fitScale;
    gLayout.viewCentreX = gWindow.centreX + gView.panX;
    gLayout.viewCentreY = gWindow.centreY + gView.panY;
    gLayout.oddOffsetX = OddOffset(gImage.imageW, scale);
    gLayout.oddOffsetY = OddOffset(gImage.imageH, scale);

    if (gFramePacing.drawThisFrame != 1) return;
    DrawRectangle(0, 0, gWindow.clientWidth, gWindow.clientHeight, BackgroundColor(), 1);
    if (gImage.drawableImage == -1) return;
    DrawImageRotated(gLayout.viewCentreX - gLayout.oddOffsetX,
                     gLayout.viewCentreY - gLayout.oddOffsetY, gImage.imageW / 2,
                     gImage.imageH / 2, static_cast<double>(scale),
                     gView.quarterTurns * QuarterTurnRadians, gImage.drawableImage,
                     gImage.transparencyFlag, gView.flip, 0);
}

void HandleSamplingSwitch(void)
{
    if (gMouse.middleCounter == 1) SwitchSamplingMode();
    if (!gFramePacing.drawThisFrame || !SamplingLabelWanted()) return;
    if (!IsBetween(gView.samplingMode, KitSamplingNearest, KitSamplingBilinear)) return;
    SetBlend(KitBlendPremultiplied, SamplingLabelOpacity);
    DrawTextFormatted(0, gWindow.clientHeight - TextRowHeight, gDraw.colorWhite, gDraw.overlayFont,
                      gView.samplingMode == KitSamplingNearest ? "NEAREST" : "BILINEAR");
    SetBlend(KitBlendPremultiplied, FullOpacity);
}
