// Chooses the decoder from the file's first bytes, never from its name.
#include "platform/decode/image_decode.h"

#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include "platform/decode/image_decode_internal.h"

namespace {

enum ImageFormat { kFormatUnknown, kFormatPng, kFormatJpeg, kFormatBmp };

// Tests the longest signature first, and each test first checks that enough bytes were read, so a
// short stream never compares bytes it does not have. A stream starting with "BM" is BMP whatever
// follows, and a stream under two bytes, or one matching no signature, gives kFormatUnknown.
ImageFormat SniffFormat(const unsigned char* head, size_t length)
{
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G',
                                                   '\r', '\n', 0x1A, '\n'};
    if (length >= 8 && memcmp(head, kPngSignature, 8) == 0) return kFormatPng;
    if (length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return kFormatJpeg;
    if (length >= 2 && head[0] == 'B' && head[1] == 'M') return kFormatBmp;
    return kFormatUnknown;
}

int DecodeStream(FILE* file, DecodedImage* image)
{
    unsigned char head[8];
    // A file shorter than 8 bytes gives a smaller length rather than an error. The rewind is
    // needed because each format reader reads the stream from its start.
    size_t length = fread(head, 1, sizeof head, file);
    if (fseek(file, 0, SEEK_SET) != 0) return -1;
    switch (SniffFormat(head, length)) {
    case kFormatPng: return DecodePngStream(file, image);
    case kFormatJpeg: return DecodeJpegStream(file, image);
    case kFormatBmp: return DecodeBmpStream(file, image);
    default: return -1;
    }
}

// Closes whatever it was given, on success and on failure alike. A null file still goes through
// DecodeImageStream, so the image comes back zeroed with -1.
int DecodeOpenedStream(FILE* file, DecodedImage* image)
{
    int result = DecodeImageStream(file, image);
    if (file != nullptr) fclose(file);
    return result;
}

}  // namespace

int DecodeImageStream(FILE* file, DecodedImage* image)
{
    // Zeroing first means every failure path, including a null file, leaves the caller's image
    // zeroed, and FreeDecodedImage below frees only what a decoder left behind.
    memset(image, 0, sizeof *image);
    if (file == nullptr) return -1;
    if (DecodeStream(file, image) != 0) {
        FreeDecodedImage(image);
        return -1;
    }
    return 0;
}

uint64_t StreamSize(FILE* file)
{
    // Gives 0 when the stream cannot seek or report its position, and tries to leave it rewound on
    // every path.
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t size = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0 || size < 0) return 0;
    return (uint64_t)size;
}

int DecodeImageFile(const char* path, DecodedImage* image)
{
    return DecodeOpenedStream(OpenImageFile(path), image);
}

int DecodeImageMemory(const void* data, size_t size, DecodedImage* image)
{
    // fmemopen refuses an empty buffer, which is no image anyway.
    FILE* file = (data && size > 0) ? fmemopen((void*)data, size, "rb") : nullptr;
    return DecodeOpenedStream(file, image);
}

void FreeDecodedImage(DecodedImage* image)
{
    // free of a null pointer does nothing, so a zeroed image can be freed again safely.
    free(image->samples);
    memset(image, 0, sizeof *image);
}
