#include "programs.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>

#include "platform/display/frame.h"
#include "platform/viewer/shown_screen.h"

namespace vkbench {
namespace {

// SDL's disk driver stands for a sound card on a machine without one: it
// plays in real time into a file; "none" is a driver that does not exist.
const std::vector<std::string> with_sound = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"};
const std::vector<std::string> without_sound = {"SDL_AUDIODRIVER=none"};

constexpr int walk_keys = 200;
constexpr std::size_t startup_runs = 7;  // each beside the bare window: the median of their ratios
constexpr int settle_ms = 1500;          // start-up done, and the silent sound device closed
constexpr int cell = 16;                 // a cursor's cell, in dots

// A cursor the benchmark walks with the digit keys, and how it reads back
// where a key moved it.
struct Walk {
    Pos low, high;  // the cursor's range
    // Where the cursor is after a key meant to move it from `from` to `to`,
    // given the page shown before the key; nullopt when the key had no effect.
    std::function<std::optional<Pos>(const vk::Device&, const std::vector<uint8_t>& before, Pos from, Pos to)> moved;
    Pos start;
    // The top left dot of the 16-dot cell the cursor shows in at `p`.
    std::function<Pos(Pos p)> dot;
};

Walk vesk_walk() {
    Walk w{{0, 0}, {19, 19}, nullptr, {10, 10}, [](Pos p) { return Pos{cell * (p.x + 10), cell * (p.y + 1)}; }};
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
    Walk w{{1, 1}, {16, 16}, nullptr, *start, [](Pos p) { return Pos{cell * p.x, cell * p.y}; }};
    w.moved = [](const vk::Device& dev, const std::vector<uint8_t>&, Pos, Pos to) -> std::optional<Pos> {
        const auto at = grid_cursor(dev);
        if (at == to) return to;
        return std::nullopt;
    };
    return w;
}

Walk walk_of(const std::string& program, const vk::Device& d) {
    return program == "vesk" ? vesk_walk() : chip_editor_walk(d);
}

// A cell as the screen shows it, with the text cursor's blink in either phase.
using Cell = std::array<uint32_t, cell * cell>;
struct Looks {
    Cell phase[2];
};

Cell cut(const std::vector<uint32_t>& frame, Pos dot) {
    Cell c;
    for (int y = 0; y < cell; ++y)
        std::memcpy(&c[static_cast<std::size_t>(y * cell)],
                    &frame[static_cast<std::size_t>((dot.y + y) * vk::screen_width + dot.x)], cell * sizeof c[0]);
    return c;
}

Looks looks_of(const vk::Device& d, Pos dot) {
    std::vector<uint32_t> frame(vk::screen_width * vk::screen_height);
    Looks l;
    for (int on = 0; on < 2; ++on) {
        vk::compose_frame(d, frame.data(), on != 0, dot.y, dot.y + cell, dot.x, dot.x + cell);
        l.phase[on] = cut(frame, dot);
    }
    return l;
}

bool shows(const Cell& c, const Looks& l) { return c == l.phase[0] || c == l.phase[1]; }

// Keys typed one by one at random moments once the last key's effect is
// on the screen: the program must act on every one. For each, the change
// count at which its effect was complete, and what its two cells show
// without the cursor: the new cell before the key, the old one after it.
struct Step {
    std::optional<uint32_t> done_seq;  // nullopt for a lost key
    Pos from_dot, to_dot;
    Looks from_after, to_before;
};

std::vector<Step> walk(Session& s, const Walk& w, std::mt19937& rng) {
    std::vector<Step> out;
    Pos at = w.start;
    std::uniform_int_distribution<int> pause_us(0, 300'000);
    struct Move {
        const char* key;
        int dx, dy;
    };
    const Move moves[] = {{"8", 0, -1}, {"2", 0, 1}, {"4", -1, 0}, {"6", 1, 0}};
    for (int i = 0; i < walk_keys; ++i) {
        std::vector<const Move*> fit;
        for (const Move& m : moves)
            if (at.x + m.dx >= w.low.x && at.x + m.dx <= w.high.x && at.y + m.dy >= w.low.y && at.y + m.dy <= w.high.y)
                fit.push_back(&m);
        const Move& m = *fit[std::uniform_int_distribution<std::size_t>(0, fit.size() - 1)(rng)];
        const Pos to{at.x + m.dx, at.y + m.dy};
        Step st;
        st.from_dot = w.dot(at);
        st.to_dot = w.dot(to);
        const auto before = shown_page(s.device());
        st.to_before = looks_of(s.device(), st.to_dot);
        usleep(static_cast<useconds_t>(pause_us(rng)));
        const uint32_t seq = s.press(m.key);
        const auto moved = w.moved(s.device(), before, at, to);
        if (moved) {
            st.done_seq = seq;
            st.from_after = looks_of(s.device(), st.from_dot);
            at = *moved;
        }
        out.push_back(st);
    }
    return out;
}

// The time from each key going in to the first frame presented whose
// screen state includes all of the key's effect.
std::vector<double> latencies(const std::vector<LogLine>& log, const std::vector<Step>& steps) {
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].what == "key") keys.push_back(i);
    if (keys.size() < steps.size()) throw std::runtime_error("the window logged fewer keys than were typed");
    std::vector<double> out;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (!steps[k].done_seq) continue;
        // A "shown" line: the state was already in the last frame presented.
        std::size_t last_frame = 0;
        for (std::size_t j = keys[k] + 1; j < log.size(); ++j) {
            const bool complete = log[j].b >= *steps[k].done_seq;
            if (log[j].what == "frame" && !complete) last_frame = j;
            const std::size_t shows_it = log[j].what == "frame" ? j : log[j].what == "shown" ? last_frame : 0;
            if (complete && shows_it) {
                out.push_back(static_cast<double>(log[shows_it].a - log[keys[k]].a) / 1e6);
                break;
            }
        }
    }
    return out;
}

