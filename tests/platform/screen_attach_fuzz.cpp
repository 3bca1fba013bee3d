// Any damage to a screen file, as attaching finds it: fields of a sound
// screen overwritten (its lock word and waiting words among them). Attaching
// either refuses it, naming the screen, or gives a screen whose counts and
// indexes are all in range and whose lock is free, so that locking it,
// typing a key and asking whether the program waits all return. Input:
// records of a field number and the field's new bytes.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "tests/support/fuzz.h"

namespace {

using vk_fuzz::check;

// A sound screen in a scratch runtime folder, and its bytes as made.
struct Made {
    Made() {
        std::string templ = (std::filesystem::temp_directory_path() / "vk_fuzz.XXXXXX").string();
        folder = mkdtemp(templ.data());
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        file.emplace(vk::ScreenFile::create(vk::Driver::harness, true));
        vk::set_driver_pid(device(), getpid());
        const auto* p = reinterpret_cast<const uint8_t*>(&device());
        pristine.assign(p, p + sizeof(vk::Device));
    }
    ~Made() {
        file.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    vk::Device& device() const { return file->device(); }
    std::filesystem::path folder;
    std::optional<vk::ScreenFile> file;
    std::vector<uint8_t> pristine;
};

struct Field {
    std::size_t offset, size;
};

template <class T>
Field field(const vk::Device& d, const T& f) {
    return {static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(&f) - reinterpret_cast<const uint8_t*>(&d)),
            sizeof f};
}

// The fields a record may overwrite; the arrays by one element, its index
// from the record's first bytes.
std::vector<Field> fields(const vk::Device& d) {
    return {field(d, d.magic),        field(d, d.version),    field(d, d.size),          field(d, d.lock.word),
            field(d, d.sleeper_pid),  field(d, d.state_cv),   field(d, d.cursor_col),    field(d, d.cursor_row),
            field(d, d.shown_col),    field(d, d.shown_row),  field(d, d.cursor_shown),  field(d, d.active_page),
            field(d, d.visual_page),  field(d, d.key_head),   field(d, d.key_tail),      field(d, d.waiting),
            field(d, d.blocked),      field(d, d.idle_ms),    field(d, d.virtual_time),  field(d, d.driver),
            field(d, d.viewer_state), field(d, d.driver_pid), field(d, d.creator_pid),   field(d, d.program_depth),
            field(d, d.closed),       field(d, d.seq),        field(d, d.viewer_asleep), field(d, d.event_head),
            field(d, d.program_pids)};
}

void apply(vk::Device& d, const uint8_t* data, std::size_t size) {
    static const std::vector<Field> plain = fields(d);
    auto* bytes = reinterpret_cast<uint8_t*>(&d);
    for (std::size_t i = 0; i < size;) {
        const uint8_t which = data[i++];
        const std::size_t left = size - i;
        if (which < plain.size()) {
            const Field f = plain[which];
            const std::size_t n = std::min(f.size, left);
            std::memcpy(bytes + f.offset, data + i, n);
            i += n;
        } else if (which % 4 == 0 && left >= 3) {  // a text cell: row, column, kind
            d.cell[data[i] % vk::text_rows][data[i + 1] % vk::text_cols] = static_cast<vk::Cell>(data[i + 2]);
            i += 3;
        } else if (which % 4 == 1 && left >= 4) {  // a colour: number, red, green, blue
            std::memcpy(d.palette[data[i] % vk::palette_size], data + i + 1, 3);
            i += 4;
        } else if (which % 4 == 2 && left >= 5) {  // a pixel: page, x, y (a byte each, scaled), colour
            d.page[data[i] % vk::page_count][data[i + 2] * vk::screen_height / 256]
                  [data[i + 1] * vk::screen_width / 256] = data[i + 3];
            i += 5;
        } else if (left >= 5) {  // a queued key: slot, code, character, trail byte
            vk::Key& k = d.keys[data[i] % vk::key_capacity];
            std::memcpy(&k.code, data + i + 1, 2);
            k.ch = data[i + 3];
            k.trail = data[i + 4];
            i += 5;
        } else {
            break;
        }
    }
}

// What attaching promises of a screen it gives, looked at here field by field.
void check_sound(const vk::Device& d) {
    check(d.cursor_col >= 1 && d.cursor_col <= vk::text_cols && d.cursor_row >= 1 && d.cursor_row <= vk::text_rows,
          "the text position is on the screen");
    for (int r = 0; r < vk::text_rows; ++r)
        for (int c = 0; c < vk::text_cols; ++c) {
            const vk::Cell k = d.cell[r][c];
            check(k == vk::Cell::single || k == vk::Cell::lead || k == vk::Cell::trail, "a cell is of a kind");
            if (k == vk::Cell::lead) check(c + 1 < vk::text_cols && d.cell[r][c + 1] == vk::Cell::trail, "paired");
            if (k == vk::Cell::trail) check(c > 0 && d.cell[r][c - 1] == vk::Cell::lead, "paired");
        }
    check(d.active_page < 2 && d.visual_page < 2, "the pages are pages");
    for (const auto& rgb : d.palette)
        for (uint8_t v : rgb) check(v <= 15, "intensities are 0-15");
    for (const auto& page : d.page)
        for (const auto& row : page)
            for (uint8_t colour : row) check(colour < 16, "pixels are colours 0-15");
    check(d.key_tail - d.key_head <= static_cast<uint32_t>(vk::key_capacity), "the key queue holds what it can");
    check(d.program_depth <= static_cast<uint32_t>(vk::max_programs), "the programs fit their table");
    check(d.lock.word.load() == 0, "the lock is free once attached");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Made made;
    vk::Device& d = made.device();
    std::memcpy(static_cast<void*>(&d), made.pristine.data(), made.pristine.size());
    apply(d, data, size);
    const std::string path = made.file->path();
    std::optional<vk::ScreenFile> attached;
    try {
        attached.emplace(vk::ScreenFile::attach(path, 5));
    } catch (const std::runtime_error& e) {
        check(std::string_view(e.what()).starts_with("the screen " + path), "a refusal names the screen");
        return 0;
    }
    vk::Device& a = attached->device();
    check_sound(a);
    { vk::DeviceLock l(a); }
    check(a.lock.word.load() == 0, "the lock is let go");
    const bool room = a.key_tail - a.key_head < static_cast<uint32_t>(vk::key_capacity);
    check(vk::push_key(a, vk::key_space) == room, "a key is queued while there is room");
    vk::grant_idle(a, 1);
    vk::program_waits(a);
    vk::wait_program_state(a, 0);
    check(a.lock.word.load() == 0, "the lock is let go");
    return 0;
}
