// The real program on the test display: start-up, the version label, closing
// and what it remembers of its window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "harness.h"

namespace {

class StartupE2E : public ViewerTest {};

bool IsWhite(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

TEST_F(StartupE2E, OpensTitledAtThreeQuartersOfTheDisplayWithTheLabelAtTheCentre)
{
    Start();
    WaitForTitle("Pixavel v301");
    int screenW, screenH, w, h;
    ScreenSize(&screenW, &screenH);
    ClientSize(viewer, &w, &h);
    EXPECT_EQ(screenW * 3 / 4, w);
    EXPECT_EQ(screenH * 3 / 4, h);
    EXPECT_TRUE(WindowIsDecorated(viewer));

    // "TEST VERSION" in white over its black shadow, centred, its top about
    // 12 pixels above the centre; the rest stays the black background.
    int cx = w / 2, cy = h / 2;
    std::vector<uint32_t> pixels;
    long whiteCount = 0, whiteXSum = 0, whiteOutside = 0;
    ASSERT_TRUE(WaitUntil([&] {
        pixels = ClientPixels(viewer, &w, &h);
        whiteCount = whiteXSum = whiteOutside = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                if (!IsWhite(pixels[static_cast<size_t>(y) * w + x])) continue;
                bool inLabel = y >= cy - 14 && y <= cy + 14 && x >= cx - 90 && x <= cx + 90;
                if (inLabel) {
                    whiteCount++;
                    whiteXSum += x;
                } else {
                    whiteOutside++;
                }
            }
        return whiteCount > 100;
    }));
    EXPECT_EQ(0, whiteOutside);
    EXPECT_NEAR(cx - 1, static_cast<double>(whiteXSum) / whiteCount, 6.0);
    // The shadow: below and right of a white pixel lies a black one somewhere.
    bool shadowSeen = false;
    for (int y = cy - 14; y < cy + 14 && !shadowSeen; y++)
        for (int x = cx - 90; x < cx + 90; x++)
            if (IsWhite(pixels[static_cast<size_t>(y) * w + x]) && !IsWhite(pixels[static_cast<size_t>(y + 1) * w + x + 1]) &&
                (pixels[static_cast<size_t>(y + 1) * w + x + 1] & 0xFFFFFF) < 0x101010) {
                shadowSeen = true;
                break;
            }
    EXPECT_TRUE(shadowSeen);
}

TEST_F(StartupE2E, ClosingWritesBothFilesAndTheNextStartComesBackThere)
{
    WriteWindowFile(0, 800, 600, 150, 120);
    Start();
    int w, h, left, top;
    ASSERT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        OuterOrigin(viewer, &left, &top);
        return w == 800 && h == 600 && left == 150 && top == 120;
    })) << w << "x" << h << " at " << left << "," << top;
    // The label stands at the centre once the viewer has read the client
    // size it saves.
    ASSERT_TRUE(WaitUntil([&] { return VersionLabelShown(viewer); }));

    CloseAndWait();

    std::vector<unsigned char> settings = ReadFileBytes(SettingsFolder() + "/save_ex.dat");
    std::vector<unsigned char> window = ReadFileBytes(SettingsFolder() + "/ww_save.dat");
    ASSERT_EQ(56000u, settings.size());
    ASSERT_EQ(1000u, window.size());
    EXPECT_EQ(0, ReadLittleInt(window, 0));
    EXPECT_EQ(800, ReadLittleInt(window, 1));
    EXPECT_EQ(600, ReadLittleInt(window, 2));
    EXPECT_EQ(150, ReadLittleInt(window, 3));
    EXPECT_EQ(120, ReadLittleInt(window, 4));
    EXPECT_EQ(0x5A, window[999]);

    // The saved place round-trips.
    Start();
    ASSERT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        OuterOrigin(viewer, &left, &top);
        return w == 800 && h == 600 && left == 150 && top == 120;
    })) << w << "x" << h << " at " << left << "," << top;
}

TEST_F(StartupE2E, WindowFileWithModeOneStartsBorderlessAndMaximised)
{
    WriteWindowFile(1, 800, 600, 150, 120);
    Start();
    int screenW, screenH, w = 0, h = 0;
    ScreenSize(&screenW, &screenH);
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        return w == screenW && h == screenH && !WindowIsDecorated(viewer);
    })) << w << "x" << h;
}

TEST_F(StartupE2E, TerminationSignalEndsWithoutWritingAnything)
{
    Start();
    ASSERT_TRUE(WaitUntil([&] { return VersionLabelShown(viewer); }));
    kill(viewer.pid, SIGTERM);
    ASSERT_TRUE(WaitForExit(viewer));
    EXPECT_EQ(0, viewer.exitCode);
    struct stat info;
    EXPECT_NE(0, stat((SettingsFolder() + "/save_ex.dat").c_str(), &info));
    EXPECT_NE(0, stat((SettingsFolder() + "/ww_save.dat").c_str(), &info));
}

}  // namespace
