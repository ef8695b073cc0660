// The viewer's window destroyed by another X client rather than closed: the
// viewer ends with status 0, no X error reaches its stderr, and nothing is
// saved (closing is the only way out that saves).
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include <X11/Xlib.h>

#include "harness.h"

namespace {

const int kImageCount = 20;

// What the viewer is doing when its window goes.
struct GoneCase {
    const char* name;
    bool stepping;  // an arrow key held: a new image is loaded, titled and drawn every few frames;
                    // else a still image with the pointer elsewhere
};

void PrintTo(const GoneCase& gone, std::ostream* out)
{
    *out << gone.name;
}

class WindowGoneE2E : public ViewerTest, public ::testing::WithParamInterface<GoneCase> {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kImageCount; i++) {
            char name[32];
            snprintf(name, sizeof name, "/n%02d.png", i);
            WriteSolidPng(images.path + name, 16, 12, Rgb{i * 10, 100, 200 - i * 10});
        }
    }

    // Destroys the window through a connection of its own: another client,
    // as a task manager or `xdotool windowclose` would be.
    void DestroyWindowAsAnotherClient()
    {
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(nullptr, other);
        XDestroyWindow(other, viewer.window);
        XSync(other, False);
        XCloseDisplay(other);
    }

    bool SettingsFileExists(const char* name)
    {
        struct stat info;
        return stat((SettingsFolder() + "/" + name).c_str(), &info) == 0;
    }
};

TEST_P(WindowGoneE2E, EndsWithStatusZeroQuietlyAndSavesNothing)
{
    const std::string errorPath = config / "viewer-stderr.txt";
    Start({images.path + "/n00.png"}, std::string(), errorPath);
    WaitForTitle("n00");
    ASSERT_TRUE(WaitUntil([&] { return VersionLabelShown(viewer); }));
    if (GetParam().stepping) {
        WaitOutLockout();
        KeyDown("Right");
        ASSERT_TRUE(WaitUntil([&] { return WindowTitle(viewer) != "n00"; }));
    }

    DestroyWindowAsAnotherClient();
    ASSERT_TRUE(WaitForExit(viewer)) << "the viewer did not end";
    EXPECT_EQ(0, viewer.exitCode);
    const std::vector<unsigned char> bytes = ReadFileBytes(errorPath);
    const std::string errors(bytes.begin(), bytes.end());
    EXPECT_EQ(std::string::npos, errors.find("X Error")) << errors;
    EXPECT_FALSE(SettingsFileExists("save_ex.dat"));
    EXPECT_FALSE(SettingsFileExists("ww_save.dat"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowGoneE2E,
                         ::testing::Values(GoneCase{"StillImage", false}, GoneCase{"SteppingThroughImages", true}),
                         [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
