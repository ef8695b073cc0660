#include "slow_load.h"

#include <png.h>
#include <stdio.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

const int kCalibrationWidth = 400, kCalibrationHeight = 300;  // about 0.1 s to decode
const int kCalibrationDecodes = 3;  // the cheapest counts: the others met a busier cache
// A slow picture's pixels at most: on a machine too fast to need more the
// viewer still holds it in about 300 MB, a test and its viewer stay under
// 600 MB, and the load ends sooner than asked, which the tests' guards see.
const double kMaxPixels = 25e6;
const size_t kWriteBufferBytes = 1 << 20;

// How long this machine takes to decode a slow picture, in nanoseconds of
// CPU time.
struct DecodeRate {
    double nsPerPixel;
    double nsPerFileByte;
};

void PutBigEndian(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++) bytes[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

void AppendChunk(std::vector<unsigned char>* out, const char* type, const unsigned char* data, uint32_t size)
{
    unsigned char head[8];
    PutBigEndian(head, size);
    std::copy(type, type + 4, head + 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, size);
    unsigned char tail[4];
    PutBigEndian(tail, static_cast<uint32_t>(crc));
    out->insert(out->end(), head, head + 8);
    out->insert(out->end(), data, data + size);
    out->insert(out->end(), tail, tail + 4);
}

// The file being written, through a buffer, with the image data a byte a
// chunk: such a chunk's CRC depends on its byte alone, so a table holds them.
struct SlowPngFile {
    FILE* file;
    std::vector<unsigned char> pending;  // bytes not yet written
    uint32_t dataChunkCrc[256];          // the CRC of an IDAT chunk holding each byte value
    z_stream stream;                     // the image data's zlib stream, uncompressed
    std::vector<unsigned char> deflated; // its output, before it is cut into chunks
};

void FlushPending(SlowPngFile* png, bool always)
{
    if (!always && png->pending.size() < kWriteBufferBytes) return;
    fwrite(png->pending.data(), 1, png->pending.size(), png->file);
    png->pending.clear();
}

void AppendDataChunks(SlowPngFile* png, const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        unsigned char chunk[13] = {0, 0, 0, 1, 'I', 'D', 'A', 'T', bytes[i]};
        PutBigEndian(chunk + 9, png->dataChunkCrc[bytes[i]]);
        png->pending.insert(png->pending.end(), chunk, chunk + sizeof chunk);
        FlushPending(png, false);
    }
}

// Passes `size` bytes of filtered rows (none when finishing) through zlib.
void AddImageData(SlowPngFile* png, unsigned char* data, size_t size, bool finish)
{
    png->stream.next_in = data;
    png->stream.avail_in = static_cast<uInt>(size);
    do {
        png->stream.next_out = png->deflated.data();
        png->stream.avail_out = static_cast<uInt>(png->deflated.size());
        deflate(&png->stream, finish ? Z_FINISH : Z_NO_FLUSH);
        AppendDataChunks(png, png->deflated.data(), png->deflated.size() - png->stream.avail_out);
    } while (png->stream.avail_out == 0 || png->stream.avail_in > 0);
}

