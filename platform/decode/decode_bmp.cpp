// BMP by our own reader: 1, 4 and 8 bits with a palette, RLE4 and RLE8, 16
// and 32 bits with the default or BITFIELDS masks (an alpha mask gives an
// alpha channel), 24 bits; bottom-up or top-down (negative height); the
// Windows headers from BITMAPINFOHEADER to V5 and the OS/2 core header.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include "platform/decode/image_decode_internal.h"

namespace {

const int kFileHeaderBytes = 14;
const uint32_t kCoreHeaderBytes = 12;   // OS/2 1.x: 16-bit sides, 3-byte palette
const uint32_t kInfoHeaderBytes = 40;
const uint32_t kLargestHeaderBytes = 124;  // BITMAPV5HEADER
// Headers, masks and a full palette all lie within this many bytes.
const size_t kHeadRegionBytes = kFileHeaderBytes + kLargestHeaderBytes + 16 + 256 * 4;

enum BmpCompression {
    kCompressNone = 0,
    kCompressRle8 = 1,
    kCompressRle4 = 2,
    kCompressBitfields = 3,
    kCompressAlphaBitfields = 6,
};

struct ChannelMask {
    uint32_t mask;   // the bits of the pixel value holding the channel, 0: none
    int shift;       // position of its lowest bit
    uint32_t max;    // mask >> shift: the channel's largest value
};

struct BmpLayout {
    uint64_t fileBytes;
    uint64_t dataOffset;    // where the pixel data starts
    int width;
    int height;             // always positive here
    bool topDown;           // rows stored from the top
    int bitCount;
    uint32_t compression;
    ChannelMask masks[4];   // red, green, blue, alpha for 16 and 32 bits
    bool hasAlpha;          // an alpha mask was given
    unsigned char palette[256][3];  // RGB; entries past the file's are black
};

uint32_t ReadLe16(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

uint32_t ReadLe32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
           (uint32_t)p[3] << 24;
}

// false for a mask whose bits are not contiguous.
bool MakeChannelMask(uint32_t mask, ChannelMask* channel)
{
    channel->mask = mask;
    channel->shift = 0;
    channel->max = 0;
    if (mask == 0) return true;
    while (((mask >> channel->shift) & 1u) == 0) channel->shift++;
    channel->max = mask >> channel->shift;
    return (channel->max & (channel->max + 1)) == 0;
}

// The channel's value of a pixel, scaled to 0..255 with rounding.
unsigned char ChannelValue(const ChannelMask& channel, uint32_t pixel)
{
    uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.max == 0) return 0;  // no mask: the channel is absent
    if (channel.max == 255) return (unsigned char)value;
    return (unsigned char)(((uint64_t)value * 255 + channel.max / 2) / channel.max);
}

bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t length)
{
    return fseeko(file, (off_t)offset, SEEK_SET) == 0 &&
           fread(buffer, 1, length, file) == length;
}

bool SetMasks(BmpLayout* layout, const uint32_t masks[4])
{
    uint32_t widest = layout->bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int c = 0; c < 4; c++) {
        if ((masks[c] & ~widest) != 0) return false;
        if (!MakeChannelMask(masks[c], &layout->masks[c])) return false;
    }
    layout->hasAlpha = masks[3] != 0;
    return true;
}

