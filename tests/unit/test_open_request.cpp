/*
 * Tests the open stage. HandleOpenRequest takes a pending request from openPath and openRequested,
 * or else one dropped path from the fake kit's queue. It classifies the path by the extension text
 * it contains and derives folderPath. It then lists the image files in that folder and loads and
 * titles the chosen one. A pending request uses up a pass without touching the drop queue, and
 * drops open one per pass, oldest first. Tests check the resulting list, the folder text, the view
 * state and the order of the recorded kit calls.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/image_load.h"
#include "app/navigation.h"
#include "app/open_request.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

class OpenRequestTest : public ViewerUnitTest {
protected:
    // As the command line or a bookmark jump asks for an open.
    void RequestOpen(const std::string& path)
    {
        // Copies at most PathBufferSize - 1 characters and raises the flag that HandleOpenRequest
        // looks for.
        snprintf(gOpen.openPath, PathBufferSize, "%s", path.c_str());
        gOpen.openRequested = 1;
    }

    // An image file in `folder` that the fake kit can decode.
    std::string AddImage(const ScratchFolder& folder, const char* name, int width = 40,
                         int height = 30)
    {
        // Creates the file on disk, so the folder listing finds it, and registers it with the fake
        // decoder as an image of the given size without alpha.
        std::string path = folder.AddFile(name);
        FakeAddImageFile(path.c_str(), FakeImageFile{width, height, KitAlphaAbsent, {}});
        return path;
    }

    std::string LastLoadedPath()
    {
        // The path of the most recent load, or an empty string when nothing was loaded.
        std::vector<FakeCall> loads = FakeCallsNamed("LoadPixelBuffer");
        return loads.empty() ? std::string() : loads.back().text;
    }
};

// Classification finds an extension text anywhere in the path, in all lower or all upper case. So
// "photo.Png" is Other, while "/a.jpg.d/readme.txt" and "photo.png.lnk" count as images. When
// several texts are present, the one the classifier tests first wins, here BMP over PNG. An image
// path keeps its folder up to the last '/'. Any other path is taken as a folder and gains a
// trailing '/', and a path with no '/' is its own folder text. A shortcut opens nothing: openPath
// is emptied and the folder becomes "/".
TEST_F(OpenRequestTest, PathClassDecidesTheFolder)
{
    struct Case {
        const char* path;
        int pathClass;
        const char* folder;
        const char* openedAfter;  // openPath after the open
    } cases[] = {
        {"/pics/b.png", PathClassPng, "/pics/", "/pics/b.png"},
        {"/pics/a.BMP", PathClassBmp, "/pics/", "/pics/a.BMP"},
        {"/pics/a.jpeg", PathClassJpeg, "/pics/", "/pics/a.jpeg"},
        {"/pics/a.JPG", PathClassJpg, "/pics/", "/pics/a.JPG"},
        {"/pics/a.JPEG", PathClassJpeg, "/pics/", "/pics/a.JPEG"},
        {"/pics/a.PNG.bmp", PathClassBmp, "/pics/", "/pics/a.PNG.bmp"},  // texts in table order
        {"/pics/photo.Png", PathClassOther, "/pics/photo.Png/", "/pics/photo.Png"},
        {"/a.jpg.d/readme.txt", PathClassJpg, "/a.jpg.d/", "/a.jpg.d/readme.txt"},
        {"/x/photo.png.lnk", PathClassPng, "/x/", "/x/photo.png.lnk"},  // not followed
        {"/pics", PathClassOther, "/pics/", "/pics"},
        {"/pics/", PathClassOther, "/pics//", "/pics/"},
        {"/", PathClassOther, "//", "/"},
        {"b.png", PathClassPng, "b.png", "b.png"},  // no '/': the whole path
        {"/x/pic.lnk", PathClassShortcut, "/", ""},  // a link that cannot be followed
        {"/x/old.lnk.d", PathClassShortcut, "/", ""},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        RequestOpen(c.path);
        // Classified before the open, while openPath still holds the request.
        EXPECT_EQ(c.pathClass, ClassifyOpenPath()) << c.path;

        HandleOpenRequest();

        EXPECT_EQ(0, gOpen.openRequested) << c.path;
        EXPECT_STREQ(c.folder, gOpen.folderPath) << c.path;
        EXPECT_STREQ(c.openedAfter, gOpen.openPath) << c.path;
    }
}

// The folder text needs room for the added '/' and a terminator. A path of PathBufferSize - 2
// characters becomes a folder of PathBufferSize - 1. One character longer does not fit, so
// folderPath is left empty. The list ends empty in both rows, the first because no such folder
// exists.
TEST_F(OpenRequestTest, FolderThatDoesNotFitListsNothing)
{
    struct Case {
        int length;         // of the opened folder path
        int folderLength;   // of folderPath afterwards
    } cases[] = {
        {PathBufferSize - 2, PathBufferSize - 1},  // room for the '/'
        {PathBufferSize - 1, 0},                   // none: nothing is listed
    };
    for (const Case& c : cases) {
        // A leading '/' plus length - 1 letters, so the path is exactly length characters long.
        std::string path = "/" + std::string(c.length - 1, 'a');
        gFiles.count = 3;
        RequestOpen(path);

        HandleOpenRequest();

        EXPECT_EQ(c.folderLength, static_cast<int>(strlen(gOpen.folderPath))) << c.length;
        if (c.folderLength > 0) {
            EXPECT_EQ(path + "/", gOpen.folderPath);
        }
        EXPECT_EQ(0, gFiles.count);
    }
}

// Only the three image files are listed, notes.txt is left out, and b.png lands at index 1 between
// a and c. The load reads b's path, its 100-pixel width reaches gImage, and the title is the name
// without its folder or extension.
TEST_F(OpenRequestTest, OpensTheNamedImageWithItsFolder)
{
    ScratchFolder folder;
    AddImage(folder, "a.png");
    std::string b = AddImage(folder, "b.png", 100, 50);
    AddImage(folder, "c.jpg");
    folder.AddFile("notes.txt");
    RequestOpen(b);

    HandleOpenRequest();

    EXPECT_EQ(0, gOpen.openRequested);
    EXPECT_EQ(3, gFiles.count);
    EXPECT_EQ(1, gFiles.currentIndex);
    EXPECT_EQ(b, LastLoadedPath());
    EXPECT_EQ(100, gImage.imageW);
    EXPECT_EQ("b", FakeWindowTitle());
    // The title is set after the load.
    std::vector<std::string> names = FakeCallNames();
    auto load = std::find(names.begin(), names.end(), "LoadPixelBuffer");
    auto title = std::find(names.begin(), names.end(), "SetWindowTitle");
    EXPECT_LT(load, title);
}

// The open, a bookmark jump's included, brings the marker up to date after a
// load that decoded the file; a file that cannot be decoded leaves it as it was.
TEST_F(OpenRequestTest, OpenUpdatesTheMarkerWhenTheImageDecodes)
{
    for (bool decodes : {true, false}) {
        ResetForNextRow();
        ScratchFolder folder;
        std::string path = decodes ? AddImage(folder, "a.png") : folder.AddFile("a.png");
        // Written straight into the slot, without a flag refresh, so the flags become 1 only if
        // the open recomputes them. It does that only after a successful decode, and a file that
        // does not decode is still listed by its extension.
        CopyTextBounded(gSettings.pathSlots[BookmarkSlot], PathBufferSize, path.c_str());
        RequestOpen(path);

        HandleOpenRequest();

        ASSERT_EQ(1, gFiles.count) << decodes;
        EXPECT_EQ(decodes ? 1 : 0, gNav.bookmarkSet) << decodes;
        EXPECT_EQ(decodes ? 1 : 0, gNav.currentIsBookmark) << decodes;
    }
}

// A dropped folder opens the first entry of its list. a.bmp, though created after b.png, is index
// 0, and the folder text gains a trailing '/'.
TEST_F(OpenRequestTest, DroppedFolderOpensItsFirstImage)
{
    ScratchFolder folder;
    AddImage(folder, "b.png");
    std::string a = AddImage(folder, "a.bmp");
    FakeQueueDrop(folder.path.c_str());

    HandleOpenRequest();

    EXPECT_EQ(folder.path + "/", gOpen.folderPath);
    EXPECT_EQ(0, gFiles.currentIndex);
    EXPECT_EQ(a, LastLoadedPath());
    EXPECT_EQ("a", FakeWindowTitle());
}

// Each pass takes one drop, in the order queued rather than by name (c, a, b). Once the queue is
// empty, a pass only asks for the drop count and leaves the title as it was.
TEST_F(OpenRequestTest, DropsOpenOnePerPassOldestFirst)
{
    ScratchFolder folder;
    std::string dropped[] = {AddImage(folder, "c.png"), AddImage(folder, "a.png"),
                             AddImage(folder, "b.png")};
    for (const std::string& path : dropped) FakeQueueDrop(path.c_str());
    const char* titles[] = {"c", "a", "b"};

    for (int pass = 0; pass < 3; pass++) {
        HandleOpenRequest();
        EXPECT_EQ(dropped[pass], LastLoadedPath()) << "pass " << pass;
        EXPECT_EQ(titles[pass], FakeWindowTitle()) << "pass " << pass;
    }

    FakeClearCalls();
    HandleOpenRequest();
    EXPECT_EQ(std::vector<std::string>{"CountDroppedFiles"}, FakeCallNames());
    EXPECT_EQ("b", FakeWindowTitle());
}

// With both a request and a drop waiting, the first pass opens the request and never queries the
// drop queue. The drop opens on the next pass.
TEST_F(OpenRequestTest, PendingRequestDelaysTheDropsByOnePass)
{
    ScratchFolder folder;
    std::string requested = AddImage(folder, "bookmark.png");
    std::string dropped = AddImage(folder, "dropped.png");
    RequestOpen(requested);
    FakeQueueDrop(dropped.c_str());

    HandleOpenRequest();
    EXPECT_EQ(requested, LastLoadedPath());
    EXPECT_TRUE(FakeCallsNamed("CountDroppedFiles").empty());
    EXPECT_TRUE(FakeCallsNamed("TakeDroppedFilePath").empty());

    HandleOpenRequest();
    EXPECT_EQ(dropped, LastLoadedPath());
    EXPECT_EQ("dropped", FakeWindowTitle());
}

// Opening recentres the view by zeroing panX and panY but keeps zoom, turns and flip.
TEST_F(OpenRequestTest, OpenKeepsZoomTurnsAndFlipButCentres)
{
    ScratchFolder folder;
    FakeQueueDrop(AddImage(folder, "a.png").c_str());
    gView.zoom = 5.0f;
    gView.quarterTurns = 1;
    gView.flip = 1;
    gView.panX = 30;
    gView.panY = -20;

    HandleOpenRequest();

    EXPECT_FLOAT_EQ(5.0f, gView.zoom);
    EXPECT_EQ(1, gView.quarterTurns);
    EXPECT_EQ(1, gView.flip);
    EXPECT_EQ(0, gView.panX);
    EXPECT_EQ(0, gView.panY);
}

// With no request and no drops, the pass only asks the kit for the drop count and changes nothing
// else.
TEST_F(OpenRequestTest, NothingToOpenChangesNothing)
{
    snprintf(gOpen.openPath, PathBufferSize, "/x/y.png");
    snprintf(gOpen.folderPath, PathBufferSize, "/x/");
    gFiles.count = 2;
    gFiles.currentIndex = 1;

    HandleOpenRequest();

    EXPECT_STREQ("/x/y.png", gOpen.openPath);
    EXPECT_STREQ("/x/", gOpen.folderPath);
    EXPECT_EQ(2, gFiles.count);
    EXPECT_EQ(1, gFiles.currentIndex);
    EXPECT_EQ(std::vector<std::string>{"CountDroppedFiles"}, FakeCallNames());
}

// Opening a folder with no images empties the list but keeps the shown image. The drawable handle
// stays the same, nothing is loaded and the fake still counts two live handles. The title and
// shownName stay those of b.png.
TEST_F(OpenRequestTest, EmptyListKeepsTheImageAndItsTitle)
{
    ScratchFolder folder;
    std::string shown = AddImage(folder, "b.png");
    AddImage(folder, "a.png");
    RequestOpen(shown);
    HandleOpenRequest();
    KitHandle image = gImage.drawableImage;
    // -1 marks no image, and the first open must have produced one.
    ASSERT_NE(-1, image);

    FakeQueueDrop(folder.AddFolder("empty").c_str());
    FakeClearCalls();
    HandleOpenRequest();

    EXPECT_EQ(0, gFiles.count);
    EXPECT_EQ(0, gFiles.currentIndex);
    EXPECT_EQ(image, gImage.drawableImage);
    EXPECT_EQ(2, FakeLiveHandleCount());
    EXPECT_TRUE(FakeCallsNamed("LoadPixelBuffer").empty());
    EXPECT_EQ("b", FakeWindowTitle());
    EXPECT_STREQ("b", gFiles.shownName);
}

}  // namespace
