/*
 * Tests the overlay. It dims the client area and draws over the image an optional pixel grid, the
 * image frame, a centre cross, red cursor lines, position and colour readouts, a measuring
 * rectangle and button labels. It also turns left presses on those labels into changes of zoom,
 * flip, turns and background. Helpers sort the fake kit's recorded calls into lines, blend
 * opacities and texts. The grid is found as the lines after the second SetBlend, and the frame
 * group as the lines drawn at opacity 200. RefreshLayout has to run after each change to zoom, pan
 * or image size, because DrawOverlay reads gLayout.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/overlay.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/fake/fake_kit.h"
#include "platform/kit.h"
#include "test_support.h"

namespace {

const ColorValue White = 0xFFFFFF;
const ColorValue Black = 0x000000;
const ColorValue Red = 0xFF0000;
const KitHandle Font = 5;

// Compared field by field so that vectors of lines work with EXPECT_EQ; operator<< lets gtest
// print a failing line.
struct Line {
    int x1, y1, x2, y2;
    bool operator==(const Line& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

std::ostream& operator<<(std::ostream& out, const Line& l)
{
    return out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

Line LineOf(const FakeCall& call)
{
    // The first four arguments of a DrawLineSegment call, truncated to int.
    return Line{int(call.args[0]), int(call.args[1]), int(call.args[2]), int(call.args[3])};
}

// The placement the image drawing stage leaves for the overlay each frame.
void RefreshLayout(void)
{
    // Screen pixels per image pixel. For an odd width or height the image centre falls mid-pixel,
    // so the layout shifts by half that scale, truncated: a 1 by 1 image at scale 800 gets offsets
    // of 400.
    float s = gView.zoom * gView.fitScale;
    gLayout.viewCentreX = gWindow.centreX + gView.panX;
    gLayout.viewCentreY = gWindow.centreY + gView.panY;
    gLayout.oddOffsetX = gImage.imageW % 2 ? int(double(s) * 0.5) : 0;
    gLayout.oddOffsetY = gImage.imageH % 2 ? int(double(s) * 0.5) : 0;
}

// A client area and an image fitted into it at the given zoom.
void ShowImage(int clientW, int clientH, int imageW, int imageH, float zoom = 1.0f)
{
    SetWindowGeometry(clientW, clientH);
    gImage.imageW = imageW;
    gImage.imageH = imageH;
    // The fit scale is the smaller ratio, so the whole image fits: 100 by 80 in 1000 by 800 gives
    // min(10, 10) = 10.
    gView.fitScale = std::min(float(clientW) / float(imageW), float(clientH) / float(imageH));
    gView.zoom = zoom;
    RefreshLayout();
}

std::vector<int> BlendOpacities(void)
{
    // The opacity of each SetBlend, checking on the way that each one uses premultiplied blending.
    std::vector<int> opacities;
    for (const FakeCall& call : FakeCallsNamed("SetBlend")) {
        EXPECT_EQ(KitBlendPremultiplied, call.args[0]);
        opacities.push_back(int(call.args[1]));
    }
    return opacities;
}

std::vector<std::string> Texts(void)
{
    std::vector<std::string> texts;
    for (const FakeCall& call : FakeCallsNamed("DrawTextFormatted")) texts.push_back(call.text);
    return texts;
}

const FakeCall* FindText(const std::string& text)
{
    // The first text call with exactly this text, or null.
    for (const FakeCall& call : FakeCalls())
        if (call.name == "DrawTextFormatted" && call.text == text) return &call;
    return nullptr;
}

// The lines drawn between the grid's blend setting and the next one.
std::vector<Line> GridLines(void)
{
    // The dim layer's blend is the first SetBlend and the grid's is the second. A second blend of
    // 200 means the frame group came next and no grid was drawn, and the third blend ends the
    // grid.
    std::vector<Line> lines;
    int blends = 0;
    for (const FakeCall& call : FakeCalls()) {
        if (call.name == "SetBlend") {
            ++blends;
            if (blends == 2 && call.args[1] == 200) break;  // no grid this frame
            if (blends == 3) break;
        } else if (call.name == "DrawLineSegment" && blends == 2) {
            lines.push_back(LineOf(call));
        }
    }
    return lines;
}

// The lines drawn after the first opacity of 200: frame, cross, cursor.
std::vector<Line> LinesAtFullStrength(void)
{
    // Collects line segments while the latest blend has opacity 200, which covers the frame, the
    // centre cross and the cursor lines.
    std::vector<Line> lines;
    bool on = false;
    for (const FakeCall& call : FakeCalls()) {
        if (call.name == "SetBlend") on = call.args[1] == 200;
        if (on && call.name == "DrawLineSegment") lines.push_back(LineOf(call));
    }
    return lines;
}

class OverlayTest : public ViewerUnitTest {
protected:
    // A drawn frame with the overlay on and a 100 by 80 image fitted at scale 10 into 1000 by 800.
    void SetUpState() override
    {
        gDraw.colorWhite = White;
        gDraw.colorBlack = Black;
        gDraw.colorRed = Red;
        gDraw.overlayFont = Font;
        gFramePacing.drawThisFrame = 1;
        gView.overlayMode = OverlayOn;
        ShowImage(1000, 800, 100, 80);
    }

    // Left button held on (x, y) with the lock-out run out.
    void ClickAt(int x, int y)
    {
        // A positive counter means the button is held, and a lockout of exactly 0 lets the click
        // act.
        gMouse.leftCounter = 1;
        gMouse.lockoutTimer = 0;
        gMouse.mouseX = x;
        gMouse.mouseY = y;
        HandleOverlayClicks();
    }

    KitHandle AddPixelBuffer(int width, int height, std::vector<uint32_t> pixels)
    {
        // The pixels go to the fake decoder under a fixed path and come back as a buffer handle.
        // The call record is then cleared, so a test sees only the overlay's calls.
        FakeAddImageFile("/pics/a.png", FakeImageFile{width, height, KitAlphaPartial, pixels});
        KitHandle buffer = LoadPixelBuffer("/pics/a.png");
        FakeClearCalls();
        return buffer;
    }
};

// ---- Drawing -----------------------------------------------------------------

TEST_F(OverlayTest, GridShowsFromFiveScreenPixelsAndStrengthensUpToThirteen)
{
    // The grid appears once one image pixel covers 5 screen pixels. At 4.99 there is none, only
    // the eight lines of frame, cross and cursor. The opacity then grows with the scale, from 30
    // at 5 and 90 at 9.5 to 150 at 13, and stays there.
    struct Case {
        float scale;
        int opacity;  // 0: no grid
    } cases[] = {{4.99f, 0}, {5.0f, 30}, {9.5f, 90}, {13.0f, 150}, {40.0f, 150}};
    for (const Case& c : cases) {
        FakeClearCalls();
        // A fitScale of 1 makes zoom the screen scale directly.
        gView.fitScale = 1.0f;
        gView.zoom = c.scale;
        RefreshLayout();
        DrawOverlay();
        std::vector<int> blends = BlendOpacities();
        ASSERT_GE(blends.size(), 2u);
        if (c.opacity == 0) {
            EXPECT_EQ(200, blends[1]) << c.scale;
            EXPECT_EQ(8u, FakeCallsNamed("DrawLineSegment").size()) << c.scale;
        } else {
            EXPECT_EQ(c.opacity, blends[1]) << c.scale;
            EXPECT_FALSE(GridLines().empty()) << c.scale;
        }
    }
}

TEST_F(OverlayTest, BlendSettingsFollowTheDrawingOrderAndEndOpaque)
{
    // The opacities follow the drawing order: the dim layer at 45, the grid if any, then 200, 50
    // and 200, ending at 255. At fit 10, zoom 0.4 gives scale 4 and no grid, while 0.5 gives 5 and
    // the faintest grid. A turned image drops both the grid and the first group at 200, and the
    // measuring rectangle adds no blend of its own.
    struct Case {
        const char* name;
        float zoom;
        int quarterTurns;
        int rightCounter;
        std::vector<int> opacities;
    } cases[] = {
        {"plain", 0.4f, 0, 0, {45, 200, 50, 200, 255}},
        {"measuring", 0.4f, 0, 201, {45, 200, 50, 200, 255}},
        {"grid", 0.5f, 0, 0, {45, 30, 200, 50, 200, 255}},
        {"turned with grid scale", 0.5f, 2, 201, {45, 50, 200, 255}},
    };
    for (const Case& c : cases) {
        FakeClearCalls();
        ShowImage(1000, 800, 100, 80, c.zoom);  // fit scale 10
        gView.quarterTurns = c.quarterTurns;
        gMouse.rightCounter = c.rightCounter;
        DrawOverlay();
        EXPECT_EQ(c.opacities, BlendOpacities()) << c.name;
        EXPECT_EQ(255, FakeBlendParam()) << c.name;
    }
}

TEST_F(OverlayTest, DimLayerCoversTheWholeClientAreaFirst)
{
    // The dim layer is drawn first, a black rectangle over the whole 1000 by 800 client area.
    DrawOverlay();
    ASSERT_GE(FakeCalls().size(), 2u);
    EXPECT_EQ("SetBlend", FakeCalls()[0].name);
    const FakeCall& dim = FakeCalls()[1];
    EXPECT_EQ("DrawRectangle", dim.name);
    EXPECT_EQ((std::vector<double>{0, 0, 1000, 800, double(Black), 1}), dim.args);
}

TEST_F(OverlayTest, FrameCrossAndCursorLinesFollowPanAndTruncateTowardZero)
{
    // 400 x 200 in 1000 x 800: fit scale 2.5; the pan moves the centre to (507, 397).
    gView.panX = 7;
    gView.panY = -3;
    ShowImage(1000, 800, 400, 200);
    gView.cursorPixelX = -3;  // -3 x 2.5 + 7 = -0.5, truncated to 0
    gView.cursorPixelY = 25;  // 25 x 2.5 + 147 = 209.5
    // At scale 2.5 the frame spans 1000 by 500 around the centre, from x 7 to 1007 and y 147 to
    // 647. The cross overshoots the frame by 20 each way, reaching 127 to 667 and -13 to 1027. The
    // two cursor lines cross the whole window. The position labels read the image pixel and the
    // image size, stacked 22 apart at the top left.
    DrawOverlay();
    std::vector<Line> expected = {
        {7, 147, 7, 647},      {1007, 147, 1007, 647}, {7, 147, 1007, 147},
        {7, 647, 1007, 647},   {507, 127, 507, 667},   {-13, 397, 1027, 397},
        {0, 0, 0, 800},        {0, 209, 1000, 209},
    };
    EXPECT_EQ(expected, LinesAtFullStrength());
    std::vector<FakeCall> lines = FakeCallsNamed("DrawLineSegment");
    ASSERT_EQ(8u, lines.size());
    // The first six lines, frame and cross, are white; the two cursor lines are red.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(White, lines[i].args[4]);
    EXPECT_EQ(Red, lines[6].args[4]);
    EXPECT_EQ(Red, lines[7].args[4]);

    const FakeCall* x = FindText("x:-3(400)");
    const FakeCall* y = FindText("y:25(200)");
    ASSERT_TRUE(x && y);
    EXPECT_EQ((std::vector<double>{0, 0, double(White), Font}), x->args);
    EXPECT_EQ((std::vector<double>{0, 22, double(White), Font}), y->args);
}

TEST_F(OverlayTest, BeforeTheFirstLoadFramesOnePixelAsASquareOfTheShorterSide)
{
    // A one-pixel image fitted to the 800-pixel height has scale 800, so its frame is an 800-pixel
    // square centred in the 1000-pixel width, from x 100 to 900. The grid is already past 5 pixels
    // per image pixel and draws only the four outer boundaries, verticals from the right and
    // horizontals from the bottom. No pixel is read.
    ShowImage(1000, 800, 1, 1);  // fit scale 800, odd offsets 400
    DrawOverlay();
    std::vector<Line> frame = LinesAtFullStrength();
    frame.resize(4);
    std::vector<Line> expected = {
        {100, 0, 100, 800}, {900, 0, 900, 800}, {100, 0, 900, 0}, {100, 800, 900, 800}};
    EXPECT_EQ(expected, frame);
    std::vector<Line> grid = {{900, 0, 900, 800}, {100, 0, 100, 800},
                              {100, 800, 900, 800}, {100, 0, 900, 0}};
    EXPECT_EQ(grid, GridLines());
    EXPECT_TRUE(FindText("x:0(1)"));
    EXPECT_TRUE(FindText("y:0(1)"));
    EXPECT_TRUE(FakeCallsNamed("ReadPixel").empty());
}

TEST_F(OverlayTest, GridLinesStayInsideImageAndWindowAtMostThousandAndOneEachWay)
{
    // Grid lines stay inside both the image and the window, at most 1001 each way. At 5 screen
    // pixels per image pixel, a 100 by 80 image shows all 101 and 81 boundaries. The first is
    // drawn at the right edge, 500 + 250 = 750, and the rest every 5 to the left. At 2400 pixels
    // and scale 5, the 6000-pixel window shows 1201 boundaries, and only the 1001 nearest the
    // centre are drawn, starting at 3000 + 500 × 5 = 5500. Rows with zero counts check only the
    // bounds.
    struct Case {
        const char* name;
        int clientW, clientH, imageW, imageH;
        float zoom;
        int panX, panY;
        size_t vertical, horizontal;
        int firstX;  // the first vertical line drawn
    } cases[] = {
        // 500 x 400 on screen at 5 a pixel: every boundary, from the left edge.
        {"whole image", 1000, 800, 100, 80, 0.5f, 0, 0, 101, 81, 750},
        // Panned far: the index range follows the pan to the part in view.
        {"far pan", 1000, 800, 2000, 1600, 10.0f, 5000, 4000, 101, 81, 1000},
        // 1201 boundaries in view, of which the 1001 nearest the centre.
        {"wide window", 6000, 6000, 2400, 2400, 2.0f, 0, 0, 1001, 1001, 5500},
        {"odd sides", 1000, 800, 101, 81, 1.3f, -37, 12, 0, 0, 0},
        {"huge zoom", 1000, 800, 100, 80, 40.0f, 123, -456, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FakeClearCalls();
        gView.panX = c.panX;
        gView.panY = c.panY;
        ShowImage(c.clientW, c.clientH, c.imageW, c.imageH, c.zoom);
        DrawOverlay();
        // Half extents of the frame on screen, to know the edges every grid line must meet.
        int hw = int(c.imageW * 0.5 * double(gView.fitScale) * double(gView.zoom));
        int hh = int(c.imageH * 0.5 * double(gView.fitScale) * double(gView.zoom));
        int left = gLayout.viewCentreX - hw, right = gLayout.viewCentreX + hw;
        int top = gLayout.viewCentreY - hh, bottom = gLayout.viewCentreY + hh;
        std::vector<Line> vertical, horizontal;
        for (const Line& l : GridLines()) {
            // A vertical line spans exactly the frame height; any other line has to be a
            // horizontal spanning the frame width.
            if (l.x1 == l.x2 && l.y1 == top && l.y2 == bottom) {
                vertical.push_back(l);
                EXPECT_TRUE(left <= l.x1 && l.x1 <= right && 0 <= l.x1 && l.x1 <= c.clientW)
                    << c.name << " " << l;
            } else {
                EXPECT_TRUE(l.y1 == l.y2 && l.x1 == left && l.x2 == right) << c.name << " " << l;
                horizontal.push_back(l);
                EXPECT_TRUE(top <= l.y1 && l.y1 <= bottom && 0 <= l.y1 && l.y1 <= c.clientH)
                    << c.name << " " << l;
            }
        }
        EXPECT_LE(vertical.size(), 1001u) << c.name;
        EXPECT_LE(horizontal.size(), 1001u) << c.name;
        EXPECT_FALSE(vertical.empty()) << c.name;
        EXPECT_FALSE(horizontal.empty()) << c.name;
        if (c.vertical) {
            EXPECT_EQ(c.vertical, vertical.size()) << c.name;
            EXPECT_EQ(c.horizontal, horizontal.size()) << c.name;
            EXPECT_EQ(c.firstX, vertical.front().x1) << c.name;
            // Boundaries five screen pixels apart.
            for (size_t i = 1; i < vertical.size(); ++i)
                EXPECT_EQ(5, vertical[i - 1].x1 - vertical[i].x1) << c.name;
        }
    }
}

TEST_F(OverlayTest, TurnedImageKeepsOnlyDimLayerMeasuringRectangleAndLabels)
{
    // With any quarter turn the overlay draws no lines and reads no pixel, and the position and
    // colour readouts go as well. What remains is the dim layer, the two measuring rectangles, the
    // measuring labels and the five button labels. The measuring labels show cursor minus press: 4
    // - 10 = -6 and 25 - 20 = 5.
    gImage.pixelBuffer = AddPixelBuffer(100, 80, std::vector<uint32_t>(8000, 0xFF102030));
    gView.cursorPixelX = 4;
    gView.cursorPixelY = 25;
    gMouse.pressPixelX = 10;
    gMouse.pressPixelY = 20;
    gMouse.rightCounter = 201;
    ShowImage(1000, 800, 100, 80, 0.6f);  // scale 6: the grid would show
    for (int turns = 1; turns <= 3; ++turns) {
        FakeClearCalls();
        gView.quarterTurns = turns;
        DrawOverlay();
        EXPECT_TRUE(FakeCallsNamed("DrawLineSegment").empty()) << turns;
        EXPECT_TRUE(FakeCallsNamed("ReadPixel").empty()) << turns;
        EXPECT_EQ(3u, FakeCallsNamed("DrawRectangle").size()) << turns;
        std::vector<std::string> expected = {"(W:-6)", "(H:5)", "x1.0",  "x5.0",
                                             "FLIP",   "TURN->", "BLACK"};
        EXPECT_EQ(expected, Texts()) << turns;
    }
}

TEST_F(OverlayTest, ColourReadoutRowsShowValueAndPercentRightAligned)
{
    // Columns: red 0, 1, 128, 255; the other channels as in the first column.
    gImage.pixelBuffer =
        AddPixelBuffer(4, 1, {0xFF00FF80, 0xFF01FF80, 0xFF80FF80, 0xFFFFFF80});
    ShowImage(1000, 800, 4, 1);
    FakeSetTextWidth("R:128(050)", 81);
    const char* reds[] = {"R:000(000)", "R:001(000)", "R:128(050)", "R:255(100)"};
    for (int column = 0; column < 4; ++column) {
        FakeClearCalls();
        gView.cursorPixelX = column;
        gView.cursorPixelY = 0;
        DrawOverlay();
        std::vector<FakeCall> reads = FakeCallsNamed("ReadPixel");
        ASSERT_EQ(1u, reads.size());
        EXPECT_EQ((std::vector<double>{double(gImage.pixelBuffer), double(column), 0}),
                  reads[0].args);
        const FakeCall* red = FindText(reds[column]);
        ASSERT_TRUE(red) << reds[column];
        // Only column 2's red text has a set width, 81. The others take the fake's default of 7
        // per character, which is 70 for ten characters.
        int width = column == 2 ? 81 : 70;
        EXPECT_EQ((std::vector<double>{double(1000 - width), 0, double(White), Font}), red->args);
    }
    const char* others[] = {"G:255(100)", "B:128(050)", "A:255(100)"};
    for (int row = 0; row < 3; ++row) {
        const FakeCall* call = FindText(others[row]);
        ASSERT_TRUE(call) << others[row];
        // 1000 - 70 for the other ten-character rows.
        EXPECT_EQ(930, call->args[0]);
        EXPECT_EQ(22 * (row + 1), call->args[1]);
    }
}

TEST_F(OverlayTest, NoColourReadoutWithoutBufferOrOutsideTheImage)
{
    // No colour rows appear without a buffer (-1) or with the cursor outside 0 to 3 by 0 to 2, yet
    // the position text is still drawn.
    KitHandle buffer = AddPixelBuffer(4, 3, std::vector<uint32_t>(12, 0xFF405060));
    ShowImage(1000, 800, 4, 3);
    struct Case {
        KitHandle buffer;
        int x, y;
        const char* positionText;
    } cases[] = {
        {-1, 1, 1, "x:1(4)"},    {buffer, -1, 1, "x:-1(4)"}, {buffer, 4, 1, "x:4(4)"},
        {buffer, 1, -1, "x:1(4)"}, {buffer, 1, 3, "x:1(4)"},
    };
    for (const Case& c : cases) {
        FakeClearCalls();
        gImage.pixelBuffer = c.buffer;
        gView.cursorPixelX = c.x;
        gView.cursorPixelY = c.y;
        DrawOverlay();
        EXPECT_TRUE(FakeCallsNamed("ReadPixel").empty()) << c.x << "," << c.y;
        EXPECT_TRUE(FindText(c.positionText)) << c.positionText;
        for (const std::string& text : Texts())
            EXPECT_NE("R:", text.substr(0, 2)) << c.x << "," << c.y;
    }
    // Inside again: the readout is back.
    FakeClearCalls();
    gImage.pixelBuffer = buffer;
    gView.cursorPixelX = 3;
    gView.cursorPixelY = 2;
    DrawOverlay();
    // 64 × 100 / 255 is 25 after truncation.
    EXPECT_TRUE(FindText("R:064(025)"));
}

TEST_F(OverlayTest, MeasuringRectangleShowsAfterTwoHundredMilliseconds)
{
    // The rectangle appears only once rightCounter exceeds 200. It runs from the cursor's screen
    // point to the press's, drawn in red and then in white, with each coordinate truncated (62.5
    // becomes 62). The width and height labels stack two rows and one row above the cursor's
    // screen y.
    ShowImage(1000, 800, 400, 320);  // fit scale 2.5, image from (0, 0)
    gMouse.pressPixelX = 10;          // screen (25, 50)
    gMouse.pressPixelY = 20;
    gView.cursorPixelX = 4;           // screen (10, 62.5)
    gView.cursorPixelY = 25;

    gMouse.rightCounter = 200;
    DrawOverlay();
    EXPECT_EQ(1u, FakeCallsNamed("DrawRectangle").size());
    EXPECT_FALSE(FindText("(W:-6)"));

    FakeClearCalls();
    gMouse.rightCounter = 201;
    DrawOverlay();
    std::vector<FakeCall> rects = FakeCallsNamed("DrawRectangle");
    ASSERT_EQ(3u, rects.size());
    EXPECT_EQ((std::vector<double>{10, 62, 25, 50, double(Red), 1}), rects[1].args);
    EXPECT_EQ((std::vector<double>{10, 62, 25, 50, double(White), 0}), rects[2].args);
    const FakeCall* w = FindText("(W:-6)");
    const FakeCall* h = FindText("(H:5)");
    ASSERT_TRUE(w && h);
    EXPECT_EQ((std::vector<double>{10, 18, double(White), Font}), w->args);  // 62.5 - 44
    EXPECT_EQ((std::vector<double>{10, 40, double(White), Font}), h->args);  // 62.5 - 22
}

TEST_F(OverlayTest, CursorLeftFarOutsideByAnEmptyWindowStillDrawsSafely)
{
    // An empty client area leaves the most negative cursor pixel behind; the
    // next frame meets it with a real scale.
    ShowImage(1000, 800, 400, 320);
    gView.cursorPixelX = INT_MIN;
    gView.cursorPixelY = INT_MIN;
    gMouse.pressPixelX = 10;
    gMouse.pressPixelY = 20;
    gMouse.rightCounter = 201;
    DrawOverlay();
    EXPECT_TRUE(FindText("(W:-2147483658)"));
    EXPECT_TRUE(FindText("(H:-2147483668)"));
    std::vector<FakeCall> rects = FakeCallsNamed("DrawRectangle");
    ASSERT_EQ(3u, rects.size());
    EXPECT_EQ(INT_MIN, rects[1].args[0]);
    EXPECT_EQ(25, rects[1].args[2]);
}

TEST_F(OverlayTest, ButtonLabelsAreCentredOrRightAligned)
{
    // On a 1001-pixel width the size labels centre on 0.35 and 0.65 of it, 350.35 and 650.65,
    // minus half their width truncated; "x1.0" is 28 wide in the fake, so it starts at 336. FLIP
    // and TURN-> use the same centres on the bottom row, at 800 - 22. The background label is
    // right-aligned, and any value other than black or gray reads WHITE.
    ShowImage(1001, 800, 100, 80);
    FakeSetTextWidth("TURN->", 43);  // half of it truncates to 21
    struct Case {
        int background;
        const char* label;
    } cases[] = {
        {BackgroundBlack, "BLACK"}, {BackgroundGray, "GRAY"}, {BackgroundWhite, "WHITE"},
        {5, "WHITE"},               {-1, "WHITE"},
    };
    for (const Case& c : cases) {
        FakeClearCalls();
        gView.background = c.background;
        DrawOverlay();
        std::vector<FakeCall> texts = FakeCallsNamed("DrawTextFormatted");
        ASSERT_GE(texts.size(), 5u);
        std::vector<FakeCall> labels(texts.end() - 5, texts.end());
        struct Expected {
            const char* text;
            int x, y;
        } expected[] = {{"x1.0", 336, 0},     // 350.35 - 14
                        {"x5.0", 636, 0},     // 650.65 - 14
                        {"FLIP", 336, 778},
                        {"TURN->", 629, 778}, // 650.65 - 21
                        {c.label, 1001 - 7 * int(strlen(c.label)), 778}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(expected[i].text, labels[i].text) << c.background;
            EXPECT_EQ(expected[i].x, labels[i].args[0]) << expected[i].text;
            EXPECT_EQ(expected[i].y, labels[i].args[1]) << expected[i].text;
        }
    }
}

TEST_F(OverlayTest, UndrawnFrameDrawsNothingButStillTakesAClick)
{
    // A drawThisFrame of 0 suppresses every kit call, but HandleOverlayClicks still flips and
    // starts the 300 lockout.
    gFramePacing.drawThisFrame = 0;
    DrawOverlay();
    EXPECT_TRUE(FakeCalls().empty());
    ClickAt(350, 790);  // "FLIP"
    EXPECT_EQ(1, gView.flip);
    EXPECT_EQ(300, gMouse.lockoutTimer);
}

// ---- Buttons -----------------------------------------------------------------

enum Action { None, ActualSize, FiveFold, Sampling, Flip, Turn, Background };

TEST_F(OverlayTest, ClickRegionsAreOpenBandsTestedInOrder)
{
    // Each button is an open band. In a 1000 by 800 window the top row takes y 1 to 21, with bands
    // 307 to 393 and 607 to 693, 43 either side of 350 and 650. The bottom row takes y 779 to 799,
    // with sampling at x 1 to 87 and background at 913 to 999. Where bands overlap, the first one
    // tested wins: the top row before the bottom, then sampling, flip, turn and background. A hit
    // sets the 300 lockout, and a miss changes nothing.
    struct Case {
        int clientW, clientH, x, y;
        Action action;
    } cases[] = {
        // Top row at W = 1000: bands 307 to 393 and 607 to 693, rows 1 to 21.
        {1000, 800, 306, 10, None},       {1000, 800, 307, 10, ActualSize},
        {1000, 800, 393, 10, ActualSize}, {1000, 800, 394, 10, None},
        {1000, 800, 606, 10, None},       {1000, 800, 607, 10, FiveFold},
        {1000, 800, 693, 10, FiveFold},   {1000, 800, 694, 10, None},
        {1000, 800, 350, 0, None},        {1000, 800, 350, 1, ActualSize},
        {1000, 800, 350, 21, ActualSize}, {1000, 800, 350, 22, None},
        // Bottom row at H = 800: y 779 to 799.
        {1000, 800, 350, 778, None},      {1000, 800, 350, 779, Flip},
        {1000, 800, 350, 799, Flip},      {1000, 800, 350, 800, None},
        {1000, 800, 650, 790, Turn},      {1000, 800, 0, 790, None},
        {1000, 800, 1, 790, Sampling},    {1000, 800, 87, 790, Sampling},
        {1000, 800, 88, 790, None},       {1000, 800, 912, 790, None},
        {1000, 800, 913, 790, Background}, {1000, 800, 999, 790, Background},
        {1000, 800, 1000, 790, None},
        // Narrow windows: sampling before flip before turn before background.
        {100, 800, 50, 790, Sampling},    {200, 800, 90, 790, Flip},
        {200, 800, 120, 790, Turn},       {200, 800, 180, 790, Background},
        // 42 high: y 21 is in both rows; a top-row band wins the frame.
        {1000, 42, 350, 21, ActualSize},  {1000, 42, 650, 21, FiveFold},
        {1000, 42, 50, 21, Sampling},     {1000, 42, 950, 21, Background},
        {1000, 42, 350, 22, Flip},
    };
    for (const Case& c : cases) {
        ResetForNextRow();
        // The image is half the client size, so the fit scale is 2: actual size sets zoom to 1 / 2
        // and five-fold to 5 / 2.
        ShowImage(c.clientW, c.clientH, c.clientW / 2, c.clientH / 2);  // fit scale 2
        ClickAt(c.x, c.y);
        std::string at = std::to_string(c.clientW) + "x" + std::to_string(c.clientH) + " at " +
                         std::to_string(c.x) + "," + std::to_string(c.y);
        // A sampling click leaves zoom, flip, turns and background at their defaults, so only its
        // lockout shows.
        EXPECT_EQ(c.action == ActualSize ? 0.5f : c.action == FiveFold ? 2.5f : 1.0f, gView.zoom)
            << at;
        EXPECT_EQ(int(c.action == Flip), gView.flip) << at;
        EXPECT_EQ(int(c.action == Turn), gView.quarterTurns) << at;
        EXPECT_EQ(c.action == Background ? BackgroundGray : BackgroundBlack, gView.background) << at;
        EXPECT_EQ(c.action == None ? 0 : 300, gMouse.lockoutTimer) << at;
    }
}

TEST_F(OverlayTest, ButtonsCycleTheirValues)
{
    // Flip toggles between 0 and 1, turns count from 0 to 3 and wrap, and the background runs
    // black, gray, white and back. Values past white, INT_MAX included, go to black without
    // overflowing, while a negative value such as -3 just goes up by one.
    struct Case {
        int* field;
        int x;
        int from, to;
    } cases[] = {
        {&gView.flip, 350, 0, 1},          {&gView.flip, 350, 1, 0},
        {&gView.quarterTurns, 650, 0, 1},  {&gView.quarterTurns, 650, 2, 3},
        {&gView.quarterTurns, 650, 3, 0},
        {&gView.background, 950, BackgroundBlack, BackgroundGray},
        {&gView.background, 950, BackgroundGray, BackgroundWhite},
        {&gView.background, 950, BackgroundWhite, BackgroundBlack},
        {&gView.background, 950, 5, BackgroundBlack},
        {&gView.background, 950, -3, -2},
        {&gView.background, 950, INT_MAX, BackgroundBlack},
    };
    for (const Case& c : cases) {
        *c.field = c.from;
        ClickAt(c.x, 790);
        EXPECT_EQ(c.to, *c.field) << "from " << c.from << " at x " << c.x;
        *c.field = 0;
    }
}

TEST_F(OverlayTest, ClicksNeedTheLeftButtonDownAndTheLockoutRunOut)
{
    // A click acts only with leftCounter above 0 and the lockout exactly 0. A negative lockout
    // blocks like a positive one, and a blocked click leaves the lockout as it was.
    struct Case {
        int leftCounter, lockout;
        bool acts;
    } cases[] = {{1, 0, true},    {250, 0, true},  {0, 0, false}, {-3, 0, false},
                 {1, -1, false}, {1, 1, false},   {1, 300, false}};
    for (const Case& c : cases) {
        gView.flip = 0;
        gMouse.leftCounter = c.leftCounter;
        gMouse.lockoutTimer = c.lockout;
        gMouse.mouseX = 350;
        gMouse.mouseY = 790;
        HandleOverlayClicks();
        EXPECT_EQ(c.acts ? 1 : 0, gView.flip) << c.leftCounter << "/" << c.lockout;
        EXPECT_EQ(c.acts ? 300 : c.lockout, gMouse.lockoutTimer)
            << c.leftCounter << "/" << c.lockout;
    }
}

TEST_F(OverlayTest, SizeButtonsScaleFromTheFitScaleInSinglePrecision)
{
    // 62 x 46 in 1920 x 1080: five-fold lands a hair below 5, so no grid.
    ShowImage(1920, 1080, 62, 46);
    ClickAt(1248, 10);
    EXPECT_EQ(4.9999995f, gView.zoom * gView.fitScale);
    RefreshLayout();
    FakeClearCalls();
    DrawOverlay();
    EXPECT_EQ(200, BlendOpacities()[1]);

    // 800 x 600: exactly 5, the grid at its faintest.
    ShowImage(1920, 1080, 800, 600);
    ClickAt(1248, 10);
    EXPECT_EQ(5.0f, gView.zoom * gView.fitScale);
    RefreshLayout();
    FakeClearCalls();
    DrawOverlay();
    EXPECT_EQ(30, BlendOpacities()[1]);

    // Actual size of one pixel fitted to 1080: a zoom below the 0.01 floor,
    // which the zoom stage raises later in the frame.
    ShowImage(1920, 1080, 1, 1);
    ClickAt(672, 10);
    EXPECT_EQ(1.0f / 1080.0f, gView.zoom);
    EXPECT_LT(gView.zoom, 0.01f);
}

TEST_F(OverlayTest, SizeButtonsDoNothingWithoutAVisibleClientArea)
{
    // A client area with no height has a fit scale of 0; the zoom must not
    // become infinite.
    ShowImage(1000, 0, 100, 80);
    ASSERT_EQ(0.0f, gView.fitScale);
    ClickAt(350, 10);
    EXPECT_EQ(1.0f, gView.zoom);
    EXPECT_EQ(0, gMouse.lockoutTimer);
}

}  // namespace
