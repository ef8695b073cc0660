// Whole-file replacement and bounded reads on Linux: a failed save keeps the
// previous file, a save keeps the file's link, mode and write protection, and
// no read waits on a pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
// save, replaced in its own folder; a link that leads to a missing name in a
// folder that exists gets that file made, as a plain write would. A link into
// a missing folder, or to a folder, becomes a plain file as any other name
// does.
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
        {"dangling link", "DOT/missing.dat", true, "missing.dat"},
        {"relative dangling link", "../dotfiles/missing.dat", true, "missing.dat"},
        {"chain of links ending nowhere", "DOT/nowhere", true, "missing.dat"},
        {"dangling link into a missing folder", "DOT/gone/missing.dat", false, nullptr},
        {"link to a folder", "DOT/sub", false, nullptr},
    };
    for (const Case& c : cases) {
        ScratchFolder top;
        const std::string settings = top.AddFolder("settings");
        const std::string dotfiles = top.AddFolder("dotfiles");
        ASSERT_TRUE(WriteFileText(dotfiles + "/save_ex.dat", kOld));
        ASSERT_EQ(0, symlink("save_ex.dat", (dotfiles + "/chain").c_str()));
        ASSERT_EQ(0, symlink("missing.dat", (dotfiles + "/nowhere").c_str()));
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
        const std::string saved = c.saved != nullptr ? c.saved : "";
        if (!saved.empty()) {
            EXPECT_EQ("new", ReadFileText(dotfiles + "/" + saved)) << c.what;
        }
        if (saved != "save_ex.dat") {
            EXPECT_EQ(kOld, ReadFileText(dotfiles + "/save_ex.dat")) << c.what;
        }
        // No temporary is left in either folder.
        std::vector<std::string> inDotfiles = {"chain", "nowhere", "save_ex.dat", "sub"};
        if (saved == "missing.dat") {
            inDotfiles.push_back(saved);
            std::sort(inDotfiles.begin(), inDotfiles.end());
        }
        EXPECT_EQ(std::vector<std::string>{"save_ex.dat"}, ListFolder(settings)) << c.what;
        EXPECT_EQ(inDotfiles, ListFolder(dotfiles)) << c.what;
    }
}

// A replaced file keeps the permission bits it had, whatever the umask; a
// new one gets what a plain creat gives it: 0666 less the umask.
TEST(ReplaceFileModes, OldFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    struct Case {
        const char* what;
        bool exists;
        mode_t oldMode;
        mode_t umask;
        mode_t mode;  // the file's after the save
    };
    const Case cases[] = {
        {"0644 kept under umask 077", true, 0644, 077, 0644},
        {"0640 kept under umask 022", true, 0640, 022, 0640},
        {"0600 kept under umask 000", true, 0600, 0, 0600},
        {"new file under umask 022", false, 0, 022, 0644},
        {"new file under umask 027", false, 0, 027, 0640},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const std::string path = folder / "save_ex.dat";
        if (c.exists) {
            ASSERT_TRUE(WriteFileText(path, kOld)) << c.what;
            ASSERT_EQ(0, chmod(path.c_str(), c.oldMode)) << c.what;
        }
        EXPECT_EQ(0, RunInChild([&c, &path] {
            umask(c.umask);
            return ReplaceFileAtomically(path.c_str(), "new", 3);
        })) << c.what;
        struct stat info;
        ASSERT_EQ(0, stat(path.c_str(), &info)) << c.what;
        EXPECT_EQ(c.mode, info.st_mode & 07777) << c.what;
        EXPECT_EQ("new", ReadFileText(path)) << c.what;
        EXPECT_EQ(std::vector<std::string>{"save_ex.dat"}, ListFolder(folder.path)) << c.what;
    }
}

// What a child reports when it cannot act as a user without root rights.
const int kNotAPlainUser = 200;

// Runs `call` in a child process, as RunInChild does, as a user whom
// permissions stop. Under root the child first hands `top` and everything in
// it to nobody and becomes nobody; any other user runs it as it is. `call`
// reports through its result only: an assertion in the child would be lost.
int RunAsPlainUser(const std::string& top, const std::function<int()>& call)
{
    return RunInChild([&top, &call] {
        if (geteuid() == 0) {
            const struct passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) return kNotAPlainUser;
            const uid_t uid = nobody->pw_uid;
            const gid_t gid = nobody->pw_gid;
            if (lchown(top.c_str(), uid, gid) != 0) return kNotAPlainUser;
            std::error_code error;
            for (std::filesystem::recursive_directory_iterator entry(top, error), end; !error && entry != end;
                 entry.increment(error)) {
                if (lchown(entry->path().c_str(), uid, gid) != 0) return kNotAPlainUser;
            }
            if (error || setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) return kNotAPlainUser;
        }
        // The scratch folder must be the user's own, or every save would fail
        // for a reason no row means.
        if (access(top.c_str(), W_OK | X_OK) != 0) return kNotAPlainUser;
        return call();
    });
}

