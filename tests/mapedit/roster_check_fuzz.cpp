// Any bytes as "chrpara.dat", looked at line by line with chr_check. The
// lines that fit come before any that fails its check number or is not
// there; a line that fails fails every later look at the same line; and
// chr_pload of a line chr_check passes brings in just that record (were it
// to end the program instead, the fuzzer would see it), while a line that
// cannot be read or is not there leaves the slot alone.
#include <cstring>

#include "rpgkit/roster.h"
#include "rpgkit/roster_check.h"
#include "tests/rpgkit/fuzz_support.h"

namespace {

using rpgkit_fuzz::check;
namespace kit = rpgkit;

bool same_record(const kit::data& a, const kit::data& b) {
    if (std::strcmp(a.name, b.name) != 0) return false;
    for (int k = 0; k < kit::field_count; ++k)
        if (*kit::fields(a)[k] != *kit::fields(b)[k]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const rpgkit_fuzz::InFolder here;
    rpgkit_fuzz::write_file("chrpara.dat", data, size);
    kit::data before{};
    std::strcpy(before.name, "before");
    for (int16_t& g : before.get) g = 77;

    int first_failed = -1;
    kit::RosterCheck failure{};
    for (int n = 0; n < 200; ++n) {
        const kit::RosterCheck c = kit::chr_check(static_cast<int16_t>(n));
        check(c.result != kit::Check::no_file, "the file is there");
        if (first_failed >= 0) {
            check(c.result == failure.result && c.line == failure.line, "a line that fails fails every later look");
            if (n > first_failed + 3) break;
            continue;
        }
        kit::ch[3] = before;
        if (c.result == kit::Check::bad) {
            first_failed = n;
            failure = c;
            check(c.line <= n, "the line that fails is one on the way");
            continue;
        }
        {
            const vk_fuzz::Quiet quiet;  // a line that cannot be read is told on standard error
            kit::chr_pload(static_cast<int16_t>(n), 3);
        }
        if (c.result == kit::Check::fits) {
            check(c.line == n, "the line asked for is the one that fits");
            check(same_record(kit::ch[3], c.d), "chr_pload brings in the record chr_check read");
            check(kit::ch[3].get[19] == 77, "get is not touched");
        } else if (c.result == kit::Check::damaged) {
            check(c.line == n, "the line that cannot be read is the one asked for");
            check(same_record(kit::ch[3], before), "a line that cannot be read leaves the slot alone");
        } else {
            first_failed = n;
            failure = c;
            check(same_record(kit::ch[3], before), "a line not there leaves the slot alone");
        }
    }
    return 0;
}
