#include "app/navigation.h"

#include <string.h>

#include "app/file_list.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/path_buffer.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/view.h"
#include "platform/kit.h"
#include "platform/shell.h"

NavigationState gNav;

enum {
    MinBookmarkLength = 3,  // shorter texts count as no bookmark
    ControlEdge = 1,        // the marker and the jump strip span rows 1..21
    ControlFar = 21,
    NavigationOpacity = 200,
};

void ResetNavigationState(void) { memset(&gNav, 0, sizeof gNav); }

static char* BookmarkSlotText(void) { return gSettings.pathSlots[BookmarkSlot]; }

// The bookmark's length, or -1 when the slot is not a usable bookmark: too
// short, or without a terminating NUL within its bytes (a damaged settings
// file), which never gets read past.
static int BookmarkLength(void)
{
    int length = BoundedLength(BookmarkSlotText(), PathBufferSize);
    if (length < MinBookmarkLength || length >= PathBufferSize) return -1;
    return length;
}

void RefreshBookmarkFlags(void)
{
    int length = BookmarkLength();
    if (length < 0) {
        gNav.bookmarkSet = 0;
        gNav.currentIsBookmark = 0;
        return;
    }
    gNav.bookmarkSet = 1;
    int index = gFiles.currentIndex;
    gNav.currentIsBookmark = index >= 0 && index < FileListCapacity &&
                             memcmp(BookmarkSlotText(), gFiles.entries[index], length + 1) == 0;
}

void ReadNavigationInput(void)
{
    gNav.rightArrowDown = IsKeyDown(KitKeyRightArrow) != 0;
    gNav.leftArrowDown = IsKeyDown(KitKeyLeftArrow) != 0;
}

static int PointerOnMarker(void)
{
    return IsBetween(gMouse.mouseX, ControlEdge, ControlFar) && IsBetween(gMouse.mouseY, ControlEdge, ControlFar);
}

static int PointerOnJumpStrip(void)
{
    return gWindow.clientWidth - gLayout.sideZoneWidth < gMouse.mouseX && gMouse.mouseX < gWindow.clientWidth &&
           IsBetween(gMouse.mouseY, ControlEdge, ControlFar);
}

static void ClearBookmark(void) { memset(BookmarkSlotText(), 0, PathBufferSize); }

void JumpToBookmark(void)
{
    PathBuffer path;
    CopyTextBounded(path, PathBufferSize, BookmarkSlotText());
    if (FileOpensForReading(path)) {
        CopyTextBounded(gOpen.openPath, PathBufferSize, path);
        gOpen.openRequested = 1;
    } else {
        ClearBookmark();
        RefreshBookmarkFlags();
    }
    gMouse.lockoutTimer = LockoutMs;
}

void ToggleBookmark(void)
{
    if (gNav.currentIsBookmark == 1)
        ClearBookmark();
    else
        CopyTextBounded(BookmarkSlotText(), PathBufferSize, gFiles.entries[gFiles.currentIndex]);
    RefreshBookmarkFlags();
    gMouse.lockoutTimer = LockoutMs;
}

// The longer the left button has been held, the faster a held step repeats.
static int StepRepeatDelayMs(int leftHeldMs)
{
    if (leftHeldMs > 1200) return 135;
    if (leftHeldMs > 800) return 160;
    if (leftHeldMs > 400) return 185;
    return 210;
}

static int StepDirection(void)
{
    if (gNav.leftArrowDown) return -1;
    if (gNav.rightArrowDown) return 1;
    return gMouse.mouseX < gWindow.centreX ? -1 : 1;
}

int LoadCurrentEntry(void)
{
    if (!LoadCurrentImage()) return 0;
    RefreshBookmarkFlags();
    return 1;
}

void StepCurrentEntry(void)
{
    gView.zoom = 1.0f;
    int index = gFiles.currentIndex + StepDirection();
    if (index < 0)
        index += gFiles.count;
    else if (index > gFiles.count - 1)
        index -= gFiles.count;
    gFiles.currentIndex = index;
    LoadCurrentEntry();
    UpdateWindowTitle();
    gMouse.lockoutTimer = StepRepeatDelayMs(gMouse.leftCounter);
    gView.quarterTurns = 0;
    gView.flip = 0;
}

