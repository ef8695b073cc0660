// Opening a path: the command line, a bookmark jump or a dropped path; a
// shortcut is followed once; the folder to list is derived from the path.
#ifndef PIXAVEL_APP_OPEN_REQUEST_H
#define PIXAVEL_APP_OPEN_REQUEST_H

#include "app/path_buffer.h"

struct OpenState {
    PathBuffer openPath;    // the path to open, then the path that was opened
    int openRequested;      // 1: HandleOpenRequest opens openPath next pass
    PathBuffer folderPath;  // the folder whose images are listed
};
extern OpenState gOpen;

void HandleOpenRequest(void);
// 1..4 an image (.bmp .png .jpg .jpeg), -1 a shortcut, 0 anything else.
int ClassifyOpenPath(void);
// Replaces openPath by the shortcut's target; empty when it cannot be
// followed.
void FollowShortcut(void);

void ResetOpenState(void);

#endif
