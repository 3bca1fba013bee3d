#include "rpgkit/roster_check.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "rpgkit/roster.h"

namespace rpgkit {

RosterCheck chr_check(int16_t nani) {
    RosterCheck c{Check::no_line, nani, data{}};
    if (nani < 0) return c;
    // A FIFO or a device would block the read, and chr_pload then as well.
    std::error_code ec;
    if (!std::filesystem::is_regular_file("chrpara.dat", ec)) return {Check::no_file, nani, data{}};
    std::FILE* f = std::fopen("chrpara.dat", "rb");
    if (f == nullptr) return {Check::no_file, nani, data{}};
    for (int n = 0; n <= nani; ++n) {
        c.d = data{};
        const Line line = chr_read(f, c.d);
        if (line == Line::read) continue;
        // Anything but a whole line that fits counts against it: what
        // chr_pload would stop at, or end the program on.
        c.result = line == Line::end ? Check::no_line : Check::bad;
        c.line = static_cast<int16_t>(n);
        std::fclose(f);
        return c;
    }
    std::fclose(f);
    c.result = Check::fits;
    return c;
}

}  // namespace rpgkit