// Reads the headers, masks and palette from the first bytes of the file.
bool ParseHead(const unsigned char* head, size_t headBytes, BmpLayout* layout)
{
    if (headBytes < kFileHeaderBytes + 4) return false;
    layout->dataOffset = ReadLe32(head + 10);
    const unsigned char* info = head + kFileHeaderBytes;
    uint32_t headerBytes = ReadLe32(info);
    bool core = headerBytes == kCoreHeaderBytes;
    if (!core && (headerBytes < 16 || headerBytes > kLargestHeaderBytes)) return false;
    if (kFileHeaderBytes + headerBytes > headBytes) return false;

    // Fields past a short header read as 0.
    unsigned char fields[kLargestHeaderBytes] = {};
    memcpy(fields, info, headerBytes);
    int64_t width, height;
    if (core) {
        width = ReadLe16(fields + 4);
        height = ReadLe16(fields + 6);
        layout->bitCount = (int)ReadLe16(fields + 10);
        layout->compression = kCompressNone;
    } else {
        width = (int32_t)ReadLe32(fields + 4);
        height = (int32_t)ReadLe32(fields + 8);
        layout->bitCount = (int)ReadLe16(fields + 14);
        layout->compression = ReadLe32(fields + 16);
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    layout->width = (int)width;
    layout->topDown = height < 0;
    layout->height = (int)(height < 0 ? -height : height);

    int bits = layout->bitCount;
    uint32_t compression = layout->compression;
    size_t afterHeader = kFileHeaderBytes + headerBytes;
    switch (compression) {
    case kCompressNone:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
            bits != 32)
            return false;
        break;
    case kCompressRle8:
    case kCompressRle4:
        if (bits != (compression == kCompressRle8 ? 8 : 4) || layout->topDown)
            return false;
        break;
    case kCompressBitfields:
    case kCompressAlphaBitfields: {
        if (bits != 16 && bits != 32) return false;
        // A BITMAPINFOHEADER is followed by the masks; later headers hold
        // them (from V3 on, the alpha mask as well).
        int maskCount = compression == kCompressAlphaBitfields ? 4 : 3;
        uint32_t masks[4] = {};
        if (headerBytes == kInfoHeaderBytes) {
            if (afterHeader + 4 * maskCount > headBytes) return false;
            for (int c = 0; c < maskCount; c++)
                masks[c] = ReadLe32(head + afterHeader + 4 * c);
            afterHeader += 4 * maskCount;
        } else {
            for (int c = 0; c < 4; c++) masks[c] = ReadLe32(fields + 40 + 4 * c);
        }
        if (!SetMasks(layout, masks)) return false;
        break;
    }
    default:
        return false;  // JPEG or PNG inside a BMP, OS/2 Huffman and RLE24
    }
    if (compression == kCompressNone && (bits == 16 || bits == 32)) {
        uint32_t masks16[4] = {0x7C00, 0x03E0, 0x001F, 0};
        uint32_t masks32[4] = {0xFF0000, 0xFF00, 0xFF, 0};
        SetMasks(layout, bits == 16 ? masks16 : masks32);
    }

    if (bits <= 8) {
        uint32_t colorsUsed = core ? 0 : ReadLe32(fields + 32);
        uint32_t entries = 1u << bits;
        if (colorsUsed != 0 && colorsUsed < entries) entries = colorsUsed;
        size_t entryBytes = core ? 3 : 4;
        // Some writers store fewer entries than the bit depth allows and
        // start the pixels right after them.
        if (layout->dataOffset > afterHeader &&
            (layout->dataOffset - afterHeader) / entryBytes < entries)
            entries = (uint32_t)((layout->dataOffset - afterHeader) / entryBytes);
        if (afterHeader + entries * entryBytes > headBytes) return false;
        for (uint32_t i = 0; i < entries; i++) {
            const unsigned char* bgr = head + afterHeader + i * entryBytes;
            layout->palette[i][0] = bgr[2];
            layout->palette[i][1] = bgr[1];
            layout->palette[i][2] = bgr[0];
        }
    }
    return layout->dataOffset >= afterHeader;
}

// Converts one stored row of an uncompressed image into output samples.
void ConvertRow(const BmpLayout& layout, const unsigned char* stored,
                unsigned char* out, int channels)
{
    int width = layout.width;
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8: {
        int bits = layout.bitCount;
        int perByte = 8 / bits;
        unsigned indexMask = (1u << bits) - 1;
        for (int x = 0; x < width; x++, out += 3) {
            int shift = 8 - bits * (x % perByte + 1);
            unsigned index = (stored[x / perByte] >> shift) & indexMask;
            memcpy(out, layout.palette[index], 3);
        }
        break;
    }
    case 24:
        for (int x = 0; x < width; x++, stored += 3, out += 3) {
            out[0] = stored[2];
            out[1] = stored[1];
            out[2] = stored[0];
        }
        break;
    default: {  // 16 and 32 bits through the masks
        int bytes = layout.bitCount / 8;
        for (int x = 0; x < width; x++, stored += bytes, out += channels) {
            uint32_t pixel = bytes == 2 ? ReadLe16(stored) : ReadLe32(stored);
            for (int c = 0; c < channels; c++)
                out[c] = ChannelValue(layout.masks[c], pixel);
        }
        break;
    }
    }
}

bool ReadUncompressed(FILE* file, const BmpLayout& layout, DecodedImage* image)
{
    uint64_t stride = ((uint64_t)layout.width * layout.bitCount + 31) / 32 * 4;
    // A file too short for its rows is refused before the buffer is made.
    if (layout.dataOffset > layout.fileBytes ||
        (uint64_t)layout.height > (layout.fileBytes - layout.dataOffset) / stride)
        return false;
    int channels = layout.hasAlpha ? 4 : 3;
    image->samples = AllocateSamples(layout.width, layout.height, channels);
    unsigned char* row = (unsigned char*)malloc((size_t)stride);
    bool ok = image->samples != nullptr && row != nullptr &&
              fseeko(file, (off_t)layout.dataOffset, SEEK_SET) == 0;
    size_t outRowBytes = (size_t)layout.width * channels;
    for (int r = 0; ok && r < layout.height; r++) {
        ok = fread(row, 1, (size_t)stride, file) == stride;
        int y = layout.topDown ? r : layout.height - 1 - r;
        if (ok) ConvertRow(layout, row, image->samples + y * outRowBytes, channels);
    }
    free(row);
    image->channels = channels;
    return ok;
}

