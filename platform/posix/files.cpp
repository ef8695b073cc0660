// Whole-file reads and replacements that neither block on special files nor
// leave a half-written file behind.
//
// A file that is a symbolic link to a regular file (a settings file kept in a
// dotfiles folder and linked here) is replaced where it lives: the link stays
// and its target gets the new bytes. A link that leads nowhere, or to
// something other than a regular file, is replaced by a plain file, as any
// other name is.
//
// A replacement is written to "<name>.partial-XXXXXX" beside the file and
// renamed over it. The writer holds an exclusive lock on its temporary from
// its creation until after the rename, so a temporary that nobody holds
// locked is what a killed process or a power cut left in the middle of a
// write: the next replacement of the same file removes it, and killed saves
// never pile up. A second running copy that is saving at that moment holds
// its lock, and its temporary is left alone.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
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

const char kPartialMark[] = ".partial-";
const size_t kPartialMarkLength = sizeof kPartialMark - 1;
const size_t kRandomLetters = 6;  // what mkostemp puts in place of XXXXXX

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True for "<base>.partial-" followed by the six random letters.
bool IsTemporaryOf(const char* name, const char* base, size_t baseLength)
{
    return strncmp(name, base, baseLength) == 0 &&
           strncmp(name + baseLength, kPartialMark, kPartialMarkLength) == 0 &&
           strlen(name + baseLength + kPartialMarkLength) == kRandomLetters;
}

// The folder that holds `path` ("." for a bare name) into `folder`; returns
// the name within it, or null when the folder does not fit.
const char* SplitFolder(const char* path, char* folder, int size)
{
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        snprintf(folder, static_cast<size_t>(size), ".");
        return path;
    }
    int length = slash == path ? 1 : static_cast<int>(slash - path);
    if (length >= size) return nullptr;
    memcpy(folder, path, static_cast<size_t>(length));
    folder[length] = '\0';
    return slash + 1;
}

// Removes the temporaries of the file `base` in `folder` that no writer
// holds: those of writes that were cut short. A temporary is removed only
// while this process holds its lock and its name still leads to the file
// that was locked.
void RemoveStaleTemporaries(const char* folder, const char* base)
{
    size_t baseLength = strlen(base);
    DIR* listing = opendir(folder);
    if (listing == nullptr) return;
    int folderFd = dirfd(listing);
    while (struct dirent* entry = readdir(listing)) {
        if (!IsTemporaryOf(entry->d_name, base, baseLength)) continue;
        int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat locked, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
            fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, named)) {
            unlinkat(folderFd, entry->d_name, 0);
        }
        close(fd);
    }
    closedir(listing);
}

// Creates and locks a new temporary for `path`; its name goes to
// `temporary`. -1 when none can be made.
int CreateLockedTemporary(const char* path, char* temporary, int size)
{
    // Between the creation and the lock another save's clean-up may take the
    // new, unlocked file for a stale one and remove it; then another is made.
    for (int attempt = 0; attempt < 3; attempt++) {
        int written = snprintf(temporary, static_cast<size_t>(size), "%s%sXXXXXX", path, kPartialMark);
        if (written < 0 || written >= size) return -1;
        int fd = mkostemp(temporary, O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat locked, named;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &locked) == 0 && stat(temporary, &named) == 0 &&
            SameFile(locked, named)) {
            return fd;
        }
        close(fd);
    }
    return -1;
}

// The file a replacement of `path` writes: the regular file a symbolic link
// leads to, in `resolved` (PATH_MAX bytes), else `path` itself.
const char* FollowLinkToRegularFile(const char* path, char* resolved)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return path;
    return realpath(path, resolved) != nullptr ? resolved : path;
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
    char resolved[PATH_MAX];
    path = FollowLinkToRegularFile(path, resolved);
    char folder[4200];
    const char* base = SplitFolder(path, folder, sizeof folder);
    if (base != nullptr) RemoveStaleTemporaries(folder, base);
    char temporary[4200];
    int fd = CreateLockedTemporary(path, temporary, sizeof temporary);
    if (fd < 0) return -1;
    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0 &&
              rename(temporary, path) == 0;
    // The lock goes with the descriptor, after the rename: until then the
    // temporary is never taken for a stale one.
    if (!ok) unlink(temporary);
    close(fd);
    if (!ok) return -1;
    // Make the rename itself durable: flush the folder's entry.
    if (base != nullptr) {
        int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return 0;
}
