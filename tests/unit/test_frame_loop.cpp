/*
 * Tests the frame loop against the fake kit, which records every platform call so that order and
 * arguments can be checked. The areas covered are: command-line path reading, frame pacing against
 * a 16.666... ms frame with a carried lag, window-size polling after 300 ms of accumulated frame
 * time, drawing the version label, the order of steps within one pass, and ViewerMain's start-up,
 * close and save. The pacing, window and draw state are globals that the tests set directly before
 * each call.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/fake/fake_kit.h"
#include "platform/kit.h"
#include "platform/shell.h"
#include "test_support.h"

namespace {

// Recorded call texts, such as "WaitMilliseconds(12)", compared as whole sequences.
typedef std::vector<std::string> Calls;

// Position of the first (or last) call named `name`, -1 when there is none.
int CallIndex(const std::string& name, bool last = false)
{
    // Keeps scanning after a match when `last` is set, so `found` ends on the final occurrence.
    std::vector<std::string> names = FakeCallNames();
    int found = -1;
    for (int i = 0; i < static_cast<int>(names.size()); i++) {
        if (names[i] != name) continue;
        found = i;
        if (!last) break;
    }
    return found;
}

// Keeps only the DrawTextFormatted calls whose text is "TEST VERSION", the label's text in these
// tests.
std::vector<FakeCall> VersionLabelDraws(void)
{
    std::vector<FakeCall> draws;
    for (const FakeCall& call : FakeCallsNamed("DrawTextFormatted"))
        if (call.text == "TEST VERSION") draws.push_back(call);
    return draws;
}

class FrameLoop : public ViewerUnitTest {
protected:
    void SetUpState() override
    {
        StartUpKit();  // message processing needs a started kit
        // Drops the start-up calls so that each test sees only the calls it causes.
        FakeClearCalls();
    }
};

// ---- Command line --------------------------------------------------------------

class CommandLine : public FrameLoop {
protected:
    // Sets the working folder to "/" so that a move to the program's folder can be detected.
    void SetUpState() override
    {
        FrameLoop::SetUpState();
        std::filesystem::current_path("/");
    }

    CurrentFolderKept startFolder_;
};

// Results as shown by these cases. Lines of two bytes or fewer are copied but not requested.
// Quotes are removed anywhere in the line when it is at most 259 bytes. '%' is copied literally.
// Longer lines are cut to 519 bytes without splitting a UTF-8 character. Each requested open also
// changes the working folder to the program's folder.
TEST_F(CommandLine, TakesThePathWithoutQuotesAndMovesToTheProgramsFolder)
{
    const std::string a257(257, 'a');
    const std::string a258(258, 'a');
    struct Case {
        std::string commandLine;
        std::string expectPath;
        int expectRequested;
    } cases[] = {
        {"", "", 0},
        {"ab", "ab", 0},
        {"\"\"", "\"\"", 0},
        {"\"a\"", "a", 1},
        {"\"/p/a b.png\" \"/q/c.png\"", "/p/a b.png /q/c.png", 1},
        {"/pics/100%s%n.png", "/pics/100%s%n.png", 1},
        {"\"" + a257 + "\"", a257, 1},                      // 259 bytes: quotes removed
        {"\"" + a258 + "\"", "\"" + a258 + "\"", 1},        // 260 bytes: kept as given
        {std::string(600, 'b'), std::string(519, 'b'), 1},  // cut to the buffer
        {std::string(518, 'c') + "\xC3\xA9", std::string(518, 'c'), 1},  // never half a character
    };
    // GetProgramFolder returns 0 on success; the result is the working folder expected after a
    // requested open.
    char programFolder[4096];
    ASSERT_EQ(0, GetProgramFolder(programFolder, sizeof programFolder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.substr(0, 40) + " (" + std::to_string(c.commandLine.size()) + " bytes)");
        ResetViewerState();
        std::filesystem::current_path("/");
        // The sentinel shows that reading the command line never writes folderPath.
        strcpy(gOpen.folderPath, "untouched");

        ReadCommandLinePath(c.commandLine.c_str());

        EXPECT_EQ(c.expectPath, gOpen.openPath);
        EXPECT_EQ(c.expectRequested, gOpen.openRequested);
        EXPECT_STREQ("untouched", gOpen.folderPath);
        EXPECT_EQ(c.expectRequested ? std::string(programFolder) : std::string("/"),
                  std::filesystem::current_path().string());
    }
}

// ---- Pacing --------------------------------------------------------------------

TEST_F(FrameLoop, TheFirstPaceTakesItsStartPresentsWaitsClearsAndPumps)
{
    // The first pace has no frame start yet, so it reads the clock (1000) before presenting. The
    // second reading (1004) gives 4 ms elapsed, and the wait of 12 brings the frame to 16 ms. The
    // lag is then 16 - 16.666... = -0.666..., and the reading after the wait (1016) becomes the
    // next frame's start.
    FakeQueueClockReading(1000);  // the start of the first frame
    FakeQueueClockReading(1004);  // after the present
    EXPECT_EQ(1, PaceFrame());
    EXPECT_EQ((Calls{"GetMillisecondCount", "PresentBackScreen", "GetMillisecondCount", "WaitMilliseconds(12)",
                     "GetMillisecondCount", "ClearTargetScreen", "PumpMessages"}),
              RecordedCalls());
    EXPECT_EQ(16, gFramePacing.frameMs);
    EXPECT_EQ(1016, gFramePacing.frameStartMs);
    EXPECT_EQ(1, gFramePacing.drawThisFrame);
    EXPECT_NEAR(-0.666666f, gFramePacing.frameLag, 1e-5f);
}

// The wait is the whole milliseconds of 16.666... - lag - elapsed. For 5 ms with a lag of 0 that
// is 11.67, so 11; for 5 ms with a lag of -0.67 it is 12.33, so 12. In these runs a lag of one
// frame or more skips the next draw. A 600 ms stall resets the lag to 0, and elapsed time is still
// right when the clock wraps past INT_MAX.
TEST_F(FrameLoop, TheLagDecidesTheWaitAndWhetherTheNextFrameIsDrawn)
{
    struct Step {
        int elapsed;
        float expectLag;
        int expectDraw;
        int expectWait;  // 0: no wait
    };
    struct Run {
        const char* name;
        int startMs;
        std::vector<Step> steps;
    } runs[] = {
        {"falling behind",
         5000,
         {{25, 8.333334f, 1, 0}, {25, 16.666668f, 0, 0}, {25, 25.000002f, 0, 0}, {5, 13.333336f, 1, 0}}},
        {"well ahead, the fraction carried", 5000, {{5, -0.666666f, 1, 11}, {5, -0.333332f, 1, 12}}},
        {"a fraction ahead", 5000, {{16, -0.666666f, 1, 0}}},
        {"over a millisecond ahead", 5000, {{15, -0.666666f, 1, 1}}},
        {"a stall", 5000, {{600, 0.0f, 1, 0}}},
        {"across the clock's wrap", INT_MAX - 5, {{16, -0.666666f, 1, 0}}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        ResetViewerState();
        gFramePacing.frameStartTaken = 1;
        gFramePacing.frameStartMs = run.startMs;
        int clock = run.startMs;
        for (const Step& step : run.steps) {
            SCOPED_TRACE(step.elapsed);
            // Presenting depends on whether the frame now ending was drawn, which was decided by
            // the previous pace.
            int drawnBefore = gFramePacing.drawThisFrame;
            FakeClearCalls();
            // The addition is done in unsigned arithmetic so the fake clock can wrap without
            // signed overflow.
            clock = static_cast<int>(static_cast<unsigned>(clock) + static_cast<unsigned>(step.elapsed));
            FakeSetClock(clock);

            PaceFrame();

            EXPECT_FLOAT_EQ(step.expectLag, gFramePacing.frameLag);
            EXPECT_EQ(step.expectDraw, gFramePacing.drawThisFrame);
            std::vector<FakeCall> waits = FakeCallsNamed("WaitMilliseconds");
            EXPECT_EQ(step.expectWait ? 1u : 0u, waits.size());
            if (!waits.empty()) {
                EXPECT_EQ(step.expectWait, waits[0].args[0]);
            }
            // frameMs records the elapsed time plus any wait.
            EXPECT_EQ(step.elapsed + step.expectWait, gFramePacing.frameMs);
            EXPECT_EQ(static_cast<size_t>(drawnBefore), FakeCallsNamed("PresentBackScreen").size());
            EXPECT_EQ(static_cast<size_t>(step.expectDraw), FakeCallsNamed("ClearTargetScreen").size());
            // The fake clock has moved on by the wait, so the next step starts from there.
            clock = FakeClock();
        }
    }
}

// A pump result of 1 ends the loop after one pass. The close request is still read once, but no
// settings file is written.
TEST_F(FrameLoop, FailedMessageProcessingEndsTheLoopWithoutSaving)
{
    TempConfigFolder config;
    CreateSettingsFolders();
    FakeSetPumpResult(1);
    RunFrameLoop();
    EXPECT_EQ(1u, FakeCallsNamed("PumpMessages").size());
    EXPECT_EQ(1u, FakeCallsNamed("TakeCloseRequest").size());
    EXPECT_TRUE(std::filesystem::is_empty(config.SettingsFolder()));
}

// ---- Window size and version label ---------------------------------------------

TEST_F(FrameLoop, TheClientSizeIsPolledOnceMoreThan300MsOfFrameTimeGathered)
{
    struct Case {
        int sizePollMs;
        std::vector<int> frameMs;
        std::vector<int> expectAfter;
        std::vector<int> expectPolled;
    } cases[] = {
        {0, {300}, {300}, {0}},
        {0, {301}, {1}, {1}},
        {299, {0, 1, 1}, {299, 300, 1}, {0, 0, 1}},
        {100, {600, 16, 16}, {400, 116, 132}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        ResetViewerState();
        gFramePacing.sizePollMs = c.sizePollMs;
        for (size_t i = 0; i < c.frameMs.size(); i++) {
            SCOPED_TRACE(std::to_string(c.sizePollMs) + " + " + std::to_string(c.frameMs[i]));
            // Resets the geometry to 10 x 10 on every step so that a step without a poll shows 10
            // and a centre of 5.
            SetWindowGeometry(10, 10);
            FakeSetClientSize(1001, 601);
            FakeClearCalls();
            gFramePacing.frameMs = c.frameMs[i];

            PollWindowSize();

            EXPECT_EQ(c.expectAfter[i], gFramePacing.sizePollMs);
            EXPECT_EQ(static_cast<size_t>(c.expectPolled[i]), FakeCallsNamed("QueryClientSize").size());
            EXPECT_EQ(c.expectPolled[i] ? 1001 : 10, gWindow.clientWidth);
            EXPECT_EQ(c.expectPolled[i] ? 601 : 10, gWindow.clientHeight);
            EXPECT_EQ(c.expectPolled[i] ? 500 : 5, gWindow.centreX);
            EXPECT_EQ(c.expectPolled[i] ? 300 : 5, gWindow.centreY);
        }
    }
}

TEST_F(FrameLoop, TheVersionLabelIsCentredWithItsShadowBelowRight)
{
    struct Case {
        int centreX, centreY, width;
        int blackX, blackY, whiteX, whiteY;
    } cases[] = {
        {480, 270, 121, 419, 259, 418, 258},
        {480, 270, 120, 420, 259, 419, 258},
        {10, 5, 121, -50, -6, -51, -7},  // truncated toward zero, not down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        FakeClearCalls();
        FakeSetTextWidth("TEST VERSION", c.width);
        gWindow.centreX = c.centreX;
        gWindow.centreY = c.centreY;
        gDraw.colorBlack = 0x000000;
        gDraw.colorWhite = 0xFFFFFF;
        gDraw.overlayFont = 7;

        DrawVersionLabel();

        std::vector<FakeCall> draws = VersionLabelDraws();
        ASSERT_EQ(2u, draws.size());
        EXPECT_EQ((std::vector<double>{double(c.blackX), double(c.blackY), 0x000000, 7}), draws[0].args);
        EXPECT_EQ((std::vector<double>{double(c.whiteX), double(c.whiteY), 0xFFFFFF, 7}), draws[1].args);
        for (const FakeCall& measure : FakeCallsNamed("MeasureTextFormatted")) EXPECT_EQ(7, measure.args[0]);
    }
}

// ---- Whole passes and the entry ------------------------------------------------

TEST_F(FrameLoop, APassThatIsNotDrawnStillLabelsPollsAndPaces)
{
    gFramePacing.drawThisFrame = 0;
    gFramePacing.frameMs = 400;
    SetWindowGeometry(800, 600);
    FakeSetClientSize(1000, 500);

    EXPECT_EQ(1, RunFramePass());

    EXPECT_EQ(2u, VersionLabelDraws().size());
    EXPECT_TRUE(FakeCallsNamed("PresentBackScreen").empty());
    // The label uses the centre from before this pass's poll.
    EXPECT_EQ(400 - 7 * 12 / 2, VersionLabelDraws()[0].args[0]);
    EXPECT_EQ(500, gWindow.centreX);
    EXPECT_LT(CallIndex("TakeCloseRequest"), CallIndex("DrawTextFormatted"));
    // The label is drawn before the size poll, which is why it is still centred on the old
    // 800-wide client while centreX afterwards is 500.
    EXPECT_LT(CallIndex("DrawTextFormatted", true), CallIndex("QueryClientSize", true));
    EXPECT_LT(CallIndex("QueryClientSize", true), CallIndex("GetMillisecondCount"));
    EXPECT_EQ("PumpMessages", FakeCallNames().back());
}

// A close request makes RunFramePass return 0 after writing full-size settings and window files.
TEST_F(FrameLoop, ACloseRequestSavesBothFilesAndEndsThePassAtOnce)
{
    TempConfigFolder config;
    CreateSettingsFolders();
    FakeQueueDrop("/nowhere/dropped.png");
    FakeSetCloseRequest(1);
    FakeClearCalls();

    EXPECT_EQ(0, RunFramePass());

    EXPECT_EQ(static_cast<size_t>(SettingsFileSize), ReadFileBytes(config.SettingsFile()).size());
    EXPECT_EQ(static_cast<size_t>(WindowFileSize), ReadFileBytes(config.WindowFile()).size());
    // A waiting drop is opened before the close is seen; after it nothing is
    // drawn, presented, paced or pumped.
    EXPECT_LT(CallIndex("TakeDroppedFilePath", true), CallIndex("TakeCloseRequest"));
    std::vector<std::string> names = FakeCallNames();
    auto after = names.begin() + CallIndex("TakeCloseRequest") + 1;
    for (const char* forbidden : {"DrawTextFormatted", "DrawRectangle", "DrawImageRotated", "PresentBackScreen",
                                  "ClearTargetScreen", "GetMillisecondCount", "PumpMessages"})
        EXPECT_EQ(names.end(), std::find(after, names.end(), forbidden)) << forbidden;
}

// ViewerMain tests use a prepared configuration folder, config_.
class Entry : public ConfiguredViewerUnitTest {};

// The saved settings record 1 selects bilinear sampling, which must reach SetSamplingMode during
// start-up and be written back unchanged on close. RecordedCalls with a name list keeps only those
// calls, so the markers check only their relative order.
TEST_F(Entry, RunsTheStartUpInOrderAndSavesOnClose)
{
    config_.MakeSettingsFolder();
    std::vector<unsigned char> settings(SettingsFileSize, 0);
    WriteRecordInt(settings.data(), 1, 1);  // bilinear sampling saved
    WriteFileBytes(config_.SettingsFile(), settings);
    FakeSetCloseRequest(1);

    EXPECT_EQ(0, ViewerMain(""));

    Calls markers = {"SetAllowSecondInstance(1)", CallText("SetCharCode", {KitCodePageUtf8}), "StartUpKit",
                     "SetDefaultFontSize(17)",
                     CallText("CreateFontToHandle", {17, 9, KitFontEdged | KitFontAntialiased, -1, -1, 0, -1}),
                     CallText("SetSamplingMode", {KitSamplingBilinear}), "PumpMessages", "TakeCloseRequest(1)",
                     "ShutDownKit"};
    EXPECT_EQ(markers, RecordedCalls({"SetAllowSecondInstance", "SetCharCode", "StartUpKit", "SetDefaultFontSize",
                                      "CreateFontToHandle", "SetSamplingMode", "PumpMessages", "TakeCloseRequest",
                                      "ShutDownKit"}));
    EXPECT_EQ("ShutDownKit", FakeCallNames().back());
    // Closed before the client size was ever read: the back buffer's size.
    std::vector<unsigned char> window = ReadFileBytes(config_.WindowFile());
    ASSERT_EQ(static_cast<size_t>(WindowFileSize), window.size());
    EXPECT_EQ(0, ReadRecordInt(window.data(), 0));
    EXPECT_EQ(1920, ReadRecordInt(window.data(), 1));
    EXPECT_EQ(1080, ReadRecordInt(window.data(), 2));
    EXPECT_EQ(1, ReadRecordInt(ReadFileBytes(config_.SettingsFile()).data(), 1));
}

// When StartUpKit fails, ViewerMain still returns 0: it pumps once, never reads a close request,
// shuts the kit down and saves nothing.
TEST_F(Entry, AKitThatDidNotStartEndsAfterTheFirstMessageProcessing)
{
    FakeSetStartUpResult(-1);
    FakeSetCloseRequest(1);

    EXPECT_EQ(0, ViewerMain(""));

    EXPECT_EQ(1u, FakeCallsNamed("PumpMessages").size());
    EXPECT_TRUE(FakeCallsNamed("TakeCloseRequest").empty());
    EXPECT_EQ("ShutDownKit", FakeCallNames().back());
    EXPECT_TRUE(std::filesystem::is_empty(config_.SettingsFolder()));
}

}  // namespace