// Where RLE decoding writes: pixels in the order the data visits them, rows
// from the bottom, each from the left. The data only ever moves forward, so
// pixels it skips are filled with palette entry 0 when it moves past them,
// and a short file is refused before the rest of a large buffer is touched.
struct RleCanvas {
    const BmpLayout* layout;
    unsigned char* samples;
    uint64_t filledTo;  // pixels in visiting order already written
};

void FillRleCanvas(RleCanvas* canvas, uint64_t to)
{
    uint64_t width = (uint64_t)canvas->layout->width;
    uint64_t height = (uint64_t)canvas->layout->height;
    const unsigned char* background = canvas->layout->palette[0];
    uint64_t at = canvas->filledTo;
    while (at < to) {
        uint64_t column = at % width;
        uint64_t count = width - column < to - at ? width - column : to - at;
        uint64_t row = height - 1 - at / width;  // stored rows go bottom-up
        unsigned char* out = canvas->samples + (row * width + column) * 3;
        for (uint64_t i = 0; i < count; i++, out += 3) memcpy(out, background, 3);
        at += count;
    }
    if (to > canvas->filledTo) canvas->filledTo = to;
}

void PutRlePixel(RleCanvas* canvas, int64_t x, int64_t y, unsigned index)
{
    const BmpLayout& layout = *canvas->layout;
    if (x >= layout.width || y >= layout.height) return;  // runs past the edge
    if (canvas->samples == nullptr) return;  // a walk that only checks the data
    uint64_t at = (uint64_t)y * (uint64_t)layout.width + (uint64_t)x;
    FillRleCanvas(canvas, at);
    uint64_t row = (uint64_t)(layout.height - 1 - y);
    memcpy(canvas->samples + (row * layout.width + x) * 3, layout.palette[index], 3);
    canvas->filledTo = at + 1;
}

// Walks RLE4 or RLE8 data. true once the end of the bitmap is reached or
// every row has been ended; false when the data runs out before.
bool ExpandRle(RleCanvas* canvas, const unsigned char* data, size_t length)
{
    bool four = canvas->layout->compression == kCompressRle4;
    int64_t height = canvas->layout->height;
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    size_t pos = 0;
    while (y < height) {
        if (length - pos < 2) return false;
        unsigned count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; i++, x++)
                PutRlePixel(canvas, x, y, four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            y++;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (length - pos < 2) return false;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {
            size_t bytes = four ? (value + 1) / 2 : value;
            size_t padded = (bytes + 1) & ~(size_t)1;
            if (length - pos < padded) return false;
            for (unsigned i = 0; i < value; i++, x++) {
                unsigned byte = data[pos + (four ? i / 2 : i)];
                PutRlePixel(canvas, x, y, four ? (i % 2 ? byte & 15 : byte >> 4) : byte);
            }
            pos += padded;
        }
    }
    return true;
}

bool ReadRle(FILE* file, const BmpLayout& layout, DecodedImage* image)
{
    if (layout.dataOffset >= layout.fileBytes) return false;
    uint64_t length = layout.fileBytes - layout.dataOffset;
    unsigned char* data = (unsigned char*)malloc((size_t)length);
    // The data is walked once without a buffer: a file whose data runs out
    // before the end of its bitmap is refused before its size is allocated.
    RleCanvas probe = {&layout, nullptr, 0};
    bool ok = data != nullptr && ReadAt(file, layout.dataOffset, data, (size_t)length) &&
              ExpandRle(&probe, data, (size_t)length);
    if (ok) image->samples = AllocateSamples(layout.width, layout.height, 3);
    RleCanvas canvas = {&layout, image->samples, 0};
    ok = ok && image->samples != nullptr && ExpandRle(&canvas, data, (size_t)length);
    free(data);
    if (!ok) return false;
    FillRleCanvas(&canvas, (uint64_t)layout.width * (uint64_t)layout.height);
    image->channels = 3;
    return true;
}

}  // namespace

int DecodeBmpStream(FILE* file, DecodedImage* image)
{
    BmpLayout* layout = (BmpLayout*)calloc(1, sizeof(BmpLayout));
    if (layout == nullptr) return -1;
    const uint64_t fileBytes = StreamSize(file);
    bool ok = fileBytes > 0;
    if (ok) {
        layout->fileBytes = fileBytes;
        unsigned char head[kHeadRegionBytes];
        size_t headBytes = fileBytes < sizeof head ? (size_t)fileBytes : sizeof head;
        ok = ReadAt(file, 0, head, headBytes) && ParseHead(head, headBytes, layout);
    }
    if (ok) {
        bool rle = layout->compression == kCompressRle8 ||
                   layout->compression == kCompressRle4;
        ok = rle ? ReadRle(file, *layout, image) : ReadUncompressed(file, *layout, image);
    }
    if (ok) {
        image->width = layout->width;
        image->height = layout->height;
    } else {
        FreeDecodedImage(image);
    }
    free(layout);
    return ok ? 0 : -1;
}
