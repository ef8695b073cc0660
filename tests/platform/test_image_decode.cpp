// Decoding image files into pixel buffers: every PNG, BMP and JPEG variant
// the kit reads, read back pixel by pixel, and the files it must refuse.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/decode/image_decode.h"
#include "platform/decode/image_decode_internal.h"
#include "tests/platform/image_patterns.h"
#include "tests/test_files.h"

// Sanitizer builds: a refused huge allocation must come back as null, the
// way it does in a normal build, instead of ending the test.
extern "C" const char* __asan_default_options(void)
{
    return "allocator_may_return_null=1";
}

namespace {

std::string DecodeFixture(const char* name)
{
    return std::string(PIXAVEL_FIXTURES) + "/images/decode/" + name;
}

int Round257(unsigned value16)
{
    return (int)lround(value16 / 257.0);
}

// The expected stored values of pixel (x, y) of one fixture.
typedef void (*ExpectedPixel)(int x, int y, int rgba[4]);

void FromPattern(int x, int y, int rgba[4], bool keepAlpha)
{
    unsigned char p[4];
    PatternRgba(x, y, p);
    for (int c = 0; c < 4; c++) rgba[c] = p[c];
    if (!keepAlpha) rgba[3] = 255;
}

void Rgb(int x, int y, int rgba[4]) { FromPattern(x, y, rgba, false); }
void Rgba(int x, int y, int rgba[4]) { FromPattern(x, y, rgba, true); }

void Rgb16(int x, int y, int rgba[4])
{
    for (int c = 0; c < 3; c++) rgba[c] = Round257(Pattern16(x, y, c));
    rgba[3] = 255;
}

void Rgba16(int x, int y, int rgba[4])
{
    for (int c = 0; c < 4; c++) rgba[c] = Round257(Pattern16(x, y, c));
}

void Grey(int value, int alpha, int rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = value;
    rgba[3] = alpha;
}

void Grey8(int x, int y, int rgba[4]) { Grey(PatternGrey(x, y), 255, rgba); }
void Grey16(int x, int y, int rgba[4]) { Grey(Round257(Pattern16(x, y, 0)), 255, rgba); }
// Low bit depths stretch to 0..255: 1 bit x 255, 2 bits x 85, 4 bits x 17.
void Grey1(int x, int y, int rgba[4]) { Grey((PatternGrey(x, y) >> 7) * 255, 255, rgba); }
void Grey2(int x, int y, int rgba[4]) { Grey((PatternGrey(x, y) >> 6) * 85, 255, rgba); }
void Grey4(int x, int y, int rgba[4]) { Grey((PatternGrey(x, y) >> 4) * 17, 255, rgba); }

void GreyAlpha(int x, int y, int rgba[4])
{
    unsigned char p[4];
    PatternRgba(x, y, p);
    Grey(PatternGrey(x, y), p[3], rgba);
}

// The grey of pixel (0, 0) is the transparent key.
void GreyKeyed(int x, int y, int rgba[4])
{
    Grey(PatternGrey(x, y), PatternGrey(x, y) == PatternGrey(0, 0) ? 0 : 255, rgba);
}

// The colour of pixel (1, 0) is the transparent key.
void RgbKeyed(int x, int y, int rgba[4])
{
    Rgb(x, y, rgba);
    int key[4];
    Rgb(1, 0, key);
    bool match = rgba[0] == key[0] && rgba[1] == key[1] && rgba[2] == key[2];
    rgba[3] = match ? 0 : 255;
}

void PaletteEntry(int index, int alpha, int rgba[4])
{
    unsigned char rgb[3];
    PaletteColour(index, rgb);
    for (int c = 0; c < 3; c++) rgba[c] = rgb[c];
    rgba[3] = alpha;
}

void Palette2(int x, int y, int rgba[4]) { PaletteEntry(PatternIndex(x, y, 2), 255, rgba); }
void Palette16(int x, int y, int rgba[4]) { PaletteEntry(PatternIndex(x, y, 16), 255, rgba); }
void Palette20(int x, int y, int rgba[4]) { PaletteEntry(PatternIndex(x, y, 20), 255, rgba); }

// Entries 1, 4, 7, ... are fully transparent.
void Palette20Clear(int x, int y, int rgba[4])
{
    int index = PatternIndex(x, y, 20);
    PaletteEntry(index, index % 3 == 1 ? 0 : 255, rgba);
}

// Channels of `bits` bits stretched to 0..255 with rounding.
int Stretch(int value, int bits)
{
    return (int)lround(value * 255.0 / ((1 << bits) - 1));
}

void Rgb555(int x, int y, int rgba[4])
{
    Rgb(x, y, rgba);
    for (int c = 0; c < 3; c++) rgba[c] = Stretch(rgba[c] >> 3, 5);
}

void Rgb565(int x, int y, int rgba[4])
{
    Rgb(x, y, rgba);
    rgba[0] = Stretch(rgba[0] >> 3, 5);
    rgba[1] = Stretch(rgba[1] >> 2, 6);
    rgba[2] = Stretch(rgba[2] >> 3, 5);
}

void Argb1555(int x, int y, int rgba[4])
{
    int alpha[4];
    Rgba(x, y, alpha);
    Rgb555(x, y, rgba);
    rgba[3] = alpha[3] >= 128 ? 255 : 0;
}

// The RLE fixtures' 8 x 4 pictures as palette indices, top row first. Runs
// past the right edge are cut off; pixels that a delta skips are entry 0.
const int kRle8Grid[4][8] = {{7, 7, 7, 7, 7, 7, 7, 7},
                             {0, 0, 6, 6, 6, 6, 6, 6},
                             {0, 0, 0, 0, 0, 0, 0, 0},
                             {1, 1, 1, 2, 3, 4, 5, 5}};
const int kRle4Grid[4][8] = {{8, 9, 10, 11, 12, 13, 14, 15},
                             {0, 0, 0, 6, 7, 6, 7, 6},
                             {0, 0, 0, 0, 0, 0, 0, 0},
                             {1, 2, 1, 2, 1, 3, 4, 5}};

void Rle8(int x, int y, int rgba[4]) { PaletteEntry(kRle8Grid[y][x], 255, rgba); }
void Rle4(int x, int y, int rgba[4]) { PaletteEntry(kRle4Grid[y][x], 255, rgba); }

struct LosslessCase {
    const char* file;
    int width, height;
    int alphaClass;  // the KitAlpha class ClassifyPixelAlpha must answer
    ExpectedPixel expected;
};

const LosslessCase kLosslessCases[] = {
    {"png_rgb8.png", 5, 3, KitAlphaAbsent, Rgb},  // carries a gamma of 1.0 that must not apply
    {"png_rgba8.png", 5, 3, KitAlphaPartial, Rgba},
    {"png_rgba8_opaque.png", 5, 3, KitAlphaOpaque, Rgb},
    {"png_rgba8_interlaced.png", 11, 9, KitAlphaPartial, Rgba},
    {"png_rgb16.png", 5, 3, KitAlphaAbsent, Rgb16},
    {"png_rgba16.png", 5, 3, KitAlphaPartial, Rgba16},
    {"png_grey8.png", 5, 3, KitAlphaAbsent, Grey8},
    {"png_grey16.png", 5, 3, KitAlphaAbsent, Grey16},
    {"png_grey1.png", 13, 3, KitAlphaAbsent, Grey1},
    {"png_grey2.png", 13, 3, KitAlphaAbsent, Grey2},
    {"png_grey4.png", 13, 3, KitAlphaAbsent, Grey4},
    {"png_grey_alpha8.png", 5, 3, KitAlphaPartial, GreyAlpha},
    {"png_grey8_trns.png", 5, 3, KitAlphaCutOut, GreyKeyed},
    {"png_rgb8_trns.png", 5, 3, KitAlphaCutOut, RgbKeyed},
    {"png_palette1.png", 13, 3, KitAlphaAbsent, Palette2},
    {"png_palette4.png", 13, 3, KitAlphaAbsent, Palette16},
    {"png_palette8_trns.png", 13, 3, KitAlphaCutOut, Palette20Clear},  // also interlaced
    {"bmp_1bit.bmp", 13, 3, KitAlphaAbsent, Palette2},
    {"bmp_4bit.bmp", 13, 3, KitAlphaAbsent, Palette16},
    {"bmp_8bit.bmp", 13, 3, KitAlphaAbsent, Palette20},
    {"bmp_os2_4bit.bmp", 13, 3, KitAlphaAbsent, Palette16},
    {"bmp_os2_24bit.bmp", 5, 3, KitAlphaAbsent, Rgb},
    {"bmp_24bit.bmp", 5, 3, KitAlphaAbsent, Rgb},
    {"bmp_24bit_topdown.bmp", 5, 3, KitAlphaAbsent, Rgb},
    {"bmp_16bit_555.bmp", 5, 3, KitAlphaAbsent, Rgb555},
    {"bmp_16bit_565.bmp", 5, 3, KitAlphaAbsent, Rgb565},
    {"bmp_16bit_v4_1555.bmp", 5, 3, KitAlphaCutOut, Argb1555},
    {"bmp_32bit.bmp", 5, 3, KitAlphaAbsent, Rgb},  // its filler byte is no alpha
    {"bmp_32bit_bitfields.bmp", 5, 3, KitAlphaAbsent, Rgb},
    {"bmp_32bit_v5_alpha.bmp", 5, 3, KitAlphaPartial, Rgba},
    {"bmp_rle8.bmp", 8, 4, KitAlphaAbsent, Rle8},
    {"bmp_rle4.bmp", 8, 4, KitAlphaAbsent, Rle4},
};

TEST(ImageDecode, LosslessFilesKeepEveryStoredValue)
{
    for (const LosslessCase& c : kLosslessCases) {
        SCOPED_TRACE(c.file);
        KitHandle buffer = LoadPixelBuffer(DecodeFixture(c.file).c_str());
        ASSERT_NE(buffer, -1);
        EXPECT_EQ(ClassifyPixelAlpha(buffer), c.alphaClass);
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                int want[4], got[4] = {-1, -1, -1, -1};
                c.expected(x, y, want);
                ASSERT_EQ(ReadPixel(buffer, x, y, &got[0], &got[1], &got[2], &got[3]), 0);
                for (int k = 0; k < 4; k++)
                    ASSERT_EQ(got[k], want[k]) << "pixel " << x << "," << y << " channel " << k;
            }
        }
        // The buffer's edges are exactly the image's.
        int r, g, b, a;
        EXPECT_EQ(ReadPixel(buffer, c.width, 0, &r, &g, &b, &a), -1);
        EXPECT_EQ(ReadPixel(buffer, 0, c.height, &r, &g, &b, &a), -1);
        EXPECT_EQ(ReadPixel(buffer, -1, 0, &r, &g, &b, &a), -1);
        EXPECT_EQ(ReadPixel(buffer, 0, -1, &r, &g, &b, &a), -1);
        EXPECT_EQ(DeletePixelBuffer(buffer), 0);
    }
}

