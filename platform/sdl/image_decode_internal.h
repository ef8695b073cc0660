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

// A regular file opened for reading, or null for anything else (a pipe, a
// socket, a device, a folder) and for a file that cannot be opened; never
// waits (platform/sdl/image_file_open.cpp).
FILE* OpenImageFile(const char* path);

// The stream's size in bytes, or 0 when it cannot be told; leaves the stream
// at its start.
uint64_t StreamSize(FILE* file);

// The sample buffer of a width x height image, or null when the samples do
// not fit (SamplesFit) or memory cannot hold them. The size is checked in
// 64-bit arithmetic before anything is allocated.
unsigned char* AllocateSamples(uint64_t width, uint64_t height, int channels);

// The most bytes one image's samples may take: a quarter of the machine's
// physical memory (platform/sdl/image_memory.cpp).
uint64_t ImageSampleLimit(void);
// Puts a limit of `bytes` in place of the machine's, or the machine's back
// with 0: for tests and fuzzing, which run under memory caps of their own.
void SetImageSampleLimit(uint64_t bytes);
// True when both sides are in 1..INT_MAX and width x height x channels bytes
// stay within ImageSampleLimit.
bool SamplesFit(uint64_t width, uint64_t height, int channels);

#endif
