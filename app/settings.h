// The two settings files in the user's configuration folder: "save_ex.dat"
// (sampling, background, bookmark, and bytes carried along unread) and
// "ww_save.dat" (window mode, client size, outer position). Byte layouts are
// fixed: little-endian 32-bit integers, 520-byte path slots.
#ifndef PIXAVEL_APP_SETTINGS_H
#define PIXAVEL_APP_SETTINGS_H

#include "app/path_buffer.h"

enum {
    SettingsFileSize = 56000,
    WindowFileSize = 1000,
    PathSlotCount = 100,
    PathSlotOffset = 4000,  // slot k starts at 4000 + 520 x k
    BookmarkSlot = 10,
    FolderPathSize = 4096,
};

struct SettingsState {
    char makerFolder[FolderPathSize];     // <config>/Brillast
    char settingsFolder[FolderPathSize];  // <config>/Brillast/Pixavel
    int foldersUsable;  // 0 when no configuration folder exists: write nothing
    unsigned char settingsImage[SettingsFileSize];  // the settings file as read
    PathBuffer pathSlots[PathSlotCount];  // slot texts; slot 10 is the bookmark
    unsigned char windowRecord[WindowFileSize];  // the window file as read
    int windowFileRead;  // 1 when the window file could be opened at start-up
};
extern SettingsState gSettings;

// Little-endian 32-bit integer `index` of a record.
int ReadRecordInt(const unsigned char* record, int index);
void WriteRecordInt(unsigned char* record, int index, int value);

void CreateSettingsFolders(void);
void LoadWindowFile(void);
void LoadSettingsFile(void);
void SaveSettingsFiles(void);

void ResetSettingsState(void);

#endif
