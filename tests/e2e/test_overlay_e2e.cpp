// The inspection overlay and the double-click window switch, driven by real X
// input on the real program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "harness.h"

namespace {

// An 8 x 6 image, left half green and right half blue, filling a 1440 x 972
// client area at 162 pixels a pixel: columns at x = 72 + 162 i, rows at 162 j.
class OverlayE2E : public ViewerTest {
protected:
    int w = 0, h = 0;

    void SetUp() override
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 8; x++) pixels.push_back(x < 4 ? 0x00FF00u : 0x0000FFu);
        WritePng(images.path + "/halves.png", 8, 6, pixels);
        StartOnHalves();
    }

    // Starts on the halves, waits until they fill the client area and waits
    // out the start-up lock-out.
    void StartOnHalves()
    {
        Start({images.path + "/halves.png"});
        WaitForTitle("halves");
        ASSERT_NO_FATAL_FAILURE(WaitForEightBySixFilled(Green, Blue));
        ClientSize(viewer, &w, &h);
        WaitOutLockout();
    }

    // Right-clicks at (x, y), waits until the overlay's dimming comes (on) or
    // goes (off) at a point of the green half that no overlay line crosses,
    // at the fitted size or at 0.6 of it, and waits out the switch's lock-out.
    void SwitchOverlayAt(int x, int y, bool on)
    {
        ClickAt(viewer, x, y, 3);
        WaitForPixel(400, 600, on ? Rgb{0, 210, 0} : Green);
        WaitOutLockout();
    }

    // The buttons of the overlay's bottom row.
    void ClickButton(double widthShare) { ClickAt(viewer, static_cast<int>(w * widthShare), h - 10); }
    void ClickBackgroundButton() { ClickAt(viewer, w - 40, h - 10); }

    // Whether the red cursor column (seen along row 100) or row (seen along
    // column 1200) lies within half a drawn pixel (81) of `x` or `y`.
    bool CursorColumnNear(int x) { return AnyCursorRed(ClientRegion(viewer, x - 81, 100, 163, 1)); }
    bool CursorRowNear(int y) { return AnyCursorRed(ClientRegion(viewer, 1200, y - 81, 1, 163)); }
    static bool AnyCursorRed(const std::vector<uint32_t>& pixels)
    {
        for (uint32_t p : pixels)
            if ((p >> 16) > 150 && ((p >> 8) & 0xFF) < 60) return true;
        return false;
    }
};

TEST_F(OverlayE2E, RightClickDimsTheViewAndASecondShortOneEndsIt)
{
    WaitForPixel(300, 700, Rgb{0, 255, 0});
    SwitchOverlayAt(1300, 900, true);
    WaitForPixel(300, 700, Rgb{0, 210, 0});  // 255 x 210 / 255
    WaitForPixel(1000, 700, Rgb{0, 0, 210});
    SwitchOverlayAt(1300, 900, false);
    WaitForPixel(300, 700, Rgb{0, 255, 0});
}

TEST_F(OverlayE2E, CursorLinesPassThroughThePointerAndTheGridShowsAtThisScale)
{
    SwitchOverlayAt(500, 600, true);
    MoveMouse(viewer, 500, 600);
    // The red column and row lie on the pixel boundary nearest the pointer,
    // within half a drawn pixel (81) of it.
    EXPECT_TRUE(WaitUntil([&] { return CursorColumnNear(500); }));
    EXPECT_TRUE(WaitUntil([&] { return CursorRowNear(600); }));
    // At 162 screen pixels an image pixel the grid is drawn: a lighter line
    // on the boundary x = 234, none inside the pixel.
    EXPECT_GT(ClientPixel(viewer, 234, 700).r, 80);
    EXPECT_EQ(0, ClientPixel(viewer, 300, 700).r);
}

TEST_F(OverlayE2E, FlipMirrorsAndTurnTurnsTheImage)
{
    SwitchOverlayAt(1300, 900, true);
    ClickButton(0.35);  // "FLIP"
    WaitForPixel(300, 700, Rgb{0, 0, 210});
    WaitForPixel(1000, 700, Rgb{0, 210, 0});
    WaitOutLockout();
    ClickButton(0.65);  // "TURN->": a quarter clockwise about the centre
    WaitForPixel(760, 150, Rgb{0, 0, 210});   // the left half is now on top
    WaitForPixel(760, 850, Rgb{0, 210, 0});
    WaitForPixel(100, 486, Rgb{0, 0, 0});     // the turned image is narrower
}

TEST_F(OverlayE2E, RightDragDrawsTheMeasuringRectangle)
{
    const int kLongPressMs = 500;
    SwitchOverlayAt(1300, 900, true);
    MoveMouse(viewer, 250, 250);
    // The rectangle starts at the pixel the viewer last saw under the pointer.
    ASSERT_TRUE(WaitUntil([&] { return CursorColumnNear(250) && CursorRowNear(250); }));
    DragHeld(viewer, 3, 250, 250, 650, 700);
    // Red at opacity 50 over the dimmed green inside, nothing outside.
    Rgb inside{}, outside{};
    WaitUntil([&] {
        inside = ClientPixel(viewer, 450, 500);
        outside = ClientPixel(viewer, 1000, 200);
        return abs(inside.r - 50) <= 8 && outside.r == 0;
    });
    ButtonUp(3, kLongPressMs);
    EXPECT_NEAR(50, inside.r, 8);
    EXPECT_EQ(0, outside.r);
    // A drag held past 300 ms keeps the overlay on: once the release has
    // taken the rectangle away, the view is still dimmed.
    EXPECT_TRUE(WaitUntil([&] { return ClientPixel(viewer, 450, 500).r < 20; }));
    WaitForPixel(300, 870, Rgb{0, 210, 0});
}

TEST_F(OverlayE2E, BackgroundButtonCyclesAndTheChoiceSurvivesARestart)
{
    MoveMouse(viewer, 700, 600);
    Wheel(-2);  // 0.6 of the fitted size: the background shows at the sides
    WaitForPixel(20, 486, Rgb{0, 0, 0});
    SwitchOverlayAt(700, 600, true);
    ClickBackgroundButton();
    WaitForPixel(20, 486, Rgb{66, 66, 66});  // grey 80, dimmed
    WaitOutLockout();
    ClickBackgroundButton();
    WaitForPixel(20, 486, Rgb{210, 210, 210});  // white, dimmed
    CloseAndWait();
    std::vector<unsigned char> settings = ReadFileBytes(SettingsFolder() + "/save_ex.dat");
    ASSERT_EQ(56000u, settings.size());
    EXPECT_EQ(2, ReadLittleInt(settings, 3));

    StartOnHalves();
    MoveMouse(viewer, 700, 600);
    Wheel(-2);
    WaitForPixel(20, 486, Rgb{255, 255, 255});
}

TEST_F(OverlayE2E, DoubleClickSwitchesToBorderlessMaximisedAndBack)
{
    int screenW, screenH;
    ScreenSize(&screenW, &screenH);
    int left, top;
    OuterOrigin(viewer, &left, &top);
    DoubleClickAt(viewer, 700, 600);
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        return w == screenW && h == screenH && !WindowIsDecorated(viewer);
    })) << w << "x" << h;
    WaitOutLockout();
    DoubleClickAt(viewer, 700, 600);
    int newLeft, newTop;
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        OuterOrigin(viewer, &newLeft, &newTop);
        return w == 1440 && h == 972 && WindowIsDecorated(viewer) && newLeft == left && newTop == top;
    })) << w << "x" << h << " at " << newLeft << "," << newTop;
}

}  // namespace
