// The real program opening images from its command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.h"

namespace {

class OpeningE2E : public ViewerTest {
protected:
    void SetUp() override { WriteThreeSolidPngs(images.path); }

    // A point of the image clear of the version label.
    void ExpectShown(Rgb color)
    {
        int w, h;
        ClientSize(viewer, &w, &h);
        WaitForPixel(w / 2 + 100, h / 2 + 60, color);
    }
};

TEST_F(OpeningE2E, ImageOnTheCommandLineIsShownTitledAndFitsTheWindowHeight)
{
    Start({images.path + "/a.png"});
    WaitForTitle("a");
    ExpectShown(Red);
    // The first image sets the height to its proportions (64:48 at 3/4 of the
    // display's width), capped at 0.9 of the display's height.
    int screenW, screenH, w, h;
    ScreenSize(&screenW, &screenH);
    int expectedW = screenW * 3 / 4;
    int expectedH = expectedW * 48 / 64;
    if (expectedH > static_cast<int>(0.9 * screenH)) expectedH = static_cast<int>(0.9 * screenH);
    EXPECT_TRUE(WaitUntil([&] {
        ClientSize(viewer, &w, &h);
        return w == expectedW && h == expectedH;
    })) << w << "x" << h;
}

TEST_F(OpeningE2E, RelativePathOpensFromWhereTheUserStartedIt)
{
    Start({"c.png"}, images.path);
    WaitForTitle("c");
    ExpectShown(Green);
}

TEST_F(OpeningE2E, FolderOnTheCommandLineShowsItsFirstImageInByteOrder)
{
    Start({images.path});
    WaitForTitle("B");
    ExpectShown(Blue);
}

TEST_F(OpeningE2E, ShortcutOnTheCommandLineOpensItsTarget)
{
    // The link's relative path is ..\images\b.png, taken from its own folder.
    ScratchFolder place;
    mkdir((place.path + "/links").c_str(), 0700);
    mkdir((place.path + "/images").c_str(), 0700);
    WriteSolidPng(place.path + "/images/b.png", 64, 48, Green);
    WriteSolidPng(place.path + "/images/a.png", 64, 48, Red);
    WriteFileBytes(place.path + "/links/b.lnk", ReadFileBytes(std::string(PIXAVEL_FIXTURES) + "/links/b.lnk"));
    Start({place.path + "/links/b.lnk"});
    WaitForTitle("b");
    ExpectShown(Green);
}

TEST_F(OpeningE2E, DamagedImageShowsTheBackgroundAndTheViewerGoesOn)
{
    WriteFileBytes(images.path + "/broken.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0});
    Start({images.path + "/broken.png"});
    WaitForTitle("broken");
    ExpectShown(Rgb{0, 0, 0});
    EXPECT_TRUE(WaitUntil([&] { return VersionLabelShown(viewer); }));
    CloseAndWait();
}

}  // namespace
