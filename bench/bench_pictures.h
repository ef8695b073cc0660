// Photo-like test pictures for the benchmarks: smooth gradients with a
// little noise, so that encoders and decoders work about as hard as on real
// photographs, and a solid patch of one colour over the middle 40 % that
// tells from one screen pixel that the picture is shown. Used by the viewer
// benchmark's picture set (bench_images) and by the load benchmark.
#ifndef PIXAVEL_BENCH_BENCH_PICTURES_H
#define PIXAVEL_BENCH_BENCH_PICTURES_H

#include <string>

#include "bench/bench_set.h"

struct Picture {
    std::string path;
    int width, height;
    benchset::Rgb marker;
    unsigned int seed;  // noise seed; also turns the gradients, so pictures differ
    bool jpeg;          // JPEG quality 90, else PNG
    bool alpha;         // PNG only: RGBA with every alpha 255, else RGB
};

// Writes the picture to its path, under a temporary name first and renamed
// when whole, so a cut-short run never leaves a damaged picture under the
// real name. False when it could not be written.
bool WritePicture(const Picture& picture);

// The two 24-megapixel pictures both benchmarks load: a JPEG, and a PNG with
// an alpha channel.
inline Picture Jpeg24Picture(const std::string& path)
{
    return {path, benchset::BigWidth, benchset::BigHeight, benchset::MarkerA, 1, true, false};
}
inline Picture Png24Picture(const std::string& path)
{
    return {path, benchset::BigWidth, benchset::BigHeight, benchset::MarkerA, 2, false, true};
}

#endif
