// Whole-file reads that never block on special files, and the replacement
// of a settings file that keeps the person's set-up of it: where it lives,
// whether it may change, its permission bits.
//
// A replacement of `path` goes through these steps, in this order:
// 1. The file to write. A symbolic link to a regular file (a settings file
//    kept in a dotfiles folder and linked here) is followed: the link stays
//    and the file it leads to gets the new bytes. A link whose chain ends at
//    a missing name in a folder that exists leads there too, and the file is
//    made, as a plain write would make it. A link into a missing folder, or
//    to anything but a regular file (a folder, a device), is itself replaced
//    by a plain file, as any other name is: nothing is written into a folder
//    or a device.
// 2. An existing file the user may not write (mode 0444 to freeze the
//    settings, say) is left exactly as it is, and the replacement fails.
// 3. The atomic replacement, wherever the folder allows it: the bytes go to
//    "<name>.partial-XXXXXX" beside the file, made with the old file's
//    permission bits (0666 less the umask for a new file, as creat gives),
//    are flushed, and the temporary is renamed over the file. Whatever
//    happens, the file is either the old one or the new one.
// 4. Only when the folder takes no new file (read-only, or not the user's)
//    and the file exists and may be written, it is written in place: the
//    bytes that differ and no others, none when none do, after the room for
//    a longer file has been reserved; then cut to length and flushed. A write
//    cut short here damages the file, which is why this comes last.
// Any other failure (a full disk, a write cut short) keeps the old file.
//
// The writer holds an exclusive lock on its temporary from its creation
// until after the rename, so a temporary that nobody holds locked is what a
// killed process or a power cut left in the middle of a write: the next
// replacement of the same file removes it, and killed saves never pile up. A
// second running copy that is saving at that moment holds its lock, and its
// temporary is left alone.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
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
const int kRandomLetters = 6;  // that end a temporary's name
const int kMostLinksFollowed = 40;  // as the kernel follows in one path

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True for "<base>.partial-" followed by the six random letters.
bool IsTemporaryOf(const char* name, const char* base, size_t baseLength)
{
    return strncmp(name, base, baseLength) == 0 &&
           strncmp(name + baseLength, kPartialMark, kPartialMarkLength) == 0 &&
           strlen(name + baseLength + kPartialMarkLength) == static_cast<size_t>(kRandomLetters);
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

// Makes "<path>.partial-" followed by six random letters, new, as a plain
// creat would (0666 less the umask, the folder's default ACL); its name goes
// to `temporary`. -1 with errno set when none can be made.
int CreateTemporary(const char* path, char* temporary, int size)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const uint64_t kLetterCount = sizeof kLetters - 1;
    int length = snprintf(temporary, static_cast<size_t>(size), "%s%s", path, kPartialMark);
    if (length < 0 || length + kRandomLetters >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The name needs to be unlikely, not secret: O_EXCL refuses one taken.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t bits = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                    (static_cast<uint64_t>(getpid()) << 12);
    for (int attempt = 0; attempt < 100; attempt++) {
        bits = bits * 6364136223846793005u + 1442695040888963407u;
        uint64_t letters = bits >> 16;
        for (int i = 0; i < kRandomLetters; i++, letters /= kLetterCount) {
            temporary[length + i] = kLetters[letters % kLetterCount];
        }
        temporary[length + kRandomLetters] = '\0';
        int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Creates and locks a new temporary for `path`; its name goes to
// `temporary`. -1 with errno set when none can be made.
int CreateLockedTemporary(const char* path, char* temporary, int size)
{
    // Between the creation and the lock another save's clean-up may take the
    // new, unlocked file for a stale one and remove it; then another is made.
    for (int attempt = 0; attempt < 3; attempt++) {
        int fd = CreateTemporary(path, temporary, size);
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

// The missing name that the dangling chain of links from `path` ends at, in
// `end` (PATH_MAX bytes), its folder written out in full. False when that
// folder does not exist either, or the chain is too long.
bool FindMissingEndOfLinks(const char* path, char* end)
{
    char name[PATH_MAX];
    int length = snprintf(name, sizeof name, "%s", path);
    if (length < 0 || length >= PATH_MAX) return false;
    for (int hop = 0; hop <= kMostLinksFollowed; hop++) {
        char text[PATH_MAX];
        ssize_t textLength = readlink(name, text, sizeof text - 1);
        if (textLength < 0) {
            // The name is missing; so is its folder when that folder's own
            // path fails to resolve.
            if (errno != ENOENT) return false;
            char folder[PATH_MAX], realFolder[PATH_MAX];
            const char* base = SplitFolder(name, folder, sizeof folder);
            if (base == nullptr || base[0] == '\0' || strcmp(base, ".") == 0 || strcmp(base, "..") == 0 ||
                realpath(folder, realFolder) == nullptr) {
                return false;
            }
            const char* separator = strcmp(realFolder, "/") == 0 ? "" : "/";
            length = snprintf(end, PATH_MAX, "%s%s%s", realFolder, separator, base);
            return length > 0 && length < PATH_MAX;
        }
        text[textLength] = '\0';
        // A relative link is read from the link's own folder.
        const char* slash = strrchr(name, '/');
        int kept = text[0] == '/' || slash == nullptr ? 0 : static_cast<int>(slash - name) + 1;
        char next[PATH_MAX];
        length = snprintf(next, sizeof next, "%.*s%s", kept, name, text);
        if (length < 0 || length >= PATH_MAX) return false;
        memcpy(name, next, static_cast<size_t>(length) + 1);
    }
    return false;
}

// The file a replacement of `path` writes (step 1 at the top), in `resolved`
// (PATH_MAX bytes) when it is not `path` itself.
const char* FindFileToWrite(const char* path, char* resolved)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    if (stat(path, &info) == 0) {
        return S_ISREG(info.st_mode) && realpath(path, resolved) != nullptr ? resolved : path;
    }
    return errno == ENOENT && FindMissingEndOfLinks(path, resolved) ? resolved : path;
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

// Step 3 at the top: replaces `path` through a locked temporary beside it.
// `old` is the file being replaced, null when there is none. -1 on failure,
// with `refused` set when the folder takes no new file.
int ReplaceThroughTemporary(const char* path, const struct stat* old, const unsigned char* data, int size,
                            bool* refused)
{
    char folder[4200];
    const char* base = SplitFolder(path, folder, sizeof folder);
    if (base != nullptr) RemoveStaleTemporaries(folder, base);
    char temporary[4200];
    int fd = CreateLockedTemporary(path, temporary, sizeof temporary);
    if (fd < 0) {
        *refused = errno == EACCES || errno == EPERM || errno == EROFS;
        return -1;
    }
    // The old permission bits, before any byte is there to be read; set-id
    // bits are not carried over. A file system without modes refuses, and
    // the file keeps the ones it gives.
    if (old != nullptr) fchmod(fd, old->st_mode & 0777);
    bool ok = WriteAll(fd, data, size) && fsync(fd) == 0 && rename(temporary, path) == 0;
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

// The part of `data` that differs from the file's bytes now, from `*first`
// up to `*end`: all of it when the file cannot be read.
void FindChangedSpan(const char* path, const unsigned char* data, int size, int* first, int* end)
{
    *first = 0;
    *end = size;
    unsigned char* old = static_cast<unsigned char*>(malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (old == nullptr) return;
    int known = ReadFilePrefix(path, old, size);  // -1 when unreadable
    while (*first < known && old[*first] == data[*first]) (*first)++;
    if (known == size) {
        while (*end > *first && old[*end - 1] == data[*end - 1]) (*end)--;
    }
    free(old);
}

// Makes room for the file to grow from `length` to `newLength` bytes before
// any byte changes, so that a full disk or a file-size limit fails the write
// while the file is still whole. True also where the file system cannot
// reserve room, and the writing takes its chance.
bool ReserveRoom(int fd, off_t length, off_t newLength)
{
    if (fallocate(fd, 0, length, newLength - length) == 0 || errno == EOPNOTSUPP) return true;
    // Part of the room may have been taken before the failure: give the file
    // its length back. Only then: a truncation to the same length would still
    // mark the file as written.
    struct stat now;
    if (fstat(fd, &now) == 0 && now.st_size != length) {
        [[maybe_unused]] int ignored = ftruncate(fd, length);  // nothing more to try
    }
    return false;
}

// Step 4 at the top: writes `data` over the regular file `path` where it is.
int WriteInPlace(const char* path, const unsigned char* data, int size)
{
    int first, end;
    FindChangedSpan(path, data, size, &first, &end);
    int fd = open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && info.st_size == size && first == end) {
        close(fd);
        return 0;  // the file holds these bytes already
    }
    if (ok && info.st_size < size) ok = ReserveRoom(fd, info.st_size, size);
    if (ok && first < end) ok = lseek(fd, first, SEEK_SET) == first && WriteAll(fd, data + first, end - first);
    if (ok && info.st_size > size) ok = ftruncate(fd, size) == 0;
    ok = ok && fsync(fd) == 0;
    close(fd);
    return ok ? 0 : -1;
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
    path = FindFileToWrite(path, resolved);
    struct stat old;
    bool exists = stat(path, &old) == 0 && S_ISREG(old.st_mode);
    if (exists && access(path, W_OK) != 0) return -1;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    bool refused = false;
    if (ReplaceThroughTemporary(path, exists ? &old : nullptr, bytes, size, &refused) == 0) return 0;
    return refused && exists ? WriteInPlace(path, bytes, size) : -1;
}
