// The real kit's fonts without a window: how the requested face resolves,
// how texts split into runs by the face that holds each character, and what
// MeasureTextFormatted gives.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/kit.h"
#include "platform/sdl/text/text_fonts.h"
#include "platform/sdl/text/text_render.h"

namespace {

// The viewer's one font: "Meiryo UI", 17 pixels, bold, anti-aliased, edged.
KitHandle CreateOverlayFont(void)
{
    return CreateFontToHandle("Meiryo UI", 17, 9, KitFontEdged | KitFontAntialiased, -1, -1, 0, -1);
}

// Decodes one well-formed UTF-8 character; the tests only feed such text.
uint32_t DecodeAt(const char* text, int* offset)
{
    const unsigned char* bytes = (const unsigned char*)text + *offset;
    int length = bytes[0] < 0x80 ? 1 : bytes[0] < 0xE0 ? 2 : bytes[0] < 0xF0 ? 3 : 4;
    uint32_t value = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; i++) value = (value << 6) | (bytes[i] & 0x3F);
    *offset += length;
    return value;
}

class TextFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = CreateOverlayFont();
        ASSERT_GE(font, 0);
    }
    void TearDown() override { ShutDownText(); }
    KitHandle font = -1;
};

TEST_F(TextFontTest, RequestedFaceResolvesToAnInstalledBoldFaceWithEdge)
{
    TextFont* found = FindTextFont(font);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size, 17);
    EXPECT_EQ(found->edge, 1);
    EXPECT_EQ(found->antialias, 1);
    TextFace* first = OpenTextFace(found, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->outline, nullptr);
    EXPECT_EQ(TTF_GetFontOutline(first->outline), 1);
    // Bold either by the face itself or by emboldening a regular one.
    const char* style = TTF_FontFaceStyleName(first->fill);
    bool boldFace = style != nullptr && strstr(style, "Bold") != nullptr;
    EXPECT_TRUE(boldFace || first->embolden) << first->path;
    // 17 pixels to the em: the line is taller than 17 but not twice that.
    EXPECT_GT(TTF_FontHeight(first->fill), 17);
    EXPECT_LT(TTF_FontHeight(first->fill), 34);
}

TEST_F(TextFontTest, FontTypeAndEdgeSizeChooseEdgeAndSmoothing)
{
    struct Case {
        int type, edgeSize, edge, antialias;
    } cases[] = {
        {KitFontEdged | KitFontAntialiased, -1, 1, 1},
        {KitFontEdged | KitFontAntialiased, 2, 2, 1},
        {KitFontEdged, -1, 1, 0},
        {KitFontAntialiased, 3, 0, 1},
        {0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        KitHandle handle =
            CreateFontToHandle("Meiryo UI", 17, 9, c.type, -1, c.edgeSize, 0, -1);
        ASSERT_GE(handle, 0);
        TextFont* found = FindTextFont(handle);
        EXPECT_EQ(found->edge, c.edge) << "type " << c.type;
        EXPECT_EQ(found->antialias, c.antialias) << "type " << c.type;
    }
}

TEST_F(TextFontTest, EachCharacterGoesToAFaceThatHoldsIt)
{
    struct Case {
        const char* text;
        int runs;
    } cases[] = {
        {"TEST VERSION", 1},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 1},  // 日本語
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.jpg", 1},  // Привет.jpg
        {"abc\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "def", 3},
        {"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB_01.png", 2},  // ファイル
    };
    TextFont* found = FindTextFont(font);
    for (const Case& c : cases) {
        TextRun runs[64];
        int bytes = (int)strlen(c.text);
        int count = SplitTextRuns(found, c.text, bytes, runs, 64);
        ASSERT_EQ(count, c.runs) << c.text;
        int covered = 0;
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(runs[i].start, covered) << c.text;
            covered += runs[i].bytes;
            TextFace* face = OpenTextFace(found, runs[i].face);
            ASSERT_NE(face, nullptr);
            for (int offset = runs[i].start; offset < covered;) {
                uint32_t character = DecodeAt(c.text, &offset);
                EXPECT_TRUE(TTF_GlyphIsProvided32(face->fill, character))
                    << c.text << ": U+" << std::hex << character;
            }
        }
        EXPECT_EQ(covered, bytes) << c.text;
    }
}

