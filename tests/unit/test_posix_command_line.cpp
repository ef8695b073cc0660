#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/frame_loop.h"
#include "app/shared_state.h"
#include "platform/posix/command_line.h"
#include "test_support.h"

namespace {

// The path with every run of '/' read as one, as Linux reads it.
std::string OneSlashEach(const std::string& path)
{
    std::string collapsed;
    for (char c : path)
        if (c != '/' || collapsed.empty() || collapsed.back() != '/') collapsed += c;
    return collapsed;
}

// `folder` + "/" + `name`, its last '/' widened into a run of '/' to 260
// bytes.
std::string WithRunBeforeName(const std::string& folder, const std::string& name)
{
    return folder + std::string(260 - folder.size() - name.size(), '/') + name;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat infoA, infoB;
    return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

class CommandLineText : public ViewerUnitTest {
protected:
    CurrentFolderKept startFolder_;
};

TEST_F(CommandLineText, UnderTheViewersRuleBecomesExactlyThePathNamed)
{
    ScratchFolder scratch;
    const std::string plain = scratch.AddFolder("plain");
    const std::string literal = scratch.AddFolder("literal");
    scratch.AddFile("plain/cat.png");
    scratch.AddFile("plain/say \"hi\".png");
    scratch.AddFile("plain/say hi.png");
    scratch.AddFile("literal/cat.png");
    scratch.AddFile("literal/\"cat.png\"");
    const std::string deep = "/home/" + std::string(260, 'd');
    const std::string name519 = std::string(510, 'n');  // "/home/me/" + it: 519 bytes

    struct Case {
        const char* what;
        std::string arguments;
        std::string startFolder;
        bool fits;
        std::string expectText;
        std::string expectPath;  // the path the viewer opens; empty: nothing
    } cases[] = {
        {"bare absolute", "/pics/cat.png", "/home/me", true, "/pics/cat.png", "/pics/cat.png"},
        {"bare relative", "pics/a b.png", "/home/me", true, "/home/me/pics/a b.png", "/home/me/pics/a b.png"},
        {"relative from the root", "cat.png", "/", true, "/cat.png", "/cat.png"},
        {"the root, under 3 bytes", "/", "/home/me", true, "///", "/"},
        {"quoted absolute", "\"/pics/cat.png\"", "/home/me", true, "/pics/cat.png", "/pics/cat.png"},
        {"quoted relative", "\"cat.png\"", plain, true, plain + "/cat.png", plain + "/cat.png"},
        {"quoted relative, deep", "\"pics/cat.png\"", deep, true, deep + "/pics/cat.png", deep + "/pics/cat.png"},
        {"a name with '\"'", "say \"hi\".png", plain, true, WithRunBeforeName(plain, "/say \"hi\".png"),
         plain + "/say \"hi\".png"},
        {"a quoted name with '\"'", "\"" + plain + "/say \"hi\".png\"", "/home/me", true,
         WithRunBeforeName(plain, "/say \"hi\".png"), plain + "/say \"hi\".png"},
        {"a name with '\"', deep", "say \"hi\".png", deep, true, deep + "/say \"hi\".png",
         deep + "/say \"hi\".png"},
        {"an existing name wrapped in '\"'", "\"cat.png\"", literal, true,
         WithRunBeforeName(literal, "/\"cat.png\""), literal + "/\"cat.png\""},
        {"a lone pair of quotes", "\"\"", "/home/me", true, "", ""},
        {"nothing", "", "/home/me", true, "", ""},
        {"no start folder", "cat.png", "", true, "", ""},
        {"519 bytes", name519, "/home/me", true, "/home/me/" + name519, "/home/me/" + name519},
        {"520 bytes", name519 + "n", "/home/me", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "left over";

        EXPECT_EQ(c.fits, FormCommandLineText(c.arguments, c.startFolder, &text));
        EXPECT_EQ(c.expectText, text);

        ResetForNextRow();
        ReadCommandLinePath(text.c_str());
        EXPECT_EQ(c.expectPath.empty() ? 0 : 1, gOpen.openRequested);
        EXPECT_EQ(c.expectPath, gOpen.openRequested ? OneSlashEach(gOpen.openPath) : std::string());
        if (c.expectPath.compare(0, scratch.path.size(), scratch.path) == 0) {
            EXPECT_TRUE(SameFile(c.expectPath, gOpen.openPath)) << gOpen.openPath;
        }
    }
}

}  // namespace
