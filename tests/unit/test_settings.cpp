#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void PutInt(Bytes& bytes, int index, int value) { WriteRecordInt(bytes.data(), index, value); }

void PutSlot(Bytes& bytes, int slot, const std::string& text)
{
    memcpy(bytes.data() + PathSlotOffset + PathBufferSize * slot, text.c_str(), text.size() + 1);
}

void FillSlot(Bytes& bytes, int slot, const std::string& unit)
{
    unsigned char* start = bytes.data() + PathSlotOffset + PathBufferSize * slot;
    for (int i = 0; i < PathBufferSize; i++) start[i] = static_cast<unsigned char>(unit[i % unit.size()]);
}

// Bytes a viewer never reads, as another writer might leave them: mostly
// non-zero, with zero bytes here and there.
Bytes ForeignBytes(size_t size)
{
    Bytes bytes(size);
    unsigned int state = 12345;
    for (size_t i = 0; i < size; i++) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

class SettingsFiles : public ConfiguredViewerUnitTest {
protected:
    // Forgets everything in memory, as a new run would, and reads both files.
    void StartNewRun()
    {
        ResetViewerState();
        CreateSettingsFolders();
        LoadWindowFile();
        LoadSettingsFile();
    }
};

TEST_F(SettingsFiles, FirstRunStartsOnDefaultsAndClosingWritesBothFilesWhole)
{
    StartNewRun();
    EXPECT_TRUE(std::filesystem::is_directory(config_.Root() + "/Brillast"));
    EXPECT_TRUE(std::filesystem::is_directory(config_.SettingsFolder()));
    EXPECT_EQ(0, gSettings.windowFileRead);
    EXPECT_EQ(KitSamplingNearest, gView.samplingMode);
    EXPECT_EQ(BackgroundBlack, gView.background);
    EXPECT_STREQ("", gSettings.pathSlots[BookmarkSlot]);

    // The files hold the modes as these integers, as every version wrote them.
    gView.samplingMode = KitSamplingBilinear;
    gView.background = BackgroundWhite;
    strcpy(gSettings.pathSlots[BookmarkSlot], "/pics/\xE7\x8C\xAB.png");
    gMode.windowMode = WindowModeBorderless;
    SetWindowGeometry(800, 600);
    FakeSetWindowPosition(-5, 40);
    SaveSettingsFiles();

    Bytes expected(SettingsFileSize, 0);
    PutInt(expected, 1, 1);
    PutInt(expected, 3, 2);
    PutSlot(expected, BookmarkSlot, "/pics/\xE7\x8C\xAB.png");
    EXPECT_EQ(expected, ReadFileBytes(config_.SettingsFile()));

    Bytes expectedWindow(WindowFileSize, 0);
    PutInt(expectedWindow, 0, 1);
    PutInt(expectedWindow, 1, 800);
    PutInt(expectedWindow, 2, 600);
    PutInt(expectedWindow, 3, -5);
    PutInt(expectedWindow, 4, 40);
    EXPECT_EQ(expectedWindow, ReadFileBytes(config_.WindowFile()));
}

TEST_F(SettingsFiles, BytesTheViewerDoesNotUseSurviveARun)
{
    config_.MakeSettingsFolder();
    Bytes original = ForeignBytes(SettingsFileSize);
    PutInt(original, 1, 1);
    PutInt(original, 3, 2);
    PutSlot(original, BookmarkSlot, "/old/and/rather/long/bookmark.png");
    FillSlot(original, 5, "x");                 // no zero byte in the whole slot
    FillSlot(original, 7, "\xC3\xA9");          // no zero, a character across byte 519
    FillSlot(original, PathSlotCount - 1, "y");  // the last slot ends the file
    PutSlot(original, 20, "/another/writer.png");
    WriteFileBytes(config_.SettingsFile(), original);
    Bytes originalWindow = ForeignBytes(WindowFileSize);
    PutInt(originalWindow, 0, 0);
    WriteFileBytes(config_.WindowFile(), originalWindow);

    StartNewRun();
    EXPECT_EQ(KitSamplingBilinear, gView.samplingMode);
    EXPECT_EQ(BackgroundWhite, gView.background);
    EXPECT_STREQ("/old/and/rather/long/bookmark.png", gSettings.pathSlots[BookmarkSlot]);
    EXPECT_EQ(std::string(519, 'x'), gSettings.pathSlots[5]);
    EXPECT_EQ(518u, strlen(gSettings.pathSlots[7]));  // never half a character
    EXPECT_EQ(std::string(519, 'y'), gSettings.pathSlots[PathSlotCount - 1]);
    EXPECT_STREQ("/another/writer.png", gSettings.pathSlots[20]);

    gView.samplingMode = KitSamplingNearest;
    strcpy(gSettings.pathSlots[BookmarkSlot], "/new.png");
    SetWindowGeometry(1000, 700);
    FakeSetWindowPosition(30, 20);
    SaveSettingsFiles();

    Bytes expected = original;
    PutInt(expected, 1, 0);
    memcpy(expected.data() + PathSlotOffset + PathBufferSize * BookmarkSlot, "/new.png", 9);
    EXPECT_EQ(expected, ReadFileBytes(config_.SettingsFile()));
    Bytes expectedWindow = originalWindow;
    PutInt(expectedWindow, 1, 1000);
    PutInt(expectedWindow, 2, 700);
    PutInt(expectedWindow, 3, 30);
    PutInt(expectedWindow, 4, 20);
    EXPECT_EQ(expectedWindow, ReadFileBytes(config_.WindowFile()));

    // The old bookmark's tail stays in the file, but reads as the new text.
    StartNewRun();
    EXPECT_STREQ("/new.png", gSettings.pathSlots[BookmarkSlot]);
    SaveSettingsFiles();
    EXPECT_EQ(expected, ReadFileBytes(config_.SettingsFile()));
}

TEST_F(SettingsFiles, FilesOfAnotherLengthAreReadInTheirLeadingBytesAndWrittenFull)
{
    struct Case {
        size_t length;
        int expectSampling;
        int expectBackground;
    } cases[] = {
        {8, 7, 0},
        {SettingsFileSize + 4000, 7, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        config_.MakeSettingsFolder();
        Bytes file = ForeignBytes(c.length);
        PutInt(file, 1, 7);
        if (c.length >= 16) PutInt(file, 3, 9);
        WriteFileBytes(config_.SettingsFile(), file);

        StartNewRun();
        EXPECT_EQ(c.expectSampling, gView.samplingMode);
        EXPECT_EQ(c.expectBackground, gView.background);
        SaveSettingsFiles();

        Bytes written = ReadFileBytes(config_.SettingsFile());
        ASSERT_EQ(static_cast<size_t>(SettingsFileSize), written.size());
        size_t kept = std::min(c.length, written.size());
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + kept, written.begin()));
        EXPECT_TRUE(std::all_of(written.begin() + kept, written.end(), [](unsigned char b) { return b == 0; }));
    }
}

