// Image file decoding: PNG (libpng), JPEG (libjpeg) and BMP (our own reader)
// into 8-bit samples, the format chosen from the file's first bytes, never
// from its name.
//
// Pure code without SDL: the kit, the tests and the fuzzer link it alone.
//
// Pixel layout: rows top to bottom, pixels left to right, 3 bytes a pixel
// (R, G, B) when the file has no alpha channel, 4 (R, G, B, A) when it has.
// The samples keep the colour values stored in the file: no gamma or
// colour-profile conversion, no EXIF rotation, alpha not premultiplied.
// 16-bit samples are rounded to 8 bits; palette, grey and transparency data
// are expanded to RGB or RGBA. JPEG uses the accurate integer DCT; CMYK and
// YCCK convert to RGB.
//
// Ownership: a decoded image owns its samples (from malloc) until
// FreeDecodedImage; the caller's file and memory stay the caller's.
//
// Failure: a file that is empty, damaged, truncated or not an image, or whose
// dimensions would need a buffer that overflows, exceeds ImageSampleLimit or
// cannot be allocated, gives -1 with nothing left allocated and the image
// zeroed.
//
// Any thread may decode: the kit's start-up decodes the first image on a
// worker while the window opens.
#ifndef PIXAVEL_PLATFORM_DECODE_IMAGE_DECODE_H
#define PIXAVEL_PLATFORM_DECODE_IMAGE_DECODE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

struct DecodedImage {
    int width;               // pixels across, above 0 once decoded
    int height;              // pixels down, above 0 once decoded
    int channels;            // 3: R, G, B; 4: R, G, B, A (alpha channel)
    unsigned char* samples;  // width x height x channels bytes, rows top to
                             // bottom, from malloc, freed by FreeDecodedImage
};

// 0 and the image filled, or -1.
int DecodeImageFile(const char* path, DecodedImage* image);
int DecodeImageMemory(const void* data, size_t size, DecodedImage* image);
// From an open file, read from its start; the file stays open.
int DecodeImageStream(FILE* file, DecodedImage* image);

// Frees the samples and zeroes the image; a zeroed image is left alone.
void FreeDecodedImage(DecodedImage* image);

// A regular file opened for reading, or null for anything else (a pipe, a
// socket, a device, a folder) and for a file that cannot be opened; never
// waits. DecodeImageFile opens its file this way.
FILE* OpenImageFile(const char* path);

// The most bytes one image's samples may take: a quarter of the machine's
// physical memory.
uint64_t ImageSampleLimit(void);
// Puts a limit of `bytes` in place of the machine's, or the machine's back
// with 0: for tests and fuzzing, which run under memory caps of their own.
void SetImageSampleLimit(uint64_t bytes);
// True when both sides are in 1..INT_MAX and width x height x channels bytes
// stay within ImageSampleLimit.
bool SamplesFit(uint64_t width, uint64_t height, int channels);

#endif
