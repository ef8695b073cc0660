#include "app/open_request.h"

#include <string.h>

OpenState gOpen;

void ResetOpenState(void) { memset(&gOpen, 0, sizeof gOpen); }

void HandleOpenRequest(void) {}
int ClassifyOpenPath(void) { return 0; }
void FollowShortcut(void) {}
