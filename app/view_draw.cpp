#include "app/view.h"

void DrawBackgroundAndImage(void) {}
