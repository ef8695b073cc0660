// The pixel patterns that the decoder fixtures under
// tests/fixtures/images/decode/ were written from. The fixture generator
// encodes them and the tests expect to decode them back, so each is the one
// statement of what a fixture holds.
#ifndef PIXAVEL_TESTS_PLATFORM_IMAGE_PATTERNS_H
#define PIXAVEL_TESTS_PLATFORM_IMAGE_PATTERNS_H

#include <stdint.h>

// Colour and alpha of pixel (x, y); the alphas mix opaque, clear and partly
// transparent pixels.
inline void PatternRgba(int x, int y, unsigned char rgba[4])
{
    static const unsigned char kAlphas[4] = {255, 0, 128, 37};
    rgba[0] = (unsigned char)(x * 40 + y * 7 + 10);
    rgba[1] = (unsigned char)(y * 50 + x * 3 + 20);
    rgba[2] = (unsigned char)(x * y * 11 + x + 30);
    rgba[3] = kAlphas[(x + 2 * y) % 4];
}

// A 16-bit sample whose low byte decides whether rounding to 8 bits goes up.
inline uint16_t Pattern16(int x, int y, int channel)
{
    unsigned high = (x * 40 + y * 7 + channel * 90 + 10) & 255;
    unsigned low = (x * 13 + y * 29 + channel * 7) & 255;
    return (uint16_t)(high << 8 | low);
}

inline unsigned char PatternGrey(int x, int y)
{
    return (unsigned char)(x * 30 + y * 70 + 5);
}

inline int PatternIndex(int x, int y, int colours)
{
    return (x + 3 * y) % colours;
}

inline void PaletteColour(int index, unsigned char rgb[3])
{
    rgb[0] = (unsigned char)(index * 17 + 3);
    rgb[1] = (unsigned char)(255 - index * 13);
    rgb[2] = (unsigned char)(index * 29);
}

// The JPEG fixtures: four solid 16 x 16 quadrants of a 32 x 32 image.
inline void JpegQuadrantColour(int x, int y, unsigned char rgb[3])
{
    static const unsigned char kColours[4][3] = {
        {220, 30, 40}, {40, 200, 60}, {30, 60, 210}, {128, 128, 128}};
    const unsigned char* colour = kColours[(x >= 16) + 2 * (y >= 16)];
    rgb[0] = colour[0];
    rgb[1] = colour[1];
    rgb[2] = colour[2];
}

#endif
