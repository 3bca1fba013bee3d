#include "rpgkit/roster_check.h"

#include "platform/files.h"
#include "rpgkit/roster.h"

namespace rpgkit {

RosterCheck chr_check(int16_t nani) {
    RosterCheck c{Check::no_line, nani, data{}};
    if (nani < 0) return c;
    // A FIFO or a device counts as missing, as chr_pload takes it.
    const vk::Loaded file = vk::load_file("chrpara.dat");
    if (!file.found) return {Check::no_file, nani, data{}};
    vk::ItemReader in(file.bytes);
    for (int n = 0; n <= nani;) {
        c.d = data{};
        const Line line = chr_read(in, c.d);
        if (line == Line::damaged_before) continue;  // the same line again, from the next line
        if (line == Line::read || (line == Line::damaged && n < nani)) {
            ++n;
            continue;
        }
        // What chr_pload would end the program on, stop at or leave the
        // slot for.
        c.result = line == Line::end ? Check::no_line : line == Line::bad ? Check::bad : Check::damaged;
        c.line = static_cast<int16_t>(n);
        return c;
    }
    // As chr_pload finds it: line `nani` holding more than its record.
    c.result = in.overran() ? Check::damaged : Check::fits;
    return c;
}

}  // namespace rpgkit
