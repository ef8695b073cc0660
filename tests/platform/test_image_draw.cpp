// Drawable images through the real renderer, read back pixel by pixel:
// where DrawImageRotated places, turns and mirrors an image, the
// premultiplied conversion, tiling without seams, and the image handles.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/draw/kit_images.h"
#include "tests/platform/sdl_test_support.h"

namespace {

const double kQuarterTurn = 1.5708;  // what the viewer passes, not pi/2
const int kCentreX = kTestClientWidth / 2;
const int kCentreY = kTestClientHeight / 2;

typedef std::function<uint32_t(int x, int y)> PixelSource;  // 0xAARRGGBB

void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back((unsigned char)(value >> (8 * i)));
}

// A 32-bit BMP with an alpha mask (V4 header), rows from the top.
std::string WriteTestImage(const char* name, int width, int height, const PixelSource& pixel)
{
    std::vector<unsigned char> file = {'B', 'M'};
    const uint32_t headerBytes = 108, offset = 14 + headerBytes;
    PutLe(file, offset + (uint32_t)(width * height * 4), 4);
    PutLe(file, 0, 4);
    PutLe(file, offset, 4);
    PutLe(file, headerBytes, 4);
    PutLe(file, (uint32_t)width, 4);
    PutLe(file, (uint32_t)-height, 4);
    PutLe(file, 1, 2);
    PutLe(file, 32, 2);
    PutLe(file, 3, 4);  // BITFIELDS
    for (int i = 0; i < 5; i++) PutLe(file, 0, 4);
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutLe(file, mask, 4);
    while (file.size() < offset) file.push_back(0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) PutLe(file, pixel(x, y), 4);
    std::string path = testing::TempDir() + "/pixavel_" + name + ".bmp";
    FILE* out = fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (out) {
        fwrite(file.data(), 1, file.size(), out);
        fclose(out);
    }
    return path;
}

// Nine clearly different opaque colours, so every cell of a small image can
// be told apart on screen.
uint32_t CellColour(int x, int y)
{
    static const uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF,
                                        0xFFFF00FF, 0xFFFFFFFF, 0xFF808080, 0xFF804000,
                                        0xFF004080, 0xFF408000, 0xFF800040, 0xFF400080,
                                        0xFF008040, 0xFFC0C0C0, 0xFF202020};
    return kColours[(y * 4 + x) % 16];
}

class ImageDrawTest : public SdlKitTest {
protected:
    void SetUp() override
    {
        SdlKitTest::SetUp();
        SetSamplingMode(KitSamplingNearest);
        SetImageTileSideForTest(0);
        SetPremultiplyOnLoad(1);
    }
    void TearDown() override
    {
        for (KitHandle image : images_) ReleaseHandle(image);
        for (KitHandle buffer : buffers_) DeletePixelBuffer(buffer);
        SetSamplingMode(KitSamplingNearest);
        SetImageTileSideForTest(0);
        SetPremultiplyOnLoad(1);
        SdlKitTest::TearDown();
    }

    KitHandle LoadBuffer(const char* name, int width, int height, const PixelSource& pixel)
    {
        KitHandle buffer = LoadPixelBuffer(WriteTestImage(name, width, height, pixel).c_str());
        EXPECT_NE(buffer, -1);
        buffers_.push_back(buffer);
        return buffer;
    }

    // As the viewer makes it: straight colours, then converted.
    KitHandle MakeImage(KitHandle buffer)
    {
        SetPremultiplyOnLoad(0);
        KitHandle image = CreateImageFromPixelBuffer(buffer);
        EXPECT_NE(image, -1);
        EXPECT_EQ(ApplyImageFilter(image, KitFilterPremultiply), 0);
        SetPremultiplyOnLoad(1);
        images_.push_back(image);
        return image;
    }

    KitHandle LoadImage(const char* name, int width, int height, const PixelSource& pixel)
    {
        return MakeImage(LoadBuffer(name, width, height, pixel));
    }

    std::vector<KitHandle> images_;
    std::vector<KitHandle> buffers_;
};

