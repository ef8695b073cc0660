// Photo-like test pictures (bench_pictures.h).
#include "bench/bench_pictures.h"

#include <stdio.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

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

}  // namespace

bool WritePicture(const Picture& picture)
{
    std::string partial = picture.path + ".partial";
    FILE* file = fopen(partial.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = picture.jpeg ? WriteJpeg(picture, file) : WritePng(picture, file);
    written = fclose(file) == 0 && written;
    std::error_code error;
    if (written) std::filesystem::rename(partial, picture.path, error);
    return written && !error;
}

