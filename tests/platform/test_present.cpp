// Presenting: only what differs (a frame whose list equals the one on screen
// is not drawn again unless the window was exposed, resized, moved or the
// like since; any change of a command's arguments, of a texture's number or
// of the blend and sampling state is drawn), the first frame after a start
// at the window's new size, and renderer calls per frame that do not grow
// with the number of lines of one colour.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/window/window.h"
#include "tests/platform/sdl_test_support.h"

namespace {

// Everything a test frame draws; each case changes one thing.
struct Scene {
    int rectLeft = 10;
    int red = 255;
    int opacity = 255;
    bool line = true;
    int lineEnd = 100;
    float triangleTip = 60.0f;
    uint64_t textureId = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    int opaque = 0;
    Uint8 modulate = 255;
    float textureLeft = 200.0f;
    bool extraRect = false;
};

class PresentSkipTest : public SdlKitTest {
protected:
    void SetUp() override
    {
        SdlKitTest::SetUp();
        texture_ = SDL_CreateTexture(gSdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
        ASSERT_NE(nullptr, texture_);
        const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80808080};
        SDL_UpdateTexture(texture_, nullptr, texels, 8);
        base_.textureId = NextTextureId();
        PumpMessages();
    }
    void TearDown() override
    {
        ReleaseTexture(texture_);
        SdlKitTest::TearDown();
    }

    void Draw(const Scene& scene)
    {
        ClearTargetScreen();
        SetBlend(KitBlendPremultiplied, scene.opacity);
        DrawRectangle(scene.rectLeft, 10, scene.rectLeft + 40, 50, MakeColor(scene.red, 0, 0), 1);
        SetBlend(KitBlendPremultiplied, 255);
        if (scene.line) DrawLineSegment(0, 60, scene.lineEnd, 60, MakeColor(255, 255, 255), 1);
        DrawTriangleSmooth(scene.triangleTip, 100.0f, 80.0f, 100.0f, 60.0f, 120.0f, MakeColor(0, 255, 0), 1, 1.0f);
        const SDL_Rect source = {0, 0, 2, 2};
        const SDL_FRect target = {scene.textureLeft, 10.0f, 20.0f, 20.0f};
        const Uint8 m = scene.modulate;
        AppendTextureCommand(texture_, scene.textureId, source, target, 0.0, SDL_FPoint{0.0f, 0.0f},
                             SDL_FLIP_NONE, SDL_Color{m, m, m, m}, scene.scaleMode, scene.opaque);
        if (scene.extraRect) DrawRectangle(300, 300, 310, 310, MakeColor(0, 0, 255), 1);
    }

    // Draws the scene and presents it: true when a frame reached the window.
    bool Present(const Scene& scene)
    {
        Draw(scene);
        const int before = CountPresentedFramesForTest();
        EXPECT_EQ(0, PresentBackScreen());
        return CountPresentedFramesForTest() > before;
    }

    // The base scene on screen, and shown to be skipped when drawn again.
    void ShowBase()
    {
        Present(base_);
        ASSERT_FALSE(Present(base_));
    }

    static void PushWindowEvent(Uint8 windowEvent)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = windowEvent;
        event.window.windowID = SDL_GetWindowID(gSdl.window);
        ASSERT_EQ(1, SDL_PushEvent(&event));
        PumpMessages();
    }

    SDL_Texture* texture_ = nullptr;
    Scene base_;
};

TEST_F(PresentSkipTest, AnyChangedArgumentOrStateIsPresented)
{
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"rectangle moved", [](Scene& s) { s.rectLeft = 11; }},
        {"rectangle colour", [](Scene& s) { s.red = 254; }},
        {"opacity", [](Scene& s) { s.opacity = 254; }},
        {"line end", [](Scene& s) { s.lineEnd = 101; }},
        {"triangle corner", [](Scene& s) { s.triangleTip = 60.5f; }},
        {"texture refilled (new number)", [](Scene& s) { s.textureId = NextTextureId(); }},
        {"sampling", [](Scene& s) { s.scaleMode = SDL_ScaleModeLinear; }},
        {"blend replaced by opaque copy", [](Scene& s) { s.opaque = 1; }},
        {"texture modulation", [](Scene& s) { s.modulate = 200; }},
        {"texture moved", [](Scene& s) { s.textureLeft = 200.25f; }},
        {"command added", [](Scene& s) { s.extraRect = true; }},
        {"command left out", [](Scene& s) { s.line = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowBase();
        Scene changed = base_;
        c.change(changed);
        EXPECT_TRUE(Present(changed));
        EXPECT_FALSE(Present(changed));
    }
}

