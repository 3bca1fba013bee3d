// The browser's conversions between Shift-JIS and Unicode: by the tables
// made from the desktop's iconv, since the browser's C library has no CP932.
#include "platform/sjis.h"

#include "platform/web/cp932/table.h"

namespace vk::sjis {

std::string to_utf8(std::string_view s) { return cp932::to_utf8(s); }

std::string from_utf8(std::string_view s) {
    std::size_t missing = 0;
    return cp932::from_utf8(s, {}, missing);
}

std::string from_utf8(std::string_view s, std::string_view stand_in, std::size_t& missing) {
    return cp932::from_utf8(s, stand_in, missing);
}

uint32_t to_unicode(uint16_t code) { return cp932::to_unicode(code); }

}  // namespace vk::sjis
