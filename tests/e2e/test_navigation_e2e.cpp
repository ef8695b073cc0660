// Stepping, zooming, panning, sampling and the bookmark, driven by real X
// input on the real program.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include "harness.h"
#include "slow_load.h"

namespace {

// An 8 x 6 image whose every pixel has its own colour.
uint32_t CellColor(int x, int y) { return (static_cast<uint32_t>(30 + x * 28) << 16) | ((30 + y * 36) << 8) | 200; }
Rgb CellRgb(int x, int y) { return RgbOf(CellColor(x, y)); }

class NavigationE2E : public ViewerTest {
protected:
    void SetUp() override { WriteThreeSolidPngs(images.path); }

    // Starts on `name` and waits out the start-up lock-out.
    void StartOn(const std::string& name)
    {
        Start({images.path + "/" + name + ".png"});
        WaitForTitle(name);
        WaitOutLockout();
    }

    // Whether the side controls show: the bookmark marker's white ring (at
    // opacity 200) in the top-left corner, on the black margin beside the
    // image.
    bool ControlsShown()
    {
        for (uint32_t p : ClientRegion(viewer, 1, 10, 20, 1))
            if (((p >> 8) & 0xFF) > 150) return true;
        return false;
    }
};

TEST_F(NavigationE2E, ArrowKeysStepThroughTheFolderInARing)
{
    StartOn("a");
    PressKey("Right");
    WaitForTitle("c");
    WaitOutLockout();
    PressKey("Right");
    WaitForTitle("B");  // past the last entry: the first
    WaitOutLockout();
    PressKey("Left");
    WaitForTitle("c");  // before the first: the last
}

TEST_F(NavigationE2E, HeldArrowKeyRepeatsAboutEvery210Milliseconds)
{
    ScratchFolder many;
    for (int i = 0; i < 20; i++) {
        char name[32];
        snprintf(name, sizeof name, "/n%02d.png", i);
        WriteSolidPng(many.path + name, 16, 12, Rgb{i * 10, i * 10, i * 10});
    }
    Start({many.path + "/n00.png"});
    WaitForTitle("n00");
    WaitOutLockout();
    const int kOneSecondMs = 1000;
    KeyDown("Right");
    KeyUp("Right", kOneSecondMs);
    // The controls a later move into the left fifth brings show on a frame
    // that has read the key's release: no step is still to come.
    int w, h;
    ClientSize(viewer, &w, &h);
    MoveMouse(viewer, 40, h / 2);
    ASSERT_TRUE(WaitUntil([&] { return ControlsShown(); }));
    // Steps at 0 ms and then every ~217 ms (13 frames of lock-out) in one
    // second: five; allow one either way for a loaded machine.
    std::string title = WindowTitle(viewer);
    int reached = atoi(title.c_str() + 1);
    EXPECT_GE(reached, 4) << title;
    EXPECT_LE(reached, 6) << title;
}

TEST_F(NavigationE2E, ClickInTheLeftFifthStepsBack)
{
    StartOn("a");
    int w, h;
    ClientSize(viewer, &w, &h);
    ClickAt(viewer, 30, h / 2);
    WaitForTitle("B");
}

// Two taps of the right arrow 300 ms apart, the first stepping to a picture
// that takes a second to load: the second tap, made while it loads, is a
// step of its own once the load is done, and no more.
TEST_F(NavigationE2E, TwoTapsWhileTheFirstStepLoadsStepTwice)
{
    WriteSolidPng(images / "01.png", 64, 48, Red);
    WriteSlowPng(images / "02.png", 1000, Green);
    WriteSolidPng(images / "03.png", 64, 48, Blue);
    WriteSolidPng(images / "04.png", 64, 48, Red);
    StartOn("01");
    const int kTapMs = 80, kTapsApartMs = 300;
    PlaySequence({{"key", "Right", true, 0},
                  {"key", "Right", false, kTapMs},
                  {"key", "Right", true, kTapsApartMs - kTapMs},
                  {"key", "Right", false, kTapMs}});
    ASSERT_EQ("01", WindowTitle(viewer)) << "the second tap came after the load";
    WaitForTitle("03");
    WaitOutLockout();
    EXPECT_EQ("03", WindowTitle(viewer)) << "a step nobody made";
}

// Two single clicks made while a large image loads reach the viewer after
// the load, all at once. Read a frame apart they would be a double click
// and switch the window to borderless maximised.
TEST_F(NavigationE2E, TwoClicksDuringASlowLoadAreNoDoubleClick)
{
    // The key press and the clicks take about 0.6 s.
    WriteSlowPng(images / "c.png", 1500, Green);
    StartOn("a");
    int w, h;
    ClientSize(viewer, &w, &h);
    ASSERT_TRUE(WindowIsDecorated(viewer));
    MoveMouse(viewer, w / 2, h / 2);
    const int kClicksApartMs = 400;
    PressKey("Right");
    ClickTwice(kClicksApartMs - kPressHoldMs);
    ASSERT_EQ("a", WindowTitle(viewer)) << "the clicks came after the load";
    WaitForTitle("c");
    WaitForPixel(w / 2, h / 4, Green);
    WaitOutLockout();
    int shownW, shownH;
    ClientSize(viewer, &shownW, &shownH);
    EXPECT_EQ(w, shownW);
    EXPECT_EQ(h, shownH);
    EXPECT_TRUE(WindowIsDecorated(viewer));

    // A double click still switches, from the framed window: had the two
    // clicks switched it, this one would switch it back.
    int screenW, screenH;
    ScreenSize(&screenW, &screenH);
    DoubleClickAt(viewer, w / 2, h / 2);
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &shownW, &shownH);
        return shownW == screenW && shownH == screenH && !WindowIsDecorated(viewer);
    })) << shownW << "x" << shownH;
}

