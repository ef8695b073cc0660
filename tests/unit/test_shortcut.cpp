// Following Windows shortcut files: links built here byte by byte as Windows
// lays them out, then damaged in the ways a broken or hostile file could be.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/shell.h"
#include "test_support.h"

namespace {

// What one test link holds. Strings are given as UTF-16; where the link
// stores ANSI text each unit is written as one byte (so u"\u00e9" is the
// Windows-1252 byte 0xE9).
struct LinkFixture {
    bool unicode = true;       // StringData in UTF-16 rather than ANSI
    std::string idList;        // the item list's bytes; none when empty
    bool hasLinkInfo = false;
    bool localPath = true;     // LinkInfo holds a local base path
    std::u16string ansiBase, ansiSuffix;
    bool unicodeLinkInfo = false;  // LinkInfo also holds Unicode copies
    std::u16string unicodeBase, unicodeSuffix;
    std::optional<std::u16string> name, relativePath, workingDir;
    uint32_t extraFlags = 0;
};

// The bytes of a link and where its parts begin, for the tests that damage it.
struct WrittenLink {
    std::string bytes;
    size_t linkInfoAt = 0;      // first byte of LinkInfo
    size_t relativeCountAt = 0; // the relative path's character count
    size_t relativeEnd = 0;     // the first byte after the relative path
};

std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

std::string AnsiBytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) bytes += static_cast<char>(unit & 0xFF);
    return bytes;
}

std::string Utf16Bytes(const std::u16string& text)
{
    std::string bytes;
    for (char16_t unit : text) bytes += Le16(unit);
    return bytes;
}

void Patch32(std::string* bytes, size_t at, uint32_t value) { bytes->replace(at, 4, Le32(value)); }

uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string BuildLinkInfo(const LinkFixture& link)
{
    uint32_t headerSize = link.unicodeLinkInfo ? 0x24 : 0x1C;
    // A VolumeID for a fixed drive with an empty label.
    std::string body = Le32(0x11) + Le32(3) + Le32(0x1234ABCD) + Le32(0x10) + std::string(1, '\0');
    uint32_t baseAt = 0, suffixAt = 0, unicodeBaseAt = 0, unicodeSuffixAt = 0;
    auto append = [&](const std::string& bytes) {
        uint32_t at = headerSize + static_cast<uint32_t>(body.size());
        body += bytes;
        return at;
    };
    if (link.localPath) {
        baseAt = append(AnsiBytes(link.ansiBase) + std::string(1, '\0'));
        suffixAt = append(AnsiBytes(link.ansiSuffix) + std::string(1, '\0'));
        if (link.unicodeLinkInfo) {
            unicodeBaseAt = append(Utf16Bytes(link.unicodeBase) + std::string(2, '\0'));
            unicodeSuffixAt = append(Utf16Bytes(link.unicodeSuffix) + std::string(2, '\0'));
        }
    } else {
        suffixAt = append(std::string(1, '\0'));
    }
    std::string header = Le32(headerSize + static_cast<uint32_t>(body.size())) + Le32(headerSize) +
                         Le32(link.localPath ? 1 : 0) + Le32(headerSize) + Le32(baseAt) + Le32(0) +
                         Le32(suffixAt);
    if (link.unicodeLinkInfo) header += Le32(unicodeBaseAt) + Le32(unicodeSuffixAt);
    return header + body;
}

WrittenLink BuildLink(const LinkFixture& link)
{
    uint32_t flags = link.extraFlags;
    if (!link.idList.empty()) flags |= 0x1;
    if (link.hasLinkInfo) flags |= 0x2;
    if (link.name) flags |= 0x4;
    if (link.relativePath) flags |= 0x8;
    if (link.workingDir) flags |= 0x10;
    if (link.unicode) flags |= 0x80;

    WrittenLink out;
    std::string& b = out.bytes;
    b = Le32(0x4C);
    const unsigned char classId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    b.append(reinterpret_cast<const char*>(classId), sizeof classId);
    b += Le32(flags) + Le32(0x20);          // flags, file attributes
    b += std::string(24, '\x11');           // three file times
    b += Le32(1234) + Le32(0) + Le32(1);    // file size, icon index, show command
    b += Le16(0) + std::string(10, '\0');   // hot key, reserved
    if (!link.idList.empty()) b += Le16(static_cast<uint32_t>(link.idList.size())) + link.idList;
    out.linkInfoAt = b.size();
    if (link.hasLinkInfo) b += BuildLinkInfo(link);
    auto counted = [&](const std::u16string& text) {
        b += Le16(static_cast<uint32_t>(text.size()));
        b += link.unicode ? Utf16Bytes(text) : AnsiBytes(text);
    };
    if (link.name) counted(*link.name);
    out.relativeCountAt = b.size();
    if (link.relativePath) counted(*link.relativePath);
    out.relativeEnd = b.size();
    if (link.workingDir) counted(*link.workingDir);
    b += Le32(0);  // the terminal extra-data block
    return out;
}

