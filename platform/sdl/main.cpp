// Pixavel's Linux entry: forms the command-line text from the arguments and
// hands it to the viewer.
//
// The shell has already removed the quotes Windows would pass through, so the
// arguments are joined by single spaces. The viewer moves the current folder
// to its own before it opens the path, so a relative path is anchored here, at
// the folder the user started it from, or `pixavel cat.png` would open
// nothing.
#include <string.h>
#include <unistd.h>

#include <string>

#include "app/frame_loop.h"

int main(int argc, char** argv)
{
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
    return ViewerMain(commandLine.c_str());
}
