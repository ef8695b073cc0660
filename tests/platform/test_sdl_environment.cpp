// Starts the real kit once for the whole platform test binary: a framed
// 640 x 480 window on the test display, with the viewer's drawing settings.
// Every test starts from an empty frame at full opacity (SdlKitTest).
//
// With PIXAVEL_TEST_NO_DISPLAY set the kit is not started: a test re-runs
// this binary that way to see the start fail without a display.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_state.h"
#include "tests/platform/sdl_test_support.h"

// Xlib comes after gtest, whose names its macros (None, Bool) would clash with.
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

// Registered as a global gtest environment, so SetUp runs once before the first test of the binary
// and TearDown once after the last.
class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // RunTestInChild always sets this variable, so in the child this returns before
        // StartTestKit and the test there makes its own failing start.
        if (getenv(kNoDisplayVariable) != nullptr) return;
        StartTestKit();
    }
    void TearDown() override { ShutDownKit(); }
};

// The pointer is kept only so the registration runs during static initialisation; gtest owns the
// environment object from here on.
const ::testing::Environment* const gKitEnvironment =
    ::testing::AddGlobalTestEnvironment(new KitEnvironment);

}  // namespace

const char* const kNoDisplayVariable = "PIXAVEL_TEST_NO_DISPLAY";

// Applies the window and screen settings before StartUpKit, and the close-button, blend and
// draw-target settings after it. The window tests call this again after ShutDownKit to bring back
// this same state.
void StartTestKit(void)
{
    ChangeWindowMode(KitWindowed);
    SetWindowTitle("Pixavel test");
    SetWindowClassName("Pixavel");
    SetWindowIconResource(KitIconBuiltIn);
    SetScreenMode(kTestBackBufferWidth, kTestBackBufferHeight, 32, 60);
    SetWindowResizable(1, 0);
    ResizeWindow(kTestClientWidth, kTestClientHeight);
    // On failure ASSERT_EQ returns from this function only, so the settings after it are skipped
    // and the calling test records the failure.
    ASSERT_EQ(0, StartUpKit());
    SetCloseButtonEndsProgram(0);
    SetBlend(KitBlendPremultiplied, 255);
    SelectDrawTarget(KitTargetBackBuffer);
}

// Pumps and polls done() every 10 ms for up to kSettleMs. After the deadline it pumps once more
// and checks one last time, so a condition met at the very end still returns true.
bool PumpUntil(const std::function<bool()>& done)
{
    const Uint32 start = SDL_GetTicks();
    // Unsigned subtraction keeps the elapsed time right even if SDL_GetTicks wraps between the two
    // reads.
    while (SDL_GetTicks() - start < (Uint32)kSettleMs) {
        PumpMessages();
        if (done()) return true;
        SDL_Delay(10);
    }
    PumpMessages();
    return done();
}

std::vector<uint32_t> ReadFrame(int x, int y, int width, int height)
{
    // The size_t cast makes width * height multiply in size_t rather than int. Each pixel starts
    // at a fixed marker value, so a pixel RenderFrameForTest never writes does not read as zero.
    std::vector<uint32_t> pixels((size_t)width * height, 0xDEADBEEF);
    // A failed render is recorded, but the buffer is still returned with the marker values in it.
    EXPECT_EQ(0, RenderFrameForTest(pixels.data(), x, y, width, height));
    return pixels;
}

uint32_t ReadFramePixel(int x, int y)
{
    return ReadFrame(x, y, 1, 1)[0];
}

uint32_t ReadWindowPixel(int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Returns 0 when the window is not on X11, the same value a black pixel gives.
    if (!SDL_GetWindowWMInfo(gSdl.window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    // Keeps only the low 24 bits, dropping whatever the server puts in the top byte.
    const uint32_t pixel = (uint32_t)XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Clearing and resetting the blend both before and after each test means that what one test draws
// or changes never reaches the next.
void SdlKitTest::SetUp()
{
    ClearTargetScreen();
    SetBlend(KitBlendPremultiplied, 255);
}

void SdlKitTest::TearDown()
{
    ClearTargetScreen();
    SetBlend(KitBlendPremultiplied, 255);
}

extern char** environ;

// Starts this same binary, filtered to one test, with stdout sent to /dev/null and stderr
// optionally sent to errorFd. Returns the child's exit status, or -1 when the spawn fails or the
// child does not exit normally.
int RunTestInChild(const char* testName, bool withoutDisplay, int errorFd)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; entry++) {
        // The compared lengths include the '=', so only those exact names match; "DISPLAYS=..."
        // does not.
        bool display = strncmp(*entry, "DISPLAY=", 8) == 0 || strncmp(*entry, "WAYLAND_DISPLAY=", 16) == 0;
        if (!(withoutDisplay && display)) variables.push_back(*entry);
    }
    variables.push_back(std::string(kNoDisplayVariable) + "=1");
    std::vector<char*> childEnvironment;
    // Pointers go into the strings themselves, so nothing may be pushed into variables after this
    // loop, or the vector could reallocate under them.
    for (std::string& variable : variables) childEnvironment.push_back(&variable[0]);
    childEnvironment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errorFd >= 0) posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char self[] = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + testName;
    char* arguments[] = {self, &filter[0], nullptr};
    pid_t child;
    // posix_spawn returns an error number instead of setting errno; any nonzero value means no
    // child was started.
    int spawned = posix_spawn(&child, self, &actions, nullptr, arguments, childEnvironment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A child killed by a signal is reported as -1, not as an exit status.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