// The frames the window sent, read back one by one from its dump (each a
// count of areas, then each area's box and rows of dots) onto the frame as
// it stands.
class SentFrames {
public:
    explicit SentFrames(const fs::path& file)
        : in_(file, std::ios::binary), frame_(vk::screen_width * vk::screen_height) {}
    // Applies the next frame; false when the dump has no more.
    bool next() {
        int32_t n = 0;
        if (!in_.read(reinterpret_cast<char*>(&n), sizeof n) || n < 1 || n > vk::viewer::Changes::areas_most)
            return false;
        for (int32_t i = 0; i < n; ++i) {
            int32_t box[4];
            if (!in_.read(reinterpret_cast<char*>(box), sizeof box)) return false;
            const auto [left, top, right, bottom] = box;
            if (left < 0 || top < 0 || right > vk::screen_width || bottom > vk::screen_height || left >= right)
                return false;
            for (int y = top; y < bottom; ++y)
                if (!in_.read(reinterpret_cast<char*>(&frame_[static_cast<std::size_t>(y * vk::screen_width + left)]),
                              static_cast<std::streamsize>((right - left) * sizeof(uint32_t))))
                    return false;
        }
        return true;
    }
    Cell at(Pos dot) const { return cut(frame_, dot); }

private:
    std::ifstream in_;
    std::vector<uint32_t> frame_;
};

// The frames sent between a key and the first frame that shows all its
// effect that show the cursor in neither place: gone from the old cell and
// not yet in the new one.
int holes(const std::vector<LogLine>& log, const fs::path& frames, const std::vector<Step>& steps) {
    SentFrames sent(frames);
    int found = 0;
    std::size_t key = 0;
    const Step* open = nullptr;  // the key whose frames are being looked at
    for (const LogLine& l : log) {
        if (l.what == "key") {
            open = key < steps.size() && steps[key].done_seq ? &steps[key] : nullptr;
            ++key;
        }
        if (l.what != "frame") continue;
        if (!sent.next()) throw std::runtime_error("the window's frames end before its log");
        if (!open) continue;
        if (shows(sent.at(open->from_dot), open->from_after) && shows(sent.at(open->to_dot), open->to_before)) ++found;
        if (l.b >= *open->done_seq) open = nullptr;
    }
    return found;
}

uint64_t display_frame(const std::vector<LogLine>& log) {
    for (const LogLine& l : log)
        if (l.what == "display") return l.a;
    return 0;
}

WalkFigures walk_figures(Session& s, const std::string& program, const std::string& quit_key, const fs::path& frames) {
    const Walk w = walk_of(program, s.device());
    std::mt19937 rng(20261220);
    const std::vector<Step> steps = walk(s, w, rng);
    WalkFigures f;
    f.pss_mb = s.pss_mb();
    const auto log = s.quit(quit_key);
    f.typed = static_cast<int>(steps.size());
    for (const Step& st : steps) f.lost += st.done_seq ? 0 : 1;
    f.latency_ms = latencies(log, steps);
    f.holes = holes(log, frames, steps);
    f.frame_ms = static_cast<double>(display_frame(log)) / 1e6;
    return f;
}

bool logged_audio(const std::vector<LogLine>& log) {
    for (const LogLine& l : log)
        if (l.what == "audio") return true;
    return false;
}