// A link with every optional part: an item list, ANSI and Unicode LinkInfo,
// a name, a relative path and a working folder.
LinkFixture FullLink()
{
    LinkFixture link;
    link.idList = Le16(6) + "\x1f\x50\x01\x02" + Le16(0);
    link.hasLinkInfo = true;
    link.ansiBase = u"C:\\pics\\";
    link.ansiSuffix = u"a.png";
    link.unicodeLinkInfo = true;
    link.unicodeBase = u"C:\\pics\\";
    link.unicodeSuffix = u"a.png";
    link.name = u"a picture";
    link.relativePath = u"..\\pics\\a.png";
    link.workingDir = u"C:\\pics";
    return link;
}

const int kTargetSize = 520;

// Fills the caller's buffer with 'X' first, so a test sees what was written.
struct Resolved {
    int result;
    std::string target;
    bool wrotePastEnd;
};

Resolved Resolve(const std::string& linkPath, int size = kTargetSize)
{
    char buffer[kTargetSize + 8];
    memset(buffer, 'X', sizeof buffer);
    int result = ResolveShortcut(linkPath.c_str(), buffer, size);
    bool wrotePastEnd = false;
    for (size_t i = static_cast<size_t>(size); i < sizeof buffer; i++) wrotePastEnd |= buffer[i] != 'X';
    std::string target = size > 0 ? std::string(buffer, strnlen(buffer, static_cast<size_t>(size))) : "";
    return {result, target, wrotePastEnd};
}

// Links are written into links/ beside an empty pics/, so the relative path
// of FullLink() (..\pics\a.png) leads nowhere until a test creates a.png.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, mkdir((folder / "links").c_str(), 0755));
        ASSERT_EQ(0, mkdir((folder / "pics").c_str(), 0755));
    }
    std::string WriteLink(const std::string& name, const std::string& bytes)
    {
        std::string path = folder / name;
        EXPECT_TRUE(WriteFileText(path, bytes));
        return path;
    }
    void Touch(const std::string& name) { ASSERT_TRUE(WriteFileText(folder / name, "x")); }

    ScratchFolder folder;
};

