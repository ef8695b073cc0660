#include "platform/posix/command_line.h"

#include <sys/stat.h>

#include "app/frame_loop.h"
#include "app/path_buffer.h"

namespace {

bool IsWrappedInQuotes(const std::string& text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// The path from the start folder; empty when it is relative and the start
// folder is unknown.
std::string Anchored(const std::string& path, const std::string& startFolder)
{
    if (!path.empty() && path[0] == '/') return path;
    if (startFolder.empty()) return std::string();
    if (startFolder.back() == '/') return startFolder + path;
    return startFolder + "/" + path;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Widens the last '/' of an absolute path into a run of '/' until the path is
// `length` bytes long. The run goes right before the final name: the name the
// window title shows and the folder the viewer lists (everything up to the
// last '/') still name the same file and folder, so the list finds the opened
// file and a bookmark set there jumps back to it. A run at the front would do
// as much on Linux, but a run of one would start the path with exactly two
// '/', which POSIX leaves to the system to read.
std::string WidenedTo(const std::string& path, size_t length)
{
    if (path.size() >= length) return path;
    size_t lastSlash = path.rfind('/');
    return path.substr(0, lastSlash) + std::string(length - path.size(), '/') + path.substr(lastSlash);
}

}  // namespace

bool FormCommandLineText(const std::string& arguments, const std::string& startFolder, std::string* text)
{
    text->clear();
    std::string path = arguments;
    // A name that really starts and ends with '"' wins over a launcher's
    // quotes around another name.
    if (IsWrappedInQuotes(path) && !Exists(Anchored(path, startFolder))) path = path.substr(1, path.size() - 2);
    if (path.empty()) return true;
    path = Anchored(path, startFolder);
    if (path.empty()) return true;
    if (path.size() >= PathBufferSize) return false;
    // The viewer keeps the quotes of a text that reaches QuoteScanBytes.
    size_t needed = path.find('"') != std::string::npos ? QuoteScanBytes : MinCommandLineBytes;
    *text = WidenedTo(path, needed);
    return true;
}