// One click in the left fifth that lands at the end of a long pass, the
// load of the picture the right arrow stepped to, steps back once and never
// repeats: the viewer counts a button read down as held for the whole pass
// before the read, and a press near the end of a long pass was held for a
// moment of it only. The click is made when the viewer has 60, then 30 ms
// of decoding left, so it lands within about the last tenth of a second.
// The loads are asked to last 0.4 s and 1 s (here they take 0.7 to 1.7
// times what is asked): a click that ends before the arrow's own lock-out
// runs out is rightly not a step, so the shorter load still outlasts it.
TEST_F(NavigationE2E, ClickAtTheEndOfALoadStepsBackOnce)
{
    // The arrow's 210 ms lock-out counts from the pass that reads the
    // press, up to a frame after it, and runs out up to a frame late.
    const int kStepLockoutMs = 250;
    const int kClickMs = 100;
    StartOn("a");
    int w, h;
    ClientSize(viewer, &w, &h);
    MoveMouse(viewer, 30, h / 2);
    const std::string slow = images / "c.png";
    for (int loadMs : {400, 1000}) {
        WriteSlowPng(slow, loadMs, Green);
        for (int decodeMsLeft : {60, 30}) {
            SCOPED_TRACE("a load of " + std::to_string(loadMs) + " ms, the click with " +
                         std::to_string(decodeMsLeft) + " ms of it left");
            const long long bytesBefore = BytesReadBy(viewer);
            const unsigned long stepAt = PlaySequence({{"key", "Right", true, 0}, {"key", "Right", false, 80}});
            ASSERT_TRUE(WaitForDecodeLeft(viewer, bytesBefore, slow, decodeMsLeft));
            const unsigned long pressAt =
                PlaySequence({{"mouse", "1", true, 0}, {"mouse", "1", false, kClickMs}});
            unsigned long loadedAt = 0;
            ASSERT_TRUE(WaitForTitleChange(viewer, stepAt, &loadedAt));
            const int pressAfterStep = static_cast<int32_t>(pressAt - stepAt);
            const int loadedAfterPress = static_cast<int32_t>(loadedAt - pressAt);
            SCOPED_TRACE("the press came " + std::to_string(pressAfterStep) + " ms after the step and " +
                         std::to_string(loadedAfterPress) + " ms before the load's end");
            ASSERT_GT(loadedAfterPress, 0) << "the press came after the load";
            ASSERT_GT(pressAfterStep + kClickMs, kStepLockoutMs) << "the click ended within the arrow's lock-out";
            WaitForTitle("a");
            // A repeat would come once the lock-out of the step back ran out.
            WaitOutLockout();
            WaitOutLockout();
            ASSERT_EQ("a", WindowTitle(viewer)) << "one step back, no more";
        }
    }
}

