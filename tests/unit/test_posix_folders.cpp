// The folders the viewer finds on Linux: the configuration folder from the
// environment, folder creation and the program's own folder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/shell.h"
#include "test_support.h"

namespace {

bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Sets XDG_CONFIG_HOME and HOME for one test and puts them back afterwards.
class AppDataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedConfig = Saved("XDG_CONFIG_HOME");
        savedHome = Saved("HOME");
    }
    void TearDown() override
    {
        Restore("XDG_CONFIG_HOME", savedConfig);
        Restore("HOME", savedHome);
    }
    static std::optional<std::string> Saved(const char* name)
    {
        const char* value = getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    std::optional<std::string> savedConfig, savedHome;
    ScratchFolder folder;
};

TEST_F(AppDataFolderTest, FollowsTheEnvironment)
{
    const std::string home = folder / "home";
    ASSERT_EQ(0, mkdir(home.c_str(), 0755));
    struct Case {
        const char* what;
        std::optional<std::string> config, home;
        int result;
        std::string expected;
    };
    const Case cases[] = {
        {"absolute XDG_CONFIG_HOME", folder / "xdg", home, 0, folder / "xdg"},
        {"relative XDG_CONFIG_HOME is ignored", std::string("rel/config"), home, 0, home + "/.config"},
        {"empty XDG_CONFIG_HOME is ignored", std::string(""), home, 0, home + "/.config"},
        {"XDG_CONFIG_HOME unset", std::nullopt, home, 0, home + "/.config"},
        {"neither set", std::nullopt, std::nullopt, -1, ""},
        {"relative HOME", std::nullopt, std::string("home"), -1, ""},
    };
    for (const Case& c : cases) {
        Restore("XDG_CONFIG_HOME", c.config);
        Restore("HOME", c.home);
        char result[520];
        memset(result, 'X', sizeof result);
        EXPECT_EQ(c.result, GetAppDataFolder(result, sizeof result)) << c.what;
        EXPECT_EQ(c.expected, std::string(result)) << c.what;
        // The settings folders are made inside it, so it must exist.
        if (c.result == 0) {
            EXPECT_TRUE(IsFolder(c.expected)) << c.what;
        }
    }
}

TEST_F(AppDataFolderTest, FolderThatDoesNotFitGivesNothing)
{
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const std::string expected = folder / "config";
    char exact[600];
    EXPECT_EQ(0, GetAppDataFolder(exact, static_cast<int>(expected.size() + 1)));
    EXPECT_EQ(expected, std::string(exact));

    char small[600];
    memset(small, 'X', sizeof small);
    EXPECT_EQ(-1, GetAppDataFolder(small, static_cast<int>(expected.size())));
    EXPECT_EQ('\0', small[0]);
    EXPECT_EQ('X', small[expected.size()]);
}

TEST(MakeFolder, CreatesOneLevelOnly)
{
    ScratchFolder folder;
    EXPECT_EQ(0, MakeFolder((folder / "Brillast").c_str()));
    EXPECT_TRUE(IsFolder(folder / "Brillast"));
    EXPECT_EQ(-1, MakeFolder((folder / "Brillast").c_str()));          // exists already
    EXPECT_EQ(-1, MakeFolder((folder / "missing/Pixavel").c_str()));   // no parent
    EXPECT_FALSE(IsFolder(folder / "missing"));
}

TEST(GetProgramFolder, IsTheFolderOfTheRunningProgram)
{
    char programFolder[4096];
    ASSERT_EQ(0, GetProgramFolder(programFolder, sizeof programFolder));
    std::string folder = programFolder;
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder[0]);
    EXPECT_NE('/', folder.back());
    EXPECT_EQ(0, access((folder + "/unit_tests").c_str(), X_OK));

    char small[4];
    EXPECT_EQ(-1, GetProgramFolder(small, sizeof small));
    EXPECT_EQ('\0', small[0]);
}

}  // namespace
