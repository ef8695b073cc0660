// Whatever lands in a listed folder under an image's name: files that claim
// sizes they cannot hold, pipes, sockets, links to devices, files that are
// unreadable or gone by the time they are loaded. Each loads as -1 at once;
// none blocks, and none makes the kit allocate what the file cannot fill.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/kit.h"
#include "platform/decode/image_decode.h"
#include "platform/decode/image_decode_internal.h"
#include "tests/test_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define PIXAVEL_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXAVEL_ALLOCATION_HOOKS 1
#endif
#endif
#ifdef PIXAVEL_ALLOCATION_HOOKS
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

std::string HostileFixture(const char* name) { return std::string(PIXAVEL_FIXTURES) + "/hostile/" + name; }

// The largest single allocation made while watching. The sanitizer build
// sees every allocation; elsewhere nothing is measured.
struct LargestAllocation {
    static std::atomic<bool> watching;
    static std::atomic<size_t> largest;

    static bool Measured()
    {
#ifdef PIXAVEL_ALLOCATION_HOOKS
        static bool installed = __sanitizer_install_malloc_and_free_hooks(
                                    [](const volatile void*, size_t size) {
                                        if (!watching) return;
                                        size_t seen = largest;
                                        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
                                        }
                                    },
                                    [](const volatile void*) {}) != 0;
        return installed;
#else
        return false;
#endif
    }
};
std::atomic<bool> LargestAllocation::watching{false};
std::atomic<size_t> LargestAllocation::largest{0};

// Decodes a file; gives the result and the largest allocation on the way.
int DecodeWatched(const std::string& path, size_t* largest)
{
    LargestAllocation::largest = 0;
    LargestAllocation::watching = true;
    DecodedImage image;
    int result = DecodeImageFile(path.c_str(), &image);
    LargestAllocation::watching = false;
    FreeDecodedImage(&image);
    *largest = LargestAllocation::largest;
    return result;
}

// Puts a sample limit in place for one test and the machine's back after.
struct SampleLimit {
    explicit SampleLimit(uint64_t bytes) { SetImageSampleLimit(bytes); }
    ~SampleLimit() { SetImageSampleLimit(0); }
};

const size_t kSmallAllocation = size_t(64) << 20;

// Files whose data cannot fill the size they claim are refused by that
// measure before their buffer is made, however much memory the machine has.
TEST(HostileFiles, SizeClaimsTheDataCannotFillAreRefusedBeforeAllocating)
{
    SampleLimit noMachineLimit(uint64_t(1) << 50);
    bool measured = LargestAllocation::Measured();
    for (const char* name : {"png_100000_square.png", "bmp_lying_size.bmp", "bmp_rle_lying_size.bmp"}) {
        size_t largest = 0;
        EXPECT_EQ(-1, DecodeWatched(HostileFixture(name), &largest)) << name;
        if (measured) {
            EXPECT_LT(largest, kSmallAllocation) << name << " allocated " << largest << " bytes";
        }
    }
}

// A whole image larger than the machine allows: 536870920 x 4 pixels, 6.4 GB
// of samples, in 128 bytes of RLE data. Refused by the limit, before the
// buffer; under a limit that admits it, it decodes.
TEST(HostileFiles, ImagesAboveTheMemoryLimitAreRefusedBeforeAllocating)
{
    const std::string file = HostileFixture("bmp_rle_gigabytes_claimed.bmp");
    bool measured = LargestAllocation::Measured();
    {
        SampleLimit limit(uint64_t(1) << 30);
        size_t largest = 0;
        EXPECT_EQ(-1, DecodeWatched(file, &largest));
        if (measured) {
            EXPECT_LT(largest, kSmallAllocation);
        }
    }
    // The limit is the only thing that refuses it: the same file with a
    // width of 8 is an ordinary small image.
    std::string bytes = ReadFileText(file);
    ASSERT_GT(bytes.size(), 21u);
    ASSERT_EQ(0x20, static_cast<unsigned char>(bytes[21]));  // width 0x20000008
    bytes[21] = 0;
    DecodedImage image;
    ASSERT_EQ(0, DecodeImageMemory(bytes.data(), bytes.size(), &image));
    EXPECT_EQ(8, image.width);
    EXPECT_EQ(4, image.height);
    FreeDecodedImage(&image);
}

