// Drawing through the real renderer, read back pixel by pixel: rectangle
// edges, the premultiplied blend, clipped one-pixel lines, circles,
// smooth triangles and the batching of the frame's list.
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_state.h"
#include "tests/platform/sdl_test_support.h"

namespace {

const uint32_t kBlack = 0xFF000000;

class SdlDrawTest : public SdlKitTest {};

// How many pixels of a read-back area are not black.
int CountLit(const std::vector<uint32_t>& pixels)
{
    int lit = 0;
    for (uint32_t pixel : pixels) lit += (pixel & 0xFFFFFF) != 0;
    return lit;
}

TEST_F(SdlDrawTest, FilledRectangleCoversCornersInEitherOrderFarEdgesExclusive)
{
    struct Corners {
        int x1, y1, x2, y2;
    };
    const Corners orders[] = {{10, 20, 30, 25}, {30, 25, 10, 20}, {30, 20, 10, 25}, {10, 25, 30, 20}};
    for (const Corners& c : orders) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        ClearTargetScreen();
        ASSERT_EQ(0, DrawRectangle(c.x1, c.y1, c.x2, c.y2, MakeColor(255, 0, 0), 1));
        const std::vector<uint32_t> area = ReadFrame(8, 18, 24, 9);  // x 8..31, y 18..26
        for (int y = 18; y <= 26; y++) {
            for (int x = 8; x <= 31; x++) {
                const bool inside = x >= 10 && x < 30 && y >= 20 && y < 25;
                EXPECT_EQ(inside ? 0xFFFF0000u : kBlack, area[(size_t)(y - 18) * 24 + (x - 8)])
                    << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(SdlDrawTest, RectangleOutlineIsOnePixelAndEvenAtTranslucentCorners)
{
    SetBlend(KitBlendPremultiplied, 200);
    ASSERT_EQ(0, DrawRectangle(40, 30, 50, 36, MakeColor(255, 255, 255), 0));
    const std::vector<uint32_t> area = ReadFrame(38, 28, 14, 10);  // x 38..51, y 28..37
    for (int y = 28; y <= 37; y++) {
        for (int x = 38; x <= 51; x++) {
            const bool inside = x >= 40 && x < 50 && y >= 30 && y < 36;
            const bool edge = inside && (x == 40 || x == 49 || y == 30 || y == 35);
            EXPECT_EQ(edge ? 200 : 0, RedOf(area[(size_t)(y - 28) * 14 + (x - 38)])) << "at " << x << "," << y;
        }
    }
}

TEST_F(SdlDrawTest, RectangleOutlineOfOneColumnOrRowDrawsEachPixelOnce)
{
    SetBlend(KitBlendPremultiplied, 100);
    DrawRectangle(5, 5, 6, 9, MakeColor(255, 255, 255), 0);   // one column
    DrawRectangle(8, 5, 14, 6, MakeColor(255, 255, 255), 0);  // one row
    DrawRectangle(20, 5, 20, 9, MakeColor(255, 255, 255), 0); // empty
    const std::vector<uint32_t> area = ReadFrame(0, 0, 24, 12);
    int lit = 0;
    for (uint32_t pixel : area) {
        if (RedOf(pixel) == 0) continue;
        EXPECT_EQ(100, RedOf(pixel));
        lit++;
    }
    EXPECT_EQ(4 + 6, lit);
}

TEST_F(SdlDrawTest, PremultipliedBlendScalesByOpacity)
{
    struct Case {
        int under, over, opacity, expected;
    };
    // White at 200 over black, black at 45 over white, grey at 128 over grey.
    const Case cases[] = {{0, 255, 200, 200}, {255, 0, 45, 210}, {80, 80, 128, 80}, {255, 255, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.over << " at " << c.opacity << " over " << c.under);
        ClearTargetScreen();
        SetBlend(KitBlendPremultiplied, 255);
        DrawRectangle(0, 0, 8, 8, MakeColor(c.under, c.under, c.under), 1);
        SetBlend(KitBlendPremultiplied, c.opacity);
        DrawRectangle(0, 0, 8, 8, MakeColor(c.over, c.over, c.over), 1);
        const uint32_t pixel = ReadFramePixel(4, 4);
        EXPECT_EQ(c.expected, RedOf(pixel));
        EXPECT_EQ(c.expected, BlueOf(pixel));
    }
}

TEST_F(SdlDrawTest, LineCoversStartUpToEndInAnyDirection)
{
    struct Case {
        int x1, y1, x2, y2;
        int firstX, lastX, y;  // the lit run on one row
    };
    const Case cases[] = {{5, 5, 15, 5, 5, 14, 5}, {15, 6, 5, 6, 6, 15, 6}};
    for (const Case& c : cases) {
        ClearTargetScreen();
        DrawLineSegment(c.x1, c.y1, c.x2, c.y2, MakeColor(255, 255, 255), 1);
        const std::vector<uint32_t> area = ReadFrame(0, 0, 20, 10);
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 20; x++) {
                const bool lit = y == c.y && x >= c.firstX && x <= c.lastX;
                EXPECT_EQ(lit ? 255 : 0, RedOf(area[(size_t)y * 20 + x])) << "at " << x << "," << y;
            }
        }
    }
}

TEST_F(SdlDrawTest, DiagonalLineHasExactlyOnePixelPerStep)
{
    SetBlend(KitBlendPremultiplied, 120);  // a pixel drawn twice would read brighter
    DrawLineSegment(2, 3, 40, 17, MakeColor(255, 255, 255), 1);  // mostly along x
    DrawLineSegment(60, 2, 52, 30, MakeColor(255, 255, 255), 1); // mostly along y, upward x
    const std::vector<uint32_t> area = ReadFrame(0, 0, 70, 32);
    for (int x = 0; x < 50; x++) {
        int lit = 0;
        for (int y = 0; y < 32; y++) {
            const int red = RedOf(area[(size_t)y * 70 + x]);
            EXPECT_TRUE(red == 0 || red == 120) << x << "," << y;
            lit += red != 0;
        }
        EXPECT_EQ(x >= 2 && x < 40 ? 1 : 0, lit) << "column " << x;
    }
    for (int y = 0; y < 32; y++) {
        int lit = 0;
        for (int x = 50; x < 70; x++) lit += RedOf(area[(size_t)y * 70 + x]) != 0;
        EXPECT_EQ(y >= 2 && y < 30 ? 1 : 0, lit) << "row " << y;
    }
    EXPECT_NE(0, RedOf(area[3 * 70 + 2]));  // the start pixel
}

TEST_F(SdlDrawTest, LinesFarOutsideAreClippedToTheTarget)
{
    DrawLineSegment(-2000000000, 50, 2000000000, 50, MakeColor(255, 255, 255), 1);
    DrawLineSegment(100, -2000000000, 100, 2000000000, MakeColor(0, 255, 0), 1);
    DrawLineSegment(-5000, 10000, 10000, 10000, MakeColor(0, 0, 255), 1);  // wholly below
    const std::vector<uint32_t> row = ReadFrame(0, 50, kTestClientWidth, 1);
    for (int x = 0; x < kTestClientWidth; x++) {
        if (x == 100) continue;  // where the green line crosses
        ASSERT_EQ(0xFFFFFFFFu, row[(size_t)x]) << "x " << x;
    }
    const std::vector<uint32_t> column = ReadFrame(100, 0, 1, kTestClientHeight);
    for (int y = 0; y < kTestClientHeight; y++) {
        if (y == 50) continue;
        ASSERT_EQ(0xFF00FF00u, column[(size_t)y]) << "y " << y;
    }
    for (uint32_t pixel : ReadFrame(0, kTestClientHeight - 1, kTestClientWidth, 1)) {
        ASSERT_EQ(0, BlueOf(pixel));  // the line wholly below draws nothing
    }
}

TEST_F(SdlDrawTest, DiagonalLineFromFarOutsideStaysOnItsCourse)
{
    // The line y = x / 2 from far up-left: inside the window it must light
    // the same pixels as the part of it that starts inside.
    DrawLineSegment(-200000, -100000, 400, 200, MakeColor(255, 255, 255), 1);
    const std::vector<uint32_t> clipped = ReadFrame(0, 0, 420, 210);
    ClearTargetScreen();
    DrawLineSegment(0, 0, 400, 200, MakeColor(255, 255, 255), 1);
    const std::vector<uint32_t> inside = ReadFrame(0, 0, 420, 210);
    EXPECT_EQ(400, CountLit(inside));
    EXPECT_EQ(inside, clipped);
}

TEST_F(SdlDrawTest, CircleRingLeavesItsMiddleEmptyWhileDiscFillsIt)
{
    DrawCircle(20, 20, 7, MakeColor(255, 255, 255), 0, 4);
    const std::vector<uint32_t> ring = ReadFrame(0, 0, 40, 40);
    auto at = [](const std::vector<uint32_t>& area, int x, int y) { return RedOf(area[(size_t)y * 40 + x]); };
    EXPECT_EQ(0, at(ring, 20, 20));
    EXPECT_EQ(0, at(ring, 24, 20));   // 4 from the centre: inside the ring's hole
    EXPECT_EQ(255, at(ring, 27, 20)); // on the radius
    EXPECT_EQ(255, at(ring, 20, 13));
    EXPECT_EQ(0, at(ring, 31, 20));   // beyond the ring's outer edge at 9
    ClearTargetScreen();
    DrawCircle(20, 20, 7, MakeColor(255, 255, 255), 1, 1);
    const std::vector<uint32_t> disc = ReadFrame(0, 0, 40, 40);
    EXPECT_EQ(255, at(disc, 20, 20));
    EXPECT_EQ(255, at(disc, 24, 20));
    EXPECT_EQ(255, at(disc, 20, 15));
    EXPECT_EQ(0, at(disc, 29, 20));
    const int edge = at(disc, 27, 20);  // the radius passes through this pixel's centre: a soft edge
    EXPECT_GT(edge, 40);
    EXPECT_LT(edge, 215);
    // The disc is round: its area is close to pi r squared.
    int covered = 0;
    for (uint32_t pixel : disc) covered += RedOf(pixel);
    EXPECT_NEAR(3.14159 * 49.0, covered / 255.0, 4.0);
}

TEST_F(SdlDrawTest, SmoothTriangleFillsInsideWithSoftEdges)
{
    DrawTriangleSmooth(10.0f, 10.0f, 50.0f, 10.0f, 10.0f, 50.0f, MakeColor(255, 255, 255), 1, 1.0f);
    const std::vector<uint32_t> area = ReadFrame(0, 0, 60, 60);
    auto at = [&](int x, int y) { return RedOf(area[(size_t)y * 60 + x]); };
    EXPECT_EQ(255, at(20, 20));
    EXPECT_EQ(0, at(40, 40));
    EXPECT_EQ(0, at(5, 20));
    // Pixels the slanted edge crosses are partly covered.
    int partial = 0;
    for (int x = 10; x < 50; x++) {
        const int value = at(x, 60 - x);  // the edge x + y = 60 runs through these centres
        partial += value > 0 && value < 255;
    }
    EXPECT_GT(partial, 20);
    // The whole covers the triangle's area, 800 pixels, within its edge.
    int covered = 0;
    for (uint32_t pixel : area) covered += RedOf(pixel);
    EXPECT_NEAR(800.0, covered / 255.0, 25.0);
}

TEST_F(SdlDrawTest, SmoothTriangleOutlineLeavesTheInsideEmpty)
{
    DrawTriangleSmooth(10.0f, 10.0f, 50.0f, 10.0f, 10.0f, 50.0f, MakeColor(255, 255, 255), 0, 1.0f);
    const std::vector<uint32_t> area = ReadFrame(0, 0, 60, 60);
    auto at = [&](int x, int y) { return RedOf(area[(size_t)y * 60 + x]); };
    EXPECT_EQ(0, at(20, 20));
    EXPECT_GT(at(30, 10), 200);  // on the top edge
    EXPECT_GT(at(10, 30), 200);  // on the left edge
    EXPECT_EQ(0, at(30, 13));
    // About one pixel wide: the perimeter's length in coverage.
    int covered = 0;
    for (uint32_t pixel : area) covered += RedOf(pixel);
    EXPECT_NEAR(40.0 + 40.0 + 56.6, covered / 255.0, 12.0);
}

TEST_F(SdlDrawTest, ConsecutiveLinesAndRectanglesOfOneColourShareOneCommand)
{
    for (int i = 0; i < 50; i++) DrawLineSegment(0, i, 100, i, MakeColor(255, 255, 255), 1);
    EXPECT_EQ(1, CountDrawCommandsForTest());
    DrawLineSegment(0, 60, 100, 60, MakeColor(255, 0, 0), 1);
    EXPECT_EQ(2, CountDrawCommandsForTest());
    for (int i = 0; i < 10; i++) DrawRectangle(0, 70 + 2 * i, 10, 71 + 2 * i, MakeColor(0, 0, 255), 1);
    EXPECT_EQ(3, CountDrawCommandsForTest());
    SetBlend(KitBlendPremultiplied, 128);  // another opacity is another colour
    DrawRectangle(0, 100, 10, 101, MakeColor(0, 0, 255), 1);
    EXPECT_EQ(4, CountDrawCommandsForTest());
    DrawCircle(50, 150, 5, MakeColor(0, 0, 255), 1, 1);
    DrawTriangleSmooth(60, 150, 70, 150, 60, 160, MakeColor(0, 255, 0), 1, 1.0f);
    EXPECT_EQ(5, CountDrawCommandsForTest());
    // The batches still draw every piece.
    const std::vector<uint32_t> column = ReadFrame(5, 0, 1, 100);
    for (int y = 0; y < 50; y++) EXPECT_EQ(0xFFFFFFFFu, column[(size_t)y]) << y;
    EXPECT_EQ(0xFFFF0000u, column[60]);
    EXPECT_EQ(0xFF0000FFu, column[70]);
    EXPECT_EQ(kBlack, column[71]);
}

TEST_F(SdlDrawTest, ClearTargetScreenEmptiesTheFrame)
{
    DrawRectangle(0, 0, 50, 50, MakeColor(255, 255, 255), 1);
    ASSERT_EQ(0xFFFFFFFFu, ReadFramePixel(10, 10));
    ClearTargetScreen();
    EXPECT_EQ(0, CountDrawCommandsForTest());
    EXPECT_EQ(kBlack, ReadFramePixel(10, 10));
    EXPECT_EQ(0, PresentBackScreen());
}

}  // namespace

namespace {

// Textured commands as the image and text modules append them: premultiplied
// texels, opacity through colour and alpha modulation, opaque copies,
// rotation, and textures forgotten before they are destroyed.
class SdlTextureCommandTest : public SdlKitTest {
protected:
    void SetUp() override
    {
        SdlKitTest::SetUp();
        // Texel 0 opaque red, texel 1 half-transparent red, premultiplied.
        texture_ = SDL_CreateTexture(gSdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 1);
        ASSERT_NE(nullptr, texture_);
        const uint32_t texels[2] = {0xFFFF0000, 0x80400000};
        SDL_UpdateTexture(texture_, nullptr, texels, sizeof texels);
        id_ = NextTextureId();
    }
    void TearDown() override
    {
        ReleaseTexture(texture_);
        SdlKitTest::TearDown();
    }

