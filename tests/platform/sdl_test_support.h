// Shared by the platform tests of the real kit: the window the test binary
// starts once, frame read-back and the fixture every drawing test uses.
#ifndef PIXAVEL_TESTS_PLATFORM_SDL_TEST_SUPPORT_H
#define PIXAVEL_TESTS_PLATFORM_SDL_TEST_SUPPORT_H

#include <stdint.h>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

const int kTestClientWidth = 640;
const int kTestClientHeight = 480;
const int kTestBackBufferWidth = 1920;
const int kTestBackBufferHeight = 1080;
const int kSettleMs = 3000;  // the most the window manager may take to answer

extern const char* const kNoDisplayVariable;

// Runs the one test `testName` (Suite.Name) of this binary again in a child
// process whose environment is this one's with kNoDisplayVariable set, and
// without DISPLAY and WAYLAND_DISPLAY when `withoutDisplay`. The child's
// output goes to /dev/null, its errors to `errorFd` when that is 0 or more.
// Returns the child's exit code, or -1 when it could not run or was killed.
int RunTestInChild(const char* testName, bool withoutDisplay, int errorFd);

// Makes the kit's settings as the viewer does and starts it.
void StartTestKit(void);

// Pumps the kit's messages until `done` holds or kSettleMs have passed;
// whether `done` held.
bool PumpUntil(const std::function<bool()>& done);

// The frame drawn so far, read back as 0xAARRGGBB row by row.
std::vector<uint32_t> ReadFrame(int x, int y, int width, int height);
uint32_t ReadFramePixel(int x, int y);
// What the display server shows at client pixel (x, y), read from the
// window itself, as 0x00RRGGBB; 0 when it cannot be read.
uint32_t ReadWindowPixel(int x, int y);

inline int RedOf(uint32_t pixel) { return (int)((pixel >> 16) & 0xFF); }
inline int GreenOf(uint32_t pixel) { return (int)((pixel >> 8) & 0xFF); }
inline int BlueOf(uint32_t pixel) { return (int)(pixel & 0xFF); }

// Each test starts and ends with an empty frame at full opacity.
class SdlKitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

#endif