TEST_F(TextFontTest, MalformedBytesAndUnknownCharactersStillSplit)
{
    TextFont* found = FindTextFont(font);
    // A stray continuation byte, a cut three-byte character, an overlong
    // slash and a private-use character no face is likely to hold.
    const char text[] = "a\x80" "b\xE6\x97" "c\xC0\xAF" "\xEE\x80\x80";
    TextRun runs[16];
    int count = SplitTextRuns(found, text, (int)strlen(text), runs, 16);
    ASSERT_GE(count, 1);
    int covered = 0;
    for (int i = 0; i < count; i++) covered += runs[i].bytes;
    EXPECT_EQ(covered, (int)strlen(text));
    EXPECT_GT(MeasureTextFormatted(font, "%s", text), 0);
}

TEST_F(TextFontTest, WidthGrowsWithTheTextAndRepeats)
{
    int one = MeasureTextFormatted(font, "A");
    int two = MeasureTextFormatted(font, "AB");
    int three = MeasureTextFormatted(font, "ABC");
    EXPECT_GT(one, 2);
    EXPECT_GT(two, one);
    EXPECT_GT(three, two);
    EXPECT_EQ(MeasureTextFormatted(font, "AB"), two);
    EXPECT_EQ(MeasureTextFormatted(font, "%s", ""), 0);
}

TEST_F(TextFontTest, ValuesAreFormattedAsPrintfDoes)
{
    EXPECT_EQ(MeasureTextFormatted(font, "x:%d(%d)", 12, 345),
              MeasureTextFormatted(font, "x:12(345)"));
    EXPECT_EQ(MeasureTextFormatted(font, "R:%03d(%03d)", 7, 2),
              MeasureTextFormatted(font, "R:007(002)"));
    EXPECT_EQ(MeasureTextFormatted(font, "(W:%d)", -6),
              MeasureTextFormatted(font, "(W:-6)"));
    // A name holding a conversion is drawn as it is when passed as a value.
    EXPECT_EQ(MeasureTextFormatted(font, "%s", "100%d.png"),
              MeasureTextFormatted(font, "100%%d.png"));
    EXPECT_NE(MeasureTextFormatted(font, "x:%d", 1),
              MeasureTextFormatted(font, "x:%d", 1000));
}

TEST_F(TextFontTest, EdgeWidensTheTextByOnePixelEachSide)
{
    KitHandle plain = CreateFontToHandle("Meiryo UI", 17, 9, KitFontAntialiased, -1, -1, 0, -1);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(MeasureTextFormatted(font, "TEST VERSION"),
              MeasureTextFormatted(plain, "TEST VERSION") + 2);
}

TEST_F(TextFontTest, InvalidHandleMeasuresAsFailure)
{
    for (KitHandle handle : {-1, font + 1, 1000, -7})
        EXPECT_EQ(MeasureTextFormatted(handle, "TEST VERSION"), -1) << handle;
    EXPECT_EQ(MeasureTextFormatted(font, nullptr), -1);
}

TEST_F(TextFontTest, OverlongTextIsCutAtACharacterBoundary)
{
    // 700 three-byte characters: only whole ones fit the bounded buffer, so
    // the width equals that of the longest whole prefix, with no broken
    // character drawn at the end.
    std::string longText;
    for (int i = 0; i < 700; i++) longText += "\xE6\x97\xA5";
    int wholeCharacters = (kTextLimit - 1) / 3;
    std::string prefix = longText.substr(0, (size_t)wholeCharacters * 3);
    int full = MeasureTextFormatted(font, "%s", longText.c_str());
    EXPECT_GT(full, 0);
    EXPECT_EQ(full, MeasureTextFormatted(font, "%s", prefix.c_str()));
    EXPECT_GT(full, MeasureTextFormatted(font, "%s",
                                         prefix.substr(3).c_str()));
}

TEST_F(TextFontTest, MeasuringTheSameTextAgainLaysItOutOnce)
{
    int before = gTextStats.textsLaidOut;
    int first = MeasureTextFormatted(font, "y:%d(%d)", 3, 4);
    int second = MeasureTextFormatted(font, "y:%d(%d)", 3, 4);
    EXPECT_EQ(first, second);
    EXPECT_EQ(gTextStats.textsLaidOut, before + 1);
    MeasureTextFormatted(font, "y:%d(%d)", 3, 5);
    EXPECT_EQ(gTextStats.textsLaidOut, before + 2);
}

TEST_F(TextFontTest, ReusedHandleNamesTheNewFont)
{
    int edged = MeasureTextFormatted(font, "TEST");
    KitHandle again = CreateFontToHandle("Meiryo UI", 17, 9, KitFontAntialiased, -1, -1, 0, font);
    EXPECT_EQ(again, font);
    EXPECT_EQ(MeasureTextFormatted(font, "TEST"), edged - 2);
}

}  // namespace
