// The keyboard as the game reads it once a frame, built from SDL's key events
// so that a tap shorter than a frame is not lost between two reads.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace kit::keylatch {

// Forgets every key, down or pressed.
void clear();
// Takes one event; only key presses and releases count, others are ignored.
void take(const SDL_Event& event);
// Fills 256 bytes by DirectInput code: 1 for a key that is down now or went
// down at any moment since the last read, else 0. A tap between two reads
// thus shows in one read and is up in the next. A release is not held over:
// a key let go since the last read (which showed it) reads up, so that a new
// press right after it still makes an edge; one let go and pressed again
// between two reads reads up once, then down.
void read(uint8_t keys[256]);

}  // namespace kit::keylatch
