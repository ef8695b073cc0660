// Shell-link files as Windows writes them: a fixed header, an optional item
// list, an optional LinkInfo block with the target's absolute path, then
// counted strings, the relative path among them. Every size and offset in
// the file is checked against the bytes really there before it is used.
#include "platform/posix/shell_link.h"

#include <stdint.h>
#include <string.h>

namespace {

const size_t kHeaderSize = 0x4C;
const unsigned char kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
const size_t kClassIdOffset = 4;
const size_t kFlagsOffset = 20;

// Link flags: which optional structures follow the header.
const uint32_t kHasTargetIdList = 0x1;
const uint32_t kHasLinkInfo = 0x2;
const uint32_t kHasName = 0x4;
const uint32_t kHasRelativePath = 0x8;
const uint32_t kIsUnicode = 0x80;
const uint32_t kForceNoLinkInfo = 0x100;

// LinkInfo: its fixed header, and the longer one that adds the offsets of
// the Unicode copies of the two path parts.
const size_t kLinkInfoHeaderSize = 0x1C;
const size_t kLinkInfoUnicodeHeaderSize = 0x24;
const uint32_t kVolumeIdAndLocalBasePath = 0x1;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned
// bytes keep their control-code values, as Windows converts them.
const uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A bounded view of the file's bytes.
struct Bytes {
    const unsigned char* data;
    size_t size;
};

uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t Read32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void AppendUtf8(std::string* text, uint32_t code)
{
    if (code < 0x80) {
        text->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text->push_back(static_cast<char>(0xC0 | code >> 6));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text->push_back(static_cast<char>(0xE0 | code >> 12));
        text->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text->push_back(static_cast<char>(0xF0 | code >> 18));
        text->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// `count` ANSI bytes as UTF-8; a zero byte ends the text early.
std::string DecodeAnsi(const unsigned char* p, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && p[i] != 0; i++) {
        uint32_t code = p[i];
        if (code >= 0x80 && code < 0xA0) code = kWindows1252High[code - 0x80];
        AppendUtf8(&text, code);
    }
    return text;
}

// `count` UTF-16LE units as UTF-8; a zero unit ends the text early and an
// unpaired surrogate becomes U+FFFD.
std::string DecodeUtf16(const unsigned char* p, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; i++) {
        uint32_t code = Read16(p + 2 * i);
        if (code == 0) break;
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < count) {
            uint32_t low = Read16(p + 2 * (i + 1));
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i++;
            }
        }
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
        AppendUtf8(&text, code);
    }
    return text;
}

// A NUL-terminated string inside a LinkInfo block, from `offset` on; the
// terminator must lie inside the block. `unitSize` is 1 (ANSI) or 2 (UTF-16).
bool ReadTerminated(Bytes block, uint32_t offset, size_t unitSize, std::string* text)
{
    if (offset > block.size) return false;
    const unsigned char* start = block.data + offset;
    size_t units = (block.size - offset) / unitSize;
    for (size_t i = 0; i < units; i++) {
        bool terminator = unitSize == 1 ? start[i] == 0 : Read16(start + 2 * i) == 0;
        if (terminator) {
            *text = unitSize == 1 ? DecodeAnsi(start, i) : DecodeUtf16(start, i);
            return true;
        }
    }
    return false;
}

// A string of the LinkInfo block at `offset`, or the empty text when the
// offset is 0 (absent). The strings follow the block's header, so an offset
// into the header is damage.
bool ReadInfoString(Bytes block, uint32_t headerSize, uint32_t offset, size_t unitSize, std::string* text)
{
    text->clear();
    if (offset == 0) return true;
    if (offset < headerSize) return false;
    return ReadTerminated(block, offset, unitSize, text);
}

// One part of the absolute path: the Unicode copy when the block has one,
// else the ANSI string. Both must be sound when both are there.
bool ReadPathPart(Bytes block, uint32_t headerSize, uint32_t ansiOffset, size_t unicodeField,
                  std::string* text)
{
    uint32_t unicodeOffset = headerSize >= kLinkInfoUnicodeHeaderSize ? Read32(block.data + unicodeField) : 0;
    std::string unicodeText;
    if (!ReadInfoString(block, headerSize, ansiOffset, 1, text)) return false;
    if (!ReadInfoString(block, headerSize, unicodeOffset, 2, &unicodeText)) return false;
    if (unicodeOffset != 0) *text = unicodeText;
    return true;
}

bool ParseLinkInfo(Bytes block, std::string* absolutePath)
{
    if (block.size < kLinkInfoHeaderSize) return false;
    uint32_t headerSize = Read32(block.data + 4);
    if (headerSize < kLinkInfoHeaderSize || headerSize > block.size) return false;
    uint32_t flags = Read32(block.data + 8);
    // A target known only by its network share has no local path to give.
    if ((flags & kVolumeIdAndLocalBasePath) == 0) return true;
    uint32_t baseOffset = Read32(block.data + 16);
    if (baseOffset == 0) return false;
    std::string base, suffix;
    if (!ReadPathPart(block, headerSize, baseOffset, 0x1C, &base)) return false;
    if (!ReadPathPart(block, headerSize, Read32(block.data + 24), 0x20, &suffix)) return false;
    *absolutePath = base + suffix;
    return true;
}

// A counted string of the StringData section at `*position`, moved past it.
bool ReadCountedString(Bytes file, size_t* position, bool unicode, std::string* text)
{
    if (file.size - *position < 2) return false;
    size_t count = Read16(file.data + *position);
    *position += 2;
    size_t bytes = count * (unicode ? 2 : 1);
    if (file.size - *position < bytes) return false;
    const unsigned char* start = file.data + *position;
    *text = unicode ? DecodeUtf16(start, count) : DecodeAnsi(start, count);
    *position += bytes;
    return true;
}

}  // namespace

bool ParseShellLink(const unsigned char* data, size_t size, ShellLinkPaths* paths)
{
    paths->relativePath.clear();
    paths->absolutePath.clear();
    Bytes file = {data, size};
    if (size < kHeaderSize || Read32(data) != kHeaderSize) return false;
    if (memcmp(data + kClassIdOffset, kLinkClassId, sizeof kLinkClassId) != 0) return false;
    uint32_t flags = Read32(data + kFlagsOffset);
    size_t position = kHeaderSize;

    if (flags & kHasTargetIdList) {
        if (size - position < 2) return false;
        size_t listSize = Read16(data + position);
        position += 2;
        if (size - position < listSize) return false;
        position += listSize;
    }
    if (flags & kHasLinkInfo) {
        if (size - position < 4) return false;
        size_t infoSize = Read32(data + position);
        if (size - position < infoSize) return false;
        // A link that says to ignore its LinkInfo only has it skipped.
        Bytes block = {data + position, infoSize};
        if ((flags & kForceNoLinkInfo) == 0 && !ParseLinkInfo(block, &paths->absolutePath)) return false;
        position += infoSize;
    }
    bool unicode = (flags & kIsUnicode) != 0;
    std::string name;
    if ((flags & kHasName) && !ReadCountedString(file, &position, unicode, &name)) return false;
    if ((flags & kHasRelativePath) &&
        !ReadCountedString(file, &position, unicode, &paths->relativePath)) {
        return false;
    }
    return true;
}