TEST(HostileFiles, TheLimitIsAQuarterOfPhysicalMemory)
{
    uint64_t physical = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(physical / 4, ImageSampleLimit());
    SampleLimit limit(1000);
    EXPECT_TRUE(SamplesFit(10, 25, 4));
    EXPECT_FALSE(SamplesFit(251, 1, 4));
    EXPECT_TRUE(SamplesFit(1000, 1, 1));
    EXPECT_FALSE(SamplesFit(1001, 1, 1));
    EXPECT_EQ(nullptr, AllocateSamples(11, 25, 4));
}

// Each decoder weighs the claimed size against the limit: one byte below an
// image's samples refuses it, its exact size lets it through.
TEST(HostileFiles, EveryFormatHonoursTheLimit)
{
    struct Case {
        const char* file;
        uint64_t sampleBytes;
    } cases[] = {
        {"png_rgba8.png", 5 * 3 * 4},
        {"bmp_rle8.bmp", 8 * 4 * 3},
        {"bmp_24bit.bmp", 5 * 3 * 3},
        {"jpeg_baseline.jpg", 0},  // its size is read from the decoded image
        {"jpeg_progressive.jpg", 0},
    };
    for (const Case& c : cases) {
        std::string path = std::string(PIXAVEL_FIXTURES) + "/images/decode/" + c.file;
        uint64_t bytes = c.sampleBytes;
        if (bytes == 0) {
            DecodedImage image;
            ASSERT_EQ(0, DecodeImageFile(path.c_str(), &image)) << c.file;
            bytes = uint64_t(image.width) * uint64_t(image.height) * uint64_t(image.channels);
            FreeDecodedImage(&image);
        }
        DecodedImage image;
        {
            SampleLimit limit(bytes - 1);
            EXPECT_EQ(-1, DecodeImageFile(path.c_str(), &image)) << c.file;
        }
        SampleLimit limit(bytes);
        EXPECT_EQ(0, DecodeImageFile(path.c_str(), &image)) << c.file;
        FreeDecodedImage(&image);
    }
}

// A genuine 300-megapixel PNG (20000 x 15000 RGB, 900 MB of samples) opens
// under the machine's own limit. Its rows are runs of one grey, quick to
// write and read; the top row is white and the lower half lighter, so the
// image's orientation shows.
TEST(HostileFiles, AGenuine300MegapixelImageOpens)
{
    const int width = 20000, height = 15000;
    if (ImageSampleLimit() < uint64_t(width) * height * 3)
        GTEST_SKIP() << "this machine's memory allows " << ImageSampleLimit() << " bytes of samples";
    std::string path = (std::filesystem::temp_directory_path() / "pixavel-300mp-XXXXXX").string();
    int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    FILE* out = fdopen(fd, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_TRUE(png && info);
    png_init_io(png, out);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, 3);  // Z_RLE: the runs are all there is
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::string white(size_t(width) * 3, '\xff'), dark(white.size(), '\x40'), light(white.size(), '\x90');
    for (int y = 0; y < height; y++) {
        const std::string& row = y == 0 ? white : y < height / 2 ? dark : light;
        png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(out);

    KitHandle buffer = LoadPixelBuffer(path.c_str());
    unlink(path.c_str());
    ASSERT_NE(-1, buffer);
    struct Probe {
        int x, y, grey;
    } probes[] = {{0, 0, 0xFF}, {width - 1, 0, 0xFF}, {12345, 1, 0x40}, {0, height / 2 - 1, 0x40},
                  {7, height / 2, 0x90}, {width - 1, height - 1, 0x90}};
    for (const Probe& probe : probes) {
        int rgba[4];
        ASSERT_EQ(0, ReadPixel(buffer, probe.x, probe.y, &rgba[0], &rgba[1], &rgba[2], &rgba[3]));
        EXPECT_EQ(probe.grey, rgba[0]) << probe.x << ", " << probe.y;
        EXPECT_EQ(probe.grey, rgba[2]) << probe.x << ", " << probe.y;
    }
    int rgba[4];
    EXPECT_EQ(-1, ReadPixel(buffer, width, 0, &rgba[0], &rgba[1], &rgba[2], &rgba[3]));
    DeletePixelBuffer(buffer);
}

// Runs `load` in a child process (RunInChild): -1 when it refused the file,
// 1 when it gave a handle, kChildStuck when it blocked. Any handle counts as
// 1: an exit status keeps only a low byte, which could pass for -1.
int LoadInChild(const std::function<int()>& load)
{
    return RunInChild([&load] { return load() == -1 ? -1 : 1; });
}

class ListedFolder : public ::testing::Test {
protected:
    std::string In(const char* name) const { return folder_ / name; }
    ScratchFolder folder_;
};

// Nothing here is a regular file; each would block a reader that opens it
// plainly (the pipes) or read endlessly (the device), or is no file at all.
TEST_F(ListedFolder, NonRegularFilesNeverBlockAndLoadAsMinusOne)
{
    ASSERT_EQ(0, mkfifo(In("pipe.png").c_str(), 0600));
    ASSERT_EQ(0, symlink(In("pipe.png").c_str(), In("link_to_pipe.jpg").c_str()));
    ASSERT_EQ(0, symlink("/dev/zero", In("zero.bmp").c_str()));
    ASSERT_EQ(0, symlink("/dev/urandom", In("random.jpeg").c_str()));
    ASSERT_EQ(0, mkdir(In("folder.png").c_str(), 0700));
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s", In("socket.png").c_str());
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, listen(listener, 1));

    for (const char* name : {"pipe.png", "link_to_pipe.jpg", "zero.bmp", "random.jpeg", "folder.png", "socket.png"}) {
        std::string path = In(name);
        EXPECT_EQ(-1, LoadInChild([&path] { return LoadPixelBuffer(path.c_str()); })) << name;
    }
    close(listener);
}

