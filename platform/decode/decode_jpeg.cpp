// JPEG through libjpeg with the accurate integer DCT: baseline, progressive,
// grey, RGB, YCbCr, and CMYK/YCCK converted to RGB. libjpeg's fatal errors
// and the warnings that mean lost image data leave by longjmp, never exit().
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/decode/image_decode_internal.h"

namespace {

// libjpeg's memory besides the coefficients: tables, row buffers, padding.
const uint64_t kJpegWorkingBytes = uint64_t(64) << 20;

struct JpegErrorState {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer is ours too
    jmp_buf escape;
};

struct JpegReadState {
    jpeg_decompress_struct info;
    JpegErrorState errors;
    unsigned char* cmykRow;  // one row of CMYK samples, when converting
    DecodedImage* image;
};

void JpegFail(j_common_ptr info)
{
    longjmp(((JpegErrorState*)info->err)->escape, 1);
}

// A cut-off file or broken entropy data makes libjpeg only warn and fill
// the rest with grey; Pixavel refuses such a file instead. Other warnings
// (extra bytes between markers, an odd progression) lose no pixels.
void JpegMessage(j_common_ptr info, int level)
{
    if (level >= 0) return;  // trace messages
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        JpegFail(info);
        break;
    default:
        break;
    }
}

void JpegSilence(j_common_ptr) {}

// Adobe's writers store CMYK inverted (0 is full ink) and mark the file
// with their APP14 segment; files without it hold plain CMYK.
void CmykRowToRgb(const unsigned char* cmyk, unsigned char* rgb, int width,
                  bool inverted)
{
    for (int x = 0; x < width; x++, cmyk += 4, rgb += 3) {
        unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; c++) {
            unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = (unsigned char)((ink * k + 127) / 255);
        }
    }
}

void ReadJpegImage(JpegReadState* state, FILE* file)
{
    j_decompress_ptr info = &state->info;
    jpeg_create_decompress(info);
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    bool cmyk = info->jpeg_color_space == JCS_CMYK ||
                info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info->dct_method = JDCT_ISLOW;
    // A header can claim up to 65500 x 65500 pixels in a few bytes: the
    // claim is weighed before any buffer is made. A progressive file also
    // needs libjpeg's whole-image coefficients, two bytes for each sample
    // and some padding; libjpeg is held to that (beyond it the read fails,
    // for want of a backing store).
    jpeg_calc_output_dimensions(info);
    if (!SamplesFit(info->output_width, info->output_height, 3)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 2);
    info->mem->max_memory_to_use = (long)(2 * ImageSampleLimit() + kJpegWorkingBytes);
    jpeg_start_decompress(info);
    if (info->output_components != (cmyk ? 4 : 3))
        ERREXIT(info, JERR_CONVERSION_NOTIMPL);

    DecodedImage* image = state->image;
    int width = (int)info->output_width;
    image->samples = AllocateSamples(info->output_width, info->output_height, 3);
    if (image->samples == nullptr) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    image->width = width;
    image->height = (int)info->output_height;
    image->channels = 3;
    if (cmyk) {
        state->cmykRow = (unsigned char*)malloc((size_t)width * 4);
        if (state->cmykRow == nullptr) ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    }

    size_t rowBytes = (size_t)width * 3;
    while (info->output_scanline < info->output_height) {
        unsigned char* rgb = image->samples + info->output_scanline * rowBytes;
        JSAMPROW row = cmyk ? state->cmykRow : rgb;
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            ERREXIT(info, JERR_INPUT_EMPTY);
        if (cmyk) CmykRowToRgb(state->cmykRow, rgb, width, info->saw_Adobe_marker);
    }
    // Reading on to the end-of-image marker tells a cut-off file from a
    // whole one.
    jpeg_finish_decompress(info);
}

// Kept apart so that nothing local to the function holding setjmp changes
// between setjmp and a longjmp.
int ReadJpegGuarded(JpegReadState* state, FILE* file)
{
    if (setjmp(state->errors.escape)) return -1;
    ReadJpegImage(state, file);
    return 0;
}

}  // namespace

int DecodeJpegStream(FILE* file, DecodedImage* image)
{
    JpegReadState* state = (JpegReadState*)calloc(1, sizeof(JpegReadState));
    if (state == nullptr) return -1;
    state->image = image;
    state->info.err = jpeg_std_error(&state->errors.manager);
    state->errors.manager.error_exit = JpegFail;
    state->errors.manager.emit_message = JpegMessage;
    state->errors.manager.output_message = JpegSilence;

    int result = ReadJpegGuarded(state, file);
    // Frees every pool libjpeg allocated, also after a longjmp, and does
    // nothing for a struct whose creation failed.
    jpeg_destroy_decompress(&state->info);
    free(state->cmykRow);
    free(state);
    if (result != 0) FreeDecodedImage(image);
    return result;
}
