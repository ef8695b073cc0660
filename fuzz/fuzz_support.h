// Helpers shared by the fuzz targets: a private scratch folder, whole-file
// writes, and the checks whose failure libFuzzer reports as a crash.
#ifndef PIXAVEL_FUZZ_FUZZ_SUPPORT_H
#define PIXAVEL_FUZZ_FUZZ_SUPPORT_H

#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Stops the run with a message when a property of the code under test does
// not hold: libFuzzer keeps the input that did it.
inline void FuzzCheck(bool holds, const char* what)
{
    if (holds) return;
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
}

// A fresh folder under $TMPDIR (or /tmp), removed when the process exits
// normally. The path is absolute, so a target that moves the current folder
// still finds it.
inline const std::string& FuzzScratchFolder(void)
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/pixavel-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        folder = std::filesystem::absolute(pattern).string();
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    return folder;
}

// Replaces the file at `path` with exactly `size` bytes.
inline void FuzzWriteFile(const std::string& path, const void* data, size_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FuzzCheck(fd >= 0, "the scratch file opens");
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        FuzzCheck(n > 0, "the scratch file is written");
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    close(fd);
}

// True when `text` is well-formed UTF-8: no stray continuation byte, no cut
// character, no overlong form, no surrogate, nothing above U+10FFFF.
inline bool IsWellFormedUtf8(const char* text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned char lead = *p++;
        if (lead < 0x80) continue;
        int more;
        unsigned int code;
        if (lead >= 0xC2 && lead <= 0xDF) { more = 1; code = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { more = 2; code = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { more = 3; code = lead & 0x07; }
        else return false;
        for (int i = 0; i < more; i++, p++) {
            if ((*p & 0xC0) != 0x80) return false;
            code = code << 6 | (*p & 0x3F);
        }
        if ((more == 2 && code < 0x800) || (more == 3 && code < 0x10000)) return false;
        if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return false;
    }
    return true;
}

#endif
