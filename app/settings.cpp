#include "app/settings.h"

#include <stdio.h>
#include <string.h>

#include "app/shared_state.h"
#include "app/view.h"
#include "app/window_mode.h"
#include "platform/kit.h"
#include "platform/shell.h"

SettingsState gSettings;

namespace {

enum {
    SamplingModeIndex = 1,  // integer 1 of the settings file
    BackgroundIndex = 3,    // integer 3 of the settings file
    FolderCreationPauseMs = 100,
    FilePathSize = FolderPathSize + 32,
};

const char* const SettingsFileName = "save_ex.dat";
const char* const WindowFileName = "ww_save.dat";

// <settingsFolder>/<name>; 0, or -1 when there is no usable folder.
int FormSettingsPath(char* path, const char* name)
{
    if (!gSettings.foldersUsable) return -1;
    int written = snprintf(path, FilePathSize, "%s/%s", gSettings.settingsFolder, name);
    return written >= 0 && written < FilePathSize ? 0 : -1;
}

const char* SlotBytes(int slot)
{
    return reinterpret_cast<const char*>(gSettings.settingsImage) + PathSlotOffset + PathBufferSize * slot;
}

// A slot's text as the file holds it: up to its first zero byte or, in a slot
// without one, at most 519 bytes of that slot alone.
void ReadPathSlot(int slot, char* text)
{
    CopyTextBounded(text, PathBufferSize, SlotBytes(slot));
}

// Lays a slot's text with its terminator over the image, but only when the
// viewer changed it: an unchanged slot keeps every byte it was read with,
// including one that holds no terminator at all.
void LayPathSlot(int slot)
{
    PathBuffer asRead;
    ReadPathSlot(slot, asRead);
    const char* text = gSettings.pathSlots[slot];
    int length = BoundedLength(text, PathBufferSize - 1);
    if (length == BoundedLength(asRead, PathBufferSize) && memcmp(text, asRead, static_cast<size_t>(length)) == 0)
        return;
    unsigned char* target = gSettings.settingsImage + PathSlotOffset + PathBufferSize * slot;
    memcpy(target, text, static_cast<size_t>(length));
    target[length] = '\0';
}

// <appData>/<rest>; 0, or -1 when it does not fit.
int FormFolder(char* folder, const char* appData, const char* rest)
{
    int written = snprintf(folder, FolderPathSize, "%s/%s", appData, rest);
    return written >= 0 && written < FolderPathSize ? 0 : -1;
}

}  // namespace

void ResetSettingsState(void) { memset(&gSettings, 0, sizeof gSettings); }

int ReadRecordInt(const unsigned char* record, int index)
{
    const unsigned char* p = record + 4 * index;
    unsigned int v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned int>(p[3]) << 24);
    return static_cast<int>(v);
}

void WriteRecordInt(unsigned char* record, int index, int value)
{
    unsigned int v = static_cast<unsigned int>(value);
    unsigned char* p = record + 4 * index;
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}

void CreateSettingsFolders(void)
{
    // Without a configuration folder the viewer runs on its defaults and
    // writes nothing anywhere else.
    gSettings.foldersUsable = 0;
    char appData[FolderPathSize];
    if (GetAppDataFolder(appData, FolderPathSize) != 0) return;
    if (FormFolder(gSettings.makerFolder, appData, "Brillast") != 0) return;
    if (FormFolder(gSettings.settingsFolder, appData, "Brillast/Pixavel") != 0) return;
    // Both creations fail harmlessly once the folders exist.
    MakeFolder(gSettings.makerFolder);
    PauseMilliseconds(FolderCreationPauseMs);
    MakeFolder(gSettings.settingsFolder);
    gSettings.foldersUsable = 1;
}

void LoadWindowFile(void)
{
    char path[FilePathSize];
    if (FormSettingsPath(path, WindowFileName) != 0) return;
    // An empty or short file counts as read; its missing bytes stay zero.
    if (ReadFilePrefix(path, gSettings.windowRecord, WindowFileSize) < 0) return;
    gSettings.windowFileRead = 1;
}

void LoadSettingsFile(void)
{
    char path[FilePathSize];
    if (FormSettingsPath(path, SettingsFileName) != 0) return;
    if (ReadFilePrefix(path, gSettings.settingsImage, SettingsFileSize) < 0) return;
    gView.samplingMode = ReadRecordInt(gSettings.settingsImage, SamplingModeIndex);
    gView.background = ReadRecordInt(gSettings.settingsImage, BackgroundIndex);
    for (int slot = 0; slot < PathSlotCount; slot++) ReadPathSlot(slot, gSettings.pathSlots[slot]);
}

void SaveSettingsFiles(void)
{
    char path[FilePathSize];
    if (FormSettingsPath(path, SettingsFileName) != 0) return;
    WriteRecordInt(gSettings.settingsImage, SamplingModeIndex, gView.samplingMode);
    WriteRecordInt(gSettings.settingsImage, BackgroundIndex, gView.background);
    for (int slot = 0; slot < PathSlotCount; slot++) LayPathSlot(slot);
    // Each file is replaced whole, so a write cut short keeps the old one.
    ReplaceFileAtomically(path, gSettings.settingsImage, SettingsFileSize);

    unsigned char* record = gSettings.windowRecord;
    int left = ReadRecordInt(record, 3);
    int top = ReadRecordInt(record, 4);
    QueryWindowPosition(&left, &top);
    WriteRecordInt(record, 0, gMode.windowMode);
    WriteRecordInt(record, 1, gWindow.clientWidth);
    WriteRecordInt(record, 2, gWindow.clientHeight);
    WriteRecordInt(record, 3, left);
    WriteRecordInt(record, 4, top);
    if (FormSettingsPath(path, WindowFileName) != 0) return;
    ReplaceFileAtomically(path, record, WindowFileSize);
}
