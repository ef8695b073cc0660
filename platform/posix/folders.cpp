// The program's own folder, the current folder, the configuration folder,
// folder creation and pauses, on POSIX.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/shell.h"

namespace {

int CopyOut(char* target, int size, const char* text)
{
    if (size <= 0) return -1;
    int length = static_cast<int>(strlen(text));
    if (length >= size) {
        target[0] = '\0';
        return -1;
    }
    memcpy(target, text, static_cast<size_t>(length) + 1);
    return 0;
}

}  // namespace

int GetProgramFolder(char* folder, int size)
{
    if (size > 0) folder[0] = '\0';
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // A link that fills the buffer may have been cut: no folder rather than a wrong one.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return -1;
    path[length] = '\0';
    char* slash = strrchr(path, '/');
    if (slash == nullptr) return -1;
    // The root folder keeps its slash; any other loses the trailing one.
    if (slash == path) slash[1] = '\0';
    else *slash = '\0';
    return CopyOut(folder, size, path);
}

int SetCurrentFolder(const char* folder) { return chdir(folder) == 0 ? 0 : -1; }

int GetAppDataFolder(char* folder, int size)
{
    if (size > 0) folder[0] = '\0';
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    char path[4096];
    int written;
    if (config != nullptr && config[0] == '/') {
        written = snprintf(path, sizeof path, "%s", config);
    } else if (home != nullptr && home[0] == '/') {
        written = snprintf(path, sizeof path, "%s/.config", home);
    } else {
        return -1;
    }
    if (written < 0 || written >= static_cast<int>(sizeof path)) return -1;
    // The configuration folder itself may be missing on a fresh account, and
    // the settings folders can only be made inside an existing one.
    mkdir(path, 0700);
    return CopyOut(folder, size, path);
}

int MakeFolder(const char* folder) { return mkdir(folder, 0700) == 0 ? 0 : -1; }

void PauseMilliseconds(int ms)
{
    if (ms <= 0) return;
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