static int NavigationApplies(void)
{
    if (gNav.leftArrowDown || gNav.rightArrowDown) return 1;
    return gMouse.pointerShown == 1 && gLayout.pointerInSideZone == 1 && IsZoomBelowEnlarged();
}

// The marker and the step, which need a list to act on.
static void HandleListControls(void)
{
    if (gFiles.count <= 0) return;
    if (gMouse.leftCounter > 0) {
        if (gMouse.lockoutTimer != 0) return;
        if (PointerOnMarker()) ToggleBookmark();
    } else if (!gNav.leftArrowDown && !gNav.rightArrowDown) {
        return;
    }
    if (gMouse.lockoutTimer == 0) StepCurrentEntry();
}

void HandleNavigation(void)
{
    if (!NavigationApplies()) return;
    // A press right after navigating is a fresh click, never a double click.
    gMouse.msSinceLeftDown = LeftUpCountLimitMs;
    if (gNav.bookmarkSet == 1 && gMouse.leftCounter > 0 && gMouse.lockoutTimer == 0 && PointerOnJumpStrip())
        JumpToBookmark();
    HandleListControls();
    if (gFramePacing.drawThisFrame) DrawNavigationControls();
}

void DrawSideArrow(int x, int y, int direction)
{
    double z = gLayout.sideZoneWidth;
    float tipX = static_cast<float>(x + 0.2 * z * direction);
    float baseX = static_cast<float>(x + 0.42 * z * direction);
    float top = static_cast<float>(y - 0.22 * z);
    float bottom = static_cast<float>(y + 0.22 * z);
    float middle = static_cast<float>(y);
    DrawTriangleSmooth(tipX, middle, baseX, top, baseX, bottom, gDraw.colorWhite, 1, 1.0f);
    DrawTriangleSmooth(tipX, middle, baseX, top, baseX, bottom, gDraw.colorBlack, 0, 1.0f);
}

static void DrawBookmarkMarker(void)
{
    DrawCircle(10, 10, 7, gDraw.colorBlack, 0, 4);
    DrawCircle(10, 10, 7, gDraw.colorWhite, 0, 2);
    if (gNav.currentIsBookmark == 1) DrawCircle(10, 10, 7, gDraw.colorRed, 1, 1);
}

void DrawNavigationControls(void)
{
    SetBlend(KitBlendPremultiplied, NavigationOpacity);
    if (gFiles.count > 0 && gLayout.pointerInSideZone == 1) {
        DrawBookmarkMarker();
        DrawTextFormatted(23, 0, gDraw.colorWhite, gDraw.overlayFont, "%.*s",
                          BoundedLength(gFiles.shownName, PathBufferSize), gFiles.shownName);
        int place = gFiles.currentIndex + 1;
        int width = MeasureTextFormatted(gDraw.overlayFont, "(%d/%d)", place, gFiles.count);
        DrawTextFormatted(gWindow.clientWidth - width, gWindow.clientHeight - TextRowHeight,
                          gDraw.colorWhite, gDraw.overlayFont, "(%d/%d)", place, gFiles.count);
        DrawSideArrow(0, gWindow.centreY, 1);
        DrawSideArrow(gWindow.clientWidth, gWindow.centreY, -1);
    }
    SetBlend(KitBlendPremultiplied, FullOpacity);
}

void DrawBookmarkLabel(void)
{
    if (!gFramePacing.drawThisFrame) return;
    if (gView.overlayMode != OverlayOff || !IsZoomBelowEnlarged() || gNav.bookmarkSet != 1) return;
    if (gLayout.pointerInSideZone != 1 && gFiles.count != 0) return;
    int width = MeasureTextFormatted(gDraw.overlayFont, "BOOKMARK");
    DrawTextFormatted(gWindow.clientWidth - width, 0, gDraw.colorWhite, gDraw.overlayFont, "BOOKMARK");
}
