// Saving the settings while the process is killed part-way: a crash, a kill
// from the session manager or a power cut may come at any moment of a save,
// and the user's bookmark must survive it. A child saves both files over and
// over with two distinct contents and is killed at random moments; each file
// is then always one whole version, and what a killed write leaves behind is
// cleaned up by the next save.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>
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

// One of two settings a save alternates between. They differ in every part
// of both files, so a file mixed from both, or cut short, matches neither.
struct Version {
    unsigned char fill;  // the bytes the viewer carries along unread
    int samplingMode;
    int background;
    const char* bookmark;
    int windowMode;
    int clientWidth, clientHeight;
    int left, top;
};

const Version kVersions[2] = {
    {0x11, KitSamplingNearest, BackgroundGray, "/home/me/pictures/first bookmark.png", WindowModeFramed, 1280, 720,
     10, 20},
    {0xEE, KitSamplingBilinear, BackgroundWhite, "/home/me/second.png", WindowModeBorderless, 1920, 1050, 0, 0},
};

void HoldVersion(const Version& version)
{
    memset(gSettings.settingsImage, version.fill, sizeof gSettings.settingsImage);
    memset(gSettings.windowRecord, version.fill, sizeof gSettings.windowRecord);
    // The slots as read equal the image, so only the bookmark is laid over it.
    for (int slot = 0; slot < PathSlotCount; slot++)
        CopyTextBounded(gSettings.pathSlots[slot], PathBufferSize,
                        reinterpret_cast<const char*>(gSettings.settingsImage) + PathSlotOffset + PathBufferSize * slot);
    CopyTextBounded(gSettings.pathSlots[BookmarkSlot], PathBufferSize, version.bookmark);
    gView.samplingMode = version.samplingMode;
    gView.background = version.background;
    gMode.windowMode = version.windowMode;
    SetWindowGeometry(version.clientWidth, version.clientHeight);
    FakeSetWindowPosition(version.left, version.top);
}

class CutWrites : public ConfiguredViewerUnitTest {
protected:
    void SetUpState() override
    {
        CreateSettingsFolders();
        ASSERT_EQ(1, gSettings.foldersUsable);
        // Both whole versions of both files, as the saves below write them.
        for (int v = 0; v < 2; v++) {
            HoldVersion(kVersions[v]);
            SaveSettingsFiles();
            settingsVersions_[v] = ReadFileBytes(config_.SettingsFile());
            windowVersions_[v] = ReadFileBytes(config_.WindowFile());
        }
        ASSERT_EQ(static_cast<size_t>(SettingsFileSize), settingsVersions_[0].size());
        ASSERT_EQ(static_cast<size_t>(WindowFileSize), windowVersions_[0].size());
        ASSERT_NE(settingsVersions_[0], settingsVersions_[1]);
        ASSERT_NE(windowVersions_[0], windowVersions_[1]);
    }

    // Starts a child that saves the two versions in turn until it is killed;
    // returns once it has saved both files at least once.
    pid_t StartSavingChild()
    {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            for (int turn = 0;; turn++) {
                HoldVersion(kVersions[turn % 2]);
                SaveSettingsFiles();
                if (turn == 0 && write(ready[1], "r", 1) != 1) _exit(1);
            }
        }
        close(ready[1]);
        char signal = 0;
        bool started = child > 0 && read(ready[0], &signal, 1) == 1;
        close(ready[0]);
        return started ? child : -1;
    }

    // 1 when a file holds exactly one of the two versions.
    static bool IsWholeVersion(const Bytes& file, const Bytes versions[2])
    {
        return file == versions[0] || file == versions[1];
    }

    std::vector<std::string> StrayFiles()
    {
        std::vector<std::string> names = ListFolder(config_.SettingsFolder());
        names.erase(std::remove(names.begin(), names.end(), "save_ex.dat"), names.end());
        names.erase(std::remove(names.begin(), names.end(), "ww_save.dat"), names.end());
        return names;
    }

    Bytes settingsVersions_[2];
    Bytes windowVersions_[2];
};

TEST_F(CutWrites, AKilledSaveLeavesEachFileWholeAndNoPileOfTemporaries)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<long> delayMicroseconds(0, 3000);
    const int kKills = 150;
    int killsThatLeftATemporary = 0;
    for (int kill_ = 0; kill_ < kKills; kill_++) {
        pid_t child = StartSavingChild();
        ASSERT_GT(child, 0);
        struct timespec pause = {0, delayMicroseconds(random) * 1000};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        ASSERT_TRUE(IsWholeVersion(ReadFileBytes(config_.SettingsFile()), settingsVersions_))
            << "the settings file is short or mixed after kill " << kill_;
        ASSERT_TRUE(IsWholeVersion(ReadFileBytes(config_.WindowFile()), windowVersions_))
            << "the window file is short or mixed after kill " << kill_;
        // Each child saved both files once before it was killed, which clears
        // what earlier kills left; only its own write in progress may remain.
        std::vector<std::string> stray = StrayFiles();
        ASSERT_LE(stray.size(), 1u) << "temporaries pile up after kill " << kill_ << ": " << ::testing::PrintToString(stray);
        if (!stray.empty()) killsThatLeftATemporary++;
    }
    // The kills did land inside writes, or this test proves nothing.
    EXPECT_GT(killsThatLeftATemporary, 0);

    // The next ordinary save leaves just the two files.
    HoldVersion(kVersions[0]);
    SaveSettingsFiles();
    EXPECT_TRUE(StrayFiles().empty()) << ::testing::PrintToString(StrayFiles());
    EXPECT_EQ(settingsVersions_[0], ReadFileBytes(config_.SettingsFile()));
    EXPECT_EQ(windowVersions_[0], ReadFileBytes(config_.WindowFile()));
}

}  // namespace
