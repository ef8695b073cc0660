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
// worker loads the OpenGL driver meanwhile (graphics_preload.h). Both end
// with the kit's shutdown, which the viewer always runs before it returns.
// First of all, the program may start itself again with huge pages
// (huge_pages.h).
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/frame_loop.h"
#include "app/path_buffer.h"
#include "platform/sdl/startup/graphics_preload.h"
#include "platform/sdl/startup/huge_pages.h"
#include "platform/sdl/startup/image_prefetch.h"

namespace {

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
    return ViewerMain(commandLine.c_str());
}