TEST_F(PresentSkipTest, WindowChangesForceTheNextFrameButPointerAndFocusDoNot)
{
    struct Case {
        Uint8 event;
        bool presents;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_EXPOSED, true},      {SDL_WINDOWEVENT_MOVED, true},
        {SDL_WINDOWEVENT_RESIZED, true},      {SDL_WINDOWEVENT_SIZE_CHANGED, true},
        {SDL_WINDOWEVENT_SHOWN, true},        {SDL_WINDOWEVENT_RESTORED, true},
        {SDL_WINDOWEVENT_MAXIMIZED, true},    {SDL_WINDOWEVENT_ENTER, false},
        {SDL_WINDOWEVENT_LEAVE, false},       {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_FOCUS_LOST, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window event " << (int)c.event);
        ShowBase();
        PushWindowEvent(c.event);
        EXPECT_EQ(c.presents, Present(base_));
        EXPECT_FALSE(Present(base_));
    }
}

TEST_F(PresentSkipTest, ResizedWindowIsDrawnAgainBeforeItsEventsAreTaken)
{
    ShowBase();
    ResizeWindow(kTestClientWidth - 40, kTestClientHeight - 30);
    const bool presented = Present(base_);
    ResizeWindow(kTestClientWidth, kTestClientHeight);
    WaitForWindowSizeChange(kTestClientWidth - 40, kTestClientHeight - 30);
    PumpMessages();
    EXPECT_TRUE(presented);
}

TEST_F(PresentSkipTest, WindowKeepsShowingTheFrameWhileNothingChanges)
{
    Scene blue = base_;
    blue.extraRect = true;
    ASSERT_TRUE(Present(blue));
    EXPECT_EQ(0x0000FFu, ReadWindowPixel(305, 305));
    for (int i = 0; i < 3; i++) EXPECT_FALSE(Present(blue));
    EXPECT_EQ(0x0000FFu, ReadWindowPixel(305, 305));
    EXPECT_EQ(0xFF0000u, ReadWindowPixel(20, 20));
    ASSERT_TRUE(Present(base_));
    EXPECT_EQ(0x000000u, ReadWindowPixel(305, 305));
}

// The overlay's grid: up to 1001 lines each way in one colour, among a few
// other shapes. Its renderer calls stay the same however many lines it has.
TEST_F(PresentSkipTest, GridOfManyLinesTakesAsFewRendererCallsAsOfFew)
{
    auto drawOverlayLike = [](int linesEachWay) {
        ClearTargetScreen();
        SetBlend(KitBlendPremultiplied, 128);
        DrawRectangle(0, 0, kTestClientWidth, kTestClientHeight, MakeColor(0, 0, 0), 1);
        SetBlend(KitBlendPremultiplied, 30);
        for (int i = 0; i < linesEachWay; i++) {
            const int at = i % kTestClientWidth;
            DrawLineSegment(at, 0, at, kTestClientHeight, MakeColor(255, 255, 255), 1);
        }
        for (int i = 0; i < linesEachWay; i++) {
            const int at = i % kTestClientHeight;
            DrawLineSegment(0, at, kTestClientWidth, at, MakeColor(255, 255, 255), 1);
        }
        SetBlend(KitBlendPremultiplied, 255);
        DrawLineSegment(100, 0, 100, kTestClientHeight, MakeColor(255, 0, 0), 1);
        DrawLineSegment(0, 100, kTestClientWidth, 100, MakeColor(255, 0, 0), 1);
        DrawRectangle(10, 10, 60, 40, MakeColor(255, 255, 255), 0);
    };
    drawOverlayLike(3);
    const int fewCommands = CountDrawCommandsForTest();
    ReadFramePixel(0, 0);
    const int fewCalls = CountRendererCallsForTest();
    drawOverlayLike(1001);
    EXPECT_EQ(fewCommands, CountDrawCommandsForTest());
    ReadFramePixel(0, 0);
    EXPECT_EQ(fewCalls, CountRendererCallsForTest());
    EXPECT_LE(fewCalls, 5);
}

