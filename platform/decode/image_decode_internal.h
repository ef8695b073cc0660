// Shared by the format readers behind image_decode.h.
#ifndef PIXAVEL_PLATFORM_DECODE_IMAGE_DECODE_INTERNAL_H
#define PIXAVEL_PLATFORM_DECODE_IMAGE_DECODE_INTERNAL_H

#include <stdint.h>
#include <stdio.h>

#include "platform/decode/image_decode.h"

// Each reads the whole stream from its start: 0 and the image filled, or -1
// with everything it allocated freed.
int DecodePngStream(FILE* file, DecodedImage* image);
int DecodeJpegStream(FILE* file, DecodedImage* image);
int DecodeBmpStream(FILE* file, DecodedImage* image);

// The stream's size in bytes, or 0 when it cannot be told; leaves the stream
// at its start.
uint64_t StreamSize(FILE* file);

// The sample buffer of a width x height image, or null when the samples do
// not fit (SamplesFit) or memory cannot hold them. The size is checked in
// 64-bit arithmetic before anything is allocated.
unsigned char* AllocateSamples(uint64_t width, uint64_t height, int channels);

#endif
