// The OpenGL driver loaded ahead: the worker loads the driver the window
// would use, and ending it lets go of everything it loaded, so a start that
// never makes a window keeps nothing. Runs in a child process of this
// binary, where the kit has not loaded OpenGL yet.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/startup/graphics_preload.h"
#include "tests/platform/sdl_test_support.h"

namespace {

// Mesa's drivers are the libraries named *_dri.so.
bool DriverIsMapped(void)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("_dri.so") != std::string::npos) return true;
    return false;
}

void CheckInThisProcess(void)
{
    ASSERT_FALSE(DriverIsMapped());
    StartGraphicsPreload();
    WaitForGraphicsPreload();
    EXPECT_TRUE(DriverIsMapped());
    EndGraphicsPreload();
    EXPECT_FALSE(DriverIsMapped());
    EndGraphicsPreload();  // harmless when ended

    // Another video driver named by the user: nothing is loaded.
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    StartGraphicsPreload();
    WaitForGraphicsPreload();
    EXPECT_FALSE(DriverIsMapped());
    EndGraphicsPreload();
    unsetenv("SDL_VIDEODRIVER");
}

TEST(GraphicsPreload, LoadsTheWindowsDriverAheadAndLetsGoOfItWhenEnded)
{
    if (getenv(kNoDisplayVariable) != nullptr) {
        CheckInThisProcess();
        return;
    }
    // This binary again, without starting the kit but with the display.
    EXPECT_EQ(0, RunTestInChild("GraphicsPreload.LoadsTheWindowsDriverAheadAndLetsGoOfItWhenEnded", false, -1))
        << "the child's own checks failed";
}

}  // namespace
