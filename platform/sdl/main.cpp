// Pixavel's Linux entry: forms the command-line text from the arguments and
// hands it to the viewer.
//
// The shell has already removed the quotes Windows would pass through, so the
// arguments are joined by single spaces. The viewer moves the current folder
// to its own before it opens the path, so a relative path is anchored here, at
// the folder the user started it from, or `pixavel cat.png` would open
// nothing.
//
// When the text names an image file, its decoding starts on a worker thread
// before the viewer starts the window, so the two overlap; the viewer's first
// load takes the result if it asks for that file (image_prefetch.h). Another
// worker loads the OpenGL driver meanwhile (graphics_preload.h).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/frame_loop.h"
#include "app/path_buffer.h"
#include "platform/sdl/graphics_preload.h"
#include "platform/sdl/image_prefetch.h"

namespace {

const char* const kHugePageTunable = "glibc.malloc.hugetlb=1";

// True when the system backs memory with transparent huge pages only where
// a program asks for them.
bool HugePagesAreLeftToPrograms(void)
{
    FILE* file = fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (file == nullptr) return false;
    char mode[128] = "";
    const bool read = fgets(mode, sizeof mode, file) != nullptr;
    fclose(file);
    return read && strstr(mode, "[madvise]") != nullptr;
}

// The OpenGL driver zeroes an image's texture storage, tens of megabytes for
// a photo, when it is created: with 4 KiB pages that is one page fault per
// page and, where faults are dear, most of the image's load time; with 2 MiB
// pages it is 512 times fewer. glibc asks for huge pages on its large blocks
// when told so by this setting, which it reads only as a program starts, so
// the program starts itself once more with it. Nothing happens where the
// system gives huge pages to everyone or to no one, or the setting is there
// already; a failed restart goes on as it is.
void RestartWithHugePageAllocations(char** argv)
{
    if (!HugePagesAreLeftToPrograms()) return;
    const char* current = getenv("GLIBC_TUNABLES");
    if (current != nullptr && strstr(current, "glibc.malloc.hugetlb") != nullptr) return;
    const bool hadTunables = current != nullptr;
    const std::string previous = hadTunables ? current : "";
    const std::string tunables = previous.empty() ? kHugePageTunable : previous + ":" + kHugePageTunable;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    if (hadTunables) {
        setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}

// The path the viewer will open, when it is plainly a file's absolute path:
// the viewer takes quotes out of the text and keeps at most a path buffer of
// it, so a text with quotes, or too long, is left to the viewer alone.
// Folders, shortcuts and other files are filtered by the prefetch itself (a
// shortcut or another file is no image, and its decoding stops at once).
void PrefetchCommandLineImage(const std::string& commandLine)
{
    if (commandLine.size() < 3 || commandLine.size() >= PathBufferSize) return;
    if (commandLine[0] != '/' || commandLine.find('"') != std::string::npos) return;
    StartImagePrefetch(commandLine.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageAllocations(argv);
    std::string commandLine;
    for (int i = 1; i < argc; i++) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    if (commandLine.size() >= 3 && commandLine[0] != '/') {
        char startFolder[4096];
        if (getcwd(startFolder, sizeof startFolder) != nullptr) {
            std::string anchored = startFolder;
            if (anchored.empty() || anchored.back() != '/') anchored += '/';
            commandLine = anchored + commandLine;
        }
    }
    PrefetchCommandLineImage(commandLine);
    StartGraphicsPreload();
    const int result = ViewerMain(commandLine.c_str());
    EndGraphicsPreload();
    EndImagePrefetch();
    return result;
}
