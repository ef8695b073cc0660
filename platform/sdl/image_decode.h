// Image file decoding: PNG (libpng), JPEG (libjpeg) and BMP (our own reader)
// into 8-bit samples, the format chosen from the file's first bytes.
//
// Pure code without SDL, so tests and fuzzers can call it on their own.
//
// The samples keep the colour values stored in the file: no gamma or
// colour-profile conversion, no EXIF rotation, alpha not premultiplied.
// 16-bit samples are rounded to 8 bits; palette, grey and transparency data
// are expanded to RGB or RGBA.
//
// A file that is empty, damaged, truncated or not an image, or whose
// dimensions would need a buffer that overflows or cannot be allocated, gives
// -1 with nothing allocated and the image zeroed.
#ifndef PIXAVEL_PLATFORM_SDL_IMAGE_DECODE_H
#define PIXAVEL_PLATFORM_SDL_IMAGE_DECODE_H

#include <stddef.h>
#include <stdint.h>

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

// Frees the samples and zeroes the image; a zeroed image is left alone.
void FreeDecodedImage(DecodedImage* image);

#endif
