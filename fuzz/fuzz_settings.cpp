// The two settings files as another program, an old version or a damaged
// disk may leave them. One input holds both files and a bookmark:
//
//   byte 0      flags: 1 the window file exists, 2 the settings file exists,
//               4 the bookmark is set to the text below, 8 the overlay is on
//   bytes 1-2   the window file's length, little-endian (cut to what is there)
//   bytes 3-4   the bookmark text's length, likewise
//   then        the window file, the bookmark text, and the settings file as
//               the rest
//
// Each run starts the viewer on the fake kit with those files in a private
// configuration folder, draws two frames with the values read, saves, and
// reads again: both files must come back exactly 56000 and 1000 bytes long,
// every byte the viewer does not own as it was, and a new run must read the
// same values the saving run held.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/navigation.h"
#include "app/path_buffer.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/startup.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "fuzz/fuzz_support.h"
#include "platform/fake/fake_kit.h"

namespace {

typedef std::vector<unsigned char> Bytes;

enum {
    WindowFileExists = 1,
    SettingsFileExists = 2,
    SetBookmark = 4,
    TurnOverlayOn = 8,
    HeaderSize = 5,
    WindowLeft = -7,  // where the window is when it closes
    WindowTop = 13,
};

struct FuzzInput {
    int flags = 0;
    Bytes windowFile;
    std::string bookmark;
    Bytes settingsFile;
};

// Takes up to `wanted` bytes from the front of the rest.
Bytes TakeBytes(const uint8_t** data, size_t* size, size_t wanted)
{
    size_t taken = wanted < *size ? wanted : *size;
    Bytes bytes(*data, *data + taken);
    *data += taken;
    *size -= taken;
    return bytes;
}

FuzzInput SplitInput(const uint8_t* data, size_t size)
{
    FuzzInput input;
    if (size < HeaderSize) return input;
    input.flags = data[0];
    size_t windowLength = data[1] | data[2] << 8;
    size_t bookmarkLength = data[3] | data[4] << 8;
    data += HeaderSize;
    size -= HeaderSize;
    input.windowFile = TakeBytes(&data, &size, windowLength);
    Bytes bookmark = TakeBytes(&data, &size, bookmarkLength);
    input.bookmark.assign(bookmark.begin(), bookmark.end());
    input.settingsFile.assign(data, data + size);
    return input;
}

// What CreateSettingsFolders made once: it pauses 100 ms each time it runs,
// so every run starts from its result instead of calling it again.
SettingsState gFolders;

void StartRun(void)
{
    FakeKitReset();
    ResetViewerState();
    memcpy(gSettings.makerFolder, gFolders.makerFolder, sizeof gSettings.makerFolder);
    memcpy(gSettings.settingsFolder, gFolders.settingsFolder, sizeof gSettings.settingsFolder);
    gSettings.foldersUsable = 1;
}

std::string FolderFile(const char* name) { return std::string(gFolders.settingsFolder) + "/" + name; }

void PlaceFile(const char* name, bool exists, const Bytes& bytes)
{
    std::string path = FolderFile(name);
    if (exists) FuzzWriteFile(path, bytes.data(), bytes.size());
    else unlink(path.c_str());
}

Bytes ReadWholeFile(const char* name)
{
    Bytes bytes;
    FILE* file = fopen(FolderFile(name).c_str(), "rb");
    FuzzCheck(file != nullptr, "a saved file opens");
    unsigned char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    return bytes;
}

// A file's leading `size` bytes, zero where it is shorter: what a run holds.
Bytes AsHeld(const Bytes& file, size_t size)
{
    Bytes held(file.begin(), file.begin() + static_cast<long>(file.size() < size ? file.size() : size));
    held.resize(size, 0);
    return held;
}

// The bytes the settings file must hold after the save.
Bytes ExpectedSettingsFile(const FuzzInput& input, const char* bookmarkRead)
{
    Bytes expected = AsHeld(input.settingsFile, SettingsFileSize);
    const char* bookmark = gSettings.pathSlots[BookmarkSlot];
    if (strcmp(bookmark, bookmarkRead) != 0) {
        // Only a changed slot is laid over the image, with its terminator;
        // its bytes after that stay as read.
        memcpy(expected.data() + PathSlotOffset + PathBufferSize * BookmarkSlot, bookmark, strlen(bookmark) + 1);
    }
    return expected;
}

Bytes ExpectedWindowFile(const FuzzInput& input, int windowMode)
{
    Bytes expected = AsHeld(input.windowFile, WindowFileSize);
    int values[5] = {windowMode, gWindow.clientWidth, gWindow.clientHeight, WindowLeft, WindowTop};
    for (int i = 0; i < 5; i++) WriteRecordInt(expected.data(), i, values[i]);
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("XDG_CONFIG_HOME", FuzzScratchFolder().c_str(), 1);
    ResetViewerState();
    CreateSettingsFolders();
    FuzzCheck(gSettings.foldersUsable == 1, "the settings folders are made");
    gFolders = gSettings;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input = SplitInput(data, size);
    bool windowExists = (input.flags & WindowFileExists) != 0;
    PlaceFile("ww_save.dat", windowExists, input.windowFile);
    PlaceFile("save_ex.dat", (input.flags & SettingsFileExists) != 0, input.settingsFile);
    if (!(input.flags & SettingsFileExists)) input.settingsFile.clear();
    if (!windowExists) input.windowFile.clear();

    // Start-up as the entry does it, then two frames with the values read.
    StartRun();
    InitializeViewer();
    LoadSettingsFile();
    CreateDrawingResources();
    RefreshBookmarkFlags();
    PathBuffer bookmarkRead;
    CopyTextBounded(bookmarkRead, PathBufferSize, gSettings.pathSlots[BookmarkSlot]);
    if (input.flags & SetBookmark) {
        CopyTextBounded(gSettings.pathSlots[BookmarkSlot], PathBufferSize, input.bookmark.c_str());
        RefreshBookmarkFlags();
    }
    gView.overlayMode = (input.flags & TurnOverlayOn) ? OverlayOn : OverlayOff;
    RunFramePass();
    RunFramePass();

    int windowMode = windowExists ? ReadRecordInt(AsHeld(input.windowFile, WindowFileSize).data(), 0) : WindowModeFramed;
    FuzzCheck(gMode.windowMode == windowMode, "the window mode is taken as read");
    FakeSetWindowPosition(WindowLeft, WindowTop);  // the user moved the window
    SaveSettingsFiles();
    Bytes settingsSaved = ReadWholeFile("save_ex.dat");
    Bytes windowSaved = ReadWholeFile("ww_save.dat");
    FuzzCheck(settingsSaved == ExpectedSettingsFile(input, bookmarkRead),
              "the settings file keeps every byte the viewer does not own");
    FuzzCheck(windowSaved == ExpectedWindowFile(input, windowMode),
              "the window file keeps every byte the viewer does not own");

    // The next run reads what this one held.
    int samplingMode = gView.samplingMode;
    int background = gView.background;
    static PathBuffer heldSlots[PathSlotCount];
    memcpy(heldSlots, gSettings.pathSlots, sizeof heldSlots);
    StartRun();
    LoadWindowFile();
    LoadSettingsFile();
    RefreshBookmarkFlags();
    FuzzCheck(gView.samplingMode == samplingMode && gView.background == background,
              "the sampling mode and background come back");
    for (int slot = 0; slot < PathSlotCount; slot++)
        FuzzCheck(strcmp(heldSlots[slot], gSettings.pathSlots[slot]) == 0, "every slot's text comes back");
    FuzzCheck(gSettings.windowFileRead == 1 && memcmp(gSettings.windowRecord, windowSaved.data(), WindowFileSize) == 0,
              "the window record comes back");
    return 0;
}
