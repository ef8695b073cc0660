// Pictures that keep the viewer loading for a chosen time, on any machine,
// and the viewer's progress through one.
//
// A test of what a person does while the viewer loads needs a load that
// outlasts the input, yet neither crawls nor fills the memory. How fast an
// image decodes differs from machine to machine, so a slow picture's size
// comes from a decode rate measured once per test program: a calibration
// picture of the same form decoded in this process, with libpng as the
// viewer decodes it, timed by the CPU time it took, which other programs
// running at the same time do not stretch. The viewer's load does the same
// decoding and then fills its textures, so it lasts at least the time asked
// for, and longer on a busy machine.
//
// The form makes a pixel slow to decode for the little memory it takes:
// 16-bit RGB samples (6 bytes in the file for the 3 the viewer keeps),
// stored without compression, every byte of image data in a chunk of its
// own, so that libpng reads a chunk's header and checks its CRC for each
// byte, and every row filtered with Paeth on noise, whose choice of
// predictor a CPU cannot foresee. Only the low byte of each sample is
// noise: the viewer rounds samples to 8 bits, so the picture shows one
// colour. The file takes about 80 bytes a pixel; a second of loading is
// under two megapixels here, which the viewer holds in about 15 MB.
#ifndef PIXAVEL_TESTS_E2E_SLOW_LOAD_H
#define PIXAVEL_TESTS_E2E_SLOW_LOAD_H

#include <string>

#include "harness.h"

// Writes a 4:3 PNG of `color` (each channel within one level of it) whose
// decoding takes this machine about `decodeMs` milliseconds of CPU time.
void WriteSlowPng(const std::string& path, int decodeMs, Rgb color);

// Bytes the viewer has read so far, from files and its display connection
// alike.
long long BytesReadBy(const Viewer& viewer);
// Waits until the viewer, which had read `bytesBefore` bytes when it began
// loading the slow picture at `path`, has left only what this machine
// decodes in `decodeMsLeft` milliseconds: the viewer reads the file as it
// decodes. False when that does not come within ten seconds.
bool WaitForDecodeLeft(const Viewer& viewer, long long bytesBefore, const std::string& path, int decodeMsLeft);

#endif
