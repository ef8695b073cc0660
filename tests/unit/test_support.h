// Helpers shared by the unit tests: scratch and configuration folders, whole
// file reads and writes, folder listings, the recorded kit calls as text, and
// a child process for calls that might block or need other privileges.
#ifndef PIXAVEL_TESTS_UNIT_TEST_SUPPORT_H
#define PIXAVEL_TESTS_UNIT_TEST_SUPPORT_H

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fake/fake_kit.h"

// A fresh folder under the temporary directory for one test, removed with
// everything in it when the test ends.
struct ScratchFolder {
    std::string path;  // without a trailing '/'

    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pixavel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Creates a one-byte file (the name may include sub-folders that exist);
    // returns its full path.
    std::string AddFile(const std::string& name) const
    {
        std::string full = path + "/" + name;
        std::ofstream(full).put('x');
        return full;
    }
    std::string AddFolder(const std::string& name) const
    {
        std::string full = path + "/" + name;
        std::filesystem::create_directory(full);
        return full;
    }
};

// A private configuration folder for one test: XDG_CONFIG_HOME points at a
// fresh temporary folder for the test's lifetime and is put back afterwards.
class TempConfigFolder {
public:
    TempConfigFolder()
    {
        char pattern[] = "/tmp/pixavel-config-XXXXXX";
        root_ = mkdtemp(pattern);
        const char* old = getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    ~TempConfigFolder()
    {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempConfigFolder(const TempConfigFolder&) = delete;
    TempConfigFolder& operator=(const TempConfigFolder&) = delete;

    const std::string& Root() const { return root_; }
    std::string SettingsFolder() const { return root_ + "/Brillast/Pixavel"; }
    std::string SettingsFile() const { return SettingsFolder() + "/save_ex.dat"; }
    std::string WindowFile() const { return SettingsFolder() + "/ww_save.dat"; }

    void MakeSettingsFolder() const { std::filesystem::create_directories(SettingsFolder()); }

private:
    std::string root_;
    std::string old_;
    bool hadOld_ = false;
};

inline std::vector<unsigned char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline bool WriteFileText(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The recorded kit calls as "Name(1,2)" texts (integer arguments only), or
// only those whose name is in `names` when it is not empty.
inline std::vector<std::string> RecordedCalls(const std::vector<std::string>& names = {})
{
    std::vector<std::string> calls;
    for (const FakeCall& call : FakeCalls()) {
        if (!names.empty() && std::find(names.begin(), names.end(), call.name) == names.end()) continue;
        std::string text = call.name;
        if (!call.args.empty()) {
            text += "(";
            for (size_t i = 0; i < call.args.size(); i++)
                text += (i ? "," : "") + std::to_string(static_cast<int>(call.args[i]));
            text += ")";
        }
        calls.push_back(text);
    }
    return calls;
}

// The names in a folder, "." and ".." left out, sorted.
inline std::vector<std::string> ListFolder(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (struct dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `call` in a child process and gives its result (0..254, or -1), or
// kChildStuck when it has not returned within five seconds: a call that
// blocks fails the test instead of hanging the run.
const int kChildStuck = -1000;
inline int RunInChild(const std::function<int()>& call)
{
    pid_t child = fork();
    if (child == 0) _exit(call() + 1);
    if (child < 0) return kChildStuck;
    for (int waited = 0; waited < 500; waited++) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) - 1 : kChildStuck;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return kChildStuck;
}

#endif