    void Append(const SDL_FRect& target, double angle, SDL_Color modulate, int opaque)
    {
        const SDL_Rect source = {0, 0, 2, 1};
        AppendTextureCommand(texture_, id_, source, target, angle, SDL_FPoint{0.0f, 0.0f}, SDL_FLIP_NONE, modulate,
                             SDL_ScaleModeNearest, opaque);
    }

    SDL_Texture* texture_ = nullptr;
    uint64_t id_ = 0;
};

TEST_F(SdlTextureCommandTest, TexelsBlendPremultipliedOrReplaceWhenOpaque)
{
    DrawRectangle(0, 0, 40, 10, MakeColor(255, 255, 255), 1);
    Append(SDL_FRect{0, 0, 20, 10}, 0.0, SDL_Color{255, 255, 255, 255}, 0);
    Append(SDL_FRect{20, 0, 20, 10}, 0.0, SDL_Color{255, 255, 255, 255}, 1);
    EXPECT_EQ(0xFFFF0000u, ReadFramePixel(5, 5));
    // 0x40 + 255 x (1 - 128 / 255) over white; copied as it is when opaque.
    const uint32_t blended = ReadFramePixel(15, 5);
    EXPECT_NEAR(0x40 + 127, RedOf(blended), 1);
    EXPECT_NEAR(127, GreenOf(blended), 1);
    EXPECT_EQ(0x40, RedOf(ReadFramePixel(35, 5)));
    EXPECT_EQ(0, GreenOf(ReadFramePixel(35, 5)));
}

TEST_F(SdlTextureCommandTest, OpacityScalesThroughModulation)
{
    DrawRectangle(0, 0, 20, 10, MakeColor(100, 100, 100), 1);
    Append(SDL_FRect{0, 0, 20, 10}, 0.0, PremultipliedColor(MakeColor(255, 255, 255), 128), 0);
    const uint32_t pixel = ReadFramePixel(5, 5);
    EXPECT_NEAR(255 * 128 / 255 + 100 * 127 / 255, RedOf(pixel), 1);
    EXPECT_NEAR(100 * 127 / 255, GreenOf(pixel), 1);
}

TEST_F(SdlTextureCommandTest, QuadTurnsClockwiseAboutItsCentrePoint)
{
    Append(SDL_FRect{20, 20, 2, 1}, 90.0, SDL_Color{255, 255, 255, 255}, 1);
    EXPECT_EQ(0xFF, RedOf(ReadFramePixel(19, 20)));
    EXPECT_EQ(0x40, RedOf(ReadFramePixel(19, 21)));
    EXPECT_EQ(0, RedOf(ReadFramePixel(20, 20)));
}

TEST_F(SdlTextureCommandTest, ForgottenTextureLeavesTheFrameButOtherDrawingStays)
{
    DrawRectangle(0, 0, 5, 5, MakeColor(0, 0, 255), 1);
    Append(SDL_FRect{10, 0, 10, 10}, 0.0, SDL_Color{255, 255, 255, 255}, 1);
    DrawRectangle(30, 0, 35, 5, MakeColor(0, 0, 255), 1);
    ASSERT_EQ(3, CountDrawCommandsForTest());
    ForgetTexture(texture_);
    EXPECT_EQ(2, CountDrawCommandsForTest());
    EXPECT_EQ(0, RedOf(ReadFramePixel(12, 5)));
    EXPECT_EQ(255, BlueOf(ReadFramePixel(2, 2)));
    EXPECT_EQ(255, BlueOf(ReadFramePixel(32, 2)));
}

}  // namespace
