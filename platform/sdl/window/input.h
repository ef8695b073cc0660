// The window's input: mouse, arrow keys, wheel and dropped files, read by
// the viewer through kit.h. Every event PumpMessages takes goes through
// here, so presses and drops between two reads are not lost.
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_INPUT_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_INPUT_H

#include <SDL.h>

void NoteInputEvent(const SDL_Event& event);
// Called by PumpMessages once it has noted every event it took: stamps the
// changes it took in with the pump's time, which the reads' timing rule
// measures from (input.cpp).
void SettleInputChanges(void);

// Applies the input settings made before start (cursor, drops) to the new
// window.
void ApplyInputSettings(void);

// Forgets every latched input and dropped path, at shutdown.
void ForgetInput(void);

#endif