// JPEG is lossy: the quadrants' middles come back close to the colours
// written, and CMYK files of either ink convention come back as RGB.
TEST(ImageDecode, JpegVariantsComeBackCloseToTheirColours)
{
    const char* files[] = {"jpeg_baseline.jpg", "jpeg_progressive.jpg", "jpeg_grey.jpg",
                           "jpeg_cmyk_adobe.jpg", "jpeg_ycck_adobe.jpg", "jpeg_cmyk_plain.jpg"};
    const int kTolerance = 6;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        bool grey = std::string(file) == "jpeg_grey.jpg";
        KitHandle buffer = LoadPixelBuffer(DecodeFixture(file).c_str());
        ASSERT_NE(buffer, -1);
        EXPECT_EQ(ClassifyPixelAlpha(buffer), KitAlphaAbsent);
        EXPECT_EQ(ReadPixel(buffer, 31, 31, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(ReadPixel(buffer, 32, 0, nullptr, nullptr, nullptr, nullptr), -1);
        for (int y : {8, 24}) {
            for (int x : {8, 24}) {
                unsigned char rgb[3];
                JpegQuadrantColour(x, y, rgb);
                int got[4];
                ASSERT_EQ(ReadPixel(buffer, x, y, &got[0], &got[1], &got[2], &got[3]), 0);
                for (int c = 0; c < 3; c++)
                    EXPECT_NEAR(got[c], grey ? rgb[1] : rgb[c], kTolerance)
                        << "pixel " << x << "," << y << " channel " << c;
                EXPECT_EQ(got[3], 255);
            }
        }
        DeletePixelBuffer(buffer);
    }
}

TEST(ImageDecode, DamagedAndForeignFilesAreRefused)
{
    const char* files[] = {"empty.png", "not_an_image.png", "png_truncated.png",
                           "png_bad_crc.png", "jpeg_truncated.jpg", "jpeg_marker_in_scan.jpg",
                           "bmp_truncated.bmp", "bmp_bad_header.bmp", "no_such_file.png",
                           "png_huge.png", "bmp_huge.bmp", "jpeg_huge.jpg"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(LoadPixelBuffer(DecodeFixture(file).c_str()), -1);
    }
    // A folder opens like a file on Linux but holds no image.
    EXPECT_EQ(LoadPixelBuffer((std::string(PIXAVEL_FIXTURES) + "/images").c_str()), -1);
    EXPECT_EQ(LoadPixelBuffer(nullptr), -1);
}

// The format comes from the content: a PNG named .bmp and a BMP named .jpg
// still load.
TEST(ImageDecode, FormatFollowsContentNotName)
{
    const char* sources[] = {"png_rgba8.png", "bmp_24bit.bmp", "jpeg_baseline.jpg"};
    const char* names[] = {"png_named.bmp", "bmp_named.jpg", "jpeg_named.png"};
    ScratchFolder folder;
    for (int i = 0; i < 3; i++) {
        std::string path = folder / names[i];
        ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(DecodeFixture(sources[i]))));
        KitHandle buffer = LoadPixelBuffer(path.c_str());
        EXPECT_NE(buffer, -1) << sources[i];
        DeletePixelBuffer(buffer);
    }
}