// A file the user may not write is left exactly as it is. A folder that
// takes no new file has the file written in place instead: only where it
// differs, never at all when nothing differs, and not begun when it cannot
// grow to its new length. Every row runs as a user without root rights.
TEST(ReplaceFileAsPlainUser, UnwritableFileIsKeptAndAClosedFolderGetsItWrittenInPlace)
{
    std::string fewBytesDiffer = kOld;
    fewBytesDiffer[300] = 'a';
    fewBytesDiffer[700] = 'b';
    const std::string longer(1500, 'n');
    struct Case {
        const char* what;
        bool viaLink;       // the settings file is a link to the file in a dotfiles folder
        mode_t folderMode;  // of the folder that holds the file
        bool exists;
        mode_t fileMode;
        std::string old;
        std::string data;  // what the save writes
        rlim_t sizeLimit;  // the largest file the child may write, 0 for no limit
        int result;
    };
    const Case cases[] = {
        {"file mode 000", false, 0700, true, 0000, kOld, "new", 0, -1},
        {"file mode 0444", false, 0700, true, 0444, kOld, "new", 0, -1},
        {"file mode 0444 behind a link", true, 0700, true, 0444, kOld, "new", 0, -1},
        {"read-only folder, file mode 0444", false, 0555, true, 0444, kOld, "new", 0, -1},
        {"read-only folder, no file", false, 0555, false, 0, "", "new", 0, -1},
        {"read-only folder, shorter data", false, 0555, true, 0640, kOld, "new", 0, 0},
        {"read-only folder, longer data", false, 0555, true, 0600, kOld, longer, 0, 0},
        {"read-only folder, a few bytes differ", false, 0555, true, 0644, kOld, fewBytesDiffer, 0, 0},
        {"read-only folder, the same bytes", false, 0555, true, 0644, kOld, kOld, 0, 0},
        {"read-only folder behind a link", true, 0555, true, 0644, kOld, "new", 0, 0},
        {"read-only folder, longer than the file size limit", false, 0555, true, 0644, kOld, longer, 1200, -1},
    };
    const time_t kPast = 978307200;  // 2001-01-01: any time a save cannot give
    for (const Case& c : cases) {
        ScratchFolder top;
        const std::string settings = top.AddFolder("settings");
        const std::string home = c.viaLink ? top.AddFolder("dotfiles") : settings;  // holds the file
        const std::string file = home + "/save_ex.dat";
        const std::string name = settings + "/save_ex.dat";  // what the viewer saves to
        if (c.viaLink) {
            ASSERT_EQ(0, symlink(file.c_str(), name.c_str())) << c.what;
        }
        if (c.exists) {
            ASSERT_TRUE(WriteFileText(file, c.old)) << c.what;
            ASSERT_EQ(0, chmod(file.c_str(), c.fileMode)) << c.what;
            const struct timespec past[2] = {{kPast, 0}, {kPast, 0}};
            ASSERT_EQ(0, utimensat(AT_FDCWD, file.c_str(), past, 0)) << c.what;
        }
        ASSERT_EQ(0, chmod(home.c_str(), c.folderMode)) << c.what;

        int result = RunAsPlainUser(top.path, [&c, &name] {
            if (c.sizeLimit != 0) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {c.sizeLimit, c.sizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return kNotAPlainUser;
            }
            return ReplaceFileAtomically(name.c_str(), c.data.data(), static_cast<int>(c.data.size()));
        });
        EXPECT_EQ(c.result, result) << c.what << " (" << kNotAPlainUser << ": the child could not act as a plain user, "
                                    << kChildStuck << ": it did not return)";
        const std::string expected = c.result == 0 ? c.data : c.old;
        struct stat info;
        const bool present = stat(file.c_str(), &info) == 0;
        // Open the folder and the file again, so that the checks and the
        // clean-up work for any user.
        chmod(home.c_str(), 0700);
        EXPECT_EQ(c.exists, present) << c.what;
        if (present) {
            EXPECT_EQ(c.fileMode, info.st_mode & 07777) << c.what;
            // Not after a reservation that failed: ext4 marks the file as
            // written even then, though no byte changes.
            if (expected == c.old && c.sizeLimit == 0) {
                EXPECT_EQ(kPast, info.st_mtim.tv_sec) << c.what << ": the file was written";
            }
            chmod(file.c_str(), 0600);
            EXPECT_EQ(expected, ReadFileText(file)) << c.what;
        }
        if (c.viaLink) {
            ASSERT_EQ(0, lstat(name.c_str(), &info)) << c.what;
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.what << ": the link is gone";
        }
        // No temporary is left, and nothing is made where no file was.
        const std::vector<std::string> listed = c.exists || c.viaLink ? std::vector<std::string>{"save_ex.dat"}
                                                                      : std::vector<std::string>{};
        EXPECT_EQ(listed, ListFolder(settings)) << c.what;
        EXPECT_EQ(listed, ListFolder(home)) << c.what;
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