// The viewer's background, an opaque rectangle over the whole window, is
// drawn as the clear's colour; anything less is drawn as it is.
TEST_F(PresentSkipTest, OpaqueWholeWindowBackgroundIsTheClearItself)
{
    struct Case {
        const char* what;
        int opacity, right;
        uint32_t corner;  // the pixel at the right edge of the top row
        int calls;
    };
    const int w = kTestClientWidth, h = kTestClientHeight;
    const Case cases[] = {
        {"opaque, whole window", 255, w, 0xFF505050u, 1},
        {"translucent", 128, w, 0xFF282828u, 2},
        {"one column short", 255, w - 1, 0xFF000000u, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTargetScreen();
        SetBlend(KitBlendPremultiplied, c.opacity);
        DrawRectangle(0, 0, c.right, h, MakeColor(80, 80, 80), 1);
        SetBlend(KitBlendPremultiplied, 255);
        DrawRectangle(10, 10, 20, 20, MakeColor(255, 0, 0), 1);
        EXPECT_EQ(c.corner, ReadFramePixel(w - 1, 0));
        EXPECT_EQ(c.calls, CountRendererCallsForTest());
        EXPECT_EQ(0xFFFF0000u, ReadFramePixel(15, 15));
        EXPECT_EQ(c.right == w ? c.corner : 0xFF505050u, ReadFramePixel(5, 5));
    }
}

// A text is drawn from one cached texture: one renderer call however many
// characters it has.
TEST_F(PresentSkipTest, TextTakesOneRendererCallWhateverItsLength)
{
    const KitHandle font = CreateFontToHandle("Meiryo UI", 17, 9, KitFontEdged | KitFontAntialiased, -1, -1, 0, -1);
    ASSERT_GE(font, 0);
    int calls[2];
    const char* const texts[2] = {"x", "x:1234(6000) y:567(4000) R:255(100) G:128(050) B:000(000)"};
    for (int i = 0; i < 2; i++) {
        ClearTargetScreen();
        ASSERT_EQ(0, DrawTextFormatted(10, 10, MakeColor(255, 255, 255), font, "%s", texts[i]));
        ReadFramePixel(0, 0);
        calls[i] = CountRendererCallsForTest();
    }
    EXPECT_EQ(1, calls[0]);
    EXPECT_EQ(calls[0], calls[1]);
}

// The viewer's first frame comes after its first image resized the window:
// it must show at the new size, all of it, at once.
TEST(FirstFrame, FirstFrameAfterAStartAndAResizeIsDrawnAtTheNewSize)
{
    ShutDownKit();
    StartTestKit();
    ASSERT_NE(nullptr, gSdl.window);
    ASSERT_EQ(0, ResizeWindow(kTestClientWidth, kTestClientHeight + 100));
    ClearTargetScreen();
    DrawRectangle(0, kTestClientHeight + 20, kTestClientWidth, kTestClientHeight + 100, MakeColor(255, 0, 0), 1);
    DrawRectangle(0, 0, kTestClientWidth, 20, MakeColor(0, 0, 255), 1);
    ASSERT_EQ(0, PresentBackScreen());
    const uint32_t bottom = ReadWindowPixel(10, kTestClientHeight + 60);
    const uint32_t top = ReadWindowPixel(10, 10);
    ClearTargetScreen();
    ResizeWindow(kTestClientWidth, kTestClientHeight);
    WaitForWindowSizeChange(kTestClientWidth, kTestClientHeight + 100);
    PumpMessages();
    EXPECT_EQ(0xFF0000u, bottom);
    EXPECT_EQ(0x0000FFu, top);
}

}  // namespace
