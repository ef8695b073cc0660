// Shortcut files as they might land in a folder: damaged, truncated, made by
// hand. The byte reader must stay inside the bytes it is given, and following
// a link from a file gives either a whole, well-formed target that fits the
// buffer or -1 with the buffer empty.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/posix/shell_link.h"
#include "platform/shell.h"

namespace {

// What ResolveShortcut promises for a buffer of `size` bytes.
void CheckResolved(const std::string& linkPath, int size, bool parsed)
{
    std::string buffer(static_cast<size_t>(size) + 1, '\x7f');
    int result = ResolveShortcut(linkPath.c_str(), buffer.data(), size);
    FuzzCheck(buffer[static_cast<size_t>(size)] == '\x7f', "nothing is written past the buffer");
    size_t length = strnlen(buffer.c_str(), static_cast<size_t>(size));
    FuzzCheck(length < static_cast<size_t>(size), "the target is terminated inside the buffer");
    if (result != 0) {
        FuzzCheck(result == -1 && length == 0, "a failure leaves the target empty");
        return;
    }
    FuzzCheck(parsed, "only a well-formed link is followed");
    FuzzCheck(length > 0, "a followed link names something");
    FuzzCheck(IsWellFormedUtf8(buffer.c_str()), "the target is UTF-8");
    FuzzCheck(strchr(buffer.c_str(), '\\') == nullptr, "the target uses '/' separators");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer's buffer is exactly `size` bytes, so a read one past its end
    // is caught by the address checker.
    ShellLinkPaths paths;
    bool parsed = ParseShellLink(data, size, &paths);
    FuzzCheck(IsWellFormedUtf8(paths.relativePath.c_str()), "the relative path is UTF-8");
    FuzzCheck(IsWellFormedUtf8(paths.absolutePath.c_str()), "the absolute path is UTF-8");

    static const std::string linkPath = FuzzScratchFolder() + "/shortcut.lnk";
    FuzzWriteFile(linkPath, data, size);
    CheckResolved(linkPath, 1040, parsed);  // the size the open request asks with
    CheckResolved(linkPath, 8, parsed);
    CheckResolved(linkPath, 1, parsed);
    return 0;
}
