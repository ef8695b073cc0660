// Pixavel's Linux entry: forms the command-line text from the arguments and
// hands it to the viewer.
//
// The arguments are joined by single spaces, and the text is formed for the
// viewer's own command-line rule (command_line.h): a launcher's quotes around
// the path are set aside, a relative path is anchored here, at the folder the
// user started the program from (the viewer moves the current folder to its
// own before it opens the path, or `pixavel cat.png` would open nothing), and
// a name that holds a '"' keeps it. A path too long for the viewer is not
// handed over: the viewer starts empty, and one line on stderr says why.
//
// When the text names an image file, its decoding starts on a worker thread
// before the viewer starts the window, so the two overlap; the viewer's first
// load takes the result if it asks for that file (image_prefetch.h). Another
// worker loads the OpenGL driver meanwhile (graphics_preload.h). Both end
// with the kit's shutdown, which the viewer always runs before it returns.
// First of all, the program may start itself again with huge pages
// (huge_pages.h).
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "app/frame_loop.h"
#include "app/path_buffer.h"
#include "platform/posix/command_line.h"
#include "platform/sdl/startup/graphics_preload.h"
#include "platform/sdl/startup/huge_pages.h"
#include "platform/sdl/startup/image_prefetch.h"

namespace {

// Starts decoding the path the viewer will open, when the viewer's rule is
// sure to leave the text as it is: a text holding a '"' is left to the viewer
// alone. FormCommandLineText gives only absolute paths that fit a path
// buffer, or nothing. Folders, shortcuts and other files are filtered by the
// prefetch itself (a shortcut or another file is no image, and its decoding
// stops at once).
void PrefetchCommandLineImage(const std::string& commandLine)
{
    if (commandLine.empty() || commandLine.find('"') != std::string::npos) return;
    StartImagePrefetch(commandLine.c_str());
}

// The folder the program was started from; empty when it cannot be read.
std::string StartFolder(void)
{
    char folder[4096];
    return getcwd(folder, sizeof folder) != nullptr ? std::string(folder) : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    RestartWithHugePageAllocations(argv);
    std::string arguments;
    for (int i = 1; i < argc; i++) {
        if (i > 1) arguments += ' ';
        arguments += argv[i];
    }
    std::string commandLine;
    if (!FormCommandLineText(arguments, StartFolder(), &commandLine))
        fprintf(stderr, "pixavel: the path is too long to open (over %d bytes)\n", PathBufferSize - 1);
    PrefetchCommandLineImage(commandLine);
    StartGraphicsPreload();
    return ViewerMain(commandLine.c_str());
}
