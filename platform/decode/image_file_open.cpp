// Opening a listed file for decoding. A folder may hold anything under an
// image's name: a named pipe, a socket, a link to a device, a file that is
// unreadable or gone by the time it is loaded. Only a regular file is read;
// everything else is refused at once, without waiting for a writer on a
// pipe or data from a device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/decode/image_decode_internal.h"

FILE* OpenImageFile(const char* path)
{
    if (path == nullptr) return nullptr;
    // Opening a pipe without O_NONBLOCK waits for a writer; the type is then
    // checked on what was opened, so a file swapped after the listing is
    // judged for what it is now.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}
