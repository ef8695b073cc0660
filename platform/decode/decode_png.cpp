// PNG through libpng: every colour type and bit depth, interlaced or not,
// expanded to 8-bit RGB or RGBA. No gamma or colour-profile handling is
// asked for, so the stored values come through unchanged.
#include <png.h>
#include <setjmp.h>
#include <stdlib.h>

#include "platform/decode/image_decode_internal.h"

namespace {

// Deflate never expands data more than 1032 times, so a file cannot hold
// image data beyond this multiple of its size; a header that claims more is
// refused before its buffer is allocated.
const uint64_t kDeflateMaxRatio = 1032;

struct PngReadState {
    png_structp png;
    png_infop info;
    png_bytep* rows;       // one pointer per row into image->samples
    uint64_t fileBytes;    // the whole file's size
    DecodedImage* image;
};

void PngFail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngIgnoreWarning(png_structp, png_const_charp) {}

void ReadPngImage(PngReadState* state)
{
    png_structp png = state->png;
    png_infop info = state->info;
    png_read_info(png, info);

    uint64_t storedRowBytes = png_get_rowbytes(png, info);
    uint64_t height = png_get_image_height(png, info);
    if ((storedRowBytes + 1) * height > state->fileBytes * kDeflateMaxRatio)
        png_error(png, "image data larger than the file can hold");

    png_set_expand(png);      // palette to RGB, low-bit grey to 8, tRNS to alpha
    png_set_scale_16(png);    // 16-bit samples rounded, not truncated, to 8
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    uint64_t width = png_get_image_width(png, info);
    int channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) ||
        png_get_rowbytes(png, info) != width * (uint64_t)channels)
        png_error(png, "unexpected sample layout");

    DecodedImage* image = state->image;
    image->samples = AllocateSamples(width, height, channels);
    if (image->samples == nullptr) png_error(png, "image too large");
    image->width = (int)width;
    image->height = (int)height;
    image->channels = channels;

    state->rows = (png_bytep*)malloc((size_t)height * sizeof(png_bytep));
    if (state->rows == nullptr) png_error(png, "out of memory");
    size_t rowBytes = (size_t)width * channels;
    for (uint64_t y = 0; y < height; y++)
        state->rows[y] = image->samples + y * rowBytes;
    png_read_image(png, state->rows);
    // Reading up to IEND tells a cut-off file from a whole one.
    png_read_end(png, nullptr);
}

// Kept apart so that nothing local to the function holding setjmp changes
// between setjmp and a longjmp.
int ReadPngGuarded(PngReadState* state)
{
    if (setjmp(png_jmpbuf(state->png))) return -1;
    ReadPngImage(state);
    return 0;
}

}  // namespace

int DecodePngStream(FILE* file, DecodedImage* image)
{
    PngReadState state = {};
    state.image = image;
    state.fileBytes = StreamSize(file);
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail,
                                       PngIgnoreWarning);
    if (state.png == nullptr) return -1;
    state.info = png_create_info_struct(state.png);
    int result = -1;
    if (state.info != nullptr) {
        png_init_io(state.png, file);
        result = ReadPngGuarded(&state);
    }
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr,
                            nullptr);
    free(state.rows);
    if (result != 0) FreeDecodedImage(image);
    return result;
}