TEST_F(SettingsFiles, AnEmptyWindowFileCountsAsReadButNothingElseThatIsNotAFileDoes)
{
    config_.MakeSettingsFolder();
    WriteFileBytes(config_.WindowFile(), Bytes());
    StartNewRun();
    EXPECT_EQ(1, gSettings.windowFileRead);
    EXPECT_EQ(0, ReadRecordInt(gSettings.windowRecord, 0));

    // A pipe or a folder in place of a file must neither block nor be read.
    std::filesystem::remove(config_.WindowFile());
    ASSERT_EQ(0, mkfifo(config_.WindowFile().c_str(), 0600));
    std::filesystem::create_directory(config_.SettingsFile());
    StartNewRun();
    EXPECT_EQ(0, gSettings.windowFileRead);
    EXPECT_EQ(KitSamplingNearest, gView.samplingMode);
}

TEST_F(SettingsFiles, WithoutAConfigurationFolderNothingIsReadOrWritten)
{
    const char* home = getenv("HOME");
    bool hadHome = home != nullptr;
    std::string oldHome = hadHome ? home : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "not/absolute", 1);
    std::string startFolder = std::filesystem::current_path();
    std::filesystem::current_path(config_.Root());

    StartNewRun();
    EXPECT_EQ(0, gSettings.foldersUsable);
    EXPECT_EQ(0, gSettings.windowFileRead);
    gView.samplingMode = KitSamplingBilinear;
    SaveSettingsFiles();
    EXPECT_TRUE(std::filesystem::is_empty(config_.Root()));
    EXPECT_FALSE(std::filesystem::exists("/Brillast"));
    EXPECT_TRUE(FakeCallsNamed("QueryWindowPosition").empty());

    std::filesystem::current_path(startFolder);
    if (hadHome) setenv("HOME", oldHome.c_str(), 1);
    else unsetenv("HOME");
}

}  // namespace
