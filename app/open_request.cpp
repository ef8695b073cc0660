#include "app/open_request.h"

#include <string.h>

#include "app/file_list.h"
#include "app/image_load.h"
#include "app/navigation.h"
#include "app/path_buffer.h"
#include "app/shared_state.h"
#include "platform/kit.h"
#include "platform/shell.h"

namespace {

struct PathClassText {
    const char* text;
    int pathClass;
};

// Searched in this order, letter case counting; the first text found decides.
const PathClassText kPathClassTexts[] = {
    {".bmp", PathClassBmp}, {".png", PathClassPng}, {".jpg", PathClassJpg}, {".jpeg", PathClassJpeg},
    {".BMP", PathClassBmp}, {".PNG", PathClassPng}, {".JPG", PathClassJpg}, {".JPEG", PathClassJpeg},
    {".lnk", PathClassShortcut},
};

// 1 when a request waits: the command line or a bookmark jump already in
// openPath, else the oldest dropped path, which is moved into openPath.
int TakeOpenRequest(void)
{
    if (gOpen.openRequested == 1) return 1;
    return CountDroppedFiles() > 0 &&
           TakeDroppedFilePath(gOpen.openPath, PathBufferSize) == 0;
}

// The folder to list: an image path up to and including its last '/' (the
// whole path when it holds none); anything else with a '/' appended. A folder
// that does not fit the buffer is left empty, which lists nothing: cutting it
// would list another folder.
void DeriveFolderPath(int pathClass)
{
    char* folder = gOpen.folderPath;
    int length = CopyTextBounded(folder, PathBufferSize, gOpen.openPath);
    if (pathClass >= PathClassBmp) {  // an image
        char* slash = strrchr(folder, '/');
        if (slash != NULL) slash[1] = '\0';
    } else if (length + 1 < PathBufferSize) {
        folder[length] = '/';
        folder[length + 1] = '\0';
    } else {
        folder[0] = '\0';
    }
}

}  // namespace

int ClassifyOpenPath(void)
{
    for (const PathClassText& entry : kPathClassTexts)
        if (strstr(gOpen.openPath, entry.text) != NULL) return entry.pathClass;
    return PathClassOther;
}

void FollowShortcut(void)
{
    PathBuffer linkPath;
    CopyTextBounded(linkPath, PathBufferSize, gOpen.openPath);
    memset(gOpen.openPath, 0, sizeof gOpen.openPath);
    // The reader may cut a target that is too long for its buffer; asking with
    // room to spare shows whether the whole target fits. A target that does
    // not fit is treated like a link that cannot be followed, since a cut path
    // names another file.
    char target[2 * PathBufferSize];
    if (ResolveShortcut(linkPath, target, sizeof target) != 0) return;
    if (BoundedLength(target, sizeof target) >= PathBufferSize) return;
    CopyTextBounded(gOpen.openPath, PathBufferSize, target);
}

void HandleOpenRequest(void)
{
    if (!TakeOpenRequest()) return;
    gOpen.openRequested = 0;

    int pathClass = ClassifyOpenPath();
    if (pathClass == PathClassShortcut) {
        FollowShortcut();
        pathClass = ClassifyOpenPath();
    }
    DeriveFolderPath(pathClass);

    BuildFileList();
    if (gFiles.count > 0) LoadCurrentEntry();
    UpdateWindowTitle();
}
