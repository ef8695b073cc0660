// What the screen shows frame by frame: stepping through a folder goes from
// one image straight to the next, never through a frame of the background
// alone.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Reads one screen pixel as fast as the X server answers, on a connection of
// its own, from its construction until Stop; keeps each change of colour.
class PixelWatcher {
public:
    PixelWatcher(int screenX, int screenY) : thread_([this, screenX, screenY] { Watch(screenX, screenY); }) {}
    ~PixelWatcher()
    {
        if (thread_.joinable()) Stop();
    }
    // The colours seen, each change once, 0x00RRGGBB.
    std::vector<uint32_t> Stop()
    {
        stop_ = true;
        thread_.join();
        return changes_;
    }
    int Reads() const { return reads_; }

private:
    void Watch(int x, int y)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return;
        while (!stop_) {
            XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
            if (image == nullptr) break;
            const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
            XDestroyImage(image);
            reads_++;
            if (changes_.empty() || changes_.back() != pixel) changes_.push_back(pixel);
        }
        XCloseDisplay(display);
    }

    std::atomic<bool> stop_{false};
    std::atomic<int> reads_{0};
    std::vector<uint32_t> changes_;
    std::thread thread_;  // declared last: starts once the rest is ready
};

class FramesE2E : public ViewerTest {};

// B.png is blue, a.png red and c.png green; each fills the window, whose
// height the first image fitted to it, so the background shows only in a
// frame without an image. A single step and the repeats of a held key.
TEST_F(FramesE2E, SteppingNeverShowsTheBackgroundAloneBetweenTwoImages)
{
    WriteThreeSolidPngs(images.path);
    Start({images.path + "/a.png"});
    WaitForTitle("a");
    int width, height, originX, originY;
    ASSERT_TRUE(ClientSize(viewer, &width, &height));
    ASSERT_TRUE(ClientOrigin(viewer, &originX, &originY));
    // On the image, clear of the version label at the centre and of the
    // controls at the sides.
    const int x = width / 2, y = height / 4;
    ASSERT_TRUE(WaitForPixel(x, y, Red));
    WaitOutLockout();

    PixelWatcher watcher(originX + x, originY + y);
    PressKey("Right");
    WaitForTitle("c");
    ASSERT_TRUE(WaitForPixel(x, y, Green));
    WaitOutLockout();
    KeyDown("Right");
    KeyUp("Right", 700);  // about four steps
    // The last step has shown once the pixel shows the titled image's colour.
    const std::vector<std::pair<std::string, Rgb>> colours = {{"B", Blue}, {"a", Red}, {"c", Green}};
    ASSERT_TRUE(WaitUntil([&] {
        const std::string title = WindowTitle(viewer);
        for (const auto& named : colours)
            if (named.first == title) return ColorNear(ClientPixel(viewer, x, y), named.second);
        return false;
    }));
    const std::vector<uint32_t> seen = watcher.Stop();

    std::string sequence;
    for (uint32_t pixel : seen) {
        char hex[16];
        snprintf(hex, sizeof hex, " %06x", pixel);
        sequence += hex;
    }
    SCOPED_TRACE("colours seen, in order:" + sequence + " (" + std::to_string(watcher.Reads()) + " reads)");
    // Red, then green; blue for the held key's first step, and red again for
    // at least one repeat.
    EXPECT_GE(seen.size(), 4u);
    for (uint32_t pixel : seen) {
        const Rgb rgb = RgbOf(pixel);
        EXPECT_TRUE(ColorNear(rgb, Red) || ColorNear(rgb, Green) || ColorNear(rgb, Blue))
            << "a frame without an image: " << std::hex << pixel;
    }
}

}  // namespace
