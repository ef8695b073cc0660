// Opening a path: the command line, a bookmark jump or a dropped path; a
// shortcut is followed once; the folder to list is derived from the path.
// The request itself (gOpen) sits on the ground floor, app/shared_state.h,
// so the modules that post one need not include this one.
#ifndef PIXAVEL_APP_OPEN_REQUEST_H
#define PIXAVEL_APP_OPEN_REQUEST_H

// What ClassifyOpenPath finds a path to be by the text it holds: a shortcut,
// anything else (a folder), or an image; the image classes are the positive
// ones.
enum {
    PathClassShortcut = -1,  // ".lnk"
    PathClassOther = 0,
    PathClassBmp = 1,
    PathClassPng = 2,
    PathClassJpg = 3,
    PathClassJpeg = 4,
};

void HandleOpenRequest(void);
int ClassifyOpenPath(void);
// Replaces openPath by the shortcut's target; empty when it cannot be
// followed.
void FollowShortcut(void);

#endif