// The file was listed, then removed or replaced before its turn came.
TEST_F(ListedFolder, FilesGoneOrChangedAfterTheListingLoadAsMinusOne)
{
    const std::string image = std::string(PIXAVEL_FIXTURES) + "/images/a.png";
    for (const char* name : {"gone.png", "now_a_pipe.png", "now_dangling.png"})
        std::filesystem::copy_file(image, In(name));
    FileSearchRecord record;
    int search = BeginFileSearch((folder_.path + "/*.png").c_str(), &record);
    ASSERT_GE(search, 0);
    int listed = 1;
    while (NextFileSearch(search, &record) >= 0) listed++;
    EndFileSearch(search);
    ASSERT_EQ(3, listed);

    unlink(In("gone.png").c_str());
    unlink(In("now_a_pipe.png").c_str());
    ASSERT_EQ(0, mkfifo(In("now_a_pipe.png").c_str(), 0600));
    unlink(In("now_dangling.png").c_str());
    ASSERT_EQ(0, symlink(In("nothing.png").c_str(), In("now_dangling.png").c_str()));
    for (const char* name : {"gone.png", "now_a_pipe.png", "now_dangling.png"}) {
        std::string path = In(name);
        EXPECT_EQ(-1, LoadInChild([&path] { return LoadPixelBuffer(path.c_str()); })) << name;
    }
}

// A file without read permission. The tests may run as root, whom
// permissions do not stop, so the load runs as another user.
TEST_F(ListedFolder, UnreadableFilesLoadAsMinusOne)
{
    const std::string path = In("locked.png");
    std::filesystem::copy_file(std::string(PIXAVEL_FIXTURES) + "/images/a.png", path);
    ASSERT_EQ(0, chmod(folder_.path.c_str(), 0755));
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    int result = LoadInChild([&path] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 1;
        return LoadPixelBuffer(path.c_str());
    });
    EXPECT_EQ(-1, result);
    // Readable again, the same file loads: the refusal was the permission's.
    ASSERT_EQ(0, chmod(path.c_str(), 0644));
    KitHandle buffer = LoadPixelBuffer(path.c_str());
    EXPECT_NE(-1, buffer);
    DeletePixelBuffer(buffer);
}

}  // namespace
