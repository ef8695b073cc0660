#include "app/file_list.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/shared_state.h"
#include "platform/kit.h"

FileListState gFiles;

void ResetFileListState(void) { memset(&gFiles, 0, sizeof gFiles); }

namespace {

// Searched in this order; together they share the list's capacity.
const char* const kImageExtensions[] = {".bmp", ".png", ".jpg", ".jpeg"};

// Stores folderPath + name as entry `index`; returns 1 when it fits. A path
// that does not fit is not counted (a cut path would name another file), and
// the slot, being above the count, is not part of the list.
int StoreEntry(int index, const char* name)
{
    int nameLength = BoundedLength(name, KIT_FILE_NAME_SIZE);
    int written = snprintf(gFiles.entries[index], PathBufferSize, "%s%.*s",
                           gOpen.folderPath, nameLength, name);
    return written >= 0 && written < PathBufferSize;
}

}  // namespace

int ScanFolderForExtension(const char* extension, int count)
{
    if (count >= FileListCapacity) return count;
    // An empty folder path stands for a folder too long to name: it lists
    // nothing.
    if (gOpen.folderPath[0] == '\0') return count;

    char pattern[PathBufferSize + 16];
    int written = snprintf(pattern, sizeof pattern, "%s/*%s", gOpen.folderPath, extension);
    if (written < 0 || written >= static_cast<int>(sizeof pattern)) return count;

    FileSearchRecord record;
    int search = BeginFileSearch(pattern, &record);
    if (search < 0) return count;
    for (;;) {
        count += StoreEntry(count, record.name);
        if (count >= FileListCapacity) break;
        if (NextFileSearch(search, &record) < 0) break;
    }
    EndFileSearch(search);
    return count;
}

int CompareListEntries(const void* a, const void* b)
{
    // strcmp compares the bytes as unsigned char.
    int order = strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
    return (order > 0) - (order < 0);
}

void BuildFileList(void)
{
    gFiles.count = 0;
    gFiles.currentIndex = 0;
    for (const char* extension : kImageExtensions)
        gFiles.count = ScanFolderForExtension(extension, gFiles.count);
    qsort(gFiles.entries, static_cast<size_t>(gFiles.count), sizeof(PathBuffer),
          CompareListEntries);
    for (int i = 0; i < gFiles.count; i++) {
        if (strcmp(gFiles.entries[i], gOpen.openPath) == 0) {
            gFiles.currentIndex = i;
            return;
        }
    }
}

void UpdateWindowTitle(void)
{
    // After an open that found nothing, the image shown before stays on
    // screen, so its name stays in the title (and in shownName) as well.
    if (gFiles.currentIndex < 0 || gFiles.currentIndex >= gFiles.count) return;

    memset(gFiles.shownName, 0, sizeof gFiles.shownName);
    const char* entry = gFiles.entries[gFiles.currentIndex];
    const char* separator = strrchr(entry, '/');
    if (separator == NULL) separator = strrchr(entry, '\\');
    const char* name = separator != NULL ? separator + 1 : entry;
    CopyTextBounded(gFiles.shownName, PathBufferSize, name);
    char* dot = strrchr(gFiles.shownName, '.');
    if (dot != NULL) *dot = '\0';
    SetWindowTitle(gFiles.shownName);
}
