// Following a Windows shortcut on Linux. There is no shell link object here,
// so the file is read as bytes (platform/posix/shell_link.cpp) and its target
// mapped onto this file system:
// - the relative path, taken from the link's own folder, wins when something
//   exists there: a link copied together with its images keeps working;
// - otherwise the absolute path the link stores is given as it is, with its
//   '\' turned into '/'. A Windows drive path such as C:\pics\a.png becomes
//   "C:/pics/a.png", which names nothing here, so its folder lists nothing;
//   a link that stores a Linux path ("/home/me/a.png") reaches it.
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/posix/shell_link.h"
#include "platform/shell.h"

namespace {

// Real links are a few kilobytes: they are read whole in a small buffer,
// larger files up to the cap, and nothing past it.
const int kUsualLinkBytes = 64 * 1024;
const int kMaxLinkBytes = 1024 * 1024;

// The file's first bytes, exactly as many as were read; false when it is
// not a regular file that can be read.
bool ReadLinkFile(const char* path, std::vector<unsigned char>* file)
{
    std::vector<unsigned char> buffer(kUsualLinkBytes);
    int length = ReadFilePrefix(path, buffer.data(), kUsualLinkBytes);
    if (length == kUsualLinkBytes) {
        buffer.resize(kMaxLinkBytes);
        length = ReadFilePrefix(path, buffer.data(), kMaxLinkBytes);
    }
    if (length < 0) return false;
    // A copy of exactly the bytes read, so that a bad offset has no spare
    // capacity to land in unnoticed.
    file->assign(buffer.begin(), buffer.begin() + length);
    return true;
}

std::string WithSlashes(std::string path)
{
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

std::string ChooseTarget(const char* linkPath, const ShellLinkPaths& paths)
{
    if (!paths.relativePath.empty()) {
        const char* slash = strrchr(linkPath, '/');
        std::string folder(linkPath, slash != nullptr ? static_cast<size_t>(slash - linkPath + 1) : 0);
        std::string joined = folder + WithSlashes(paths.relativePath);
        struct stat info;
        if (stat(joined.c_str(), &info) == 0) return joined;
    }
    return WithSlashes(paths.absolutePath);
}

}  // namespace

int ResolveShortcut(const char* linkPath, char* target, int size)
{
    if (size <= 0) return -1;
    target[0] = '\0';
    std::vector<unsigned char> file;
    ShellLinkPaths paths;
    if (!ReadLinkFile(linkPath, &file) || !ParseShellLink(file.data(), file.size(), &paths)) return -1;
    std::string resolved = ChooseTarget(linkPath, paths);
    // A target is never cut: a shortened path would name another file.
    if (resolved.empty() || resolved.size() >= static_cast<size_t>(size)) return -1;
    memcpy(target, resolved.c_str(), resolved.size() + 1);
    return 0;
}
