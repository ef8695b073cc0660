// File helpers shared by the unit, platform and end-to-end tests: scratch
// folders, whole-file reads and writes, folder listings, and a child process
// for calls that might block or need other privileges. Nothing here needs a
// kit, real or fake.
#ifndef PIXAVEL_TESTS_TEST_FILES_H
#define PIXAVEL_TESTS_TEST_FILES_H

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
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the temporary directory for one test, removed with
// everything in it when the test ends. A folder that cannot be made throws,
// which fails the test, rather than leaving a path that names the root.
struct ScratchFolder {
    std::string path;  // without a trailing '/'

    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pixavel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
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
// kChildStuck when it has not returned within five seconds or did not end
// by returning: a call that blocks fails the test instead of hanging the run.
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
