// Shared by the three decoders behind image_decode.h.
#ifndef PIXAVEL_PLATFORM_SDL_IMAGE_DECODE_INTERNAL_H
#define PIXAVEL_PLATFORM_SDL_IMAGE_DECODE_INTERNAL_H

#include <stdint.h>
#include <stdio.h>

#include "platform/sdl/image_decode.h"

// Each reads the whole stream from its start: 0 and the image filled, or -1
// with everything it allocated freed.
int DecodePngStream(FILE* file, DecodedImage* image);
int DecodeJpegStream(FILE* file, DecodedImage* image);
int DecodeBmpStream(FILE* file, DecodedImage* image);

// The sample buffer of a width x height image, or null when a side is not
// in 1..INT_MAX, the byte size overflows, or memory cannot hold it. The
// size is checked in 64-bit arithmetic before anything is allocated.
unsigned char* AllocateSamples(uint64_t width, uint64_t height, int channels);

#endif
