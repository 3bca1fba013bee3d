#include "programs.h"

#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>

namespace vkbench {
namespace {

// SDL's disk driver stands for a sound card on a machine without one: it
// plays in real time into a file; "none" is a driver that does not exist.
const std::vector<std::string> with_sound = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
const std::vector<std::string> without_sound = {"SDL_AUDIODRIVER=none"};

constexpr int walk_keys = 200;
constexpr int settle_ms = 1500;  // start-up done, and the silent sound device closed

// A cursor the benchmark walks with the digit keys, and how it reads back
// where a key moved it.
struct Walk {
    Pos low, high;  // the cursor's range
    // Where the cursor is after a key meant to move it from `from` to `to`,
    // given the page shown before the key; nullopt when the key had no effect.
    std::function<std::optional<Pos>(const vk::Device&, const std::vector<uint8_t>& before, Pos from, Pos to)> moved;
    Pos start;
};

Walk vesk_walk() {
    Walk w{{0, 0}, {19, 19}, nullptr, {10, 10}};
    w.moved = [](const vk::Device& d, const std::vector<uint8_t>& before, Pos from, Pos to) -> std::optional<Pos> {
        if (vesk_cursor_moved(d, before, from, to)) return to;
        return std::nullopt;
    };
    return w;
}

// The chip editor: its grid cursor is the text "□" at column 2x + 1, row y + 1.
std::optional<Pos> grid_cursor(const vk::Device& d) {
    for (int row = 1; row <= 16; ++row)
        for (int col = 0; col + 1 < vk::text_cols; ++col)
            if (d.cell[row][col] == vk::Cell::lead && d.text[row][col] == 0x81 && d.text[row][col + 1] == 0xA0)
                return Pos{col / 2, row};
    return std::nullopt;
}

Walk chip_editor_walk(const vk::Device& d) {
    const auto start = grid_cursor(d);
    if (!start) throw std::runtime_error("vk_chp shows no grid cursor");
    Walk w{{1, 1}, {16, 16}, nullptr, *start};
    w.moved = [](const vk::Device& dev, const std::vector<uint8_t>&, Pos, Pos to) -> std::optional<Pos> {
        const auto at = grid_cursor(dev);
        if (at == to) return to;
        return std::nullopt;
    };
    return w;
}

// Keys typed one by one at random moments once the last key's effect is
// on the screen: the program must act on every one. The change count at
// which each key's effect was complete, for matching its frame in the log.
struct WalkResult {
    std::vector<std::optional<uint32_t>> done_seq;  // nullopt for a lost key
};

WalkResult walk(Session& s, const Walk& w, std::mt19937& rng) {
    WalkResult r;
    Pos at = w.start;
    std::uniform_int_distribution<int> pause_us(0, 300'000);
    struct Step {
        const char* key;
        int dx, dy;
    };
    const Step steps[] = {{"8", 0, -1}, {"2", 0, 1}, {"4", -1, 0}, {"6", 1, 0}};
    for (int i = 0; i < walk_keys; ++i) {
        std::vector<const Step*> fit;
        for (const Step& st : steps)
            if (at.x + st.dx >= w.low.x && at.x + st.dx <= w.high.x && at.y + st.dy >= w.low.y &&
                at.y + st.dy <= w.high.y)
                fit.push_back(&st);
        const Step& st = *fit[std::uniform_int_distribution<std::size_t>(0, fit.size() - 1)(rng)];
        const Pos to{at.x + st.dx, at.y + st.dy};
        const auto before = shown_page(s.device());
        usleep(static_cast<useconds_t>(pause_us(rng)));
        const uint32_t seq = s.press(st.key);
        const auto moved = w.moved(s.device(), before, at, to);
        r.done_seq.push_back(moved ? std::optional<uint32_t>(seq) : std::nullopt);
        if (moved) at = *moved;
    }
    return r;
}

// The time from each key going in to the first frame presented whose
// screen state includes all of the key's effect.
std::vector<double> latencies(const std::vector<LogLine>& log, const WalkResult& r) {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].what == "key") keys.push_back(i);
    if (keys.size() < r.done_seq.size()) throw std::runtime_error("the window logged fewer keys than were typed");
    std::vector<double> out;
    for (std::size_t k = 0; k < r.done_seq.size(); ++k) {
        if (!r.done_seq[k]) continue;
        // A "shown" line: the state was already in the last frame presented.
        std::size_t last_frame = 0;
        for (std::size_t j = keys[k] + 1; j < log.size(); ++j) {
            const bool complete = log[j].b >= *r.done_seq[k];
            if (log[j].what == "frame" && !complete) last_frame = j;
            const std::size_t shows = log[j].what == "frame" ? j : log[j].what == "shown" ? last_frame : 0;
            if (complete && shows) {
                out.push_back(static_cast<double>(log[shows].a - log[keys[k]].a) / 1e6);
                break;
            }
        }
    }
    return out;
}

bool logged_audio(const std::vector<LogLine>& log) {
    for (const LogLine& l : log)
        if (l.what == "audio") return true;
    return false;
}

}  // namespace

ProgramFigures measure_program(const vk::xtest::Xvfb& x, const std::string& program, const std::string& quit_key,
                               const fs::path& data, const fs::path& work, int idle_s) {
    ProgramFigures f;
    f.name = program;
    for (const bool sound : {true, false}) {
        Session s(x, program, fresh_copy(data, work / program), sound ? with_sound : without_sound);
        usleep(settle_ms * 1000);
        (sound ? f.idle_sound : f.idle_silent) = s.idle_percent(idle_s);
        f.peak_mb = std::max(f.peak_mb, s.peak_mb());
        const auto log = s.quit(quit_key);
        if (sound) f.sound_opened = logged_audio(log);
        f.startup_ms.push_back(s.startup_ms(log));
    }
    for (int run = 0; run < 3; ++run) {  // start-up alone, for a steadier median
        Session s(x, program, fresh_copy(data, work / program), with_sound);
        f.startup_ms.push_back(s.startup_ms(s.quit(quit_key)));
    }
    if (program == "vesk" || program == "vk_chp") {
        Session s(x, program, fresh_copy(data, work / program), with_sound);
        const Walk w = program == "vesk" ? vesk_walk() : chip_editor_walk(s.device());
        std::mt19937 rng(20261220);
        const WalkResult r = walk(s, w, rng);
        f.peak_mb = std::max(f.peak_mb, s.peak_mb());
        const auto log = s.quit(quit_key);
        f.startup_ms.push_back(s.startup_ms(log));
        f.keyed = true;
        f.typed = static_cast<int>(r.done_seq.size());
        for (const auto& d : r.done_seq) f.lost += d ? 0 : 1;
        f.latency_ms = latencies(log, r);
    }
    return f;
}

}  // namespace vkbench
