// The command line as a file manager, a script or a user may pass it: any
// bytes, quoted or not, too long, cut inside a character. The input is the
// argument text, formed as the program's entry forms it (command_line.h)
// with a scratch folder as the start folder: a few images (names with '"'
// among them), a named pipe and the committed shortcut files. The path is
// then opened as the first frame does it (the fake kit decodes the images).
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/open_request.h"
#include "app/path_buffer.h"
#include "app/shared_state.h"
#include "fuzz/fuzz_support.h"
#include "platform/fake/fake_kit.h"
#include "platform/posix/command_line.h"

namespace {

// From the start folder; the last one's quotes are its name's own.
const char* const kImages[] = {"images/a.png",    "images/b.png",          "images/c.JPG",
                               "images/d e.jpeg", "images/say \"hi\".png", "\"f.png\""};

void PrepareStartFolder(const std::string& folder)
{
    std::string images = folder + "/images";
    mkdir(images.c_str(), 0700);
    for (const char* name : kImages) FuzzWriteFile(folder + "/" + name, "x", 1);
    mkfifo((images + "/pipe.bmp").c_str(), 0600);
    std::error_code ignored;
    std::filesystem::copy(PIXAVEL_FIXTURES "/links", folder + "/links", ignored);
}

// The argument text: the input up to its first NUL, as an argument ends.
std::string Arguments(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
}

bool Terminated(const char* text) { return BoundedLength(text, PathBufferSize) < PathBufferSize; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PrepareStartFolder(FuzzScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string commandLine;
    bool fits = FormCommandLineText(Arguments(data, size), FuzzScratchFolder(), &commandLine);
    FuzzCheck(fits || commandLine.empty(), "a path too long is not handed over");
    FuzzCheck(commandLine.empty() || (commandLine[0] == '/' && commandLine.size() >= MinCommandLineBytes &&
                                      commandLine.size() < PathBufferSize),
              "the text is empty or an absolute path the viewer takes whole");
    FakeKitReset();
    ResetViewerState();
    for (const char* name : kImages)
        FakeAddImageFile((FuzzScratchFolder() + "/" + name).c_str(), FakeImageFile{3, 2, KitAlphaAbsent, {}});

    ReadCommandLinePath(commandLine.c_str());
    FuzzCheck(Terminated(gOpen.openPath), "the path to open is terminated");
    FuzzCheck(gOpen.openRequested == (commandLine.size() >= MinCommandLineBytes ? 1 : 0), "three bytes or more ask to open");
    FuzzCheck(commandLine == gOpen.openPath, "the viewer takes the formed text whole");

    HandleOpenRequest();
    FuzzCheck(Terminated(gOpen.openPath) && Terminated(gOpen.folderPath), "the paths stay terminated");
    FuzzCheck(gFiles.count >= 0 && gFiles.count <= FileListCapacity, "the list stays within its capacity");
    FuzzCheck(gFiles.currentIndex >= 0 && (gFiles.count == 0 || gFiles.currentIndex < gFiles.count),
              "the current entry is in the list");
    size_t folderLength = strlen(gOpen.folderPath);
    for (int i = 0; i < gFiles.count; i++) {
        FuzzCheck(Terminated(gFiles.entries[i]), "every entry is terminated");
        FuzzCheck(strncmp(gFiles.entries[i], gOpen.folderPath, folderLength) == 0, "every entry lies in the folder");
    }
    FuzzCheck(Terminated(gFiles.shownName), "the shown name is terminated");
    return 0;
}
