// The game's folded key reader and its thirteen beeper cues.
#pragma once

#include <cstdint>

namespace rpgkit {

// c_key, the key reader, by `nani` ("what"): 0 throws away waiting keys,
// waits for one and returns 0x3A00 (up) or 0x3D00 (down) as they are, any
// other key as its character code. Any other `nani`: throws away waiting
// keys and returns 0 without waiting.
int16_t c_key(int16_t nani);

// oto ("sound"): plays cue `ban` ("number", 1-13) and returns when it is
// over. Every call ends with a 1450 Hz tone switched off at once, so a
// number outside 1-13 plays only that.
void oto(int16_t ban);

}  // namespace rpgkit
