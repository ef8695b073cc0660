// The command line as a file manager, a script or a user may pass it: any
// bytes, quoted or not, too long, cut inside a character. The input is the
// argument text; like the program's entry, a relative text is anchored at
// the folder it starts from, here a scratch folder with a few images, a
// named pipe and the committed shortcut files. The path is then opened as
// the first frame does it (the fake kit decodes the images).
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

namespace {

const char* const kImages[] = {"a.png", "b.png", "c.JPG", "d e.jpeg"};

void PrepareStartFolder(const std::string& folder)
{
    std::string images = folder + "/images";
    mkdir(images.c_str(), 0700);
    for (const char* name : kImages) FuzzWriteFile(images + "/" + name, "x", 1);
    mkfifo((images + "/pipe.bmp").c_str(), 0600);
    std::error_code ignored;
    std::filesystem::copy(PIXAVEL_FIXTURES "/links", folder + "/links", ignored);
}

// Forms the command-line text from the argument text as the entry does.
std::string CommandLine(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    if (text.size() >= 3 && text[0] != '/') text = FuzzScratchFolder() + "/" + text;
    return text;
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
    std::string commandLine = CommandLine(data, size);
    FakeKitReset();
    ResetViewerState();
    for (const char* name : kImages)
        FakeAddImageFile((FuzzScratchFolder() + "/images/" + name).c_str(), FakeImageFile{3, 2, 0, {}});

    ReadCommandLinePath(commandLine.c_str());
    FuzzCheck(Terminated(gOpen.openPath), "the path to open is terminated");
    FuzzCheck(gOpen.openRequested == (commandLine.size() >= 3 ? 1 : 0), "three bytes or more ask to open");
    if (commandLine.size() < 260) {
        std::string unquoted;
        for (char c : commandLine)
            if (c != '"') unquoted += c;
        FuzzCheck(unquoted == gOpen.openPath || commandLine.size() < 3, "a short text loses its quotes only");
    }
    if (IsWellFormedUtf8(commandLine.c_str()))
        FuzzCheck(IsWellFormedUtf8(gOpen.openPath), "no character is cut");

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
