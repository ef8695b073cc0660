// Text drawn through the real renderer and read back: a white fill inside a
// black edge within the measured box, the colour and the opacity applied,
// Japanese and Cyrillic glyphs from the fallback faces, and the cache that
// keeps a text drawn every frame from being rendered again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/text/text_fonts.h"
#include "platform/sdl/text/text_render.h"
#include "tests/platform/sdl_test_support.h"

namespace {

// The background every test paints first. Its channels differ, while the
// text's fill and edge are grey levels, so no blend of text over it can come
// out equal to it: a pixel equal to it is one the text left alone.
const int kBackRed = 80, kBackGreen = 120, kBackBlue = 40;

// A read-back area with its origin on screen.
struct Area {
    int left, top, width, height;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const
    {
        return pixels[(size_t)(y - top) * width + (x - left)];
    }
};

Area ReadArea(int left, int top, int width, int height)
{
    return Area{left, top, width, height, ReadFrame(left, top, width, height)};
}

bool IsBackground(uint32_t pixel)
{
    return RedOf(pixel) == kBackRed && GreenOf(pixel) == kBackGreen &&
           BlueOf(pixel) == kBackBlue;
}

bool IsWhite(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

bool IsNearBlack(uint32_t pixel)
{
    return RedOf(pixel) < 24 && GreenOf(pixel) < 24 && BlueOf(pixel) < 24;
}

class TextDrawTest : public SdlKitTest {
protected:
    void SetUp() override
    {
        SdlKitTest::SetUp();
        font = CreateFontToHandle("Meiryo UI", 17, 9, KitFontEdged | KitFontAntialiased, -1, -1, 0, -1);
        ASSERT_GE(font, 0);
        DrawRectangle(0, 0, kTestClientWidth, kTestClientHeight,
                      MakeColor(kBackRed, kBackGreen, kBackBlue), 1);
    }
    void TearDown() override
    {
        SdlKitTest::TearDown();
        ShutDownText();
    }
    // The height of the font's line, edge included.
    int LineHeight(void)
    {
        TextFont* found = FindTextFont(font);
        return TTF_FontHeight(OpenTextFace(found, 0)->fill) + 2 * found->edge;
    }
    // How many white pixels a text drawn at (x, y) shows; nothing of it may
    // fall outside its measured box.
    int CountWhiteInBox(const Area& area, int x, int y, int width)
    {
        int white = 0;
        for (int py = area.top; py < area.top + area.height; py++) {
            for (int px = area.left; px < area.left + area.width; px++) {
                uint32_t pixel = area.At(px, py);
                bool inside = px >= x && px < x + width && py >= y &&
                              py < y + LineHeight();
                if (!inside) {
                    EXPECT_TRUE(IsBackground(pixel)) << "outside at " << px << "," << py;
                    continue;
                }
                white += IsWhite(pixel);
            }
        }
        return white;
    }
    KitHandle font = -1;
};

TEST_F(TextDrawTest, WhiteFillWithBlackEdgeStaysInsideTheMeasuredBox)
{
    const int x = 30, y = 40;
    int width = MeasureTextFormatted(font, "TEST VERSION");
    ASSERT_GT(width, 0);
    ASSERT_EQ(0, DrawTextFormatted(x, y, MakeColor(255, 255, 255), font, "TEST VERSION"));
    Area area = ReadArea(x - 10, y - 10, width + 20, LineHeight() + 20);
    EXPECT_GT(CountWhiteInBox(area, x, y, width), 200);

    // Along every row, the glyph pixels met first from either side are the
    // dark edge, never the fill; and the ink reaches both ends of the box.
    int leftmost = x + width, rightmost = x - 1, rows = 0;
    for (int py = y; py < y + LineHeight(); py++) {
        int first = -1, last = -1;
        for (int px = x; px < x + width; px++) {
            if (IsBackground(area.At(px, py))) continue;
            if (first < 0) first = px;
            last = px;
        }
        if (first < 0) continue;
        rows++;
        EXPECT_LT(RedOf(area.At(first, py)), kBackRed) << "row " << py;
        EXPECT_LT(RedOf(area.At(last, py)), kBackRed) << "row " << py;
        leftmost = std::min(leftmost, first);
        rightmost = std::max(rightmost, last);
    }
    EXPECT_GT(rows, 10);
    EXPECT_LE(leftmost, x + 2);
    EXPECT_GE(rightmost, x + width - 3);

    // Every fully white pixel sits next to no background: the edge closes it.
    int nearBlack = 0;
    for (int py = y; py < y + LineHeight(); py++) {
        for (int px = x; px < x + width; px++) {
            nearBlack += IsNearBlack(area.At(px, py));
            if (!IsWhite(area.At(px, py))) continue;
            EXPECT_FALSE(IsBackground(area.At(px - 1, py)) || IsBackground(area.At(px + 1, py)) ||
                         IsBackground(area.At(px, py - 1)) || IsBackground(area.At(px, py + 1)))
                << "fill touches the background at " << px << "," << py;
        }
    }
    EXPECT_GT(nearBlack, 100);
}

TEST_F(TextDrawTest, ColourTintsTheFillAndLeavesTheEdgeBlack)
{
    ASSERT_EQ(0, DrawTextFormatted(10, 10, MakeColor(255, 0, 0), font, "FLIP"));
    int width = MeasureTextFormatted(font, "FLIP");
    Area area = ReadArea(10, 10, width, LineHeight());
    int red = 0, nearBlack = 0;
    for (uint32_t pixel : area.pixels) {
        // Red over black over the background: only red rises above it.
        EXPECT_LE(GreenOf(pixel), kBackGreen);
        EXPECT_LE(BlueOf(pixel), kBackBlue);
        red += RedOf(pixel) == 255 && GreenOf(pixel) == 0;
        nearBlack += IsNearBlack(pixel);
    }
    EXPECT_GT(red, 50);
    EXPECT_GT(nearBlack, 50);
}

TEST_F(TextDrawTest, OpacityScalesTheWholeTextPremultiplied)
{
    SetBlend(KitBlendPremultiplied, 128);
    ASSERT_EQ(0, DrawTextFormatted(10, 10, MakeColor(255, 255, 255), font, "WHITE"));
    int width = MeasureTextFormatted(font, "WHITE");
    Area area = ReadArea(10, 10, width, LineHeight());
    // In red, the fill: 255 x 128/255 + 80 x (1 - 128/255) = 168; the
    // edge: 80 x (1 - 128/255) = 40.
    int brightest = 0, darkest = 255;
    for (uint32_t pixel : area.pixels) {
        brightest = std::max(brightest, RedOf(pixel));
        darkest = std::min(darkest, RedOf(pixel));
    }
    EXPECT_NEAR(brightest, 168, 2);
    EXPECT_NEAR(darkest, 40, 2);
}

TEST_F(TextDrawTest, WidthFollowsTheFormattedValues)
{
    int narrow = MeasureTextFormatted(font, "x:%d(%d)", 1, 2);
    int wide = MeasureTextFormatted(font, "x:%d(%d)", 1000, 2000);
    EXPECT_GT(wide, narrow);
    DrawTextFormatted(10, 10, MakeColor(255, 255, 255), font, "x:%d(%d)", 1, 2);
    DrawTextFormatted(10, 50, MakeColor(255, 255, 255), font, "x:%d(%d)", 1000, 2000);
    Area area = ReadArea(0, 0, 200, 90);
    auto rightmostInk = [&](int top) {
        int rightmost = -1;
        for (int py = top; py < top + LineHeight(); py++)
            for (int px = 0; px < 200; px++)
                if (!IsBackground(area.At(px, py))) rightmost = std::max(rightmost, px);
        return rightmost;
    };
    EXPECT_NEAR(rightmostInk(10), 10 + narrow - 1, 2);
    EXPECT_NEAR(rightmostInk(50), 10 + wide - 1, 2);
}

TEST_F(TextDrawTest, JapaneseAndCyrillicNamesShowRealGlyphs)
{
    // Distinct characters must give distinct pictures: a face without them
    // would draw the same missing-glyph box for each.
    const char* pairs[][2] = {
        {"\xE6\x97\xA5", "\xE6\x9C\xAC"},  // 日, 本
        {"\xD0\x96", "\xD0\x94"},          // Ж, Д
    };
    for (const auto& pair : pairs) {
        ClearTargetScreen();
        DrawRectangle(0, 0, 200, 100, MakeColor(kBackRed, kBackGreen, kBackBlue), 1);
        int first = MeasureTextFormatted(font, "%s", pair[0]);
        int second = MeasureTextFormatted(font, "%s", pair[1]);
        ASSERT_GT(first, 8);
        ASSERT_GT(second, 8);
        DrawTextFormatted(10, 10, MakeColor(255, 255, 255), font, "%s", pair[0]);
        DrawTextFormatted(100, 10, MakeColor(255, 255, 255), font, "%s", pair[1]);
        Area left = ReadArea(10, 10, 40, LineHeight());
        Area right = ReadArea(100, 10, 40, LineHeight());
        int whiteLeft = 0, whiteRight = 0;
        for (uint32_t pixel : left.pixels) whiteLeft += IsWhite(pixel);
        for (uint32_t pixel : right.pixels) whiteRight += IsWhite(pixel);
        EXPECT_GT(whiteLeft, 15) << pair[0];
        EXPECT_GT(whiteRight, 15) << pair[1];
        EXPECT_NE(left.pixels, right.pixels) << pair[0] << " and " << pair[1];
    }
    // A whole name mixing the faces draws in one piece.
    const char* name = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E_\xD0\x9C\xD0\xB8\xD1\x80.png";
    ClearTargetScreen();
    DrawRectangle(0, 0, 300, 100, MakeColor(kBackRed, kBackGreen, kBackBlue), 1);
    int width = MeasureTextFormatted(font, "%s", name);
    ASSERT_EQ(0, DrawTextFormatted(10, 10, MakeColor(255, 255, 255), font, "%s", name));
    Area area = ReadArea(0, 0, 300, 60);
    EXPECT_GT(CountWhiteInBox(area, 10, 10, width), 100);
}

TEST_F(TextDrawTest, SameTextEveryFrameCreatesNoSecondTexture)
{
    int created = gTextStats.texturesCreated;
    int rendered = gTextStats.textsRendered;
    for (int frame = 0; frame < 3; frame++) {
        ClearTargetScreen();
        int width = MeasureTextFormatted(font, "R:%03d(%03d)", 255, 100);
        DrawTextFormatted(640 - width, 0, MakeColor(255, 255, 255), font, "R:%03d(%03d)", 255, 100);
        DrawTextFormatted(0, 22, MakeColor(0, 0, 0), font, "R:%03d(%03d)", 255, 100);
        PresentBackScreen();
    }
    EXPECT_EQ(gTextStats.texturesCreated, created + 1);
    EXPECT_EQ(gTextStats.textsRendered, rendered + 1);
    DrawTextFormatted(0, 0, MakeColor(255, 255, 255), font, "R:%03d(%03d)", 254, 99);
    EXPECT_EQ(gTextStats.texturesCreated, created + 2);
}

TEST_F(TextDrawTest, CacheStaysBoundedAndKeepsTheFramesTexts)
{
    for (int i = 0; i < 600; i++) {
        if (i % 40 == 0) {
            PresentBackScreen();
            ClearTargetScreen();
        }
        DrawTextFormatted(0, (i % 40) * 10, MakeColor(255, 255, 255), font, "(W:%d)", i);
    }
    EXPECT_GE(gTextStats.texturesCreated, 600);
    EXPECT_LE(gTextStats.texturesHeld, 256);
    // All 40 texts of the last frame survived the evictions.
    EXPECT_EQ(CountDrawCommandsForTest(), 40);
}

TEST_F(TextDrawTest, InvalidFontDrawsNothing)
{
    for (KitHandle handle : {-1, 77}) {
        EXPECT_EQ(-1, DrawTextFormatted(10, 10, MakeColor(255, 255, 255), handle, "TEST VERSION"));
    }
    EXPECT_EQ(0, DrawTextFormatted(10, 10, MakeColor(255, 255, 255), font, "%s", ""));
    for (uint32_t pixel : ReadFrame(0, 0, 200, 60)) ASSERT_TRUE(IsBackground(pixel));
}

}  // namespace
