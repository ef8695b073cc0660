// How much memory one image's samples may take. A file names its own size,
// and a few bytes can claim gigabytes; the claim is weighed against the
// machine before any buffer is made, so a hostile file is refused instead of
// pushing the desktop into swap, while a genuine large image still opens.
// Every format reader takes its sample buffer from here.
#include <stdlib.h>
#include <unistd.h>

#include "platform/decode/image_decode_internal.h"
#include "platform/parallel/parallel_work.h"

namespace {

// A quarter of physical memory: the pixel buffer, the drawable image made
// from it and the rest of the desktop must fit together. 8 GB of memory
// opens a 500-megapixel image with alpha.
const uint64_t kPhysicalMemoryShare = 4;
// When the machine cannot tell its memory size.
const uint64_t kFallbackLimitBytes = uint64_t(1) << 30;

uint64_t gLimitOverride = 0;

}  // namespace

uint64_t ImageSampleLimit(void)
{
    if (gLimitOverride != 0) return gLimitOverride;
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return kFallbackLimitBytes;
    return uint64_t(pages) * uint64_t(pageSize) / kPhysicalMemoryShare;
}

void SetImageSampleLimit(uint64_t bytes) { gLimitOverride = bytes; }

bool SamplesFit(uint64_t width, uint64_t height, int channels)
{
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return false;
    if (channels < 1 || channels > 4) return false;
    // Both sides are below 2^31 and channels at most 4, so the row takes at
    // most 33 bits and the product is checked by division.
    uint64_t rowBytes = width * uint64_t(channels);
    return height <= ImageSampleLimit() / rowBytes;
}

unsigned char* AllocateSamples(uint64_t width, uint64_t height, int channels)
{
    if (!SamplesFit(width, height, channels)) return nullptr;
    const size_t bytes = (size_t)(width * height * (uint64_t)channels);
    unsigned char* samples = (unsigned char*)malloc(bytes);
    // The decoders fill the rows one by one; a large buffer's pages are
    // brought in on every core first.
    PrepareLargeBlock(samples, bytes);
    return samples;
}