// Checks that image cell (i, j) covers exactly the screen square from
// (left + i * size, top + j * size), `size` pixels across: its corner
// pixels and middle show the cell's colour.
void ExpectCells(int cells, int left, int top, int size, const std::function<uint32_t(int, int)>& colourOf)
{
    std::vector<uint32_t> frame = ReadFrame(0, 0, kTestClientWidth, kTestClientHeight);
    auto at = [&](int x, int y) { return frame[(size_t)y * kTestClientWidth + x] | 0xFF000000u; };
    for (int j = 0; j < cells; j++) {
        for (int i = 0; i < cells; i++) {
            int x0 = left + i * size, y0 = top + j * size;
            uint32_t want = colourOf(i, j);
            for (int dy : {0, size / 2, size - 1})
                for (int dx : {0, size / 2, size - 1})
                    ASSERT_EQ(at(x0 + dx, y0 + dy), want)
                        << "cell " << i << "," << j << " at " << x0 + dx << "," << y0 + dy;
        }
    }
    // Just outside the image is the black background.
    int right = left + cells * size, bottom = top + cells * size;
    EXPECT_EQ(at(left - 1, top), 0xFF000000u);
    EXPECT_EQ(at(right, top), 0xFF000000u);
    EXPECT_EQ(at(left, top - 1), 0xFF000000u);
    EXPECT_EQ(at(left, bottom), 0xFF000000u);
}

// The viewer's worked cases: a 3 x 3 image at scale 100 has its pivot (1, 1)
// drawn 50 pixels left of and above the centre, which puts its middle on the
// centre; a 4 x 4 image has its pivot (2, 2) on the centre.
TEST_F(ImageDrawTest, PivotPixelLandsOnTheGivenPoint)
{
    KitHandle odd = LoadImage("odd", 3, 3, CellColour);
    ASSERT_EQ(DrawImageRotated(kCentreX - 50, kCentreY - 50, 1, 1, 100.0, 0.0, odd, 1, 0, 0), 0);
    ExpectCells(3, kCentreX - 150, kCentreY - 150, 100, CellColour);

    ClearTargetScreen();
    KitHandle even = LoadImage("even", 4, 4, CellColour);
    ASSERT_EQ(DrawImageRotated(kCentreX, kCentreY, 2, 2, 100.0, 0.0, even, 1, 0, 0), 0);
    ExpectCells(4, kCentreX - 200, kCentreY - 200, 100, CellColour);
}

TEST_F(ImageDrawTest, FlipMirrorsColumnsWithinTheSamePlace)
{
    KitHandle image = LoadImage("flip", 3, 3, CellColour);
    ASSERT_EQ(DrawImageRotated(kCentreX - 50, kCentreY - 50, 1, 1, 100.0, 0.0, image, 1, 1, 0), 0);
    ExpectCells(3, kCentreX - 150, kCentreY - 150, 100,
                [](int i, int j) { return CellColour(2 - i, j); });
}