TEST_F(ShortcutTest, FollowsTheTargetTheLinkNames)
{
    Touch("pics/a.png");
    Touch("pics/caf\xC3\xA9.png");
    Touch("pics/\xE6\x97\xA5\xF0\x9F\x98\x80.png");  // a Japanese character and an emoji
    Touch("other.lnk");
    const std::string base = folder.path;

    struct Case {
        const char* what;
        LinkFixture link;
        std::string expected;
    };
    auto relative = [](std::u16string path, bool unicode = true) {
        LinkFixture link;
        link.unicode = unicode;
        link.relativePath = path;
        return link;
    };
    auto absolute = [](std::u16string base, std::u16string suffix = u"") {
        LinkFixture link;
        link.hasLinkInfo = true;
        link.ansiBase = base;
        link.ansiSuffix = suffix;
        return link;
    };
    LinkFixture missingRelative = FullLink();
    missingRelative.relativePath = u"..\\gone\\a.png";
    LinkFixture unicodeWins = absolute(u"C:\\caf?\\?.png");
    unicodeWins.unicodeLinkInfo = true;
    unicodeWins.unicodeBase = u"C:\\caf\u00e9\\";
    unicodeWins.unicodeSuffix = u"\u65e5\U0001F600.png";
    LinkFixture ignoredLinkInfo = absolute(u"/srv/a.png");
    ignoredLinkInfo.relativePath = u"..\\pics\\a.png";
    ignoredLinkInfo.extraFlags = 0x100;  // ForceNoLinkInfo: the relative path still counts
    LinkFixture emptyCounts = FullLink();
    emptyCounts.name = u"";
    emptyCounts.relativePath = u"";

    const Case cases[] = {
        {"relative path from the link's folder", FullLink(), base + "/links/../pics/a.png"},
        {"relative path that leads nowhere: the stored absolute path",
         missingRelative, "C:/pics/a.png"},
        {"empty name and relative path", emptyCounts, "C:/pics/a.png"},
        {"absolute path only, a Linux path", absolute(u"/home/me/pics/a.png"), "/home/me/pics/a.png"},
        {"base path and common suffix joined", absolute(u"C:\\pics\\", u"a.png"), "C:/pics/a.png"},
        {"ANSI text read as Windows-1252", absolute(u"C:\\caf\u00e9\\\u0080.png"),
         "C:/caf\xC3\xA9/\xE2\x82\xAC.png"},
        {"Unicode copies preferred to ANSI", unicodeWins,
         "C:/caf\xC3\xA9/\xE6\x97\xA5\xF0\x9F\x98\x80.png"},
        {"ANSI relative path", relative(u"..\\pics\\caf\u00e9.png", false),
         base + "/links/../pics/caf\xC3\xA9.png"},
        {"Unicode relative path with a surrogate pair", relative(u"..\\pics\\\u65e5\U0001F600.png"),
         base + "/links/../pics/\xE6\x97\xA5\xF0\x9F\x98\x80.png"},
        {"a folder", relative(u"..\\pics"), base + "/links/../pics"},
        {"another link, not followed further", relative(u"..\\other.lnk"), base + "/links/../other.lnk"},
        {"LinkInfo marked to be ignored is skipped", ignoredLinkInfo, base + "/links/../pics/a.png"},
    };
    for (const Case& c : cases) {
        std::string link = WriteLink("links/test.lnk", BuildLink(c.link).bytes);
        Resolved r = Resolve(link);
        EXPECT_EQ(0, r.result) << c.what;
        EXPECT_EQ(c.expected, r.target) << c.what;
        EXPECT_FALSE(r.wrotePastEnd) << c.what;
    }
}

TEST_F(ShortcutTest, LinkWithoutAFileSystemTargetFails)
{
    LinkFixture nothing;
    LinkFixture relativeOnlyMissing;
    relativeOnlyMissing.relativePath = u"gone.png";
    LinkFixture networkOnly;
    networkOnly.hasLinkInfo = true;
    networkOnly.localPath = false;
    LinkFixture ignoredLinkInfo;
    ignoredLinkInfo.hasLinkInfo = true;
    ignoredLinkInfo.ansiBase = u"/srv/a.png";
    ignoredLinkInfo.extraFlags = 0x100;
    for (const LinkFixture& link : {nothing, relativeOnlyMissing, networkOnly, ignoredLinkInfo}) {
        Resolved r = Resolve(WriteLink("links/x.lnk", BuildLink(link).bytes));
        EXPECT_EQ(-1, r.result);
        EXPECT_EQ("", r.target);
    }
}

TEST_F(ShortcutTest, DamagedLinksFailWithAnEmptyTarget)
{
    const WrittenLink valid = BuildLink(FullLink());
    const size_t info = valid.linkInfoAt;
    struct Case {
        const char* what;
        std::function<void(std::string*)> damage;
    };
    const Case cases[] = {
        {"empty file", [](std::string* b) { b->clear(); }},
        {"text", [](std::string* b) { *b = "[InternetShortcut]\nURL=file:///a.png\n"; }},
        {"bytes of every value", [](std::string* b) {
             b->clear();
             for (int i = 0; i < 4096; i++) *b += static_cast<char>(i * 37 + 11);
         }},
        {"wrong header size", [](std::string* b) { Patch32(b, 0, 0x4D); }},
        {"wrong class id", [](std::string* b) { (*b)[19] = 0x47; }},
        {"item list longer than the file", [](std::string* b) { b->replace(0x4C, 2, Le16(0xFFFF)); }},
        {"LinkInfo longer than the file", [info](std::string* b) { Patch32(b, info, 0xFFFFFFF0); }},
        {"LinkInfo shorter than its header", [info](std::string* b) { Patch32(b, info, 8); }},
        {"LinkInfo header larger than LinkInfo", [info](std::string* b) { Patch32(b, info + 4, 0x400); }},
        {"LinkInfo header size too small", [info](std::string* b) { Patch32(b, info + 4, 0x10); }},
        {"base path offset past LinkInfo", [info](std::string* b) { Patch32(b, info + 16, 0x7FFFFFFF); }},
        {"base path offset zero", [info](std::string* b) { Patch32(b, info + 16, 0); }},
        {"suffix offset past LinkInfo", [info](std::string* b) { Patch32(b, info + 24, 0xFFFFFFFF); }},
        {"Unicode base offset past LinkInfo", [info](std::string* b) { Patch32(b, info + 0x1C, 0x10000); }},
        {"Unicode suffix offset into the header", [info](std::string* b) { Patch32(b, info + 0x20, 4); }},
        {"base path without its terminator inside LinkInfo", [info](std::string* b) {
             // LinkInfo ends right after the base path's first bytes; the
             // rest of the file still follows, so only its own size bounds it.
             uint32_t baseAt = Get32(*b, info + 16);
             Patch32(b, info + 0x1C, 0);
             Patch32(b, info, baseAt + 3);
         }},
        {"huge relative path count", [&valid](std::string* b) {
             b->replace(valid.relativeCountAt, 2, Le16(0xFFFF));
         }},
    };
    for (const Case& c : cases) {
        std::string bytes = valid.bytes;
        c.damage(&bytes);
        Resolved r = Resolve(WriteLink("links/damaged.lnk", bytes));
        EXPECT_EQ(-1, r.result) << c.what;
        EXPECT_EQ("", r.target) << c.what;
        EXPECT_FALSE(r.wrotePastEnd) << c.what;
    }
}

