#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/view_draw.h"
#include "app/zoom_pan.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

class ZoomPan : public ViewerUnitTest {
protected:
    void SetUpState() override
    {
        gFiles.count = 1;
        SetImage(200, 150, 800, 600);
    }

    // An image in a client area, with the fit scale the drawing stage gives.
    void SetImage(int w, int h, int clientW, int clientH)
    {
        gImage.imageW = w;
        gImage.imageH = h;
        SetWindowGeometry(clientW, clientH);
        gView.fitScale = std::min(static_cast<float>(clientW) / static_cast<float>(w),
                                  static_cast<float>(clientH) / static_cast<float>(h));
    }

    void Frame(int notches)
    {
        gMouse.wheelNotches = notches;
        UpdateZoomAndPan();
    }

    // Screen x of image column position p, from the placement rule.
    double ScreenX(double p)
    {
        float s = gView.zoom * gView.fitScale;
        int odd = gImage.imageW % 2 ? static_cast<int>(0.5 * static_cast<double>(s)) : 0;
        double left = gWindow.centreX + gView.panX - odd - (gImage.imageW / 2) * static_cast<double>(s);
        return left + p * s;
    }
    double ScreenY(double p)
    {
        float s = gView.zoom * gView.fitScale;
        int odd = gImage.imageH % 2 ? static_cast<int>(0.5 * static_cast<double>(s)) : 0;
        double top = gWindow.centreY + gView.panY - odd - (gImage.imageH / 2) * static_cast<double>(s);
        return top + p * s;
    }
};

TEST_F(ZoomPan, OneNotchPerFrameDownToTheFloor)
{
    const double expected[] = {0.8, 0.6, 0.4, 0.35, 0.3, 0.25, 0.2, 0.15, 0.1, 0.05, 0.01, 0.01};
    for (double z : expected) {
        Frame(-1);
        EXPECT_NEAR(z, gView.zoom, 1e-6);
    }
    EXPECT_EQ(0.01f, gView.zoom);
    EXPECT_EQ(0, gView.zoomHoldFrames);
}

TEST_F(ZoomPan, OneNotchPerFrameUpToTheSnap)
{
    gView.zoom = 0.01f;
    // The float reached near 0.41 lies above the double 0.41: the large step follows.
    const double expected[] = {0.06, 0.11, 0.16, 0.21, 0.26, 0.31, 0.36, 0.41, 0.61, 0.81, 1.0};
    for (double z : expected) {
        Frame(1);
        EXPECT_NEAR(z, gView.zoom, 1e-6);
    }
    EXPECT_EQ(1.0f, gView.zoom);
    EXPECT_EQ(10, gView.zoomHoldFrames);
}

TEST_F(ZoomPan, StepsAndSnapsAcrossTheFittedSize)
{
    struct Case {
        float start;
        int notches;
        double expectedZoom;
        int expectedHold;
    } cases[] = {
        {1.0f, 1, 1.2, 0},    {1.2f, -1, 1.0, 10},  {1.0f, -5, 0.01, 0},  // started inside the band
        {0.5f, 5, 1.0, 10},   {3.0f, -10, 1.0, 10}, {3.0f, -12, 1.0, 10}, {0.9f, 1, 1.0, 10},
        {0.4f, 1, 0.45, 0},   {0.42f, -1, 0.22, 0}, {2.0f, -20, 1.0, 10}, {1.0f, 0, 1.0, 0},
        {0.01f, -3, 0.01, 0},
        // Landing on the float 0.99 (above the double) or 1.01 (below it) snaps.
        {0.39f, 12, 1.0, 10}, {1.41f, -2, 1.0, 10},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        gView.zoom = c.start;
        Frame(c.notches);
        EXPECT_NEAR(c.expectedZoom, gView.zoom, 1e-6) << c.start << " by " << c.notches;
        EXPECT_EQ(c.expectedHold, gView.zoomHoldFrames) << c.start << " by " << c.notches;
    }
}

TEST_F(ZoomPan, SnapHoldsForTenFramesWithoutNotches)
{
    gView.zoom = 1.2f;
    Frame(-1);
    for (int i = 0; i < 20; i++) Frame(1);  // a wheel turning on: held, no shortening
    EXPECT_EQ(1.0f, gView.zoom);
    EXPECT_EQ(10, gView.zoomHoldFrames);
    for (int i = 0; i < 9; i++) {
        Frame(0);
        Frame(-2);  // quiet frames need not follow each other
    }
    gView.zoom = 5.0f;  // another writer during the hold is undone
    Frame(0);
    EXPECT_EQ(1.0f, gView.zoom);
    EXPECT_EQ(0, gView.zoomHoldFrames);
    Frame(1);
    EXPECT_NEAR(1.2, gView.zoom, 1e-6);
}

TEST_F(ZoomPan, EmptyListLeavesTheViewAlone)
{
    gFiles.count = 0;
    gView.zoom = 2.0f;
    gView.panX = 30;
    gView.cursorPixelX = 17;
    gMouse.leftCounter = 100;
    gMouse.mouseDX = 5;
    Frame(3);
    EXPECT_EQ(2.0f, gView.zoom);
    EXPECT_EQ(30, gView.panX);
    EXPECT_EQ(17, gView.cursorPixelX);
}

