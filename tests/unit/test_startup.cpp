/*
 * Tests the viewer's start-up. InitializeViewer is checked for the order of its kit calls, for the
 * window size and place it takes from the monitors and the saved window file, and for a kit that
 * fails to start. CreateDrawingResources is checked for the saved sampling mode. Each run begins
 * with StartFreshRun, which resets the fake kit and the viewer's state but keeps the settings
 * folder made once in SetUpState. Most checks compare RecordedCalls, filtered by WindowCalls where
 * only the window-form calls matter.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/startup.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

// The recorded kit calls, in order, as the texts that RecordedCalls and CallText produce.
typedef std::vector<std::string> Calls;

// The call names that shape the window form; filtering by them leaves out the settings and drawing
// calls.
const Calls WindowCalls = {"ChangeWindowMode", "SetScreenMode", "ResizeWindow", "PlaceWindow",
                           "ShowWindowState",  "SetWindowBorderless", "ShowMouseCursor"};

// Builds a window file of WindowFileSize zeroed bytes, with the mode, size and place written as
// records 0 to 4.
std::vector<unsigned char> WindowFile(int mode, int width, int height, int left, int top)
{
    std::vector<unsigned char> bytes(WindowFileSize, 0);
    WriteRecordInt(bytes.data(), 0, mode);
    WriteRecordInt(bytes.data(), 1, width);
    WriteRecordInt(bytes.data(), 2, height);
    WriteRecordInt(bytes.data(), 3, left);
    WriteRecordInt(bytes.data(), 4, top);
    return bytes;
}

// Makes the settings folders once per test, and restores them in each table row without making
// them again.
class StartUp : public ConfiguredViewerUnitTest {
protected:
    void SetUpState() override
    {
        CreateSettingsFolders();
        ASSERT_EQ(1, gSettings.foldersUsable);
        // Keeps the settings as they were with usable folders, so StartFreshRun can bring back the
        // folder path after ResetViewerState.
        usableSettings_ = gSettings;
    }

    // A fresh run: the kit and the viewer's state as at program start, with
    // the settings folders already made (saving each run the folders' pause).
    void StartFreshRun(const std::vector<FakeMonitor>& monitors)
    {
        // The monitors must be set after FakeKitReset, which would otherwise drop them.
        FakeKitReset();
        FakeSetMonitors(monitors);
        ResetViewerState();
        // ResetViewerState clears gSettings, so the folder path and its usable flag are copied
        // back from the copy kept in SetUpState.
        strcpy(gSettings.settingsFolder, usableSettings_.settingsFolder);
        gSettings.foldersUsable = 1;
    }

    void WriteWindowFile(const std::vector<unsigned char>* bytes)
    {
        // Removing first means a null `bytes` leaves no window file at all, which differs from an
        // empty one.
        std::filesystem::remove(config_.WindowFile());
        if (bytes != nullptr) WriteFileBytes(config_.WindowFile(), *bytes);
    }

    SettingsState usableSettings_;
};

const std::vector<FakeMonitor> OneFullHd = {{0, 0, 1920, 1080, 1}};

// With no window file on one 1920 by 1080 monitor, the window is windowed at three quarters of the
// screen (1440 by 810). The centre is half of the back buffer (960, 540). Dropped files are
// refused until the form is made framed and are then accepted.
TEST_F(StartUp, InitializeViewerMakesItsSettingsInOrderAndStartsFramed)
{
    StartFreshRun(OneFullHd);
    ConfigureKit();
    EXPECT_EQ(0, InitializeViewer());

    Calls expected = {
        "SetAllowSecondInstance(1)", "SetUseDirectInput(0)", "SetSkipSoundInit(1)",
        CallText("SetCharCode", {KitCodePageUtf8}), "SetLogFileOutput(0)", "SetRunWhenInactive(1)",
        "SetWindowTitle", "SetWindowClassName", CallText("SetWindowIconResource", {KitIconBuiltIn}),
        "CountMonitors", "QueryMonitor(0)",
        WindowedCall, "SetScreenMode(1920,1080,32,60)", "SetWindowResizable(1,0)",
        "ResizeWindow(1440,810)", "SetWindowScale(1,-1)", "StartUpKit",
        "SetPremultiplyOnLoad(1)", "SetFontCachePremultiplied(1)", "SetResetGraphicsOnModeChange(0)",
        "SetCloseButtonEndsProgram(0)", CallText("SetBlend", {KitBlendPremultiplied, 255}),
        CallText("SelectDrawTarget", {KitTargetBackBuffer}),
        "SetAcceptDroppedFiles(0)", "GetKitWindowHandle", RestoreCall,
        "GetKitWindowHandle", FramedCall, "SetAcceptDroppedFiles(1)",
    };
    EXPECT_EQ(expected, RecordedCalls());
    EXPECT_EQ("Pixavel v301", FakeWindowTitle());
    EXPECT_EQ("Pixavel", FakeCallsNamed("SetWindowClassName")[0].text);
    EXPECT_EQ(1920, gWindow.clientWidth);
    EXPECT_EQ(1080, gWindow.clientHeight);
    EXPECT_EQ(960, gWindow.centreX);
    EXPECT_EQ(540, gWindow.centreY);
    EXPECT_EQ(WindowModeFramed, gMode.windowMode);
    EXPECT_EQ(1, gMode.acceptDrops);
}

TEST_F(StartUp, TheWindowFileChoosesThePresentationSizeAndPlace)
{
    std::vector<unsigned char> empty;
    std::vector<unsigned char> framed31 = WindowFile(0, 31, 31, 50, 60);
    std::vector<unsigned char> framed30 = WindowFile(0, 30, 31, 50, 60);
    std::vector<unsigned char> framedShort = WindowFile(0, 31, 30, 50, 60);
    std::vector<unsigned char> borderless = WindowFile(1, 800, 600, -10, 20);
    std::vector<unsigned char> fullScreen = WindowFile(2, 800, 600, 10, 20);
    std::vector<unsigned char> negative = WindowFile(-1, 800, 600, 10, 20);
    std::vector<unsigned char> above = WindowFile(3, 800, 600, 10, 20);
    // The fallback when the file is missing, empty or too small: the 1440 by 810 default size,
    // with no PlaceWindow.
    const Calls framedDefault = {WindowedCall, "SetScreenMode(1920,1080,32,60)", "ResizeWindow(1440,810)",
                                 RestoreCall, FramedCall};
    struct Case {
        const char* name;
        const std::vector<unsigned char>* file;
        int expectMode;
        Calls calls;
    } cases[] = {
        {"no file", nullptr, WindowModeFramed, framedDefault},
        {"empty file", &empty, WindowModeFramed, framedDefault},
        {"31 by 31", &framed31, WindowModeFramed,
         {WindowedCall, "SetScreenMode(1920,1080,32,60)", "ResizeWindow(31,31)", "PlaceWindow(50,60)",
          RestoreCall, FramedCall}},
        {"width 30", &framed30, WindowModeFramed, framedDefault},
        {"height 30", &framedShort, WindowModeFramed, framedDefault},
        {"borderless", &borderless, WindowModeBorderless,
         {WindowedCall, "SetScreenMode(1920,1080,32,60)", "ResizeWindow(800,600)", "PlaceWindow(-10,20)",
          BorderlessCall, MaximizeCall}},
        {"full screen", &fullScreen, WindowModeFullScreen,
         {"SetScreenMode(1920,1080,32,60)", FullScreenCall, "SetScreenMode(1920,1080,32,60)",
          "ShowMouseCursor(1)"}},
        {"mode -1", &negative, -1,
         {WindowedCall, "SetScreenMode(1920,1080,32,60)", "ResizeWindow(800,600)", "PlaceWindow(10,20)"}},
        {"mode 3", &above, 3, {"SetScreenMode(1920,1080,32,60)"}},
    };
    // The rows show that a framed file needs at least 31 on each side, or the default size is
    // used. Borderless keeps the saved size and place and then maximizes. Full screen sets the
    // screen mode on both sides of the mode change and shows the cursor. Mode -1 keeps the size
    // and place but gets neither restore nor form call. Mode 3 stops after the first
    // SetScreenMode.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWindowFile(c.file);
        StartFreshRun(OneFullHd);
        EXPECT_EQ(0, InitializeViewer());
        // The file counts as read whenever it exists, even empty or rejected.
        EXPECT_EQ(c.file != nullptr ? 1 : 0, gSettings.windowFileRead);
        EXPECT_EQ(c.expectMode, gMode.windowMode);
        EXPECT_EQ(c.calls, RecordedCalls(WindowCalls));
    }
}

// In each row the back buffer takes the largest listed width and height, and never less than 720
// on a side. The default size is three quarters of the smallest listed width and height,
// truncated, so 1365 gives 1023. The centre is half the back buffer. Full screen uses the primary
// monitor's size, or 1920 by 1080 when there is no primary.
TEST_F(StartUp, DisplaysSetTheBackBufferTheDefaultSizeAndTheFullScreenSize)
{
    std::vector<unsigned char> fullScreen = WindowFile(2, 800, 600, 10, 20);
    struct Case {
        const char* name;
        std::vector<FakeMonitor> monitors;
        // A count below zero makes the kit report a failed count, not an empty list.
        int monitorCount;  // 0: as many as listed
        int backW, backH, defaultW, defaultH, centreX, centreY, fullW, fullH;
    } cases[] = {
        {"1024 by 600", {{0, 0, 1024, 600, 1}}, 0, 1024, 720, 768, 450, 512, 360, 1024, 600},
        {"landscape and portrait", {{0, 0, 2560, 1440, 1}, {2560, 0, 1080, 1920, 0}}, 0,
         2560, 1920, 810, 1080, 1280, 960, 2560, 1440},
        {"portrait first", {{-1080, 0, 1080, 1920, 0}, {0, 0, 2560, 1440, 1}}, 0,
         2560, 1920, 810, 1080, 1280, 960, 2560, 1440},
        {"odd width", {{0, 0, 1365, 768, 1}}, 0, 1365, 768, 1023, 576, 682, 384, 1365, 768},
        {"no primary", {{0, 0, 1280, 1024, 0}}, 0, 1280, 1024, 960, 768, 640, 512, 1920, 1080},
        {"not listed", {}, -1, 720, 720, 0, 0, 360, 360, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWindowFile(nullptr);
        StartFreshRun(c.monitors);
        // Applied after StartFreshRun, whose FakeSetMonitors sets the count from the list.
        if (c.monitorCount != 0) FakeSetMonitorCount(c.monitorCount);
        InitializeViewer();
        Calls windowed = {WindowedCall, CallText("SetScreenMode", {c.backW, c.backH, 32, 60}),
                          CallText("ResizeWindow", {c.defaultW, c.defaultH}), RestoreCall, FramedCall};
        EXPECT_EQ(windowed, RecordedCalls(WindowCalls));
        EXPECT_EQ(c.centreX, gWindow.centreX);
        EXPECT_EQ(c.centreY, gWindow.centreY);

        // Each row runs twice: once windowed without a file, then from a full-screen file.
        WriteWindowFile(&fullScreen);
        StartFreshRun(c.monitors);
        if (c.monitorCount != 0) FakeSetMonitorCount(c.monitorCount);
        InitializeViewer();
        std::string full = CallText("SetScreenMode", {c.fullW, c.fullH, 32, 60});
        EXPECT_EQ((Calls{full, FullScreenCall, full, "ShowMouseCursor(1)"}), RecordedCalls(WindowCalls));
    }
}

// When StartUpKit returns -1, InitializeViewer returns that value straight after the call. No
// drawing settings follow, and no window mode is applied.
TEST_F(StartUp, AKitThatFailsToStartGetsNoDrawingSettingsAndNoForm)
{
    StartFreshRun(OneFullHd);
    FakeSetStartUpResult(-1);
    EXPECT_EQ(-1, InitializeViewer());
    EXPECT_EQ("StartUpKit", FakeCallNames().back());
    EXPECT_EQ(WindowModeNone, gMode.appliedWindowMode);
}

// Only the nearest and bilinear codes are applied as saved; any other value is drawn as bilinear.
TEST_F(StartUp, DrawingResourcesApplyTheSavedSamplingMode)
{
    struct Case {
        int saved;
        int applied;
    } cases[] = {
        {KitSamplingNearest, KitSamplingNearest},
        {KitSamplingBilinear, KitSamplingBilinear},
        {7, KitSamplingBilinear},
        {-1, KitSamplingBilinear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        StartFreshRun(OneFullHd);
        gView.samplingMode = c.saved;
        CreateDrawingResources();
        EXPECT_EQ((Calls{"MakeColor(255,255,255)", "MakeColor(0,0,0)", "MakeColor(80,80,80)", "MakeColor(255,0,0)",
                         CallText("CreateFontToHandle", {17, 9, KitFontEdged | KitFontAntialiased, -1, -1, 0, -1}),
                         CallText("SetSamplingMode", {c.applied})}),
                  RecordedCalls());
        EXPECT_EQ("Meiryo UI", FakeCallsNamed("CreateFontToHandle")[0].text);
        EXPECT_EQ(MakeColor(80, 80, 80), gDraw.colorGray);
        EXPECT_EQ(MakeColor(255, 0, 0), gDraw.colorRed);
        EXPECT_NE(-1, gDraw.overlayFont);
        // The fallback changes only what is passed to the kit; the saved value in gView stays as
        // it was.
        EXPECT_EQ(c.saved, gView.samplingMode);
    }
}

}  // namespace