// The rows are written as the decoder finds them after the filter byte:
// Paeth's residuals. A high byte equal to its neighbours is predicted
// exactly, so the high bytes need a residual only at the first pixel, which
// has no neighbours; the low bytes' residuals are noise, and so are they.
void WriteSlowPngSized(const std::string& path, int width, int height, Rgb color)
{
    SlowPngFile png = {};
    png.file = fopen(path.c_str(), "wb");
    if (png.file == nullptr) throw std::runtime_error("cannot write " + path);
    for (int value = 0; value < 256; value++) {
        const unsigned char chunk[5] = {'I', 'D', 'A', 'T', static_cast<unsigned char>(value)};
        png.dataChunkCrc[value] = static_cast<uint32_t>(crc32(0, chunk, sizeof chunk));
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.pending.assign(kSignature, kSignature + sizeof kSignature);
    unsigned char header[13] = {};
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header + 4, static_cast<uint32_t>(height));
    header[8] = 16;  // bits a sample
    header[9] = 2;   // RGB
    AppendChunk(&png.pending, "IHDR", header, sizeof header);

    deflateInit(&png.stream, Z_NO_COMPRESSION);
    png.deflated.resize(kWriteBufferBytes);
    std::vector<unsigned char> row(1 + static_cast<size_t>(width) * 6, 0);
    row[0] = PNG_FILTER_VALUE_PAETH;
    uint64_t noise = 0x9E3779B97F4A7C15ull;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            noise ^= noise << 13;
            noise ^= noise >> 7;
            noise ^= noise << 17;
            unsigned char* pixel = &row[1 + static_cast<size_t>(x) * 6];
            pixel[1] = static_cast<unsigned char>(noise);
            pixel[3] = static_cast<unsigned char>(noise >> 8);
            pixel[5] = static_cast<unsigned char>(noise >> 16);
        }
        const bool first = y == 0;
        row[1] = first ? static_cast<unsigned char>(color.r) : 0;
        row[3] = first ? static_cast<unsigned char>(color.g) : 0;
        row[5] = first ? static_cast<unsigned char>(color.b) : 0;
        AddImageData(&png, row.data(), row.size(), false);
    }
    AddImageData(&png, nullptr, 0, true);
    deflateEnd(&png.stream);
    AppendChunk(&png.pending, "IEND", nullptr, 0);
    FlushPending(&png, true);
    if (fclose(png.file) != 0) throw std::runtime_error("cannot write " + path);
}

double ThreadCpuMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Decodes as the viewer does, to 8-bit samples in one buffer; the CPU time
// taken, in milliseconds.
double DecodeCpuMs(const std::string& path)
{
    const double start = ThreadCpuMs();
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot read " + path);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    std::vector<unsigned char> samples(rowBytes * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; y++) rows[y] = samples.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(file);
    return ThreadCpuMs() - start;
}

DecodeRate MeasureDecodeRate()
{
    ScratchFolder folder;
    const std::string path = folder / "calibration.png";
    WriteSlowPngSized(path, kCalibrationWidth, kCalibrationHeight, Rgb{0, 0, 0});
    double cheapestMs = 1e9;
    for (int i = 0; i < kCalibrationDecodes; i++) cheapestMs = std::min(cheapestMs, DecodeCpuMs(path));
    const double ns = cheapestMs * 1e6;
    return DecodeRate{ns / (static_cast<double>(kCalibrationWidth) * kCalibrationHeight),
                      ns / static_cast<double>(std::filesystem::file_size(path))};
}

const DecodeRate& MachineDecodeRate()
{
    static const DecodeRate rate = MeasureDecodeRate();
    return rate;
}

}  // namespace

void WriteSlowPng(const std::string& path, int decodeMs, Rgb color)
{
    const double pixels = std::min(decodeMs * 1e6 / MachineDecodeRate().nsPerPixel, kMaxPixels);
    const int height = std::max(3, static_cast<int>(std::sqrt(pixels * 3 / 4)));
    WriteSlowPngSized(path, height * 4 / 3, height, color);
}

long long BytesReadBy(const Viewer& viewer)
{
    std::ifstream in("/proc/" + std::to_string(viewer.pid) + "/io");
    std::string field;
    long long value = 0;
    while (in >> field >> value)
        if (field == "rchar:") return value;
    return 0;
}

bool WaitForDecodeLeft(const Viewer& viewer, long long bytesBefore, const std::string& path, int decodeMsLeft)
{
    const double bytesLeft = decodeMsLeft * 1e6 / MachineDecodeRate().nsPerFileByte;
    const double until = bytesBefore + static_cast<double>(std::filesystem::file_size(path)) - bytesLeft;
    const int kPollMs = 1;  // the wait ends within about a millisecond of its aim
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (BytesReadBy(viewer) < until) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        SleepMs(kPollMs);
    }
    return true;
}
