// Image files as they land in a folder: damaged, cut short, lying about their
// size, or not images at all. Every input either decodes into a whole image
// whose every sample can be read, or gives -1 with nothing held; the address
// checker sees every read and write, and the leak checker every buffer.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/fuzz_support.h"
#include "platform/decode/image_decode.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer counts any single allocation above its memory limit as a
    // crash; a file may honestly describe an image larger than that.
    SetImageSampleLimit(uint64_t(64) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedImage image;
    int result = DecodeImageMemory(data, size, &image);
    if (result != 0) {
        FuzzCheck(result == -1 && image.samples == nullptr && image.width == 0, "a refused file holds nothing");
        return 0;
    }
    FuzzCheck(image.width > 0 && image.height > 0, "a decoded image has both sides");
    FuzzCheck(image.channels == 3 || image.channels == 4, "a decoded image is RGB or RGBA");
    FuzzCheck(image.samples != nullptr, "a decoded image has samples");
    // Every sample is read once, so a buffer smaller than its sides is caught.
    size_t count = size_t(image.width) * size_t(image.height) * size_t(image.channels);
    unsigned sum = 0;
    for (size_t i = 0; i < count; i++) sum += image.samples[i];
    FuzzCheck(sum <= count * 255, "the samples are bytes");
    FreeDecodedImage(&image);
    return 0;
}