// A 400 x 200 image with four coloured quadrants, turned a quarter about its
// middle: it stands 200 wide and 400 high, its top-left quadrant now at the
// top right.
TEST_F(ImageDrawTest, QuarterTurnIsClockwiseAboutThePivot)
{
    auto quadrants = [](int x, int y) {
        static const uint32_t kQuadrant[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        return kQuadrant[(x >= 200) + 2 * (y >= 100)];
    };
    KitHandle image = LoadImage("wide", 400, 200, quadrants);
    for (int flip : {0, 1}) {
        SCOPED_TRACE(flip ? "flipped" : "unflipped");
        ClearTargetScreen();
        ASSERT_EQ(DrawImageRotated(kCentreX, kCentreY, 200, 100, 1.0, kQuarterTurn, image, 1, flip, 0), 0);
        std::vector<uint32_t> frame = ReadFrame(0, 0, kTestClientWidth, kTestClientHeight);
        auto at = [&](int x, int y) { return frame[(size_t)y * kTestClientWidth + x] | 0xFF000000u; };
        // Unflipped, turned clockwise: top-left red goes to the top right,
        // top-right green to the bottom right, bottom-left blue to the top
        // left, white to the bottom left. Mirroring first swaps the columns.
        uint32_t topRight = flip ? 0xFF00FF00 : 0xFFFF0000;
        uint32_t bottomRight = flip ? 0xFFFF0000 : 0xFF00FF00;
        uint32_t topLeft = flip ? 0xFFFFFFFF : 0xFF0000FF;
        uint32_t bottomLeft = flip ? 0xFF0000FF : 0xFFFFFFFF;
        EXPECT_EQ(at(kCentreX + 50, kCentreY - 150), topRight);
        EXPECT_EQ(at(kCentreX + 50, kCentreY + 150), bottomRight);
        EXPECT_EQ(at(kCentreX - 50, kCentreY - 150), topLeft);
        EXPECT_EQ(at(kCentreX - 50, kCentreY + 150), bottomLeft);
        // It covers x from centre - 100 to centre + 100 and y from centre -
        // 200 to centre + 200, within a pixel of the 1.5708 turn.
        EXPECT_NE(at(kCentreX - 98, kCentreY - 198), 0xFF000000u);
        EXPECT_NE(at(kCentreX + 97, kCentreY + 197), 0xFF000000u);
        EXPECT_EQ(at(kCentreX - 102, kCentreY), 0xFF000000u);
        EXPECT_EQ(at(kCentreX + 102, kCentreY), 0xFF000000u);
        EXPECT_EQ(at(kCentreX, kCentreY - 202), 0xFF000000u);
        EXPECT_EQ(at(kCentreX, kCentreY + 202), 0xFF000000u);
    }
}

// Drawn over grey 100: premultiplied, half-transparent red gives red 128 +
// 100 x 127/255; a straight-colour image (never converted) adds its full red
// instead; drawn opaque, the converted image replaces the grey.
TEST_F(ImageDrawTest, ConversionToPremultipliedAlphaChangesTheBlend)
{
    auto halfRed = [](int, int) { return 0x80FF0000u; };  // alpha 128
    KitHandle buffer = LoadBuffer("halfred", 4, 4, halfRed);
    SetPremultiplyOnLoad(0);
    KitHandle straight = CreateImageFromPixelBuffer(buffer);
    ASSERT_NE(straight, -1);
    images_.push_back(straight);
    SetPremultiplyOnLoad(1);
    KitHandle converted = MakeImage(buffer);

    auto drawOverGrey = [&](KitHandle image, int transparent) {
        ClearTargetScreen();
        DrawRectangle(0, 0, 40, 40, MakeColor(100, 100, 100), 1);
        EXPECT_EQ(DrawImageRotated(20, 20, 2, 2, 5.0, 0.0, image, transparent, 0, 0), 0);
        return ReadFramePixel(20, 20);
    };
    uint32_t blended = drawOverGrey(converted, 1);
    EXPECT_NEAR(RedOf(blended), 178, 1);
    EXPECT_NEAR(GreenOf(blended), 50, 1);
    EXPECT_NEAR(BlueOf(blended), 50, 1);
    uint32_t added = drawOverGrey(straight, 1);
    EXPECT_EQ(RedOf(added), 255);
    EXPECT_NEAR(GreenOf(added), 50, 1);
    // Made while the premultiply setting is on, it is premultiplied already.
    KitHandle early = CreateImageFromPixelBuffer(buffer);
    ASSERT_NE(early, -1);
    images_.push_back(early);
    EXPECT_EQ(drawOverGrey(early, 1), blended);
    uint32_t opaque = drawOverGrey(converted, 0);
    EXPECT_NEAR(RedOf(opaque), 128, 1);
    EXPECT_EQ(GreenOf(opaque), 0);
    EXPECT_EQ(BlueOf(opaque), 0);

    // Converting an image already drawn takes effect on the next drawing,
    // and the pixel buffer keeps its stored, straight colours throughout.
    ASSERT_EQ(ApplyImageFilter(straight, KitFilterPremultiply), 0);
    EXPECT_EQ(drawOverGrey(straight, 1), blended);
    EXPECT_EQ(ApplyImageFilter(straight, KitFilterPremultiply), 0);  // twice changes nothing more
    EXPECT_EQ(drawOverGrey(straight, 1), blended);
    int r, g, b, a;
    ASSERT_EQ(ReadPixel(buffer, 1, 1, &r, &g, &b, &a), 0);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(a, 128);
    EXPECT_EQ(ApplyImageFilter(converted, 3), -1);  // no other filter is offered
}

// Pseudo-random colours, so a misplaced or misread texel shows.
uint32_t Noise(int x, int y)
{
    uint32_t h = ((uint32_t)x * 73856093u) ^ ((uint32_t)y * 19349663u);
    h ^= h >> 13;
    h *= 0x5bd1e995;
    h ^= h >> 15;
    return 0xFF000000u | (h & 0xFFFFFF);
}

struct TileCase {
    const char* name;
    int sampling;      // a KitSampling mode
    double scale;
    double angle;
    int flip;
    int tolerance;     // per channel
};

// An image cut into tiles of 8 pixels looks the same as in one texture:
// nearest sampling exactly, bilinear sampling without seams, turned and
// mirrored alike.
TEST_F(ImageDrawTest, SmallTilesDrawLikeOneTexture)
{
    KitHandle buffer = LoadBuffer("noise", 37, 23, Noise);
    KitHandle whole = MakeImage(buffer);
    SetImageTileSideForTest(8);
    KitHandle tiled = MakeImage(buffer);
    SetImageTileSideForTest(0);
    EXPECT_EQ(CountImageTilesForTest(whole), 1);
    EXPECT_EQ(CountImageTilesForTest(tiled), 7 * 4);  // 6 pixels drawn per tile

    const TileCase cases[] = {
        {"nearest", KitSamplingNearest, 6.0, 0.0, 0, 0},
        {"nearest mirrored", KitSamplingNearest, 6.0, 0.0, 1, 0},
        {"bilinear", KitSamplingBilinear, 7.3, 0.0, 0, 2},
        {"bilinear turned", KitSamplingBilinear, 5.1, 0.7, 0, 2},
        {"bilinear turned mirrored", KitSamplingBilinear, 4.6, 3 * kQuarterTurn, 1, 2},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSamplingMode(c.sampling);
        ClearTargetScreen();
        DrawImageRotated(kCentreX, kCentreY, 18, 11, c.scale, c.angle, whole, 1, c.flip, 0);
        std::vector<uint32_t> expected = ReadFrame(0, 0, kTestClientWidth, kTestClientHeight);
        ClearTargetScreen();
        DrawImageRotated(kCentreX, kCentreY, 18, 11, c.scale, c.angle, tiled, 1, c.flip, 0);
        std::vector<uint32_t> got = ReadFrame(0, 0, kTestClientWidth, kTestClientHeight);
        int worst = 0, lit = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < got.size(); i++) {
            lit += (expected[i] & 0xFFFFFF) != 0;
            for (int shift : {0, 8, 16}) {
                int d = abs((int)((got[i] >> shift) & 0xFF) - (int)((expected[i] >> shift) & 0xFF));
                if (d > worst) worst = d, worstAt = i;
            }
        }
        EXPECT_GT(lit, 10000);
        EXPECT_LE(worst, c.tolerance) << "at " << worstAt % kTestClientWidth << ","
                                      << worstAt / kTestClientWidth;
    }
}

