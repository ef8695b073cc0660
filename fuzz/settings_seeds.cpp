// Writes the seed inputs of fuzz_settings into the folder given: a first run,
// ordinary files, short and long files, a slot without a terminator and
// values no viewer writes. The layout is the one fuzz_settings.cpp reads.
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "fuzz/fuzz_support.h"
#include "platform/kit.h"

namespace {

typedef std::vector<unsigned char> Bytes;

struct Seed {
    const char* name;
    int flags;
    Bytes windowFile;
    std::string bookmark;
    Bytes settingsFile;
};

Bytes WindowFile(size_t size, int mode, int width, int height, int left, int top)
{
    Bytes bytes(size < 20 ? 20 : size, 0);
    int values[5] = {mode, width, height, left, top};
    for (int i = 0; i < 5; i++) WriteRecordInt(bytes.data(), i, values[i]);
    bytes.resize(size);
    return bytes;
}

// Another writer's bytes in the parts the viewer does not use.
Bytes Foreign(size_t size)
{
    Bytes bytes(size);
    unsigned int state = 2024;
    for (unsigned char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

Bytes SettingsFile(Bytes bytes, int sampling, int background, const std::string& bookmark)
{
    if (bytes.size() < SettingsFileSize) bytes.resize(SettingsFileSize, 0);
    WriteRecordInt(bytes.data(), 1, sampling);
    WriteRecordInt(bytes.data(), 3, background);
    memcpy(bytes.data() + PathSlotOffset + PathBufferSize * BookmarkSlot, bookmark.c_str(), bookmark.size() + 1);
    return bytes;
}

// A slot filled to its last byte, ending inside a three-byte character.
Bytes WithUnterminatedSlot(Bytes bytes, int slot)
{
    unsigned char* start = bytes.data() + PathSlotOffset + PathBufferSize * slot;
    for (int i = 0; i < PathBufferSize; i += 3) {
        const unsigned char character[3] = {0xE7, 0x8C, 0xAB};  // a cat, in Japanese
        memcpy(start + i, character, PathBufferSize - i < 3 ? PathBufferSize - i : 3);
    }
    return bytes;
}

void WriteSeed(const std::string& folder, const Seed& seed)
{
    Bytes input = {static_cast<unsigned char>(seed.flags),
                   static_cast<unsigned char>(seed.windowFile.size() & 0xFF),
                   static_cast<unsigned char>(seed.windowFile.size() >> 8),
                   static_cast<unsigned char>(seed.bookmark.size() & 0xFF),
                   static_cast<unsigned char>(seed.bookmark.size() >> 8)};
    input.insert(input.end(), seed.windowFile.begin(), seed.windowFile.end());
    input.insert(input.end(), seed.bookmark.begin(), seed.bookmark.end());
    input.insert(input.end(), seed.settingsFile.begin(), seed.settingsFile.end());
    FuzzWriteFile(folder + "/" + seed.name, input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string longName;
    for (int i = 0; i < 60; i++) longName += "\xE3\x81\x82\xE3\x81\x84/";  // Japanese folder names
    const Seed seeds[] = {
        {"first_run", 0, {}, "", {}},
        {"empty_files", 3, {}, "", {}},
        {"ordinary", 3, WindowFile(WindowFileSize, WindowModeFramed, 1280, 720, 50, 60), "",
         SettingsFile({}, KitSamplingBilinear, BackgroundWhite, "/home/me/pics/cat.png")},
        {"new_bookmark_overlay", 15, WindowFile(WindowFileSize, WindowModeBorderless, 1920, 1050, 0, 0),
         "/home/me/b.png",
         SettingsFile(Foreign(SettingsFileSize), KitSamplingNearest, BackgroundGray,
                      "/home/me/pics/a much longer bookmark.png")},
        {"short_files", 3, WindowFile(8, WindowModeFramed, 640, 480, 0, 0), "", Bytes{0, 0, 0, 0, 1, 0, 0, 0}},
        {"long_files", 3, Foreign(WindowFileSize + 200), "",
         WithUnterminatedSlot(SettingsFile(Foreign(SettingsFileSize + 100), KitSamplingBilinear, BackgroundBlack,
                                           "/x.png"),
                              99)},
        {"values_no_viewer_writes", 15,
         WindowFile(WindowFileSize, WindowModeFullScreen, INT_MAX, -5, INT_MIN, INT_MAX), longName,
         WithUnterminatedSlot(SettingsFile({}, INT_MIN, INT_MAX, ""), BookmarkSlot)},
    };
    for (const Seed& seed : seeds) WriteSeed(argv[1], seed);
    return 0;
}
