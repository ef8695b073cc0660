// Helpers shared by the unit tests: the file helpers of test_files.h, a
// private configuration folder, the fixture every test of the viewer's logic
// starts from, and the recorded kit calls as text.
#ifndef PIXAVEL_TESTS_UNIT_TEST_SUPPORT_H
#define PIXAVEL_TESTS_UNIT_TEST_SUPPORT_H

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "platform/fake/fake_kit.h"
#include "platform/kit.h"
#include "platform/shell.h"
#include "tests/test_files.h"

// A private configuration folder for one test: XDG_CONFIG_HOME points at a
// fresh temporary folder for the test's lifetime and is put back afterwards.
class TempConfigFolder {
public:
    TempConfigFolder()
    {
        const char* old = getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("XDG_CONFIG_HOME", root_.path.c_str(), 1);
    }
    // The variable is put back before the folder goes with root_.
    ~TempConfigFolder()
    {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    TempConfigFolder(const TempConfigFolder&) = delete;
    TempConfigFolder& operator=(const TempConfigFolder&) = delete;

    const std::string& Root() const { return root_.path; }
    std::string SettingsFolder() const { return root_ / "Brillast/Pixavel"; }
    std::string SettingsFile() const { return SettingsFolder() + "/save_ex.dat"; }
    std::string WindowFile() const { return SettingsFolder() + "/ww_save.dat"; }

    void MakeSettingsFolder() const { std::filesystem::create_directories(SettingsFolder()); }

private:
    ScratchFolder root_;
    std::string old_;
    bool hadOld_ = false;
};

// A test of the viewer's logic starts with the fake kit and every module's
// state as at program start, plus what its fixture sets up in SetUpState().
// A table-driven test calls ResetForNextRow() before each row, so every row
// starts as a whole test does.
class ViewerUnitTest : public ::testing::Test {
protected:
    void SetUp() override { ResetForNextRow(); }

    void ResetForNextRow()
    {
        FakeKitReset();
        ResetViewerState();
        SetUpState();
    }

    // What the fixture adds on top of the fresh kit and viewer.
    virtual void SetUpState() {}
};

// The same with a private configuration folder for the whole test, shared
// by its rows.
class ConfiguredViewerUnitTest : public ViewerUnitTest {
protected:
    TempConfigFolder config_;
};

// Keeps the current folder for one test: the viewer's command-line rule moves
// it to the program's own, and the folder in force when this was made is put
// back when it goes.
class CurrentFolderKept {
public:
    CurrentFolderKept() : kept_(std::filesystem::current_path()) {}
    ~CurrentFolderKept() { std::filesystem::current_path(kept_); }
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

private:
    std::filesystem::path kept_;
};

// One call as RecordedCalls shows it: "Name(1,2)", or "Name" without
// arguments; a code among the arguments is passed by its name.
inline std::string CallText(const std::string& name, const std::vector<int>& args = {})
{
    std::string text = name;
    if (args.empty()) return text;
    text += "(";
    for (size_t i = 0; i < args.size(); i++) text += (i ? "," : "") + std::to_string(args[i]);
    return text + ")";
}

// The recorded kit calls as "Name(1,2)" texts (integer arguments only), or
// only those whose name is in `names` when it is not empty.
inline std::vector<std::string> RecordedCalls(const std::vector<std::string>& names = {})
{
    std::vector<std::string> calls;
    for (const FakeCall& call : FakeCalls()) {
        if (!names.empty() && std::find(names.begin(), names.end(), call.name) == names.end()) continue;
        std::vector<int> args;
        for (double arg : call.args) args.push_back(static_cast<int>(arg));
        calls.push_back(CallText(call.name, args));
    }
    return calls;
}

// The window-form calls that carry kit and shell codes, as RecordedCalls
// shows them.
const std::string WindowedCall = CallText("ChangeWindowMode", {KitWindowed});
const std::string FullScreenCall = CallText("ChangeWindowMode", {KitFullScreen});
const std::string RestoreCall = CallText("ShowWindowState", {ShellShowRestored});
const std::string MaximizeCall = CallText("ShowWindowState", {ShellShowMaximized});
const std::string FramedCall = CallText("SetWindowBorderless", {ShellFormFramed});
const std::string BorderlessCall = CallText("SetWindowBorderless", {ShellFormBorderless});

#endif
