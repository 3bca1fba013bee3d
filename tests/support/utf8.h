// Tests are compiled with Shift-JIS literals, like the programs; what vkrun
// and the screen readings give back is UTF-8, written as u8"..." here.
#pragma once

#include <string>

inline std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
