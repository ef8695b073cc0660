/*
 * Tests the viewer's navigation stage, which steps through the listed files on an arrow key or a
 * press in either half of the window, keeps a bookmark through a marker at the top left and a jump
 * strip at the top right, and draws the side controls and the bookmark label. The fixture lays out
 * a 1000 by 600 window with 200-pixel side zones and five entries, a.png to e.png, with c.png
 * current. The pointer is shown at (900, 300) and no press is under way. Frame runs
 * ReadNavigationInput and then HandleNavigation, and each test inspects the shared globals and the
 * calls the fake kit recorded.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/file_list.h"
#include "app/frame_loop.h"
#include "app/mouse_input.h"
#include "app/navigation.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/fake/fake_kit.h"
#include "test_support.h"

namespace {

// Three distinct colours, so the colour argument of each recorded draw call shows which one was
// used.
const ColorValue White = 0xFFFFFF, Black = 0x000000, Red = 0xFF0000;

class Navigation : public ViewerUnitTest {
protected:
    // The baseline each test starts from. A leftCounter of -5 is the idle value the cases use, and
    // they set 16 for a press under way.
    void SetUpState() override
    {
        SetWindowGeometry(1000, 600);
        gLayout.sideZoneWidth = 200;
        gLayout.pointerInSideZone = 1;
        gDraw.colorWhite = White;
        gDraw.colorBlack = Black;
        gDraw.colorRed = Red;
        gDraw.overlayFont = 3;
        // Index 2 is current, so one step either way stays inside the list.
        SetList(5, 2);
        gMouse.lockoutTimer = 0;
        gMouse.pointerShown = 1;
        gMouse.leftCounter = -5;
        gMouse.mouseX = 900;
        gMouse.mouseY = 300;
    }

    // Fills the first count entries as "/pics/<letter>.png" from 'a' and sets shownName to the
    // current entry's letter; count is taken to fit the entries array.
    void SetList(int count, int current)
    {
        gFiles.count = count;
        gFiles.currentIndex = current;
        for (int i = 0; i < count; i++) snprintf(gFiles.entries[i], PathBufferSize, "/pics/%c.png", 'a' + i);
        snprintf(gFiles.shownName, PathBufferSize, "%c", 'a' + current);
    }

    // Zeroes the whole slot before copying, so no old bytes remain past the new terminator, then
    // recomputes bookmarkSet and currentIsBookmark from it. The text must be shorter than
    // PathBufferSize for the strcpy.
    void SetBookmark(const char* text)
    {
        memset(Bookmark(), 0, PathBufferSize);
        strcpy(Bookmark(), text);
        RefreshBookmarkFlags();
    }
    // The settings path slot that holds the bookmark; tests read and write it directly.
    char* Bookmark() { return gSettings.pathSlots[BookmarkSlot]; }

    // A file that exists, for a bookmark that still opens.
    std::string MakeTempFile()
    {
        // The scratch folder puts the file on disk, so a jump to this path finds it; the check
        // stops a test from running on without it.
        std::string file = scratch_.AddFile("bookmark");
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        return file;
    }

    // Sets both arrows at once in the fake kit, 1 for down and 0 for up.
    void Keys(int left, int right)
    {
        FakeSetKeyDown(KitKeyLeftArrow, left);
        FakeSetKeyDown(KitKeyRightArrow, right);
    }

    // Reads input first, so HandleNavigation acts on this frame's keys and press.
    void Frame()
    {
        ReadNavigationInput();
        HandleNavigation();
    }

    ScratchFolder scratch_;
};

TEST_F(Navigation, StepDirectionAndRing)
{
    // Each row gives the key states, the press counter, the pointer x, the list size, the start
    // index and the index expected after one frame. The halves split at 1000 / 2 = 500, so 499
    // goes back and 500 goes forward, and with both keys down the left one wins.
    struct Case {
        int left, right, leftCounter, mouseX;
        int count, start, expected;
    } cases[] = {
        {0, 1, -5, 100, 5, 2, 3},   // the right key goes forward wherever the pointer is
        {1, 0, -5, 900, 5, 2, 1},   // the left key goes back
        {1, 1, -5, 900, 5, 2, 1},   // both keys: back
        {0, 0, 16, 100, 5, 2, 1},   // a press in the left half goes back
        {0, 0, 16, 900, 5, 2, 3},   // in the right half forward
        {0, 0, 16, 499, 5, 2, 1},
        {0, 0, 16, 500, 5, 2, 3},   // on the centre: forward
        {1, 0, -5, 900, 5, 0, 4},   // from the first back to the last
        {0, 1, -5, 900, 5, 4, 0},   // from the last on to the first
        {0, 1, -5, 900, 1, 0, 0},   // a single entry: itself again
        {1, 0, -5, 900, 1, 0, 0},
        {0, 0, 16, 100, 2, 0, 1},
    };
    // Every row steps, so each one also checks that the step puts zoom, turns and flip back to
    // 1.0, 0 and 0.
    for (const Case& c : cases) {
        ResetForNextRow();
        SetList(c.count, c.start);
        Keys(c.left, c.right);
        gMouse.leftCounter = c.leftCounter;
        gMouse.mouseX = c.mouseX;
        // Non-default view values, so the checks below can see that the step resets them.
        gView.zoom = 0.5f;
        gView.quarterTurns = 3;
        gView.flip = 1;
        Frame();
        std::string what = "keys " + std::to_string(c.left) + std::to_string(c.right) + " x " +
                           std::to_string(c.mouseX) + " from " + std::to_string(c.start);
        EXPECT_EQ(c.expected, gFiles.currentIndex) << what;
        EXPECT_EQ(1.0f, gView.zoom) << what;
        EXPECT_EQ(0, gView.quarterTurns) << what;
        EXPECT_EQ(0, gView.flip) << what;
    }
}

// Arrow keys ignore the conditions a click needs. The pointer is hidden and outside the side zones
// and the image is enlarged four times, yet the right arrow still steps from 2 to 3 and resets
// zoom to 1.
TEST_F(Navigation, ArrowKeyStepsWhereverThePointerIsAndHowEverEnlarged)
{
    gLayout.pointerInSideZone = 0;
    gMouse.pointerShown = 0;
    gView.zoom = 4.0f;
    Keys(0, 1);
    Frame();
    EXPECT_EQ(3, gFiles.currentIndex);
    EXPECT_EQ(1.0f, gView.zoom);
}

// After a step the lockout is set from how long the press has lasted. Up to 400 gives 210, up to
// 800 gives 185, up to 1200 gives 160 and beyond that 135, so 25 less per band with inclusive
// upper bounds (400 gives 210, 401 gives 185). The rows with the right arrow down show that a key
// step uses the same table and that a leftCounter of -1 falls in the first band.
TEST_F(Navigation, RepeatDelayFollowsTheHoldTime)
{
    struct Case {
        int leftCounter, arrow, expected;
    } cases[] = {
        {-1, 1, 210}, {16, 0, 210}, {400, 0, 210},  {401, 0, 185},  {800, 0, 185},
        {801, 0, 160}, {1200, 0, 160}, {1201, 0, 135}, {5000, 1, 135},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        Keys(0, c.arrow);
        gMouse.leftCounter = c.leftCounter;
        Frame();
        EXPECT_EQ(3, gFiles.currentIndex) << c.leftCounter;
        EXPECT_EQ(c.expected, gMouse.lockoutTimer) << c.leftCounter;
    }
}

// Any nonzero lockout, -1 included, blocks everything: no step, no marker toggle and no jump. The
// lockout itself is left as it was, so Frame does not count it down. Each row presses at the
// marker at (10, 10) and then in the jump strip at (900, 10).
TEST_F(Navigation, NothingActsDuringALockout)
{
    for (int lockout : {-1, 1, 300}) {
        for (int arrow : {0, 1}) {
            ResetForNextRow();
            // A list entry that does not exist on disk: a jump that ran would find it missing and
            // clear it, so its survival shows that no jump was tried.
            SetBookmark("/pics/a.png");
            Keys(0, arrow);
            gMouse.lockoutTimer = lockout;
            gMouse.leftCounter = 16;
            for (int x : {10, 900}) {
                gMouse.mouseX = x;
                gMouse.mouseY = 10;  // the marker, then the jump strip
                Frame();
            }
            EXPECT_EQ(2, gFiles.currentIndex);
            EXPECT_EQ(lockout, gMouse.lockoutTimer);
            EXPECT_STREQ("/pics/a.png", Bookmark());
            EXPECT_EQ(0, gOpen.openRequested);
        }
    }
}

// A press steps only when the pointer is shown, lies in a side zone and the zoom is at most 1.01,
// which the float 1.02f exceeds. Where it steps, msSinceLeftDown jumps to 1000 and the controls
// are drawn between a pair of SetBlend calls. Otherwise msSinceLeftDown keeps its 50 and nothing
// is drawn.
TEST_F(Navigation, ClickStepsOnlyWhenShownInASideZoneAndNotEnlarged)
{
    struct Case {
        int shown, inSideZone;
        float zoom;
        int steps;
    } cases[] = {
        {1, 1, 1.0f, 1}, {1, 1, 1.01f, 1},  // the float 1.01 lies below the double
        {1, 1, 1.02f, 0}, {0, 1, 1.0f, 0}, {1, 0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        gMouse.pointerShown = c.shown;
        gLayout.pointerInSideZone = c.inSideZone;
        gView.zoom = c.zoom;
        gMouse.leftCounter = 16;
        // 50 since the last left press stands for a recent click, which a step has to push out of
        // double-click range.
        gMouse.msSinceLeftDown = 50;
        Frame();
        std::string what = std::to_string(c.shown) + std::to_string(c.inSideZone) + " " + std::to_string(c.zoom);
        EXPECT_EQ(c.steps ? 3 : 2, gFiles.currentIndex) << what;
        // Where navigation applies the next press is never a double click.
        EXPECT_EQ(c.steps ? 1000 : 50, gMouse.msSinceLeftDown) << what;
        EXPECT_EQ(c.steps ? 2u : 0u, FakeCallsNamed("SetBlend").size()) << what;  // the controls drawn
    }
}

// Hovering is enough. With navigation applying, the frame raises msSinceLeftDown from 50, so the
// following press is not a double click. Without it the 50 stays and UpdateMouseInput reports a
// double click. A leftCounter of -3 keeps the button up during the hover frame.
TEST_F(Navigation, PressAfterNavigatingIsNoDoubleClick)
{
    for (int applies : {0, 1}) {
        ResetForNextRow();
        gLayout.pointerInSideZone = applies;
        gMouse.msSinceLeftDown = 50;
        gMouse.leftCounter = -3;
        gFramePacing.frameMs = 16;
        Frame();  // hovering: navigation applies or not
        FakeSetMouseButtons(KitButtonLeft);
        UpdateMouseInput();
        EXPECT_EQ(applies ? 0 : 1, gMouse.doubleClick) << applies;
    }
}

// The marker answers presses with both x and y from 1 to 21, and 0 or 22 on either axis falls
// outside. With no bookmark, a press inside stores the current entry, sets both flags, starts a
// 300 lockout and does not step. A press just outside is an ordinary left-half press and steps
// back from 2 to 1.
TEST_F(Navigation, MarkerToggleAndItsBounds)
{
    struct Case {
        int x, y, toggles;
    } cases[] = {
        {1, 1, 1}, {21, 21, 1}, {10, 10, 1}, {0, 10, 0}, {22, 10, 0}, {10, 0, 0}, {10, 22, 0},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        gMouse.leftCounter = 16;
        gMouse.mouseX = c.x;
        gMouse.mouseY = c.y;
        Frame();
        std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
        if (c.toggles) {
            EXPECT_STREQ("/pics/c.png", Bookmark()) << what;
            EXPECT_EQ(1, gNav.bookmarkSet);
            EXPECT_EQ(1, gNav.currentIsBookmark);
            EXPECT_EQ(300, gMouse.lockoutTimer) << what;
            EXPECT_EQ(2, gFiles.currentIndex) << "a marker press never steps";
        } else {
            EXPECT_STREQ("", Bookmark()) << what;
            EXPECT_EQ(1, gFiles.currentIndex) << what;  // an ordinary press on the left
        }
    }
}

// When the current entry is the bookmark, the marker clears it, zeroing all PathBufferSize bytes
// and not only the text, and drops both flags.
TEST_F(Navigation, MarkerClearsTheCurrentBookmarkWhole)
{
    SetBookmark("/pics/c.png");
    memset(Bookmark() + 100, 'x', 20);  // bytes past the text go as well
    ASSERT_EQ(1, gNav.currentIsBookmark);
    gMouse.leftCounter = 16;
    gMouse.mouseX = 5;
    gMouse.mouseY = 5;
    Frame();
    for (int i = 0; i < PathBufferSize; i++) ASSERT_EQ(0, Bookmark()[i]) << i;
    EXPECT_EQ(0, gNav.bookmarkSet);
    EXPECT_EQ(0, gNav.currentIsBookmark);
}

// A bookmark under three characters counts as none. A press in the jump strip at (950, 10) falls
// back to a right-half step from 2 to 3 with no open. Once the lockout is cleared, a marker press
// stores the entry now current, d.png.
TEST_F(Navigation, ShortBookmarkCountsAsNone)
{
    for (const char* text : {"", "a", "ab"}) {
        ResetForNextRow();
        SetBookmark(text);
        EXPECT_EQ(0, gNav.bookmarkSet) << text;
        gMouse.leftCounter = 16;
        gMouse.mouseX = 950;  // the jump strip steps instead
        gMouse.mouseY = 10;
        Frame();
        EXPECT_EQ(3, gFiles.currentIndex) << text;
        EXPECT_EQ(0, gOpen.openRequested) << text;
        // The step set a lockout; clearing it lets the next frame act.
        gMouse.lockoutTimer = 0;
        gMouse.mouseX = 10;  // the marker replaces it
        Frame();
        EXPECT_STREQ("/pics/d.png", Bookmark()) << text;
    }
}

// bookmarkSet needs at least three characters. currentIsBookmark needs an exact match with the
// current entry, so neither a shorter prefix nor a longer text with the same start counts.
TEST_F(Navigation, BookmarkFlags)
{
    struct Case {
        const char* bookmark;
        int set, current;
    } cases[] = {
        {"", 0, 0},         {"ab", 0, 0},           {"abc", 1, 0},
        {"/pics/c.png", 1, 1}, {"/pics/c.pn", 1, 0}, {"/pics/c.png2", 1, 0},  // the NUL counts too
    };
    for (const Case& c : cases) {
        SetBookmark(c.bookmark);
        EXPECT_EQ(c.set, gNav.bookmarkSet) << c.bookmark;
        EXPECT_EQ(c.current, gNav.currentIsBookmark) << c.bookmark;
    }
}

// A slot filled to its last byte with no terminator counts as no bookmark. The flags stay clear,
// the label is not drawn even on a drawn frame, and a marker press overwrites the slot with the
// current path as it would an empty one.
TEST_F(Navigation, BookmarkSlotWithoutATerminatorIsNeverReadPast)
{
    // Slot 11 starts with a NUL: a reader that ran past slot 10 would find a
    // 520-byte text there and take it for a bookmark.
    memset(gSettings.pathSlots[BookmarkSlot], 'x', PathBufferSize);
    memset(gSettings.pathSlots[BookmarkSlot + 1], 0, PathBufferSize);
    RefreshBookmarkFlags();
    EXPECT_EQ(0, gNav.bookmarkSet);
    gFramePacing.drawThisFrame = 1;
    DrawBookmarkLabel();
    EXPECT_TRUE(FakeCallsNamed("DrawTextFormatted").empty());
    gMouse.leftCounter = 16;
    gMouse.mouseX = 10;
    gMouse.mouseY = 10;
    Frame();
    EXPECT_STREQ("/pics/c.png", Bookmark());
}

// The jump strip takes x from 801 to 999 and y from 1 to 21. A press inside with an openable
// bookmark passes the path to the open stage through openPath and openRequested, starts a 300
// lockout and does not step. Presses on the edges are ordinary right-half presses and step from 2
// to 3. The bookmark itself stays untouched throughout.
TEST_F(Navigation, JumpStripOpensTheBookmark)
{
    std::string file = MakeTempFile();
    SetBookmark(file.c_str());
    struct Case {
        int x, y, jumps;
    } cases[] = {
        {801, 1, 1}, {999, 21, 1}, {800, 10, 0}, {1000, 10, 0}, {900, 0, 0}, {900, 22, 0},
    };
    for (const Case& c : cases) {
        // Each row resets only the fields it changes, which keeps the bookmark set once above.
        gFiles.currentIndex = 2;
        gOpen.openRequested = 0;
        memset(gOpen.openPath, 0, PathBufferSize);
        gMouse.lockoutTimer = 0;
        gMouse.leftCounter = 16;
        gMouse.mouseX = c.x;
        gMouse.mouseY = c.y;
        Frame();
        std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(c.jumps, gOpen.openRequested) << what;
        if (c.jumps) {
            EXPECT_EQ(file, gOpen.openPath) << what;
            EXPECT_EQ(300, gMouse.lockoutTimer) << what;
            EXPECT_EQ(2, gFiles.currentIndex) << "a jump never steps";
        } else {
            EXPECT_EQ(3, gFiles.currentIndex) << what;
        }
    }
    EXPECT_EQ(file, Bookmark());
}

// A jump to a bookmark whose file is gone opens nothing and clears the slot whole along with
// bookmarkSet. The 300 lockout is still started.
TEST_F(Navigation, JumpToAMissingFileClearsTheBookmark)
{
    std::string file = MakeTempFile();
    SetBookmark(file.c_str());
    // The bookmark now names a file that no longer exists.
    unlink(file.c_str());
    SetList(0, 0);  // the jump works with an empty list as well
    gMouse.leftCounter = 16;
    gMouse.mouseX = 950;
    gMouse.mouseY = 10;
    Frame();
    EXPECT_EQ(0, gOpen.openRequested);
    for (int i = 0; i < PathBufferSize; i++) ASSERT_EQ(0, Bookmark()[i]) << i;
    EXPECT_EQ(0, gNav.bookmarkSet);
    EXPECT_EQ(300, gMouse.lockoutTimer);
}

// The step brings the marker up to date after a load that decoded the file;
// an entry that cannot be decoded leaves the marker as it was.
TEST_F(Navigation, StepUpdatesTheMarkerWhenTheImageDecodes)
{
    // Each row steps from c.png to d.png with the bookmark on one of them. currentIsBookmark
    // changes only if d.png decodes, whether the step leads onto the bookmark or away from it.
    struct Case {
        const char* bookmark;
        bool decodes;
        int currentAfter;
    } cases[] = {
        {"/pics/d.png", true, 1},   // on to the bookmark
        {"/pics/d.png", false, 0},
        {"/pics/c.png", true, 0},   // away from it
        {"/pics/c.png", false, 1},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        SetBookmark(c.bookmark);
        // Registering the path with the fake decoder is what lets the load succeed; without it the
        // load of d.png fails.
        if (c.decodes) FakeAddImageFile("/pics/d.png", FakeImageFile{8, 8, 0, {}});
        Keys(0, 1);  // from c.png on to d.png
        Frame();
        std::string what = std::string(c.bookmark) + (c.decodes ? " decodes" : " does not decode");
        ASSERT_EQ(3, gFiles.currentIndex) << what;
        EXPECT_EQ(c.currentAfter, gNav.currentIsBookmark) << what;
    }
}

// With no entries, neither the arrow nor the marker does anything. The index stays 0, no lockout
// starts and the bookmark stays empty. The only kit calls are the two key reads and the SetBlend
// pair.
TEST_F(Navigation, EmptyListNeitherStepsNorDraws)
{
    SetList(0, 0);
    Keys(0, 1);
    gMouse.leftCounter = 16;
    gMouse.mouseX = 10;
    gMouse.mouseY = 10;
    Frame();
    EXPECT_EQ(0, gFiles.currentIndex);
    EXPECT_EQ(0, gMouse.lockoutTimer);
    EXPECT_STREQ("", Bookmark());
    EXPECT_EQ((std::vector<std::string>{"IsKeyDown", "IsKeyDown", "SetBlend", "SetBlend"}), FakeCallNames());
}

// Draws the controls for the first entry and for the last, with the last set as the bookmark. The
// recorded order is fixed: a blend to 200, then two marker circles plus a red one when the current
// entry is the bookmark. Next come the name, the place text measured and then drawn, and two
// triangles for each side arrow. A blend back to 255 ends it.
TEST_F(Navigation, ControlsShowNamePlaceMarkerAndArrows)
{
    struct Case {
        int count, current, isBookmark;
        const char* place;
    } cases[] = {
        {5, 0, 0, "(1/5)"}, {5, 4, 1, "(5/5)"},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        SetList(c.count, c.current);
        if (c.isBookmark) SetBookmark(gFiles.entries[c.current]);
        // Gives the place text a known width, so its right-aligned x is 1000 - 35.
        FakeSetTextWidth(c.place, 35);
        gFramePacing.drawThisFrame = 1;
        DrawNavigationControls();
        std::vector<std::string> expectedOrder = {"SetBlend", "DrawCircle", "DrawCircle"};
        if (c.isBookmark) expectedOrder.push_back("DrawCircle");
        for (const char* name : {"DrawTextFormatted", "MeasureTextFormatted", "DrawTextFormatted",
                                 "DrawTriangleSmooth", "DrawTriangleSmooth", "DrawTriangleSmooth",
                                 "DrawTriangleSmooth", "SetBlend"})
            expectedOrder.push_back(name);
        EXPECT_EQ(expectedOrder, FakeCallNames());

        auto blends = FakeCallsNamed("SetBlend");
        EXPECT_EQ((std::vector<double>{KitBlendPremultiplied, 200}), blends[0].args);
        EXPECT_EQ((std::vector<double>{KitBlendPremultiplied, 255}), blends[1].args);
        auto circles = FakeCallsNamed("DrawCircle");
        EXPECT_EQ((std::vector<double>{10, 10, 7, double(Black), 0, 4}), circles[0].args);
        EXPECT_EQ((std::vector<double>{10, 10, 7, double(White), 0, 2}), circles[1].args);
        if (c.isBookmark) {
            EXPECT_EQ((std::vector<double>{10, 10, 7, double(Red), 1, 1}), circles[2].args);
        }
        auto texts = FakeCallsNamed("DrawTextFormatted");
        EXPECT_EQ(std::string(1, char('a' + c.current)), texts[0].text);
        EXPECT_EQ((std::vector<double>{23, 0, double(White), 3}), texts[0].args);
        EXPECT_EQ(c.place, texts[1].text);
        // The place text is right-aligned and sits one 22-pixel row above the bottom, at 600 - 22.
        EXPECT_EQ((std::vector<double>{1000 - 35, 600 - 22, double(White), 3}), texts[1].args);
        auto triangles = FakeCallsNamed("DrawTriangleSmooth");
        // Arrow tips sit 0.2 of the 200-pixel side zone in from each edge, at 40 and 960.
        EXPECT_EQ(0 + 0.2 * 200, triangles[0].args[0]);    // the left arrow's tip
        EXPECT_EQ(1000 - 0.2 * 200, triangles[2].args[0]); // the right arrow's tip
    }
}

// An arrow step with the pointer outside the side zones draws only the blend pair. With the
// pointer inside but drawThisFrame at 0, the step still happens (3 to 4) and nothing is drawn.
TEST_F(Navigation, ControlsNeedThePointerInASideZone)
{
    // The drawing calls among the recorded ones (the step's load aside).
    auto drawingCalls = [] {
        // Keeps the recorded calls whose names start with "Draw", plus SetBlend.
        std::vector<std::string> drawing;
        for (const std::string& name : FakeCallNames())
            if (name.rfind("Draw", 0) == 0 || name == "SetBlend") drawing.push_back(name);
        return drawing;
    };
    // An arrow key held with the pointer elsewhere steps but draws nothing
    // besides the blend pair; an undrawn frame draws nothing at all.
    gLayout.pointerInSideZone = 0;
    Keys(0, 1);
    Frame();
    EXPECT_EQ((std::vector<std::string>{"SetBlend", "SetBlend"}), drawingCalls());
    FakeClearCalls();
    gFramePacing.drawThisFrame = 0;
    gLayout.pointerInSideZone = 1;
    // The first step set a lockout; clearing it lets the second frame step too.
    gMouse.lockoutTimer = 0;
    Frame();
    EXPECT_EQ(4, gFiles.currentIndex);
    EXPECT_TRUE(drawingCalls().empty());
}

// With a 193-pixel side zone, the tip lies 0.2 of it from x (38.6) and the base 0.42 of it
// (81.06). The top and bottom lie 0.22 of it from y, giving 300 - 42.46 and 300 + 42.46. Direction
// -1 mirrors this from x = 965, giving 926.4 and 883.94. Both triangles share the geometry: the
// first is white and the second black, and they also differ in the eighth argument.
TEST_F(Navigation, SideArrowTriangles)
{
    gLayout.sideZoneWidth = 193;
    struct Case {
        int x, y, direction;
        float tipX, baseX, top, bottom;
    } cases[] = {
        {0, 300, 1, 38.6f, 81.06f, 257.54f, 342.46f},
        {965, 300, -1, 926.4f, 883.94f, 257.54f, 342.46f},
    };
    for (const Case& c : cases) {
        FakeClearCalls();
        DrawSideArrow(c.x, c.y, c.direction);
        auto triangles = FakeCallsNamed("DrawTriangleSmooth");
        ASSERT_EQ(2u, triangles.size());
        for (int i = 0; i < 2; i++) {
            const std::vector<double>& a = triangles[i].args;
            EXPECT_FLOAT_EQ(c.tipX, a[0]);
            EXPECT_FLOAT_EQ(float(c.y), a[1]);
            EXPECT_FLOAT_EQ(c.baseX, a[2]);
            EXPECT_FLOAT_EQ(c.top, a[3]);
            EXPECT_FLOAT_EQ(c.baseX, a[4]);
            EXPECT_FLOAT_EQ(c.bottom, a[5]);
            EXPECT_EQ(1.0, a[8]);
        }
        EXPECT_EQ(double(White), triangles[0].args[6]);
        EXPECT_EQ(1, triangles[0].args[7]);
        EXPECT_EQ(double(Black), triangles[1].args[6]);
        EXPECT_EQ(0, triangles[1].args[7]);
    }
}

// The bookmark label needs a drawn frame, the overlay off, a zoom of at most 1.01, a bookmark set
// and the pointer in a side zone. An empty list drops the side-zone condition, and pointerShown
// plays no part. The label is right-aligned on the top row at 1000 - 80.
TEST_F(Navigation, BookmarkLabelConditions)
{
    struct Case {
        int drawn, overlay;
        float zoom;
        int bookmark, inSideZone, count, shown;
    } cases[] = {
        {1, OverlayOff, 1.0f, 1, 1, 5, 1},  {1, OverlayOff, 1.01f, 1, 1, 5, 1},
        {1, OverlayOff, 1.02f, 1, 1, 5, 0}, {1, OverlayOn, 1.0f, 1, 1, 5, 0},
        {1, OverlayOff, 1.0f, 0, 1, 5, 0},  {1, OverlayOff, 1.0f, 1, 0, 5, 0},
        {1, OverlayOff, 1.0f, 1, 0, 0, 1},  // an empty list shows it wherever the pointer is
        {0, OverlayOff, 1.0f, 1, 1, 5, 0},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        SetList(c.count, 0);
        if (c.bookmark) SetBookmark("/pics/z.png");
        gFramePacing.drawThisFrame = c.drawn;
        gView.overlayMode = c.overlay;
        gView.zoom = c.zoom;
        gLayout.pointerInSideZone = c.inSideZone;
        gMouse.pointerShown = 0;  // plays no part
        FakeSetTextWidth("BOOKMARK", 80);
        FakeClearCalls();
        DrawBookmarkLabel();
        auto texts = FakeCallsNamed("DrawTextFormatted");
        std::string what = std::to_string(c.drawn) + std::to_string(c.overlay) + " " + std::to_string(c.zoom) +
                           " " + std::to_string(c.bookmark) + std::to_string(c.inSideZone) +
                           std::to_string(c.count);
        ASSERT_EQ(c.shown ? 1u : 0u, texts.size()) << what;
        if (c.shown) {
            EXPECT_EQ("BOOKMARK", texts[0].text);
            EXPECT_EQ((std::vector<double>{1000 - 80, 0, double(White), 3}), texts[0].args);
        }
    }
}

}  // namespace
