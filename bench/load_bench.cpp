// Image-load benchmark: how much the viewer's whole load of the current image
// (decode, pixel buffer, drawable image, fit) costs next to decoding the same
// file alone with the same library. Generates a 24-megapixel JPEG and PNG,
// then prints the median of several runs of each.
//
// Usage: load_bench [RUNS] (needs a display: run it under xvfb-run if none).
#include <stdio.h>
#include <stdlib.h>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/image_load.h"
#include "bench/bench_pictures.h"
#include "platform/kit.h"
#include "platform/sdl/startup/huge_pages.h"

namespace {

// Decoding alone, the plain way each library is used.
void DecodeJpegAlone(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_ISLOW;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> pixels(static_cast<size_t>(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {pixels.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3};
        jpeg_read_scanlines(&info, rows, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(file);
}

void DecodePngAlone(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    size_t stride = png_get_rowbytes(png, info);
    std::vector<unsigned char> pixels(stride * png_get_image_height(png, info));
    std::vector<png_bytep> rows(png_get_image_height(png, info));
    for (size_t y = 0; y < rows.size(); y++) rows[y] = pixels.data() + y * stride;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
}

void LoadThroughViewer(const std::string& path)
{
    snprintf(gFiles.entries[0], sizeof gFiles.entries[0], "%s", path.c_str());
    gFiles.count = 1;
    gFiles.currentIndex = 0;
    if (!LoadCurrentImage()) {
        fprintf(stderr, "load_bench: the viewer could not load %s\n", path.c_str());
        exit(1);
    }
}

double MedianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    // As pixavel itself does, so the load is measured as the program runs.
    RestartWithHugePageAllocations(argv);
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    char folder[] = "/tmp/pixavel-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    std::string jpeg = std::string(folder) + "/photo.jpg";
    std::string png = std::string(folder) + "/photo.png";
    using namespace benchset;
    fprintf(stderr, "generating %dx%d test images in %s ...\n", BigWidth, BigHeight, folder);
    if (!WritePicture(Jpeg24Picture(jpeg)) || !WritePicture(Png24Picture(png))) {
        fprintf(stderr, "load_bench: cannot write the test images in %s\n", folder);
        return 1;
    }

    ResetViewerState();
    SetScreenMode(1280, 720, 32, 60);
    ChangeWindowMode(KitWindowed);
    ResizeWindow(1280, 720);
    if (StartUpKit() < 0) {
        fprintf(stderr, "load_bench: the kit did not start (no display?)\n");
        return 1;
    }
    SetPremultiplyOnLoad(1);

    printf("%-22s %12s %14s %8s\n", "image (24 MP)", "decode (ms)", "viewer (ms)", "ratio");
    struct Row {
        const char* name;
        std::string path;
        void (*decode)(const std::string&);
    } rows[] = {{"JPEG, libjpeg", jpeg, DecodeJpegAlone}, {"PNG RGBA, libpng", png, DecodePngAlone}};
    for (const Row& row : rows) {
        double decode = MedianMs(runs, [&] { row.decode(row.path); });
        double load = MedianMs(runs, [&] { LoadThroughViewer(row.path); });
        printf("%-22s %12.1f %14.1f %8.2f\n", row.name, decode, load, load / decode);
    }
    ShutDownKit();
    unlink(jpeg.c_str());
    unlink(png.c_str());
    rmdir(folder);
    return 0;
}
