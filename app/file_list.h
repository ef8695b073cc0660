// The folder's file list: every image name of the folder, sorted by bytes,
// with the current entry, and the window title made from that entry.
#ifndef PIXAVEL_APP_FILE_LIST_H
#define PIXAVEL_APP_FILE_LIST_H

#include "app/path_buffer.h"

enum { FileListCapacity = 4999 };

struct FileListState {
    PathBuffer entries[FileListCapacity];  // folderPath + name, UTF-8
    int count;                             // entries in the list
    int currentIndex;                      // the current entry, 0 when empty
    PathBuffer shownName;  // current entry without folder and extension
};
extern FileListState gFiles;

void BuildFileList(void);
// Appends the folder's matches of `extension` from entries[count] on;
// returns the new count.
int ScanFolderForExtension(const char* extension, int count);
// Byte-wise comparison of two entries for the sort: -1, 0 or 1.
int CompareListEntries(const void* a, const void* b);
void UpdateWindowTitle(void);

void ResetFileListState(void);

#endif
