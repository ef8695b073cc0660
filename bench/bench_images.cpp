// Makes the viewer benchmark's picture set (see bench_set.h) in the folder
// given, unless a complete set of this version is already there: a 24 MP
// JPEG, a 24 MP PNG, a 300 MP PNG, twenty 24 MP JPEGs to step through, and a
// folder of 4999 small PNGs next to a folder holding one of them.
//
// Usage: bench_images FOLDER
#include <stdio.h>
#include <stdlib.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_set.h"

namespace {

namespace fs = std::filesystem;
using benchset::Rgb;

struct Picture {
    std::string path;
    int width, height;
    Rgb marker;
    unsigned int seed;  // noise seed; also turns the gradients, so pictures differ
    bool jpeg;          // JPEG quality 90, else PNG
    bool alpha;         // PNG only: RGBA with every alpha 255, else RGB
};

// One row of a photo-like picture: smooth gradients with a little noise, so
// the encoders and decoders work about as hard as on real photographs, and
// the solid marker patch over the middle 40 %.
void FillRow(const Picture& picture, int y, int channels, unsigned int& noise, unsigned char* row)
{
    long long w = picture.width, h = picture.height;
    bool markerRow = y >= h * 3 / 10 && y < h * 7 / 10;
    for (long long x = 0; x < w; x++) {
        bool marker = markerRow && x >= w * 3 / 10 && x < w * 7 / 10;
        const int markerValues[3] = {picture.marker.r, picture.marker.g, picture.marker.b};
        for (int c = 0; c < 3; c++) {
            noise = noise * 1103515245u + 12345u;
            int channel = (c + static_cast<int>(picture.seed)) % 3;
            int base = marker ? markerValues[c]
                       : channel == 0 ? static_cast<int>(x * 255 / w)
                       : channel == 1 ? static_cast<int>(y * 255 / h)
                                      : static_cast<int>((x + y) * 255 / (w + h));
            int value = base + static_cast<int>((noise >> 16) % 17) - 8;
            row[x * channels + c] = static_cast<unsigned char>(std::min(255, std::max(0, value)));
        }
        if (channels == 4) row[x * channels + 3] = 255;
    }
}

bool WriteJpeg(const Picture& picture, FILE* file)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(picture.width) * 3);
    unsigned int noise = picture.seed;
    while (info.next_scanline < info.image_height) {
        FillRow(picture, static_cast<int>(info.next_scanline), 3, noise, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool WritePng(const Picture& picture, FILE* file)
{
    int channels = picture.alpha ? 4 : 3;
    std::vector<unsigned char> row(static_cast<size_t>(picture.width) * channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, picture.width, picture.height, 8,
                 picture.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    unsigned int noise = picture.seed;
    for (int y = 0; y < picture.height; y++) {
        FillRow(picture, y, channels, noise, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Written under a temporary name and renamed, so a cut-short run never
// leaves a damaged picture under the real name.
bool WritePicture(const Picture& picture)
{
    std::string partial = picture.path + ".partial";
    FILE* file = fopen(partial.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = picture.jpeg ? WriteJpeg(picture, file) : WritePng(picture, file);
    written = fclose(file) == 0 && written;
    std::error_code error;
    if (written) fs::rename(partial, picture.path, error);
    return written && !error;
}

// Runs the jobs on every core; false when any of them failed.
bool RunInParallel(const std::vector<std::function<bool()>>& jobs)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> workers;
    unsigned int count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned int i = 0; i < count; i++)
        workers.emplace_back([&] {
            for (size_t job = next++; job < jobs.size(); job = next++)
                if (!jobs[job]()) failed = true;
        });
    for (std::thread& worker : workers) worker.join();
    return !failed;
}

bool SetIsComplete(const fs::path& folder)
{
    std::ifstream stamp(folder / benchset::StampName);
    std::string line;
    return std::getline(stamp, line) && line == benchset::SetVersion;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bench_images FOLDER\n");
        return 2;
    }
    fs::path folder = argv[1];
    if (SetIsComplete(folder)) return 0;

    using namespace benchset;
    std::error_code error;
    fs::remove_all(folder, error);
    for (const char* sub : {"jpeg24", "png24", "png300", StepFolder, ManyFolder, OneFolder})
        fs::create_directories(folder / sub, error);
    fprintf(stderr, "bench_images: making the picture set in %s (once; it is kept for later runs) ...\n",
            folder.c_str());

    // The biggest first, so that it does not start last and run alone.
    std::vector<Picture> pictures = {
        {(folder / Png300).string(), HugeWidth, HugeHeight, MarkerA, 3, false, false},
        {(folder / Jpeg24).string(), BigWidth, BigHeight, MarkerA, 1, true, false},
        {(folder / Png24).string(), BigWidth, BigHeight, MarkerA, 2, false, true},
        {(folder / ManyFolder / SmallName(1)).string(), SmallWidth, SmallHeight, MarkerA, 4, false, false},
    };
    for (int number = 1; number <= StepCount; number++)
        pictures.push_back({(folder / StepFolder / StepName(number)).string(), BigWidth, BigHeight,
                            StepMarker(number), 10u + number, true, false});
    std::vector<std::function<bool()>> jobs;
    for (const Picture& picture : pictures) jobs.push_back([&picture] { return WritePicture(picture); });
    if (!RunInParallel(jobs)) {
        fprintf(stderr, "bench_images: cannot write the pictures in %s\n", folder.c_str());
        return 1;
    }

    // The many small files are names of one file (hard links, else copies):
    // what is measured is the folder listing, and only the first file is
    // ever decoded.
    fs::path small = folder / ManyFolder / SmallName(1);
    auto linkOrCopy = [&](const fs::path& name) {
        fs::create_hard_link(small, name, error);
        if (error) fs::copy_file(small, name, error);
    };
    for (int number = 2; number <= ManyCount && !error; number++) linkOrCopy(folder / ManyFolder / SmallName(number));
    if (!error) linkOrCopy(folder / OneFolder / SmallName(1));
    if (error) {
        fprintf(stderr, "bench_images: cannot copy the small files: %s\n", error.message().c_str());
        return 1;
    }

    std::ofstream stamp(folder / StampName);
    stamp << SetVersion << "\n";
    return stamp.good() ? 0 : 1;
}
