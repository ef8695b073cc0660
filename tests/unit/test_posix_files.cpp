// Whole-file replacement and bounded reads on Linux: a failed save keeps the
// previous file, and no read waits on a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "test_support.h"

namespace {

const std::string kOld(1000, 'o');

class ReplaceFileTest : public ::testing::Test {
protected:
    int Replace(const std::string& data)
    {
        return ReplaceFileAtomically(path.c_str(), data.data(), static_cast<int>(data.size()));
    }

    ScratchFolder folder;
    const std::string path = folder / "save_ex.dat";
};

TEST_F(ReplaceFileTest, ReplacesTheWholeFileAndLeavesNothingElse)
{
    EXPECT_EQ(0, Replace(kOld));  // a file that did not exist yet
    EXPECT_EQ(kOld, ReadFileText(path));
    const std::string shorter = std::string("new") + '\0' + "bytes";
    EXPECT_EQ(0, Replace(shorter));
    EXPECT_EQ(shorter, ReadFileText(path));  // nothing of the longer file left
    EXPECT_EQ(0, Replace(""));
    EXPECT_EQ("", ReadFileText(path));
    EXPECT_EQ(std::vector<std::string>{"save_ex.dat"}, ListFolder(folder.path));
}

TEST_F(ReplaceFileTest, NegativeSizeKeepsTheOldFile)
{
    ASSERT_TRUE(WriteFileText(path, kOld));
    EXPECT_EQ(-1, ReplaceFileAtomically(path.c_str(), "x", -1));
    EXPECT_EQ(kOld, ReadFileText(path));
}

// The folder cannot take a new file. Run as another user when the tests run
// as root, whom permissions do not stop.
TEST_F(ReplaceFileTest, FolderNotWritableKeepsTheOldFile)
{
    ASSERT_TRUE(WriteFileText(path, kOld));
    ASSERT_EQ(0, chmod(folder.path.c_str(), 0555));
    const std::string target = path;
    int result = RunInChild([&target] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        return ReplaceFileAtomically(target.c_str(), "new", 3);
    });
    chmod(folder.path.c_str(), 0700);
    EXPECT_EQ(-1, result);
    EXPECT_EQ(kOld, ReadFileText(path));
    EXPECT_EQ(std::vector<std::string>{"save_ex.dat"}, ListFolder(folder.path));
}

// The disk fills up part-way: the write is cut short by a file-size limit.
TEST_F(ReplaceFileTest, WriteCutShortKeepsTheOldFile)
{
    ASSERT_TRUE(WriteFileText(path, kOld));
    const std::string target = path;
    int result = RunInChild([&target] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        std::string data(56000, 'n');
        return ReplaceFileAtomically(target.c_str(), data.data(), static_cast<int>(data.size()));
    });
    EXPECT_EQ(-1, result);
    EXPECT_EQ(kOld, ReadFileText(path));
    EXPECT_EQ(std::vector<std::string>{"save_ex.dat"}, ListFolder(folder.path));
}