// The sample link published with the format's description: a shortcut to
// C:\test\a.txt as Windows writes it (item list, LinkInfo, relative path
// ".\a.txt", working folder, extra data).
const char kPublishedSample[] = PIXAVEL_FIXTURES "/links/published_sample.lnk";
const size_t kPublishedSampleRelativeEnd = 0x157;

TEST_F(ShortcutTest, ReadsTheLinkWindowsWrites)
{
    std::string link = WriteLink("links/sample.lnk", ReadFileText(kPublishedSample));
    Resolved stored = Resolve(link);
    EXPECT_EQ(0, stored.result);
    EXPECT_EQ("C:/test/a.txt", stored.target);

    Touch("links/a.txt");
    Resolved beside = Resolve(link);
    EXPECT_EQ(0, beside.result);
    EXPECT_EQ(folder / "links/./a.txt", beside.target);
}

// Every prefix of a valid link: nothing is read past the end (the sanitizer
// build shows it), and a prefix resolves only once it holds the whole
// relative path, which is the last part the reader needs.
TEST_F(ShortcutTest, EveryTruncationFailsUntilTheNeededPartsAreIn)
{
    const WrittenLink built = BuildLink(FullLink());
    struct Case {
        std::string bytes;
        size_t relativeEnd;
        const char* target;
    } cases[] = {
        {built.bytes, built.relativeEnd, "C:/pics/a.png"},
        {ReadFileText(kPublishedSample), kPublishedSampleRelativeEnd, "C:/test/a.txt"},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.bytes.size(), c.relativeEnd);
        for (size_t length = 0; length <= c.bytes.size(); length++) {
            Resolved r = Resolve(WriteLink("links/cut.lnk", c.bytes.substr(0, length)));
            if (length < c.relativeEnd) {
                EXPECT_EQ(-1, r.result) << c.target << " cut at " << length;
                EXPECT_EQ("", r.target) << c.target << " cut at " << length;
            } else {
                EXPECT_EQ(0, r.result) << c.target << " cut at " << length;
                EXPECT_EQ(c.target, r.target) << c.target << " cut at " << length;
            }
        }
    }
}

// Links are small; a large file is read only up to 1 MiB, so what a link
// needs must lie within it.
TEST_F(ShortcutTest, LargeFilesAreReadUpToTheCap)
{
    const WrittenLink built = BuildLink(FullLink());
    std::string padded = built.bytes + std::string(200 * 1024, '\0');
    Resolved r = Resolve(WriteLink("links/padded.lnk", padded));
    EXPECT_EQ(0, r.result);
    EXPECT_EQ("C:/pics/a.png", r.target);

    // LinkInfo grown past the cap, so the relative path lies beyond it.
    std::string grown = built.bytes;
    uint32_t infoSize = Get32(grown, built.linkInfoAt);
    const uint32_t extra = 1024 * 1024;
    grown.insert(built.linkInfoAt + infoSize, std::string(extra, '\0'));
    Patch32(&grown, built.linkInfoAt, infoSize + extra);
    r = Resolve(WriteLink("links/grown.lnk", grown));
    EXPECT_EQ(-1, r.result);
    EXPECT_EQ("", r.target);
}