// A step to the next image releases the image its frame has just drawn.
// That frame still presents it, whole (every tile), under what is drawn
// after the release; the next frame starts afresh without it.
TEST_F(ImageDrawTest, ImageReleasedAfterDrawingStaysInThePresentedFrame)
{
    const ColorValue grey = MakeColor(80, 80, 80), red = MakeColor(255, 0, 0);
    for (int tileSide : {0, 5}) {
        SCOPED_TRACE(tileSide == 0 ? "one texture" : "tiles");
        SetImageTileSideForTest(tileSide);
        KitHandle image = LoadImage("released", 8, 8, [](int, int) { return 0xFF00FF00u; });
        images_.pop_back();  // released here, not by the fixture
        ClearTargetScreen();
        DrawRectangle(0, 0, kTestClientWidth, kTestClientHeight, grey, 1);
        ASSERT_EQ(0, DrawImageRotated(kCentreX, kCentreY, 4, 4, 20.0, 0.0, image, 1, 0, 0));
        ASSERT_EQ(0, ReleaseHandle(image));
        DrawRectangle(kCentreX - 5, kCentreY - 5, kCentreX + 5, kCentreY + 5, red, 1);
        ASSERT_EQ(0, PresentBackScreen());
        EXPECT_EQ(0x00FF00u, ReadWindowPixel(kCentreX - 75, kCentreY - 75));  // first tile
        EXPECT_EQ(0x00FF00u, ReadWindowPixel(kCentreX + 75, kCentreY + 75));  // last tile
        EXPECT_EQ(0xFF0000u, ReadWindowPixel(kCentreX, kCentreY));
        EXPECT_EQ(0x505050u, ReadWindowPixel(kCentreX - 85, kCentreY));

        ClearTargetScreen();
        DrawRectangle(0, 0, kTestClientWidth, kTestClientHeight, grey, 1);
        ASSERT_EQ(0, PresentBackScreen());
        EXPECT_EQ(0x505050u, ReadWindowPixel(kCentreX - 75, kCentreY - 75));
        EXPECT_EQ(0x505050u, ReadWindowPixel(kCentreX, kCentreY));
    }
}

