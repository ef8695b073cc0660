/*
 * Tests DrawBackgroundAndImage. It fills the client with the background colour and then draws the
 * image once through DrawImageRotated. The image is pivoted on its centre at the view centre,
 * offset by the pan. Each frame it computes the fit scale and the layout values, even when drawing
 * is skipped. ShowImage sets the window geometry and an image size before each case. Cases compare
 * the fake kit's recorded calls and arguments with the layout globals.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_loop.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/view_draw.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

// Any handle works; the checks only look for this value among the draw call's arguments.
const KitHandle kImage = 42;

class ViewDrawTest : public ViewerUnitTest {
protected:
    void SetUpState() override
    {
        gDraw.colorBlack = 0x000001;  // distinct values, to tell the fills apart
        gDraw.colorGray = 0x505050;
        gDraw.colorWhite = 0xFFFFFF;
    }

    // Sets the client size and gives the viewer an image of the given size to draw.
    void ShowImage(int clientWidth, int clientHeight, int width, int height)
    {
        SetWindowGeometry(clientWidth, clientHeight);
        gImage.imageW = width;
        gImage.imageH = height;
        gImage.drawableImage = kImage;
    }
};

TEST_F(ViewDrawTest, ImagePivotLandsOnTheViewCentre)
{
    // Fit scale is the smaller client-to-image ratio. The drawn scale is the fit times the zoom
    // times 100. An odd image side moves the drawn centre back by half a drawn pixel, truncated.
    // With a 500 by 400 client, a 5 by 4 image, zoom 0.25 and pan (10,-7): fit 100, scale 25, x =
    // 250+10-12 = 248, and y = 200-7 = 193, with no offset for the even height.
    struct Case {
        int clientW, clientH, imageW, imageH;
        float zoom;
        int turns, flip, transparency, panX, panY;
        float fitScale;
        int x, y, pivotX, pivotY;
        double scale;
    } cases[] = {
        // An odd side puts the pivot half a drawn pixel up and left.
        {300, 300, 3, 3, 1.0f, 0, 0, 0, 0, 0, 100.0f, 100, 100, 1, 1, 100.0},
        {400, 400, 4, 4, 1.0f, 0, 0, 1, 0, 0, 100.0f, 200, 200, 2, 2, 100.0},
        // The fit is that of the unturned image.
        {800, 600, 400, 200, 1.0f, 1, 0, 0, 0, 0, 2.0f, 400, 300, 200, 100, 2.0},
        {500, 400, 5, 4, 0.25f, 3, 1, 1, 10, -7, 100.0f, 248, 193, 2, 2, 25.0},
        {300, 300, 3, 3, 1.0f, 2, 1, 0, -5, 9, 100.0f, 95, 109, 1, 1, 100.0},
    };
    // No reset between rows: each row sets every value the draw reads, and the recorded calls are
    // cleared first.
    for (const Case& c : cases) {
        FakeClearCalls();
        ShowImage(c.clientW, c.clientH, c.imageW, c.imageH);
        gView.zoom = c.zoom;
        gView.quarterTurns = c.turns;
        gView.flip = c.flip;
        gView.panX = c.panX;
        gView.panY = c.panY;
        gImage.transparencyFlag = c.transparency;

        DrawBackgroundAndImage();

        EXPECT_FLOAT_EQ(c.fitScale, gView.fitScale);
        std::vector<FakeCall> draws = FakeCallsNamed("DrawImageRotated");
        ASSERT_EQ(1u, draws.size());
        const std::vector<double>& a = draws[0].args;
        EXPECT_EQ(c.x, a[0]) << c.imageW << "x" << c.imageH;
        EXPECT_EQ(c.y, a[1]) << c.imageW << "x" << c.imageH;
        EXPECT_EQ(c.pivotX, a[2]);
        EXPECT_EQ(c.pivotY, a[3]);
        EXPECT_DOUBLE_EQ(c.scale, a[4]);
        // The angle is the quarter-turn count times 1.5708 radians.
        EXPECT_DOUBLE_EQ(c.turns * 1.5708, a[5]);
        EXPECT_EQ(kImage, a[6]);
        EXPECT_EQ(c.transparency, a[7]);
        EXPECT_EQ(c.flip, a[8]);
        EXPECT_EQ(0, a[9]);
        // The layout globals keep the pivot point, the view centre less the odd offset, for other
        // code to read.
        EXPECT_EQ(c.x, gLayout.viewCentreX - gLayout.oddOffsetX);
        EXPECT_EQ(c.y, gLayout.viewCentreY - gLayout.oddOffsetY);
    }
}

// Background codes other than gray and white, 5 and -1 included, fill with black.
TEST_F(ViewDrawTest, BackgroundFillsTheClientBeforeTheImage)
{
    struct Case {
        int background;
        ColorValue color;
    } cases[] = {
        {BackgroundBlack, 0x000001}, {BackgroundGray, 0x505050}, {BackgroundWhite, 0xFFFFFF},
        {5, 0x000001},               {-1, 0x000001},
    };
    for (const Case& c : cases) {
        FakeClearCalls();
        ShowImage(640, 480, 8, 8);
        gView.background = c.background;

        DrawBackgroundAndImage();

        std::vector<std::string> expected = {"DrawRectangle", "DrawImageRotated"};
        EXPECT_EQ(expected, FakeCallNames());
        std::vector<FakeCall> fills = FakeCallsNamed("DrawRectangle");
        ASSERT_EQ(1u, fills.size());
        EXPECT_EQ((std::vector<double>{0, 0, 640, 480, double(c.color), 1}), fills[0].args)
            << c.background;
    }
}

// Without an image the drawn size is 1 by 1, so the fit is min(1000, 500) = 500 and no image is
// drawn.
TEST_F(ViewDrawTest, WithoutAnImageOnlyTheBackgroundIsDrawn)
{
    SetWindowGeometry(1000, 500);  // no image yet: the size is 1 x 1

    DrawBackgroundAndImage();

    EXPECT_EQ(std::vector<std::string>{"DrawRectangle"}, FakeCallNames());
    EXPECT_FLOAT_EQ(500.0f, gView.fitScale);
}

// With drawThisFrame at 0 there are no kit calls, but fitScale and the layout are still
// recomputed. For a 5 by 3 image on 1000 by 500, the fit is min(200, 166.67) = 166.67, replacing
// the stale 9. The view centre is (500+4, 250+6), and the side zone is 1000/5.
TEST_F(ViewDrawTest, UndrawnFrameDrawsNothingButComputesTheFrameValues)
{
    ShowImage(1000, 500, 5, 3);
    gView.zoom = 0.5f;
    gView.panX = 4;
    gView.panY = 6;
    gView.fitScale = 9.0f;
    gMouse.mouseX = 10;
    gMouse.mouseY = 10;
    gFramePacing.drawThisFrame = 0;

    DrawBackgroundAndImage();

    EXPECT_TRUE(FakeCalls().empty());
    EXPECT_FLOAT_EQ(166.666672f, gView.fitScale);  // 500 / 3
    EXPECT_EQ(200, gLayout.sideZoneWidth);
    EXPECT_EQ(1, gLayout.pointerInSideZone);
    EXPECT_EQ(504, gLayout.viewCentreX);
    EXPECT_EQ(256, gLayout.viewCentreY);
    EXPECT_EQ(41, gLayout.oddOffsetX);  // s = 83.33: half of it, truncated
    EXPECT_EQ(41, gLayout.oddOffsetY);
}

// A side zone is each outer fifth of the width, with both its edges and both client edges
// included. For 1003 wide that is 0 to 200 and 803 to 1003. The pointer must also lie within 0 to
// 500 in height.
TEST_F(ViewDrawTest, SideZonesAreTheOuterFifthsEdgesIncluded)
{
    ShowImage(1003, 500, 10, 10);  // each fifth is 200 (200.6 truncated)
    struct Case {
        int x, y, inZone;
    } cases[] = {
        {0, 0, 1},     {200, 250, 1},  {201, 250, 0},  {802, 250, 0},
        {803, 250, 1}, {1003, 500, 1}, {1004, 250, 0}, {-1, 250, 0},
        {100, -1, 0},  {100, 501, 0},  {500, 250, 0},
    };
    // The geometry does not change between rows, so only the pointer is set before each draw.
    for (const Case& c : cases) {
        gMouse.mouseX = c.x;
        gMouse.mouseY = c.y;
        DrawBackgroundAndImage();
        EXPECT_EQ(200, gLayout.sideZoneWidth);
        EXPECT_EQ(c.inZone, gLayout.pointerInSideZone) << c.x << ", " << c.y;
    }
}

}  // namespace
