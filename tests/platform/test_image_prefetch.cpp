// The command-line image decoded ahead: the first load of the same,
// unchanged file takes the prefetched samples; a changed file, another path
// or anything that is not an image file is decoded as usual, and every
// result nobody takes is freed.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/decode/image_decode.h"
#include "platform/sdl/startup/image_prefetch.h"
#include "tests/test_files.h"

namespace {

std::string Fixture(const char* name)
{
    return std::string(PIXAVEL_FIXTURES) + "/images/decode/" + name;
}

// The samples DecodeImageFile gives for `path`, as one byte string with
// the size in front.
std::vector<unsigned char> Decoded(const std::string& path)
{
    DecodedImage image;
    std::vector<unsigned char> out;
    if (DecodeImageFile(path.c_str(), &image) != 0) return out;
    out.push_back((unsigned char)image.channels);
    out.push_back((unsigned char)image.width);
    out.push_back((unsigned char)image.height);
    out.insert(out.end(), image.samples, image.samples + (size_t)image.width * image.height * image.channels);
    FreeDecodedImage(&image);
    return out;
}

// Every pixel of a pixel buffer through ReadPixel, in the same layout.
std::vector<unsigned char> ReadBack(KitHandle buffer, int channels, int width, int height)
{
    std::vector<unsigned char> out = {(unsigned char)channels, (unsigned char)width, (unsigned char)height};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int rgba[4];
            EXPECT_EQ(0, ReadPixel(buffer, x, y, &rgba[0], &rgba[1], &rgba[2], &rgba[3]));
            for (int c = 0; c < channels; c++) out.push_back((unsigned char)rgba[c]);
        }
    }
    return out;
}

class ImagePrefetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EndImagePrefetch();
        path_ = testing::TempDir() + "/pixavel_prefetch_" + std::to_string(getpid()) + ".bmp";
        WriteFileBytes(path_, ReadFileBytes(Fixture("bmp_24bit.bmp")));
    }
    void TearDown() override
    {
        EndImagePrefetch();
        unlink(path_.c_str());
    }

    std::string path_;
};

TEST_F(ImagePrefetchTest, FirstLoadOfTheSameFileTakesTheDecodedSamplesOnce)
{
    const std::vector<unsigned char> expected = Decoded(path_);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(StartImagePrefetch(path_.c_str()));
    EXPECT_FALSE(StartImagePrefetch(path_.c_str()));  // one at a time
    DecodedImage image;
    ASSERT_TRUE(TakePrefetchedImage(path_.c_str(), &image));
    std::vector<unsigned char> taken = {(unsigned char)image.channels, (unsigned char)image.width,
                                        (unsigned char)image.height};
    taken.insert(taken.end(), image.samples, image.samples + (size_t)image.width * image.height * image.channels);
    FreeDecodedImage(&image);
    EXPECT_EQ(expected, taken);
    EXPECT_FALSE(TakePrefetchedImage(path_.c_str(), &image));  // taken: gone
}

TEST_F(ImagePrefetchTest, LoadOfAFileChangedSinceGivesItsNewPixels)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"replaced by another file",
         [](const std::string& path) {
             const std::string other = path + ".new";
             WriteFileBytes(other, ReadFileBytes(Fixture("png_grey8.png")));
             ASSERT_EQ(0, rename(other.c_str(), path.c_str()));
         }},
        {"rewritten in place",
         [](const std::string& path) { WriteFileBytes(path, ReadFileBytes(Fixture("png_rgba8.png"))); }},
        {"one pixel changed, same size, modification time set back",
         [](const std::string& path) {
             struct stat before;
             ASSERT_EQ(0, stat(path.c_str(), &before));
             std::vector<unsigned char> bytes = ReadFileBytes(path);
             bytes[bytes.size() - 2] ^= 0xFF;  // a sample of the last row stored
             WriteFileBytes(path, bytes);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
         }},
        {"emptied", [](const std::string& path) { WriteFileBytes(path, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path_, ReadFileBytes(Fixture("bmp_24bit.bmp")));
        ASSERT_TRUE(StartImagePrefetch(path_.c_str()));
        WaitForImagePrefetch();  // decoded before the change
        c.change(path_);
        const std::vector<unsigned char> now = Decoded(path_);
        const KitHandle buffer = LoadPixelBuffer(path_.c_str());
        if (now.empty()) {
            EXPECT_EQ(-1, buffer);
            continue;
        }
        ASSERT_NE(-1, buffer);
        EXPECT_EQ(now, ReadBack(buffer, now[0], now[1], now[2]));
        DeletePixelBuffer(buffer);
    }
}

TEST_F(ImagePrefetchTest, AnotherPathEndsThePrefetchUnused)
{
    const std::string other = Fixture("png_rgb8.png");
    ASSERT_TRUE(StartImagePrefetch(path_.c_str()));
    DecodedImage image;
    EXPECT_FALSE(TakePrefetchedImage(other.c_str(), &image));
    EXPECT_FALSE(TakePrefetchedImage(path_.c_str(), &image));
    // The load itself is unaffected.
    const KitHandle buffer = LoadPixelBuffer(other.c_str());
    EXPECT_NE(-1, buffer);
    DeletePixelBuffer(buffer);
}

TEST_F(ImagePrefetchTest, OnlyImageFilesArePrefetched)
{
    EXPECT_FALSE(StartImagePrefetch(PIXAVEL_FIXTURES));  // a folder
    EXPECT_FALSE(StartImagePrefetch((path_ + ".missing").c_str()));
    EXPECT_FALSE(StartImagePrefetch(nullptr));
    const std::string pipe = path_ + ".fifo";  // would block a reader
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    EXPECT_FALSE(StartImagePrefetch(pipe.c_str()));
    unlink(pipe.c_str());
    // A file that is no image starts, decodes nothing and gives nothing.
    const std::string text = Fixture("not_an_image.png");
    ASSERT_TRUE(StartImagePrefetch(text.c_str()));
    DecodedImage image;
    EXPECT_FALSE(TakePrefetchedImage(text.c_str(), &image));
    EXPECT_EQ(-1, LoadPixelBuffer(text.c_str()));
}

TEST_F(ImagePrefetchTest, EndingWithoutALoadFreesTheResult)
{
    // Under the address sanitizer a result left behind shows as a leak.
    ASSERT_TRUE(StartImagePrefetch(path_.c_str()));
    EndImagePrefetch();
    EndImagePrefetch();
    DecodedImage image;
    EXPECT_FALSE(TakePrefetchedImage(path_.c_str(), &image));
    ASSERT_TRUE(StartImagePrefetch(path_.c_str()));  // a new one may start
}

}  // namespace
