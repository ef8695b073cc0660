// The inspection overlay and the double-click window switch, driven by real X
// input on the real program.
#include <gtest/gtest.h>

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

    void StartOnHalves()
    {
        Start({images.path + "/halves.png"});
        WaitForTitle("halves");
        ASSERT_TRUE(WaitUntil([&] {
            ClientSize(viewer, &w, &h);
            return w == 1440 && h == 972;
        })) << "these tests expect a 1920 x 1080 display; client " << w << "x" << h;
        SleepMs(400);
    }

    void ToggleOverlayAt(int x, int y)
    {
        ClickAt(viewer, x, y, 3);
        SleepMs(400);  // past the lock-out the switch sets
    }

    void ClickButton(double widthShare)
    {
        ClickAt(viewer, static_cast<int>(w * widthShare), h - 10);
        SleepMs(400);
    }

    void ClickBackgroundButton()
    {
        ClickAt(viewer, w - 40, h - 10);
        SleepMs(400);
    }
};

bool IsCursorRed(Rgb seen) { return seen.r > 150 && seen.g < 60; }

TEST_F(OverlayE2E, RightClickDimsTheViewAndASecondShortOneEndsIt)
{
    WaitForPixel(300, 700, Rgb{0, 255, 0});
    ToggleOverlayAt(1300, 900);
    WaitForPixel(300, 700, Rgb{0, 210, 0});  // 255 x 210 / 255
    WaitForPixel(1000, 700, Rgb{0, 0, 210});
    ToggleOverlayAt(1300, 900);
    WaitForPixel(300, 700, Rgb{0, 255, 0});
}

TEST_F(OverlayE2E, CursorLinesPassThroughThePointerAndTheGridShowsAtThisScale)
{
    ToggleOverlayAt(500, 600);
    MoveMouse(viewer, 500, 600);
    // The red column and row lie on the pixel boundary nearest the pointer,
    // within half a drawn pixel (81) of it.
    EXPECT_TRUE(WaitUntil([&] {
        for (int x = 500 - 81; x <= 500 + 81; x++)
            if (IsCursorRed(ClientPixel(viewer, x, 100))) return true;
        return false;
    }));
    EXPECT_TRUE(WaitUntil([&] {
        for (int y = 600 - 81; y <= 600 + 81; y++)
            if (IsCursorRed(ClientPixel(viewer, 1200, y))) return true;
        return false;
    }));
    // At 162 screen pixels an image pixel the grid is drawn: a lighter line
    // on the boundary x = 234, none inside the pixel.
    EXPECT_GT(ClientPixel(viewer, 234, 700).r, 80);
    EXPECT_EQ(0, ClientPixel(viewer, 300, 700).r);
}

TEST_F(OverlayE2E, FlipMirrorsAndTurnTurnsTheImage)
{
    ToggleOverlayAt(1300, 900);
    ClickButton(0.35);  // "FLIP"
    WaitForPixel(300, 700, Rgb{0, 0, 210});
    WaitForPixel(1000, 700, Rgb{0, 210, 0});
    ClickButton(0.65);  // "TURN->": a quarter clockwise about the centre
    WaitForPixel(760, 150, Rgb{0, 0, 210});   // the left half is now on top
    WaitForPixel(760, 850, Rgb{0, 210, 0});
    WaitForPixel(100, 486, Rgb{0, 0, 0});     // the turned image is narrower
}

TEST_F(OverlayE2E, RightDragDrawsTheMeasuringRectangle)
{
    ToggleOverlayAt(1300, 900);
    MoveMouse(viewer, 250, 250);
    SleepMs(100);
    ButtonDown(3);
    for (int i = 1; i <= 10; i++) {
        SleepMs(30);
        MoveMouse(viewer, 250 + 40 * i, 250 + 45 * i);
    }
    SleepMs(300);
    // Red at opacity 50 over the dimmed green inside, nothing outside.
    Rgb inside = ClientPixel(viewer, 450, 500);
    Rgb outside = ClientPixel(viewer, 1000, 200);
    ButtonUp(3);
    EXPECT_NEAR(50, inside.r, 8);
    EXPECT_EQ(0, outside.r);
    SleepMs(100);
    // A drag held past 300 ms keeps the overlay on.
    WaitForPixel(300, 870, Rgb{0, 210, 0});
}

TEST_F(OverlayE2E, BackgroundButtonCyclesAndTheChoiceSurvivesARestart)
{
    MoveMouse(viewer, 700, 600);
    Wheel(-2);  // 0.6 of the fitted size: the background shows at the sides
    WaitForPixel(20, 486, Rgb{0, 0, 0});
    ToggleOverlayAt(700, 600);
    ClickBackgroundButton();
    WaitForPixel(20, 486, Rgb{66, 66, 66});  // grey 80, dimmed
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
    MoveMouse(viewer, 700, 600);
    SleepMs(100);
    DoubleClick();
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        return w == screenW && h == screenH && !WindowIsDecorated(viewer);
    })) << w << "x" << h;
    SleepMs(400);
    MoveMouse(viewer, 700, 600);
    SleepMs(100);
    DoubleClick();
    int newLeft, newTop;
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        OuterOrigin(viewer, &newLeft, &newTop);
        return w == 1440 && h == 972 && WindowIsDecorated(viewer) && newLeft == left && newTop == top;
    })) << w << "x" << h << " at " << newLeft << "," << newTop;
}

}  // namespace
