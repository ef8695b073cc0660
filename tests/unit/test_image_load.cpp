/*
 * Tests how LoadCurrentImage decodes the current file-list entry through the fake kit and updates
 * the image handles, size and transparency flag. It also tests that the first successful load in a
 * framed window resizes the client height to the image's aspect and computes fitScale. The fixture
 * fixes the smallest display height at 1080 and the fake client size at 1200 x 700, so the client
 * width stays 1200 and the height cap is 972. The handle order checks show the previous image is
 * released before the next file is decoded with premultiplying turned off.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/image_load.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

class ImageLoadTest : public ViewerUnitTest {
protected:
    void SetUpState() override
    {
        gDisplays.smallestDisplayHeight = 1080;  // caps the first fit at 972
        // The reported client width, 1200, is the width that the first-fit resize keeps.
        FakeSetClientSize(1200, 700);
    }

    // Makes `path` the only entry; a size of 0 leaves it undecodable.
    void MakeCurrent(const char* path, int width, int height, int alphaClass = KitAlphaAbsent)
    {
        if (width > 0) FakeAddImageFile(path, FakeImageFile{width, height, alphaClass, {}});
        snprintf(gFiles.entries[0], PathBufferSize, "%s", path);
        gFiles.count = 1;
        gFiles.currentIndex = 0;
    }

    // The client-size requests made so far.
    std::vector<FakeCall> Resizes() { return FakeCallsNamed("ResizeWindow"); }
};

// The client height is 1200 * h / w, capped at 972; fitScale is that height over h. For 800 x 600:
// 1200 * 600 / 800 = 900 and 900 / 600 = 1.5. For 600 x 800: 1600 is capped to 972, and 972 / 800
// = 1.215. The side zone is 1200 / 5 = 240, and sizePollMs is set to 300 so that the next frame of
// any length polls the size.
TEST_F(ImageLoadTest, FirstImageSetsTheWindowHeightAndTheFit)
{
    struct Case {
        int width, height;
        int clientHeight;
        float fitScale;
    } cases[] = {
        {800, 600, 900, 1.5f},
        {600, 800, 972, 1.215f},  // 1600 capped at 0.9 of 1080
        {1, 3000000, 972, 972.0f / 3000000.0f},  // w x h needs more than 32 bits
    };
    for (const Case& c : cases) {
        // Clears the previous case's state so that each case is again a first load.
        ResetForNextRow();
        MakeCurrent("/p/a.png", c.width, c.height);

        LoadCurrentImage();

        std::vector<FakeCall> resizes = Resizes();
        ASSERT_EQ(1u, resizes.size()) << c.width << "x" << c.height;
        EXPECT_EQ((std::vector<double>{1200, double(c.clientHeight)}), resizes[0].args);
        EXPECT_EQ(1200, gWindow.clientWidth);
        EXPECT_EQ(c.clientHeight, gWindow.clientHeight);
        EXPECT_EQ(600, gWindow.centreX);
        EXPECT_EQ(c.clientHeight / 2, gWindow.centreY);
        EXPECT_EQ(240, gLayout.sideZoneWidth);
        EXPECT_FLOAT_EQ(c.fitScale, gView.fitScale);
        EXPECT_EQ(c.width, gImage.imageW);
        EXPECT_EQ(c.height, gImage.imageH);
        EXPECT_EQ(0, gImage.firstLoadFlag);
        EXPECT_EQ(300, gFramePacing.sizePollMs);
    }
}

// Later loads fit the current client without resizing: min(1000 / 600, 500 / 800) gives 0.625.
TEST_F(ImageLoadTest, OnlyTheFirstLoadResizes)
{
    MakeCurrent("/p/a.png", 800, 600);
    LoadCurrentImage();
    FakeSetClientSize(1000, 500);
    MakeCurrent("/p/b.png", 600, 800);

    LoadCurrentImage();

    EXPECT_EQ(1u, Resizes().size());
    EXPECT_EQ(1000, gWindow.clientWidth);
    EXPECT_EQ(500, gWindow.clientHeight);
    EXPECT_FLOAT_EQ(0.625f, gView.fitScale);
}

// Borderless mode ends the first fit without resizing, so switching back to framed later does not
// resize either.
TEST_F(ImageLoadTest, BorderlessFirstLoadEndsTheFittingWithoutResizing)
{
    gMode.windowMode = WindowModeBorderless;
    MakeCurrent("/p/a.png", 800, 600);
    LoadCurrentImage();
    EXPECT_TRUE(Resizes().empty());
    EXPECT_EQ(0, gImage.firstLoadFlag);

    gMode.windowMode = WindowModeFramed;
    MakeCurrent("/p/b.png", 600, 800);
    LoadCurrentImage();
    EXPECT_TRUE(Resizes().empty());
}

// A file that cannot be decoded leaves both handles at -1 and firstLoadFlag still 1. It leaves the
// geometry, fit, pan, side zone and poll timer unchanged and makes no size query. Premultiplying
// on load is still turned back on, and the next good load performs the first fit.
TEST_F(ImageLoadTest, FailedFirstLoadLeavesTheFitPendingAndStateUntouched)
{
    SetWindowGeometry(640, 480);
    gView.fitScale = 3.0f;
    gView.panX = 7;
    gView.panY = -4;
    gLayout.sideZoneWidth = 99;
    gFramePacing.sizePollMs = 12;
    MakeCurrent("/p/broken.png", 0, 0);

    LoadCurrentImage();

    EXPECT_EQ(-1, gImage.pixelBuffer);
    EXPECT_EQ(-1, gImage.drawableImage);
    EXPECT_EQ(1, gImage.firstLoadFlag);
    EXPECT_EQ(1, gImage.imageW);
    EXPECT_EQ(1, gImage.imageH);
    EXPECT_EQ(640, gWindow.clientWidth);
    EXPECT_EQ(320, gWindow.centreX);
    EXPECT_FLOAT_EQ(3.0f, gView.fitScale);
    EXPECT_EQ(7, gView.panX);
    EXPECT_EQ(-4, gView.panY);
    EXPECT_EQ(99, gLayout.sideZoneWidth);
    EXPECT_EQ(12, gFramePacing.sizePollMs);
    EXPECT_TRUE(Resizes().empty());
    EXPECT_TRUE(FakeCallsNamed("QueryClientSize").empty());
    EXPECT_EQ(1, FakePremultiplyOnLoad());

    MakeCurrent("/p/good.png", 800, 600);
    LoadCurrentImage();
    EXPECT_EQ(1u, Resizes().size());
    EXPECT_EQ(0, gImage.firstLoadFlag);
}

// The old handles are released even though the new file fails, so no handles remain. The previous
// size and transparency flag stay.
TEST_F(ImageLoadTest, FailedLoadReleasesThePreviousImageAndKeepsItsSize)
{
    MakeCurrent("/p/a.png", 800, 600, 3);
    LoadCurrentImage();
    MakeCurrent("/p/broken.png", 0, 0);

    LoadCurrentImage();

    EXPECT_EQ(-1, gImage.pixelBuffer);
    EXPECT_EQ(-1, gImage.drawableImage);
    EXPECT_EQ(0, FakeLiveHandleCount());
    EXPECT_EQ(800, gImage.imageW);
    EXPECT_EQ(600, gImage.imageH);
    EXPECT_EQ(1, gImage.transparencyFlag);
    EXPECT_EQ(1, FakePremultiplyOnLoad());
}

// The previous image and buffer are released first. The file is decoded with premultiplying off,
// its alpha is classified, and the image is created and premultiplied with a filter. The size is
// then read and premultiplying turned back on. The buffer is kept alongside the image, giving 2
// live handles.
TEST_F(ImageLoadTest, PreviousImageIsReleasedBeforeTheFileIsDecodedUnpremultiplied)
{
    MakeCurrent("/p/a.png", 800, 600);
    LoadCurrentImage();
    KitHandle oldImage = gImage.drawableImage;
    KitHandle oldBuffer = gImage.pixelBuffer;
    MakeCurrent("/p/b.png", 30, 20);
    FakeClearCalls();

    LoadCurrentImage();

    std::vector<std::string> expected = {
        "ReleaseHandle", "DeletePixelBuffer", "SetPremultiplyOnLoad", "LoadPixelBuffer",
        "ClassifyPixelAlpha", "CreateImageFromPixelBuffer", "ApplyImageFilter",
        "QueryImageSize", "SetPremultiplyOnLoad",
    };
    std::vector<std::string> names = FakeCallNames();
    names.resize(expected.size());
    EXPECT_EQ(expected, names);
    const std::vector<FakeCall>& calls = FakeCalls();
    EXPECT_EQ(oldImage, calls[0].args[0]);
    EXPECT_EQ(oldBuffer, calls[1].args[0]);
    EXPECT_EQ(0, calls[2].args[0]);
    EXPECT_EQ("/p/b.png", calls[3].text);
    EXPECT_EQ(gImage.drawableImage, calls[6].args[0]);
    EXPECT_EQ(KitFilterPremultiply, calls[6].args[1]);
    EXPECT_EQ(1, calls[8].args[0]);
    EXPECT_EQ(2, FakeLiveHandleCount());
    EXPECT_EQ(30, gImage.imageW);
}

// When creating the image fails, the buffer is kept and the first fit still runs, using the 1 x 1
// size: the height 1200 is capped to 972, and min(1200, 972) gives a fit of 972.
TEST_F(ImageLoadTest, ImageCreationFailureKeepsThePixelBuffer)
{
    MakeCurrent("/p/a.png", 800, 600);
    FakeFailNextImageCreation();

    LoadCurrentImage();

    EXPECT_EQ(-1, gImage.drawableImage);
    EXPECT_NE(-1, gImage.pixelBuffer);
    EXPECT_EQ(1, FakeLiveHandleCount());
    EXPECT_EQ(1, gImage.imageW);  // the size of no image yet
    EXPECT_EQ(1, gImage.imageH);
    EXPECT_EQ(0, gImage.firstLoadFlag);
    EXPECT_FLOAT_EQ(972.0f, gView.fitScale);  // 1 x 1 in a 1200 x 972 client
    EXPECT_EQ(1, FakePremultiplyOnLoad());

    MakeCurrent("/p/b.png", 30, 20);
    LoadCurrentImage();
    EXPECT_EQ(2, FakeLiveHandleCount());  // the lone buffer was deleted
}

// Only KitAlphaAbsent clears the flag; every other class, including an unknown -1, sets it.
TEST_F(ImageLoadTest, TransparencyFlagIsOneUnlessThereIsNoAlphaChannel)
{
    struct Case {
        int alphaClass;
        int flag;
    } cases[] = {{KitAlphaAbsent, 0}, {KitAlphaOpaque, 1}, {KitAlphaCutOut, 1}, {KitAlphaPartial, 1}, {-1, 1}};
    for (const Case& c : cases) {
        // Starting from the opposite value shows that each load writes the flag.
        gImage.transparencyFlag = 1 - c.flag;
        // A distinct path per case keeps each fake file separate.
        MakeCurrent(("/p/" + std::to_string(c.alphaClass + 1) + ".png").c_str(), 8, 8,
                    c.alphaClass);
        LoadCurrentImage();
        EXPECT_EQ(c.flag, gImage.transparencyFlag) << c.alphaClass;
    }
}

}  // namespace