TEST_F(ZoomPan, DragPansOnlyWhileEnlarged)
{
    struct Case {
        float zoom;
        int leftCounter;
        int expectedPanX, expectedPanY;
    } cases[] = {
        {2.0f, 16, 30 + 7, -20 - 4},  // the image follows the pointer
        {2.0f, -1, 30, -20},          // no button: no drag
        {2.0f, 0, 30, -20},           // a zero count is not a held button
        {1.01f, 16, 0, 0},            // within the band: centred
        {0.5f, 16, 0, 0},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        gView.zoom = c.zoom;
        gView.panX = 30;
        gView.panY = -20;
        gMouse.leftCounter = c.leftCounter;
        gMouse.lockoutTimer = 300;  // the drag is not gated
        gMouse.mouseDX = 7;
        gMouse.mouseDY = -4;
        Frame(0);
        EXPECT_EQ(c.expectedPanX, gView.panX) << c.zoom << " " << c.leftCounter;
        EXPECT_EQ(c.expectedPanY, gView.panY) << c.zoom << " " << c.leftCounter;
    }
}

TEST_F(ZoomPan, WheelKeepsThePointUnderThePointerInPlace)
{
    struct Case {
        int w, h;
        float zoom;
        int notches;
        int mouseX, mouseY;
    } cases[] = {
        {200, 150, 2.0f, 1, 523, 211},  {200, 150, 2.0f, 3, 90, 570},   {200, 150, 3.0f, -2, 700, 40},
        {201, 151, 2.0f, 1, 523, 211},  {201, 151, 3.0f, -2, 90, 570},  {37, 23, 1.6f, 4, 613, 333},
        {200, 150, 1.0f, 3, 650, 120},  // from the fitted size, centred, to enlarged
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        SetImage(c.w, c.h, 800, 600);
        gView.zoom = c.zoom;
        gView.panX = c.zoom > 1.01f ? 30 : 0;
        gView.panY = c.zoom > 1.01f ? -20 : 0;
        gMouse.mouseX = c.mouseX;
        gMouse.mouseY = c.mouseY;
        Frame(0);
        // The image point kept is the pixel boundary, or half a pixel on for an odd side.
        double px = gView.cursorPixelX + (c.w % 2 ? 0.5 : 0.0);
        double py = gView.cursorPixelY + (c.h % 2 ? 0.5 : 0.0);
        double beforeX = ScreenX(px), beforeY = ScreenY(py);
        float zoomBefore = gView.zoom;
        Frame(c.notches);
        ASSERT_NE(zoomBefore, gView.zoom);
        EXPECT_NEAR(beforeX, ScreenX(px), 2.0) << c.w << " zoom " << c.zoom << " by " << c.notches;
        EXPECT_NEAR(beforeY, ScreenY(py), 2.0) << c.h << " zoom " << c.zoom << " by " << c.notches;
    }
}

TEST_F(ZoomPan, PixelUnderThePointerCountsFromPixelMiddles)
{
    // 200 x 150 at s = 4 in 800 x 600: column i spans 4i .. 4i + 4 on screen.
    gView.flip = 1;         // counted in the unflipped placement all the same
    gView.quarterTurns = 1; // and unturned
    struct Case {
        int mouseX, expected;
    } cases[] = {
        {0, 0},   {1, 0},   {2, 1},   {3, 1},   {5, 1},    {6, 2},  // steps at a column's middle
        {-5, 0},  {-6, -1}, {-9, -1}, {797, 199}, {798, 200}, {900, 225},  // truncation toward zero
    };
    for (const Case& c : cases) {
        gMouse.mouseX = c.mouseX;
        gMouse.mouseY = 300;
        Frame(0);
        EXPECT_EQ(c.expected, gView.cursorPixelX) << "x " << c.mouseX;
        EXPECT_EQ(75, gView.cursorPixelY);
    }
}

TEST_F(ZoomPan, PixelUnderThePointerFollowsZoomAndPan)
{
    gView.zoom = 2.0f;  // s = 8
    gView.panX = 40;
    gView.panY = -16;
    gMouse.mouseX = 440;  // the moved centre: the image's middle
    gMouse.mouseY = 284;
    Frame(0);
    EXPECT_EQ(100, gView.cursorPixelX);
    EXPECT_EQ(75, gView.cursorPixelY);
    gMouse.mouseX = 440 - 8 * 100;  // the image's left edge
    Frame(0);
    EXPECT_EQ(0, gView.cursorPixelX);
}

