// The folder search on Linux behaves as the Windows directory search the
// viewer was made for: names ending in the extension, ASCII case ignored,
// hidden names and sub-folders included, "." and ".." never.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "test_support.h"

namespace {

// The names a whole search lists, sorted; empty when BeginFileSearch fails.
std::vector<std::string> Search(const std::string& pattern)
{
    std::vector<std::string> names;
    FileSearchRecord record;
    int search = BeginFileSearch(pattern.c_str(), &record);
    if (search == -1) return names;
    do {
        names.push_back(record.name);
    } while (NextFileSearch(search, &record) >= 0);
    EXPECT_EQ(0, EndFileSearch(search));
    std::sort(names.begin(), names.end());
    return names;
}

int OpenDescriptors()
{
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr) count++;
        closedir(fds);
    }
    return count;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"a.png", "B.PNG", "c.Png", ".hidden.png", ".png", "png", "x.png.txt",
                                 "d.jpg", "e.jpeg", "f.JPEG", "caf\xC3\xA9.png"}) {
            ASSERT_TRUE(WriteFileText(folder / name, "x"));
        }
        ASSERT_EQ(0, mkdir((folder / "old.png").c_str(), 0755));
    }

    ScratchFolder folder;
    using Names = std::vector<std::string>;
};

TEST_F(FileSearchTest, ListsNamesEndingInTheExtension)
{
    // The viewer's own pattern: the folder with its closing '/', then "/*".
    const std::string viewer = folder.path + "/";
    struct Case {
        std::string pattern;
        Names expected;
    };
    const Case cases[] = {
        {viewer + "/*.png", {".hidden.png", ".png", "B.PNG", "a.png", "c.Png", "caf\xC3\xA9.png", "old.png"}},
        {folder.path + "/*.png",
         {".hidden.png", ".png", "B.PNG", "a.png", "c.Png", "caf\xC3\xA9.png", "old.png"}},
        {viewer + "/*.jpg", {"d.jpg"}},
        {viewer + "/*.jpeg", {"e.jpeg", "f.JPEG"}},
        {viewer + "/*.PNG.TXT", {"x.png.txt"}},
        {viewer + "/*.bmp", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, Search(c.pattern)) << c.pattern;
}

TEST_F(FileSearchTest, EmptyExtensionListsAllButDotAndDotDot)
{
    Names all = ListFolder(folder.path);
    EXPECT_EQ(all, Search(folder.path + "//*"));
}

TEST_F(FileSearchTest, NothingToListGivesMinusOneAndLeaksNothing)
{
    int before = OpenDescriptors();
    FileSearchRecord record;
    for (const std::string& pattern : {folder.path + "//*.bmp", folder / "missing//*.png",
                                       folder / "a.png//*.png", std::string("no pattern")}) {
        EXPECT_EQ(-1, BeginFileSearch(pattern.c_str(), &record)) << pattern;
    }
    EXPECT_EQ(before, OpenDescriptors());
}

TEST_F(FileSearchTest, EndedSearchesAreGone)
{
    FileSearchRecord record;
    int search = BeginFileSearch((folder.path + "//*.jpg").c_str(), &record);
    ASSERT_GE(search, 0);
    EXPECT_STREQ("d.jpg", record.name);
    EXPECT_LT(NextFileSearch(search, &record), 0);
    EXPECT_EQ(0, EndFileSearch(search));
    EXPECT_LT(NextFileSearch(search, &record), 0);
    EXPECT_EQ(-1, EndFileSearch(search));
}

}  // namespace