class ZoomE2E : public ViewerTest {
protected:
    // The 8 x 6 image fills a 1440 x 972 client area at 162 pixels a pixel:
    // column i spans x = 72 + 162 i .. 72 + 162 (i + 1), row j spans 162 j.
    void SetUp() override
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 8; x++) pixels.push_back(CellColor(x, y));
        WritePng(images.path + "/cells.png", 8, 6, pixels);
        Start({images.path + "/cells.png"});
        WaitForTitle("cells");
        ASSERT_NO_FATAL_FAILURE(WaitForEightBySixFilled(CellRgb(0, 0), CellRgb(7, 5)));
    }
};

TEST_F(ZoomE2E, WheelEnlargesAboutThePixelUnderThePointerAndDragPans)
{
    MoveMouse(viewer, 902, 400);  // in cell (5, 2), near its left edge
    WaitForPixel(902, 400, CellRgb(5, 2));
    WaitForPixel(1102, 400, CellRgb(6, 2));
    Wheel(5);  // 1.0 -> 2.0: cell 5 keeps its left edge at 882 and doubles
    WaitForPixel(902, 400, CellRgb(5, 2));
    WaitForPixel(1102, 400, CellRgb(5, 2));
    WaitForPixel(870, 400, CellRgb(4, 2));

    Drag(viewer, 1, 902, 400, 1002, 400);  // the image follows by 100 pixels
    WaitForPixel(930, 400, CellRgb(4, 2));
    WaitForPixel(1002, 400, CellRgb(5, 2));
}

TEST_F(ZoomE2E, MiddleButtonSwitchesNearestAndBilinearAndTheChoiceIsSaved)
{
    // Across the edge between cells 5 and 6 (x = 1044), nearest sampling
    // shows only the two cells' colours; bilinear shows colours between.
    auto blendedAcrossEdge = [&]() {
        for (int x = 1030; x < 1058; x++) {
            Rgb seen = ClientPixel(viewer, x, 400);
            if (!ColorNear(seen, CellRgb(5, 2), 1) && !ColorNear(seen, CellRgb(6, 2), 1)) return true;
        }
        return false;
    };
    MoveMouse(viewer, 700, 700);
    EXPECT_FALSE(blendedAcrossEdge());
    PressButton(2);
    EXPECT_TRUE(WaitUntil(blendedAcrossEdge, 3000));
    PressButton(2);
    EXPECT_TRUE(WaitUntil([&] { return !blendedAcrossEdge(); }, 3000));
    PressButton(2);
    EXPECT_TRUE(WaitUntil(blendedAcrossEdge, 3000));
    CloseAndWait();
    std::vector<unsigned char> settings = ReadFileBytes(SettingsFolder() + "/save_ex.dat");
    ASSERT_EQ(56000u, settings.size());
    EXPECT_EQ(1, ReadLittleInt(settings, 1));
}

TEST_F(NavigationE2E, MarkerBookmarksTheFileAndTheLabelReopensItAfterARestart)
{
    StartOn("a");
    int w, h;
    ClientSize(viewer, &w, &h);
    MoveMouse(viewer, 40, h / 2);  // into the left fifth: the controls show
    EXPECT_TRUE(WaitUntil([&] { return ControlsShown(); }));
    ClickAt(viewer, 10, 10);
    // The marker fills red (at opacity 200 over the red image: still red).
    EXPECT_TRUE(WaitUntil([&] {
        Rgb seen = ClientPixel(viewer, 10, 10);
        return seen.r > 150 && seen.g < 60 && seen.b < 60;
    }));
    WaitOutLockout();
    PressKey("Right");  // away from the bookmark: the marker is a ring again
    WaitForTitle("c");
    CloseAndWait();

    Start({images.path + "/c.png"});
    WaitForTitle("c");
    WaitOutLockout();
    ClientSize(viewer, &w, &h);
    MoveMouse(viewer, w - 30, h / 2);
    // "BOOKMARK" stands white at the top right while the pointer is in the
    // right fifth.
    EXPECT_TRUE(WaitUntil([&] {
        for (int x = w - 120; x < w; x++)
            for (int y = 2; y < 20; y++) {
                Rgb seen = ClientPixel(viewer, x, y);
                if (seen.r > 240 && seen.g > 240 && seen.b > 240) return true;
            }
        return false;
    }));
    ClickAt(viewer, w - 30, 10);
    WaitForTitle("a");
}

}  // namespace