// What a killed save left goes with the next save of the same file; a save
// in progress in another running copy holds its temporary locked and keeps
// it, and files that merely look alike stay.
TEST_F(ReplaceFileTest, NextSaveRemovesOnlyTemporariesNoWriterHolds)
{
    const std::vector<std::string> kept = {
        "save_ex.dat.backup", "save_ex.dat.partial-Held01", "save_ex.dat.partial-toolong",
        "ww_save.dat.partial-Other1",
    };
    for (const std::string& name : kept) ASSERT_TRUE(WriteFileText(folder / name, "x"));
    ASSERT_TRUE(WriteFileText(folder / "save_ex.dat.partial-Killed", "half a sa"));
    int held = open((folder / "save_ex.dat.partial-Held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, flock(held, LOCK_EX));

    EXPECT_EQ(0, Replace(kOld));
    close(held);
    std::vector<std::string> expected = kept;
    expected.push_back("save_ex.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListFolder(folder.path));
    EXPECT_EQ(kOld, ReadFileText(path));
}

// A settings file linked in from a dotfiles folder keeps its link, and the
// file it leads to (through a relative link, or a chain of links) gets the
// save, replaced in its own folder; a link that leads nowhere, or to a
// folder, becomes a plain file as any other name does.
TEST_F(ReplaceFileTest, LinkToAFileIsFollowedAndKept)
{
    struct Case {
        const char* what;
        const char* linkText;  // what the link in the settings folder says
        bool linkKept;         // the link is still there after the save
        const char* saved;     // the file that holds the new bytes, below `dotfiles`
    };
    const Case cases[] = {
        {"absolute link", "DOT/save_ex.dat", true, "save_ex.dat"},
        {"relative link", "../dotfiles/save_ex.dat", true, "save_ex.dat"},
        {"chain of links", "DOT/chain", true, "save_ex.dat"},
        {"dangling link", "DOT/missing.dat", false, nullptr},
        {"link to a folder", "DOT/sub", false, nullptr},
    };
    for (const Case& c : cases) {
        ScratchFolder top;
        const std::string settings = top.AddFolder("settings");
        const std::string dotfiles = top.AddFolder("dotfiles");
        ASSERT_TRUE(WriteFileText(dotfiles + "/save_ex.dat", kOld));
        ASSERT_EQ(0, symlink("save_ex.dat", (dotfiles + "/chain").c_str()));
        top.AddFolder("dotfiles/sub");
        std::string linkText = c.linkText;
        if (linkText.compare(0, 4, "DOT/") == 0) linkText = dotfiles + linkText.substr(3);
        const std::string link = settings + "/save_ex.dat";
        ASSERT_EQ(0, symlink(linkText.c_str(), link.c_str())) << c.what;

        EXPECT_EQ(0, ReplaceFileAtomically(link.c_str(), "new", 3)) << c.what;
        struct stat info;
        ASSERT_EQ(0, lstat(link.c_str(), &info)) << c.what;
        EXPECT_EQ(c.linkKept, S_ISLNK(info.st_mode)) << c.what;
        EXPECT_EQ("new", ReadFileText(link)) << c.what;
        if (c.saved != nullptr) {
            EXPECT_EQ("new", ReadFileText(dotfiles + "/" + c.saved)) << c.what;
        } else {
            EXPECT_EQ(kOld, ReadFileText(dotfiles + "/save_ex.dat")) << c.what;
        }
        // No temporary is left in either folder.
        EXPECT_EQ(std::vector<std::string>{"save_ex.dat"}, ListFolder(settings)) << c.what;
        EXPECT_EQ((std::vector<std::string>{"chain", "save_ex.dat", "sub"}), ListFolder(dotfiles)) << c.what;
    }
}

TEST_F(ReplaceFileTest, MissingFolderFails)
{
    const std::string inMissing = folder / "missing/ww_save.dat";
    EXPECT_EQ(-1, ReplaceFileAtomically(inMissing.c_str(), "x", 1));
    EXPECT_TRUE(ListFolder(folder.path).empty());
}

TEST(ReadFilePrefix, ReadsAtMostTheSizeGiven)
{
    ScratchFolder folder;
    ASSERT_TRUE(WriteFileText(folder / "short", "12345"));
    ASSERT_TRUE(WriteFileText(folder / "long", std::string(100, 'a') + "tail"));
    ASSERT_TRUE(WriteFileText(folder / "empty", ""));
    struct Case {
        const char* name;
        int size;
        int result;
        std::string bytes;
    };
    const Case cases[] = {
        {"short", 100, 5, "12345"},
        {"long", 10, 10, std::string(10, 'a')},
        {"long", 104, 104, std::string(100, 'a') + "tail"},
        {"empty", 10, 0, ""},
        {"missing", 10, -1, ""},
    };
    for (const Case& c : cases) {
        char buffer[128];
        memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(c.result, ReadFilePrefix((folder / c.name).c_str(), buffer, c.size)) << c.name;
        if (c.result >= 0) {
            EXPECT_EQ(c.bytes, std::string(buffer, c.result)) << c.name;
        }
        EXPECT_EQ('X', buffer[c.size]) << c.name << ": read past the size";
    }
}

// A pipe with no writer, and a folder: neither is a file to read, and
// neither may hold the program up.
TEST(SpecialFiles, NeitherBlockNorReadAsFiles)
{
    ScratchFolder folder;
    const std::string pipe = folder / "pipe.png";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    ASSERT_EQ(0, mkdir((folder / "old.png").c_str(), 0755));
    for (const std::string& path : {pipe, folder / "old.png"}) {
        EXPECT_EQ(-1, RunInChild([&path] {
            char buffer[16];
            return ReadFilePrefix(path.c_str(), buffer, sizeof buffer);
        })) << path;
    }
    EXPECT_EQ(1, RunInChild([&pipe] { return FileOpensForReading(pipe.c_str()); }));
}

TEST(FileOpensForReading, TellsWhetherAFileOpens)
{
    ScratchFolder folder;
    ASSERT_TRUE(WriteFileText(folder / "a.png", "x"));
    EXPECT_EQ(1, FileOpensForReading((folder / "a.png").c_str()));
    EXPECT_EQ(0, FileOpensForReading((folder / "gone.png").c_str()));
    EXPECT_EQ(0, FileOpensForReading((folder / "a.png/b.png").c_str()));
}

}  // namespace