// Lowers the process's address-space limit to what it uses now plus
// `extraBytes` while it lives, so an allocation beyond that fails at once.
struct AddressSpaceCap {
    rlimit saved;
    bool applied;

    explicit AddressSpaceCap(long extraBytes) : saved(), applied(false)
    {
        FILE* status = fopen("/proc/self/status", "r");
        char line[256];
        long usedKilobytes = -1;
        while (status && fgets(line, sizeof line, status))
            if (sscanf(line, "VmSize: %ld kB", &usedKilobytes) == 1) break;
        if (status) fclose(status);
        if (usedKilobytes < 0 || getrlimit(RLIMIT_AS, &saved) != 0) return;
        rlimit capped = saved;
        capped.rlim_cur = (rlim_t)usedKilobytes * 1024 + (rlim_t)extraBytes;
        applied = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap()
    {
        if (applied) setrlimit(RLIMIT_AS, &saved);
    }
};

const long kHeadroomBytes = 512L << 20;

const char* const kDecodableFiles[] = {
    "png_rgb8.png", "png_rgba8_interlaced.png", "png_rgb16.png", "png_grey_alpha8.png",
    "png_palette8_trns.png", "png_palette1.png", "bmp_1bit.bmp", "bmp_4bit.bmp",
    "bmp_8bit.bmp", "bmp_os2_4bit.bmp", "bmp_24bit_topdown.bmp", "bmp_16bit_565.bmp",
    "bmp_32bit_v5_alpha.bmp", "bmp_rle8.bmp", "bmp_rle4.bmp", "jpeg_baseline.jpg",
    "jpeg_progressive.jpg", "jpeg_grey.jpg", "jpeg_ycck_adobe.jpg"};

// Every file cut short at any byte is refused, and nothing leaks on the way
// out (the sanitizer build checks that). The one exception: an RLE bitmap
// whose every row has been ended is whole without its end-of-bitmap mark.
TEST(ImageDecode, EveryCutShortFileIsRefused)
{
    for (const char* name : kDecodableFiles) {
        std::vector<unsigned char> bytes = ReadFileBytes(DecodeFixture(name));
        ASSERT_FALSE(bytes.empty()) << name;
        size_t wholeFrom = std::string(name) == "bmp_rle4.bmp" ? bytes.size() - 2 : SIZE_MAX;
        DecodedImage image;
        ASSERT_EQ(DecodeImageMemory(bytes.data(), bytes.size(), &image), 0) << name;
        FreeDecodedImage(&image);
        for (size_t length = 0; length < bytes.size(); length++) {
            int expected = length >= wholeFrom ? 0 : -1;
            ASSERT_EQ(DecodeImageMemory(bytes.data(), length, &image), expected)
                << name << " cut to " << length << " bytes";
            EXPECT_EQ(image.samples == nullptr, expected == -1);
            FreeDecodedImage(&image);
        }
    }
}

// Any single damaged byte either decodes to a whole image or is refused;
// never a crash, an overrun or a leak (the sanitizer build checks those).
// A damaged side can describe a valid image of hundreds of megabytes; the
// cap keeps such cases quick.
TEST(ImageDecode, DamagedBytesNeverBreakTheDecoder)
{
    AddressSpaceCap cap(64L << 20);
    ASSERT_TRUE(cap.applied);
    for (const char* name : kDecodableFiles) {
        std::vector<unsigned char> bytes = ReadFileBytes(DecodeFixture(name));
        for (size_t at = 0; at < bytes.size(); at++) {
            for (unsigned char flip : {0xFF, 0x01, 0x80}) {
                std::vector<unsigned char> damaged = bytes;
                damaged[at] ^= flip;
                DecodedImage image;
                int result = DecodeImageMemory(damaged.data(), damaged.size(), &image);
                if (result == 0) {
                    ASSERT_GT(image.width, 0);
                    ASSERT_GT(image.height, 0);
                    ASSERT_TRUE(image.channels == 3 || image.channels == 4);
                    ASSERT_NE(image.samples, nullptr);
                    FreeDecodedImage(&image);
                } else {
                    ASSERT_EQ(result, -1) << name << " byte " << at;
                    ASSERT_EQ(image.samples, nullptr);
                }
            }
        }
    }
}

// Files claiming sides of 65500 to 2^31 - 1 pixels are refused while the
// process may grow by only 512 MB, and a real image still loads then.
TEST(ImageDecode, HugeClaimedSizesAreRefusedWithinLittleMemory)
{
    AddressSpaceCap cap(kHeadroomBytes);
    ASSERT_TRUE(cap.applied);
    for (const char* file : {"png_huge.png", "jpeg_huge.jpg", "bmp_huge.bmp"})
        EXPECT_EQ(LoadPixelBuffer(DecodeFixture(file).c_str()), -1) << file;
    KitHandle real = LoadPixelBuffer(DecodeFixture("png_rgba8.png").c_str());
    EXPECT_NE(real, -1);
    DeletePixelBuffer(real);
}

TEST(ImageDecode, SampleBufferSizesAreCheckedBeforeAllocating)
{
    struct { uint64_t width, height; } refused[] = {
        {0, 10}, {10, 0}, {(uint64_t)INT_MAX + 1, 1}, {1, (uint64_t)INT_MAX + 1},
        {INT_MAX, INT_MAX}, {UINT64_MAX, UINT64_MAX}};
    for (const auto& size : refused)
        EXPECT_EQ(AllocateSamples(size.width, size.height, 4), nullptr)
            << size.width << " x " << size.height;
    unsigned char* small = AllocateSamples(3, 2, 4);
    EXPECT_NE(small, nullptr);
    free(small);
}

TEST(ImageDecode, PixelBufferHandlesAreCheckedAndReleasedOnce)
{
    KitHandle buffer = LoadPixelBuffer(DecodeFixture("png_rgb8.png").c_str());
    ASSERT_NE(buffer, -1);
    KitHandle other = LoadPixelBuffer(DecodeFixture("bmp_24bit.bmp").c_str());
    EXPECT_NE(other, buffer);
    EXPECT_EQ(DeletePixelBuffer(buffer), 0);
    EXPECT_EQ(DeletePixelBuffer(buffer), -1);
    EXPECT_EQ(ClassifyPixelAlpha(buffer), -1);
    EXPECT_EQ(ReadPixel(buffer, 0, 0, nullptr, nullptr, nullptr, nullptr), -1);
    for (KitHandle invalid : {-1, 0, 1000000})
        EXPECT_EQ(ClassifyPixelAlpha(invalid), -1);
    // The other buffer is untouched by its neighbour's release.
    int rgba[4];
    EXPECT_EQ(ReadPixel(other, 4, 2, &rgba[0], &rgba[1], &rgba[2], &rgba[3]), 0);
    int want[4];
    Rgb(4, 2, want);
    EXPECT_EQ(rgba[0], want[0]);
    EXPECT_EQ(rgba[2], want[2]);
    DeletePixelBuffer(other);
}

}  // namespace