TEST_F(ShortcutTest, TargetThatDoesNotFitIsNotCut)
{
    LinkFixture link;
    link.hasLinkInfo = true;
    link.ansiBase = u"C:\\caf\u00e9";  // "C:/café" is 8 bytes in UTF-8
    std::string path = WriteLink("links/fit.lnk", BuildLink(link).bytes);
    struct Case {
        int size;
        int result;
        const char* target;
    } cases[] = {
        {9, 0, "C:/caf\xC3\xA9"},
        {8, -1, ""},  // would split é
        {7, -1, ""},
        {1, -1, ""},
    };
    for (const Case& c : cases) {
        Resolved r = Resolve(path, c.size);
        EXPECT_EQ(c.result, r.result) << c.size;
        EXPECT_EQ(c.target, r.target) << c.size;
        EXPECT_FALSE(r.wrotePastEnd) << c.size;
    }
    char untouched = 'X';
    EXPECT_EQ(-1, ResolveShortcut(path.c_str(), &untouched, 0));
    EXPECT_EQ('X', untouched);
}

TEST_F(ShortcutTest, OnlyRegularFilesAreRead)
{
    const std::string pipe = folder / "pipe.lnk";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    ASSERT_EQ(0, mkdir((folder / "old.lnk.d").c_str(), 0755));
    for (const std::string& path : {pipe, folder / "old.lnk.d", folder / "missing.lnk"}) {
        int result = RunInChild([&path] {
            char target[kTargetSize];
            int r = ResolveShortcut(path.c_str(), target, sizeof target);
            return r == -1 && target[0] == '\0' ? 0 : 1;
        });
        EXPECT_EQ(0, result) << path;
    }
}

// The links kept in tests/fixtures/links for the program's own tests. Run
// with PIXAVEL_WRITE_LINK_FIXTURES=1 to write them anew from these recipes.
TEST(CommittedShortcuts, ResolveAsRecorded)
{
    const std::string links = std::string(PIXAVEL_FIXTURES) + "/links";
    auto toImages = [](std::u16string relative, std::u16string absolute) {
        LinkFixture link = FullLink();
        link.ansiBase = absolute;
        link.ansiSuffix = u"";
        link.unicodeBase = absolute;
        link.unicodeSuffix = u"";
        link.name = u"Pixavel test image";
        link.relativePath = relative;
        link.workingDir = u"";
        return link;
    };
    auto existsOr = [&links](const std::string& relative, const std::string& absolute) {
        std::string joined = links + "/" + relative;
        return access(joined.c_str(), F_OK) == 0 ? joined : absolute;
    };
    LinkFixture windows;
    windows.unicode = false;
    windows.hasLinkInfo = true;
    windows.ansiBase = u"C:\\Users\\Public\\Pictures\\";
    windows.ansiSuffix = u"caf\u00e9.png";
    LinkFixture notALink;

    struct Case {
        const char* file;
        LinkFixture recipe;
        std::string bytes;  // used instead of the recipe when not empty
        int result;
        std::string target;
    };
    const Case cases[] = {
        {"b.lnk", toImages(u"..\\images\\b.png", u"/nonexistent/b.png"), "", 0,
         existsOr("../images/b.png", "/nonexistent/b.png")},
        {"images_folder.lnk", toImages(u"..\\images", u"/nonexistent/images"), "", 0,
         existsOr("../images", "/nonexistent/images")},
        {"windows_drive.lnk", windows, "", 0, "C:/Users/Public/Pictures/caf\xC3\xA9.png"},
        {"not_a_link.lnk", notALink, "This is not a shortcut.\n", -1, ""},
    };
    const char* rewrite = getenv("PIXAVEL_WRITE_LINK_FIXTURES");
    for (const Case& c : cases) {
        std::string path = links + "/" + c.file;
        if (rewrite != nullptr && rewrite[0] == '1') {
            ASSERT_TRUE(WriteFileText(path, c.bytes.empty() ? BuildLink(c.recipe).bytes : c.bytes));
        }
        Resolved r = Resolve(path);
        EXPECT_EQ(c.result, r.result) << c.file;
        EXPECT_EQ(c.target, r.target) << c.file;
    }
}

}  // namespace
