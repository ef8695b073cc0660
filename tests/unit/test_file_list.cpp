/*
 * Tests how BuildFileList turns the folder and open path in gOpen into the sorted entries of
 * gFiles, and how UpdateWindowTitle turns the current entry into the shown name and window title.
 * ListFolder stores the inputs and rebuilds; ListedNames reads the result back relative to the
 * folder. The cases cover which names count as images, the byte order, which entry becomes
 * current, folders that cannot be read, the capacity limit, overlong paths and title extraction.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/shared_state.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

class FileListTest : public ViewerUnitTest {
protected:
    // Lists `folder` as an open of `openPath` would.
    void ListFolder(const std::string& folder, const std::string& openPath)
    {
        // The folder is stored with a trailing '/', so every entry is folder + "/" + name and
        // ListedNames can strip exactly that prefix.
        snprintf(gOpen.folderPath, PathBufferSize, "%s/", folder.c_str());
        snprintf(gOpen.openPath, PathBufferSize, "%s", openPath.c_str());
        BuildFileList();
    }

    // Returns each entry with the folder prefix removed, in list order; an entry outside the
    // folder is reported but still included.
    std::vector<std::string> ListedNames(const std::string& folder)
    {
        std::vector<std::string> names;
        std::string prefix = folder + "/";
        for (int i = 0; i < gFiles.count; i++) {
            std::string entry = gFiles.entries[i];
            // rfind with position 0 can only match at the start, so it returns 0 exactly when the
            // entry begins with the prefix.
            EXPECT_EQ(0u, entry.rfind(prefix, 0)) << entry;
            names.push_back(entry.substr(prefix.size()));
        }
        return names;
    }

    // Makes `entry` the only and current entry without listing a folder, then refreshes the title
    // from it.
    void ShowEntry(const char* entry)
    {
        snprintf(gFiles.entries[0], PathBufferSize, "%s", entry);
        gFiles.count = 1;
        gFiles.currentIndex = 0;
        UpdateWindowTitle();
    }
};

// Only names ending in .png, .bmp, .jpg or .jpeg, in any letter case, are kept; "a.png.txt" and a
// bare "png" are not. Order is by raw bytes: '.' sorts before digits, digits before capitals,
// capitals before lowercase and the UTF-8 lead byte 0xC3 last, so "10.png" comes before "9.png".
TEST_F(FileListTest, ListsTheFoldersImagesInByteOrder)
{
    ScratchFolder folder;
    for (const char* name : {"a.png", "B.bmp", "c.JPG", "X.PNG", "y.Png", "1.png", "10.png",
                             "9.png", "photo.jpeg", ".hidden.png", "\xC3\xA9t\xC3\xA9.png",
                             "notes.txt", "a.png.txt", "png", "jpeg"})
        folder.AddFile(name);
    folder.AddFolder("old.png");  // listed like a file; its load fails later

    ListFolder(folder.path, folder.path);

    std::vector<std::string> expected = {
        ".hidden.png", "1.png", "10.png", "9.png", "B.bmp", "X.PNG", "a.png",
        "c.JPG", "old.png", "photo.jpeg", "y.Png", "\xC3\xA9t\xC3\xA9.png",
    };
    EXPECT_EQ(expected, ListedNames(folder.path));
    // The open path is the folder itself, which equals no entry, so the first entry becomes
    // current.
    EXPECT_EQ(0, gFiles.currentIndex);
}

// After sorting, the entries are a.png, b.png, c.bmp. Matching is exact and case-sensitive, and
// every failed match falls back to index 0.
TEST_F(FileListTest, CurrentEntryIsTheFirstEqualToTheOpenedPath)
{
    ScratchFolder folder;
    for (const char* name : {"b.png", "a.png", "c.bmp"}) folder.AddFile(name);
    struct Case {
        std::string opened;
        int index;
    } cases[] = {
        {folder.path + "/a.png", 0},
        {folder.path + "/b.png", 1},
        {folder.path + "/c.bmp", 2},
        {folder.path + "/B.PNG", 0},   // the file is b.png: no entry equals it
        {folder.path + "/b.pn", 0},    // a prefix of an entry is not equal
        {folder.path + "/b.png/", 0},
        {folder.path, 0},              // the folder itself
    };
    for (const Case& c : cases) {
        // The -7 sentinel shows that each build writes the index even when nothing matches.
        gFiles.currentIndex = -7;
        ListFolder(folder.path, c.opened);
        EXPECT_EQ(3, gFiles.count);
        EXPECT_EQ(c.index, gFiles.currentIndex) << c.opened;
    }
}

// A missing folder and a path that names a file both fail to list. The count and index set
// beforehand (5 and 3) must both drop to 0.
TEST_F(FileListTest, FolderThatCannotBeListedGivesAnEmptyList)
{
    ScratchFolder folder;
    std::string file = folder.AddFile("photo.Png");
    folder.AddFile("other.png");
    gFiles.count = 5;
    gFiles.currentIndex = 3;
    for (const std::string& path : {folder.path + "/missing", file}) {
        ListFolder(path, path);
        EXPECT_EQ(0, gFiles.count) << path;
        EXPECT_EQ(0, gFiles.currentIndex) << path;
    }
}

// The .bmp files alone fill the list to FileListCapacity, so a.png and b.jpg are left out even
// though they would sort first. The entries that are kept stay in strictly ascending byte order.
TEST_F(FileListTest, CapacityIsSharedInExtensionOrder)
{
    ScratchFolder folder;
    char name[32];
    for (int i = 0; i < 5000; i++) {
        snprintf(name, sizeof name, "f%04d.bmp", i);
        folder.AddFile(name);
    }
    folder.AddFile("a.png");
    folder.AddFile("b.jpg");

    ListFolder(folder.path, folder.path);

    ASSERT_EQ(FileListCapacity, gFiles.count);
    for (int i = 0; i < gFiles.count; i++) {
        std::string entry = gFiles.entries[i];
        ASSERT_EQ(".bmp", entry.substr(entry.size() - 4)) << entry;
        if (i > 0) {
            ASSERT_LT(strcmp(gFiles.entries[i - 1], gFiles.entries[i]), 0);
        }
    }
}

TEST_F(FileListTest, EntryTooLongForAPathIsSkippedNotCut)
{
    ScratchFolder scratch;
    std::string deep = scratch.AddFolder(std::string(200, 'd'));
    deep += "/" + std::string(200, 'e');
    std::filesystem::create_directory(deep);
    // deep plus its '/' plus the terminator are taken out of PathBufferSize, so a name of exactly
    // `room` bytes makes a path of PathBufferSize - 1 bytes.
    int room = PathBufferSize - 1 - static_cast<int>(deep.size() + 1);  // bytes left for a name
    ASSERT_GT(room, 10);
    std::string fits = std::string(room - 4, 'f') + ".png";       // 519 bytes in all
    std::string tooLong = std::string(room - 3, 'g') + ".png";    // 520 bytes
    for (const std::string& name : {fits, tooLong, std::string("s.png")})
        std::ofstream(deep + "/" + name).put('x');

    // tooLong needs one byte more than the buffer holds. It is left out of the list, not truncated
    // into a wrong path.
    ListFolder(deep, deep);

    std::vector<std::string> expected = {fits, "s.png"};
    EXPECT_EQ(expected, ListedNames(deep));
}

// Results are exactly -1, 0 or 1. Bytes compare as unsigned, so 0xC3 sorts after 'z' (0x7A), and a
// string that is a prefix of another sorts first.
TEST_F(FileListTest, CompareListEntriesOrdersUnsignedBytes)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"/p/a.png", "/p/b.png", -1},
        {"/p/b.png", "/p/a.png", 1},
        {"/p/a.png", "/p/a.png", 0},
        {"/p/B.png", "/p/a.png", -1},
        {"/p/10.png", "/p/9.png", -1},
        {"/p/a.png", "/p/a.png.bmp", -1},
        {"/p/\xC3\xA9.png", "/p/z.png", 1},
    };
    for (const Case& c : cases) {
        PathBuffer a, b;
        snprintf(a, sizeof a, "%s", c.a);
        snprintf(b, sizeof b, "%s", c.b);
        EXPECT_EQ(c.order, CompareListEntries(a, b)) << c.a << " vs " << c.b;
    }
}

// The name starts after the last '/', or after the last '\' when there is no '/'. It ends before
// the last '.', so a dot in a folder ("/a.b/c") is ignored and ".png" gives an empty title.
TEST_F(FileListTest, TitleIsTheNameWithoutFolderAndExtension)
{
    struct Case {
        const char* entry;
        const char* title;
    } cases[] = {
        {"/pics/holiday.2023.png", "holiday.2023"},
        {"/pics/.png", ""},
        {"/pics/readme", "readme"},
        {"/a.b/c", "c"},
        {"plain.png", "plain"},
        {"C:\\pics\\b.png", "b"},            // no '/': the last '\' separates
        {"/pics\\sub\\a.png", "pics\\sub\\a"},  // a '/' wins over later '\'
        {"/p/\xE5\x86\x99\xE7\x9C\x9F.jpg", "\xE5\x86\x99\xE7\x9C\x9F"},
    };
    for (const Case& c : cases) {
        ShowEntry(c.entry);
        EXPECT_EQ(c.title, FakeWindowTitle()) << c.entry;
        EXPECT_STREQ(c.title, gFiles.shownName) << c.entry;
    }
}

// The title comes from entries[currentIndex], not from slot 0.
TEST_F(FileListTest, TitleFollowsTheCurrentIndex)
{
    snprintf(gFiles.entries[0], PathBufferSize, "/p/first.png");
    snprintf(gFiles.entries[1], PathBufferSize, "/p/second.png");
    gFiles.count = 2;
    gFiles.currentIndex = 1;
    UpdateWindowTitle();
    EXPECT_EQ("second", FakeWindowTitle());
}

// With a count of 0, UpdateWindowTitle does not read slot 0. It keeps the previous shownName and
// never calls SetWindowTitle.
TEST_F(FileListTest, EmptyListKeepsTheShownImagesName)
{
    ShowEntry("/p/shown.png");
    // A later open found nothing; slot 0 still holds an older list's entry.
    snprintf(gFiles.entries[0], PathBufferSize, "/p/other.png");
    gFiles.count = 0;
    gFiles.currentIndex = 0;
    // Clears the calls from ShowEntry so that only this update's calls are checked.
    FakeClearCalls();

    UpdateWindowTitle();

    EXPECT_EQ("shown", FakeWindowTitle());
    EXPECT_STREQ("shown", gFiles.shownName);
    EXPECT_TRUE(FakeCallsNamed("SetWindowTitle").empty());
}

}  // namespace
