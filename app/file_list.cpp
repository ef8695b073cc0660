#include "app/file_list.h"

#include <string.h>

FileListState gFiles;

void ResetFileListState(void) { memset(&gFiles, 0, sizeof gFiles); }

void BuildFileList(void) {}
int ScanFolderForExtension(const char* extension, int count) { (void)extension; return count; }
int CompareListEntries(const void* a, const void* b) { (void)a; (void)b; return 0; }
void UpdateWindowTitle(void) {}