// Bilinear sampling blends neighbouring texels where nearest keeps them
// apart: the kit's sampling mode reaches the image.
TEST_F(ImageDrawTest, SamplingModeDecidesBetweenBlendAndHardEdge)
{
    KitHandle image = LoadImage("edge", 2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
    const int modes[2] = {KitSamplingNearest, KitSamplingBilinear};
    int middles[2];
    for (int i = 0; i < 2; i++) {
        SetSamplingMode(modes[i]);
        ClearTargetScreen();
        DrawImageRotated(100, 100, 1, 0, 40.0, 0.0, image, 1, 0, 0);
        std::vector<uint32_t> row = ReadFrame(60, 120, 80, 1);
        middles[i] = RedOf(row[35]);  // x 95, five pixels left of the edge
        EXPECT_EQ(RedOf(row[0]), 0);
        EXPECT_EQ(RedOf(row[79]), 255);
    }
    EXPECT_EQ(middles[0], 0);  // nearest: still the black texel
    EXPECT_GT(middles[1], 60);  // bilinear: a blend of both
    EXPECT_LT(middles[1], 200);
}

TEST_F(ImageDrawTest, ImageHandlesAreCheckedAndReleasedOnce)
{
    KitHandle buffer = LoadBuffer("handles", 6, 5, CellColour);
    KitHandle image = CreateImageFromPixelBuffer(buffer);
    ASSERT_NE(image, -1);
    int width = -7, height = -7;
    EXPECT_EQ(QueryImageSize(image, &width, &height), 0);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 5);

    // Drawn, then released before the frame is shown: what was drawn stays.
    DrawImageRotated(50, 50, 0, 0, 4.0, 0.0, image, 1, 0, 0);
    EXPECT_EQ(ReleaseHandle(image), 0);
    EXPECT_EQ(ReadFramePixel(52, 52) | 0xFF000000u, CellColour(0, 0));

    for (KitHandle invalid : {image, buffer, (KitHandle)-1, (KitHandle)0, (KitHandle)99999}) {
        width = height = -7;
        EXPECT_EQ(QueryImageSize(invalid, &width, &height), -1);
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_EQ(ReleaseHandle(invalid), -1);
        EXPECT_EQ(ApplyImageFilter(invalid, KitFilterPremultiply), -1);
        EXPECT_EQ(DrawImageRotated(0, 0, 0, 0, 1.0, 0.0, invalid, 1, 0, 0), -1);
    }
    EXPECT_EQ(CreateImageFromPixelBuffer(-1), -1);

    // An image outlives its pixel buffer.
    KitHandle kept = CreateImageFromPixelBuffer(buffer);
    ASSERT_NE(kept, -1);
    images_.push_back(kept);
    EXPECT_EQ(DeletePixelBuffer(buffer), 0);
    buffers_.clear();
    ClearTargetScreen();
    ASSERT_EQ(DrawImageRotated(50, 50, 0, 0, 4.0, 0.0, kept, 1, 0, 0), 0);
    EXPECT_EQ(ReadFramePixel(52, 52) | 0xFF000000u, CellColour(0, 0));
}

}  // namespace
