// Opening a path: the command line, a bookmark jump or a dropped path; a
// shortcut is followed once; the folder to list is derived from the path.
// The request itself (gOpen) sits on the ground floor, app/shared_state.h,
// so the modules that post one need not include this one.
#ifndef PIXAVEL_APP_OPEN_REQUEST_H
#define PIXAVEL_APP_OPEN_REQUEST_H

void HandleOpenRequest(void);
// 1..4 an image (.bmp .png .jpg .jpeg), -1 a shortcut, 0 anything else.
int ClassifyOpenPath(void);
// Replaces openPath by the shortcut's target; empty when it cannot be
// followed.
void FollowShortcut(void);

#endif
