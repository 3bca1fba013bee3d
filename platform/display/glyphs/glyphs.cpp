/*
 * Looks up a code's glyph in the generated tables, where the presence bit tells a missing
 * character (null rows) from a blank one.
 */
#include "glyphs.h"

#include "table.h"

namespace vk::glyphs {
namespace {

bool present(const uint8_t* bits, int i) { return bits[i / 8] >> (i % 8) & 1; }

}  // namespace

Glyph half(uint8_t code) { return {present(half_present, code) ? half_rows[code] : nullptr, 8}; }

Glyph full(uint16_t code) {
    const int slot = full_slot(code);
    return {slot >= 0 && present(full_present, slot) ? full_rows[slot] : nullptr, 16};
}

}  // namespace vk::glyphs
