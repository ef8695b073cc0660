// Whole-file reads and replacements that neither block on special files nor
// leave a half-written file behind.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shell.h"

namespace {

// Opens a regular file for reading without blocking on a pipe or device.
int OpenRegularForReading(const char* path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const unsigned char* data, int size)
{
    int done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<int>(n);
    }
    return true;
}

}  // namespace

int ReadFilePrefix(const char* path, void* data, int size)
{
    int fd = OpenRegularForReading(path);
    if (fd < 0) return -1;
    int done = 0;
    while (done < size) {
        ssize_t n = read(fd, static_cast<unsigned char*>(data) + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int>(n);
    }
    close(fd);
    return done;
}

int FileOpensForReading(const char* path)
{
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

int ReplaceFileAtomically(const char* path, const void* data, int size)
{
    // A negative size would replace the file with an empty one.
    if (size < 0 || (data == nullptr && size > 0)) return -1;
    char temporary[4200];
    int written = snprintf(temporary, sizeof temporary, "%s.XXXXXX", path);
    if (written < 0 || written >= static_cast<int>(sizeof temporary)) return -1;
    int fd = mkstemp(temporary);
    if (fd < 0) return -1;
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary, path) == 0;
    if (!ok) {
        unlink(temporary);
        return -1;
    }
    // Make the rename itself durable: flush the folder's entry.
    char folder[4200];
    snprintf(folder, sizeof folder, "%s", path);
    char* slash = strrchr(folder, '/');
    if (slash != nullptr) {
        if (slash == folder) slash[1] = '\0';
        else *slash = '\0';
        int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return 0;
}
