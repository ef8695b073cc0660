// The viewer's window destroyed by another X client rather than closed, at
// moments the X server times: while the viewer idles, during the switch of
// form a double click starts, while a step loads the next image, and
// during the kit's shutdown after a close. Every run ends with status 0
// within 2 s and nothing on stderr (no X error, no crash or sanitizer
// report), and saves nothing: closing is the only way out that saves, and
// after the close the files it saved are there whole, with nothing else.
#include <gtest/gtest.h>
#include <poll.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const int kImageWidth = 1600;  // large enough that a step's load takes tens of milliseconds
const int kImageHeight = 1200;
const int kEndTimeoutMs = 2000;   // from the window's destruction to the viewer's end
const int kSaveTimeoutMs = 5000;  // from the close to the saved window file
const size_t kSettingsFileBytes = 56000;  // save_ex.dat as the viewer writes it
const size_t kWindowFileBytes = 1000;     // ww_save.dat

// What the viewer is doing when its window goes.
enum Activity {
    Idle,         // a still image, the pointer elsewhere
    DoubleClick,  // the window goes destroyAfterMs after a double click's second press
    Step,         // the window goes destroyAfterMs after the right arrow's press
    Shutdown,     // the window goes destroyAfterMs after the close saved the window file
};

struct GoneCase {
    const char* name;
    Activity activity;
    int destroyAfterMs;
};

void PrintTo(const GoneCase& gone, std::ostream* out)
{
    *out << gone.name;
}

class WindowGoneE2E : public ViewerTest, public ::testing::WithParamInterface<GoneCase> {
protected:
    void SetUp() override
    {
        const Rgb colors[] = {Red, Green, Blue};
        for (int i = 0; i < 3; i++)
            WriteSolidPng(images / ("n" + std::to_string(i) + ".png"), kImageWidth, kImageHeight, colors[i]);
    }

    // The names in the settings folder.
    std::vector<std::string> SettingsFiles() const { return ListFolder(SettingsFolder()); }

    // Closes through the window manager and has the window destroyed
    // `afterMs` after the viewer has replaced its window file, the last
    // step of the save before the kit shuts down. False, with a failure,
    // when the save does not come.
    bool CloseThenDestroyWindow(int afterMs)
    {
        const int watch = inotify_init1(IN_CLOEXEC);
        if (watch < 0 || inotify_add_watch(watch, SettingsFolder().c_str(), IN_MOVED_TO) < 0) {
            ADD_FAILURE() << "cannot watch the settings folder";
            return false;
        }
        CloseWithWindowManager(viewer);
        bool saved = false;
        pollfd ready = {watch, POLLIN, 0};
        while (!saved && poll(&ready, 1, kSaveTimeoutMs) == 1) {
            alignas(inotify_event) char events[4096];
            const ssize_t length = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0 && std::string(event->name) == "ww_save.dat") saved = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        close(watch);
        if (!saved) {
            ADD_FAILURE() << "the close saved no window file";
            return false;
        }
        DestroyWindowAfter(viewer, afterMs);
        return true;
    }
};

TEST_P(WindowGoneE2E, EndsWithStatusZeroQuietlyAndSavesNothing)
{
    const GoneCase gone = GetParam();
    const std::string errorPath = config / "viewer-stderr.txt";
    Start({images / "n0.png"}, std::string(), errorPath);
    WaitForTitle("n0");
    ASSERT_TRUE(WaitUntil([&] { return VersionLabelShown(viewer); }));
    WaitOutLockout();
    int width = 0, height = 0;
    ASSERT_TRUE(ClientSize(viewer, &width, &height));

    switch (gone.activity) {
    case Idle:
        DestroyWindowAfter(viewer, 0);
        break;
    case DoubleClick:
        // The middle fifth: a click there does not step.
        DoubleClickThenDestroyWindow(viewer, width / 2, height / 2, gone.destroyAfterMs);
        break;
    case Step:
        PressKeyThenDestroyWindow(viewer, "Right", gone.destroyAfterMs);
        break;
    case Shutdown:
        ASSERT_TRUE(CloseThenDestroyWindow(gone.destroyAfterMs));
        break;
    }

    ASSERT_TRUE(WaitForExit(viewer, kEndTimeoutMs)) << "the viewer was still running " << kEndTimeoutMs
                                                    << " ms after its window went";
    EXPECT_EQ(0, viewer.exitCode) << "128 + n: ended by signal n";
    EXPECT_EQ("", ReadFileText(errorPath));
    if (gone.activity == Shutdown) {
        EXPECT_EQ((std::vector<std::string>{"save_ex.dat", "ww_save.dat"}), SettingsFiles());
        EXPECT_EQ(kSettingsFileBytes, ReadFileBytes(SettingsFolder() + "/save_ex.dat").size());
        EXPECT_EQ(kWindowFileBytes, ReadFileBytes(SettingsFolder() + "/ww_save.dat").size());
    } else {
        EXPECT_EQ(std::vector<std::string>(), SettingsFiles());
    }
}

// The double click's destruction every 4 ms over the first 40 after the
// second press: the switch of form starts at the viewer's next frame and
// runs through the window manager's answers.
INSTANTIATE_TEST_SUITE_P(
    Moments, WindowGoneE2E,
    ::testing::Values(GoneCase{"Idle", Idle, 0}, GoneCase{"DoubleClick0ms", DoubleClick, 0},
                      GoneCase{"DoubleClick4ms", DoubleClick, 4}, GoneCase{"DoubleClick8ms", DoubleClick, 8},
                      GoneCase{"DoubleClick12ms", DoubleClick, 12}, GoneCase{"DoubleClick16ms", DoubleClick, 16},
                      GoneCase{"DoubleClick20ms", DoubleClick, 20}, GoneCase{"DoubleClick24ms", DoubleClick, 24},
                      GoneCase{"DoubleClick28ms", DoubleClick, 28}, GoneCase{"DoubleClick32ms", DoubleClick, 32},
                      GoneCase{"DoubleClick36ms", DoubleClick, 36}, GoneCase{"Step0ms", Step, 0},
                      GoneCase{"Step10ms", Step, 10}, GoneCase{"Step20ms", Step, 20},
                      GoneCase{"Step30ms", Step, 30}, GoneCase{"Shutdown0ms", Shutdown, 0},
                      GoneCase{"Shutdown5ms", Shutdown, 5}, GoneCase{"Shutdown10ms", Shutdown, 10}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