// A bare SDL window, opened and drawn as the suite's window is, started
// beside a program's run so that both meet the same load.
class Reference {
public:
    Reference(const vk::xtest::Xvfb& x, const fs::path& work)
        : log_((fs::remove(work / "reference.log"), work / "reference.log")), start_(vk::monotonic_ns()),
          ref_({std::string(VK_BIN_DIR) + "/bench_reference"},
               {"DISPLAY=" + x.display(), "VK_VIEWER_LOG=" + log_.string()}, work.string()) {}
    // From exec to its first frame.
    double ms() {
        const uint64_t give_up = vk::monotonic_ns() + 10'000'000'000;
        while (vk::monotonic_ns() < give_up) {
            for (const LogLine& l : read_log(log_))
                if (l.what == "frame") return static_cast<double>(l.a - start_) / 1e6;
            if (gone(ref_.pid())) break;
            usleep(1000);
        }
        throw std::runtime_error("the bare SDL window drew no frame: " + ref_.error_text());
    }

private:
    fs::path log_;
    uint64_t start_;
    vk::xtest::Process ref_;
};

// A key's cost: the program's own wake-ups and the CPU of all its processes
// (the window's too) from just before a cursor key to a settle after it
// (past the second in which an empty poll loop still paces itself), less
// what the same time costs while it waits untouched (`idle`).
constexpr int cost_keys = 20;
constexpr int cost_settle_ms = 1300;

KeyCost key_cost(Session& s, const Idle& idle) {
    KeyCost c;
    const std::vector<pid_t> all = process_tree(s.pid());
    const pid_t window = s.viewer();
    struct Reading {
        uint64_t cpu = 0, window_cpu = 0, own_sleeps = 0, ns = 0;
    };
    auto read = [&] {
        Reading r;
        for (pid_t p : all) {
            r.cpu += cpu_ns(p);
            if (p != window) r.own_sleeps += sleeps(p);
            else r.window_cpu = cpu_ns(p);
        }
        r.ns = vk::monotonic_ns();
        return r;
    };
    usleep(cost_settle_ms * 1000);
    for (int i = 0; i < cost_keys; ++i) {
        const Reading a = read();
        s.press(i % 2 ? "8" : "2");
        usleep(cost_settle_ms * 1000);
        const Reading b = read();
        const double seconds = static_cast<double>(b.ns - a.ns) / 1e9;
        c.wakeups.push_back(static_cast<double>(b.own_sleeps - a.own_sleeps) - idle.program_wakeups * seconds);
        c.cpu_ms.push_back(static_cast<double>(b.cpu - a.cpu) / 1e6 - idle.cpu_percent / 100 * seconds * 1e3);
        c.window_cpu_ms.push_back(static_cast<double>(b.window_cpu - a.window_cpu) / 1e6);
    }
    if (process_tree(s.pid()) != all) throw std::runtime_error("the program started or ended processes on its keys");
    return c;
}

}  // namespace

bool walked(const std::string& program) { return program == "vesk" || program == "vk_chp"; }
bool has_cursor(const std::string& program) { return program != "vk_menu"; }

ProgramFigures measure_program(const vk::xtest::Xvfb& x, const std::string& program, const std::string& quit_key,
                               const fs::path& data, const fs::path& work, int idle_s) {
    ProgramFigures f;
    f.name = program;
    const fs::path dir = work / program;
    for (const bool sound : {true, false}) {
        Reference ref(x, work);
        Session s(x, program, fresh_copy(data, dir), sound ? with_sound : without_sound);
        f.reference_ms.push_back(ref.ms());
        usleep(settle_ms * 1000);
        (sound ? f.idle_sound : f.idle_silent) = s.idle(idle_s);
        f.pss_mb = std::max(f.pss_mb, s.pss_mb());
        const auto log = s.quit(quit_key);
        if (sound) f.sound_opened = logged_audio(log);
        f.startup_ms.push_back(s.startup_ms(log));
    }
    while (f.startup_ms.size() < startup_runs) {  // start-up alone, for a steady median
        Reference ref(x, work);
        Session s(x, program, fresh_copy(data, dir), with_sound);
        f.reference_ms.push_back(ref.ms());
        f.startup_ms.push_back(s.startup_ms(s.quit(quit_key)));
    }
    if (has_cursor(program)) {
        Session s(x, program, fresh_copy(data, dir), with_sound);
        f.key_cost = key_cost(s, f.idle_sound);
        s.quit(quit_key);
    }
    if (walked(program)) {
        const fs::path frames = work / (program + ".frames");
        Session s(x, program, fresh_copy(data, dir), with_sound, frames);
        f.keyed = true;
        f.window = walk_figures(s, program, quit_key, frames);
        f.pss_mb = std::max(f.pss_mb, f.window.pss_mb);
        fs::remove(frames);
    }
    return f;
}

WalkFigures measure_full_screen(const vk::xtest::Xvfb& x, const std::string& program, const std::string& quit_key,
                                const fs::path& data, const fs::path& work) {
    const fs::path frames = work / (program + ".full.frames");
    Session s(x, program, fresh_copy(data, work / program), with_sound, frames);
    s.full_screen();
    WalkFigures f = walk_figures(s, program, quit_key, frames);
    fs::remove(frames);
    return f;
}

}  // namespace vkbench