TEST_F(ZoomPan, EmptyClientAreaHasNoPixelUnderThePointer)
{
    SetImage(200, 150, 0, 600);
    EXPECT_EQ(0.0f, gView.fitScale);
    gView.zoom = 2.0f;
    gView.panX = 30;
    gView.panY = -20;
    gView.cursorPixelX = 50;
    gView.cursorPixelY = 60;
    gMouse.mouseX = 0;  // right on the centre: 0 / 0 in the formula
    Frame(1);
    EXPECT_EQ(30, gView.panX);
    EXPECT_EQ(-20, gView.panY);
    EXPECT_EQ(INT_MIN, gView.cursorPixelX);
    EXPECT_EQ(INT_MIN, gView.cursorPixelY);

    // Back to a real size: with no pixel known the wheel does not throw the
    // image away, and the next frame finds the pixel again.
    SetImage(200, 150, 800, 600);
    gMouse.mouseX = 400;
    gMouse.mouseY = 300;
    Frame(1);
    EXPECT_EQ(30, gView.panX);
    EXPECT_EQ(-20, gView.panY);
    EXPECT_NE(INT_MIN, gView.cursorPixelX);
}

TEST_F(ZoomPan, SamplingModeSwitchCycles)
{
    struct Case {
        int start, expected, kitMode;
    } cases[] = {
        {KitSamplingNearest, KitSamplingBilinear, KitSamplingBilinear},
        {KitSamplingBilinear, KitSamplingNearest, KitSamplingNearest},
        {5, KitSamplingNearest, KitSamplingNearest},
        {-3, -2, KitSamplingBilinear},
        {INT_MAX, KitSamplingNearest, KitSamplingNearest},
    };
    for (const Case& c : cases) {
        FakeKitReset();
        gView.samplingMode = c.start;
        SwitchSamplingMode();
        EXPECT_EQ(c.expected, gView.samplingMode) << c.start;
        EXPECT_EQ(c.kitMode, FakeSamplingMode()) << c.start;
    }
}

TEST_F(ZoomPan, MiddlePressSwitchesSamplingOnce)
{
    for (int press = 0; press < 2; press++) {
        FakeSetMouseButtons(KitButtonMiddle);
        for (int i = 0; i < 30; i++) {
            UpdateMouseInput();
            HandleSamplingSwitch();
        }
        FakeSetMouseButtons(0);
        for (int i = 0; i < 5; i++) {
            UpdateMouseInput();
            HandleSamplingSwitch();
        }
    }
    auto calls = FakeCallsNamed("SetSamplingMode");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(KitSamplingBilinear, calls[0].args[0]);
    EXPECT_EQ(KitSamplingNearest, calls[1].args[0]);
}

TEST_F(ZoomPan, SamplingLabelRule)
{
    struct Case {
        int middleCounter, overlay, inSideZone;
        float zoom;
        int sampling, drawn;
        const char* expected;  // "" for no label
    } cases[] = {
        {5, OverlayOff, 0, 3.0f, KitSamplingNearest, 1, "NEAREST"},      // held
        {-14, OverlayOff, 0, 3.0f, KitSamplingBilinear, 1, "BILINEAR"},  // 14 frames after the release
        {-15, OverlayOff, 0, 3.0f, KitSamplingBilinear, 1, ""},
        {-15, OverlayOn, 0, 3.0f, KitSamplingNearest, 1, "NEAREST"},     // the overlay's sampling button
        {-15, OverlayOff, 1, 1.0f, KitSamplingNearest, 1, "NEAREST"},    // resting in a side zone
        {-15, OverlayOff, 1, 1.01f, KitSamplingNearest, 1, "NEAREST"},   // the float 1.01 lies below the double
        {-15, OverlayOff, 1, 1.02f, KitSamplingNearest, 1, ""},
        {-15, OverlayOn, 0, 1.0f, 2, 1, ""},                             // no label for other values
        {-15, OverlayOn, 0, 1.0f, -1, 1, ""},
        {5, OverlayOn, 1, 1.0f, KitSamplingNearest, 0, ""},              // not a drawn frame
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        gMouse.middleCounter = c.middleCounter;
        gView.overlayMode = c.overlay;
        gLayout.pointerInSideZone = c.inSideZone;
        gView.zoom = c.zoom;
        gView.samplingMode = c.sampling;
        gFramePacing.drawThisFrame = c.drawn;
        HandleSamplingSwitch();
        auto texts = FakeCallsNamed("DrawTextFormatted");
        std::string what = std::to_string(c.middleCounter) + " " + std::to_string(c.overlay) + " " +
                           std::to_string(c.inSideZone) + " " + std::to_string(c.zoom);
        if (c.expected[0] == '\0') {
            EXPECT_TRUE(texts.empty()) << what;
            EXPECT_TRUE(FakeCallsNamed("SetBlend").empty()) << what;
            continue;
        }
        ASSERT_EQ(1u, texts.size()) << what;
        EXPECT_EQ(c.expected, texts[0].text) << what;
        EXPECT_EQ(0, texts[0].args[0]);
        EXPECT_EQ(600 - 22, texts[0].args[1]);
        std::vector<std::string> order;
        for (const FakeCall& call : FakeCalls())
            if (call.name == "SetBlend" || call.name == "DrawTextFormatted")
                order.push_back(call.name == "SetBlend" ? std::to_string(int(call.args[1])) : "text");
        EXPECT_EQ((std::vector<std::string>{"200", "text", "255"}), order) << what;
    }
}

}  // namespace
