// Any bytes as "tokuten.dat": the table read from them has names that are
// never empty, fit their 19 bytes, hold no blank or control byte and never
// split a character; saved, it is ten lines of "%d %s" and CR LF, and it
// loads back the same table. And the same bytes as the damage of one line
// of the golden table, a score that is no number or another name: no other
// entry changes (numbers put in could read as an entry of their own, which
// the format cannot tell, but on the tenth line they cost just its entry).
// And the golden table cut off at any byte: the entries whose line ends
// before the cut are the golden ones, every other the built-in one.
// The built-in name is a Shift-JIS-safe literal
// in this build too: "名無し" is six bytes here as in the programs.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "tests/support/cp932.h"
#include "tests/support/fuzz_damage.h"
#include "tests/support/fuzz_screen.h"
#include "vesk/vesk.h"

static_assert(std::string_view("名無し") == "\x96\xbc\x96\xb3\x82\xb5", "literals are compiled into Shift-JIS");

namespace {

struct Table {
    int32_t ten[10];
    char name[10][vesk::name_size];
    Table() {
        for (int i = 0; i < 10; ++i) {
            ten[i] = 0;
            std::strcpy(name[i], "No_Name");
        }
    }
    bool operator==(const Table& o) const {
        for (int i = 0; i < 10; ++i)
            if (ten[i] != o.ten[i] || std::strcmp(name[i], o.name[i]) != 0) return false;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using vk_fuzz::check;
    vk_fuzz::run();
    vk_fuzz::write_file("tokuten.dat", data, size);
    Table t;
    {
        const vk_fuzz::Quiet quiet;
        vesk::tokuten_load(t.ten, t.name);
    }
    for (const char* name : t.name) {
        const std::size_t n = strnlen(name, vesk::name_size);
        check(n > 0 && n < vesk::name_size, "a name is there and fits its entry");
        for (std::size_t i = 0; i < n; ++i) {
            const auto b = static_cast<uint8_t>(name[i]);
            check(b > 0x20 && b != 0x7F, "a name has no blank or control byte");
        }
    }

    // The bytes, blanks and control bytes left out, as one entry's name:
    // cut to its 19 bytes on a character boundary as code page 932 draws
    // them, told by the tests' own table.
    std::string word;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] > 0x20 && data[i] != 0x7F) word += static_cast<char>(data[i]);
    std::size_t kept = 0;
    while (kept < word.size()) {
        const std::size_t len =
            vk_test::cp932::lead(static_cast<uint8_t>(word[kept])) && kept + 1 < word.size() ? 2 : 1;
        if (kept + len > vesk::name_size - 1) break;
        kept += len;
    }
    const std::string one_entry = "1 " + word + "\r\n";
    vk_fuzz::write_file("tokuten.dat", reinterpret_cast<const uint8_t*>(one_entry.data()), one_entry.size());
    Table named;
    vesk::tokuten_load(named.ten, named.name);
    check(named.name[0] == (kept > 0 ? word.substr(0, kept) : std::string("No_Name")),
          "a name is cut on a character boundary");
    check(vesk::tokuten_save(t.ten, t.name), "the table saves");
    const std::string saved = vk_fuzz::read_file("tokuten.dat");
    int lines = 0;
    for (std::size_t p = 0; (p = saved.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
    check(lines == 10 && saved.ends_with("\r\n"), "the table keeps its ten lines");
    Table again;
    vesk::tokuten_load(again.ten, again.name);
    check(again == t, "what is saved loads back the same");

    static const std::string golden_file = vk_fuzz::fixture("tokuten.dat");
    static const Table golden = [] {
        vk_fuzz::write_file("tokuten.dat", reinterpret_cast<const uint8_t*>(golden_file.data()), golden_file.size());
        Table g;
        vesk::tokuten_load(g.ten, g.name);
        return g;
    }();
    const vk_fuzz::DamagedFile d = vk_fuzz::damage_line(golden_file, data, size, vk_fuzz::word, 1, true);
    vk_fuzz::write_file("tokuten.dat", reinterpret_cast<const uint8_t*>(d.text.data()), d.text.size());
    Table damaged;
    {
        const vk_fuzz::Quiet quiet;
        vesk::tokuten_load(damaged.ten, damaged.name);
    }
    for (int i = 0; i < 10; ++i)
        if (i != d.line)
            check(damaged.ten[i] == golden.ten[i] && std::strcmp(damaged.name[i], golden.name[i]) == 0,
                  "a damaged line changes no other entry");
    if (size < 2) return 0;
    const Table built_in;
    std::string long_tenth = golden_file.substr(0, golden_file.size() - 2);
    for (std::size_t n = 0; n < 1 + size % 3; ++n)
        long_tenth += " " + std::to_string(static_cast<int8_t>(data[n % size]));
    long_tenth += "\r\n";
    vk_fuzz::write_file("tokuten.dat", reinterpret_cast<const uint8_t*>(long_tenth.data()), long_tenth.size());
    Table long_table;
    {
        const vk_fuzz::Quiet quiet;
        vesk::tokuten_load(long_table.ten, long_table.name);
    }
    for (int i = 0; i < 10; ++i) {
        const Table& want = i < 9 ? golden : built_in;
        check(long_table.ten[i] == want.ten[i] && std::strcmp(long_table.name[i], want.name[i]) == 0,
              "numbers put behind the tenth name cost that entry and no other");
    }

    const std::size_t cut = (data[0] | static_cast<std::size_t>(data[1]) << 8) % (golden_file.size() + 1);
    vk_fuzz::write_file("tokuten.dat", reinterpret_cast<const uint8_t*>(golden_file.data()), cut);
    Table short_table;
    {
        const vk_fuzz::Quiet quiet;
        vesk::tokuten_load(short_table.ten, short_table.name);
    }
    const std::size_t whole_lines = std::count(golden_file.begin(), golden_file.begin() + cut, '\n');
    for (std::size_t i = 0; i < 10; ++i) {
        const Table& want = i < whole_lines ? golden : built_in;
        check(short_table.ten[i] == want.ten[i] && std::strcmp(short_table.name[i], want.name[i]) == 0,
              "a file cut off keeps the entries of its whole lines and no other");
    }
    return 0;
}
