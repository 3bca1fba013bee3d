// `make bench`: the real programs in their windows on a private Xvfb, with
// a sound device open (SDL's disk driver where there is no card) and
// without: CPU and wake-ups while each waits for a key, start-up beside a
// bare SDL window's, memory, key-to-frame latency, keys lost and half-drawn
// frames in a window and at full screen, and tone timing read back from the
// audio stream. Prints each figure against its target, then the table of
// the README. Times that grow with the machine's load are judged against
// the reference measured in the same run; what does not grow with load
// (CPU while waiting, wake-ups, memory, frames) is judged as it is.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "programs.h"
#include "tone_steps.h"
#include "tones.h"

namespace {

namespace fs = std::filesystem;
using vkbench::ProgramFigures;
using vkbench::quantile;
using vkbench::WalkFigures;

constexpr int idle_s = 10;
// While it waits: the game blinks (one wake-up of the program and one frame
// of the window every 281 ms); the others wake only the window, for the text
// cursor's blink (one frame each 500 ms) where it is shown.
constexpr double game_idle_target = 0.1, idle_target = 0.05;  // % of one core, with sound open
constexpr double game_wakeup_target = 8, blink_wakeups = 2;   // a second
constexpr double startup_ratio_target = 2.0;                  // the bare SDL window's start-up, times
constexpr double memory_target_mb = 60, latency_median_target_ms = 2, tone_target_ms = 0.5;
// A key that moves a cursor, over 20 such keys: the program's own wake-ups
// (its window's left out), and the CPU of the program and its window.
constexpr double key_wakeups_target = 4, key_cpu_target_ms = 0.8;

const char* verdict(bool met) { return met ? "meets target" : "MISSES TARGET"; }

std::string cpuinfo(const std::string& key) {
    std::ifstream in("/proc/cpuinfo");
    for (std::string l; std::getline(in, l);)
        if (l.starts_with(key)) return l.substr(l.find(':') + 2);
    return "";
}

double load_average() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

std::string machine() {
    utsname u{};
    uname(&u);
    char date[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&t));
    const bool virtual_machine = (" " + cpuinfo("flags") + " ").find(" hypervisor ") != std::string::npos;
    char load[32];
    std::snprintf(load, sizeof load, ", load %.1f", load_average());
    return std::string(date) + ", " + cpuinfo("model name") + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           " cores, Linux " + u.release + (virtual_machine ? ", a virtual machine" : "") + load;
}

bool is_game(const ProgramFigures& f) { return f.name == "vesk"; }
// Each run against the bare window's started beside it, so a load that
// comes and goes weighs on both alike; the median of at least 7 such ratios.
double startup_ratio(const ProgramFigures& f) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < f.startup_ms.size() && i < f.reference_ms.size(); ++i)
        ratios.push_back(f.startup_ms[i] / f.reference_ms[i]);
    return quantile(ratios, 0.5);
}
double window_wakeups(const vkbench::Idle& i) { return i.wakeups - i.program_wakeups; }

bool idle_met(const ProgramFigures& f) {
    const vkbench::Idle& i = f.idle_sound;
    if (is_game(f)) return f.sound_opened && i.cpu_percent <= game_idle_target && i.wakeups <= game_wakeup_target;
    return f.sound_opened && i.cpu_percent <= idle_target && i.program_wakeups == 0 &&
           window_wakeups(i) <= blink_wakeups + 0.1;
}

// The chip editor's moves must all be shown within a display frame; the
// game's may wait for its blink's pause.
bool walk_met(const std::string& name, const WalkFigures& w) {
    const bool p90 = name != "vk_chp" || quantile(w.latency_ms, 0.9) <= w.frame_ms;
    return quantile(w.latency_ms, 0.5) <= latency_median_target_ms && p90 && w.lost == 0 && w.holes == 0 &&
           w.latency_ms.size() + static_cast<std::size_t>(w.lost) == static_cast<std::size_t>(w.typed);
}

void report_walk(const std::string& name, const char* where, const WalkFigures& w) {
    std::printf(
        "  %s, %d keys typed at random moments: key to the first frame showing all its effect, median %.2f ms, "
        "p90 %.2f ms, p99 %.2f ms (a display frame %.2f ms); keys lost %d; frames showing neither the old cursor nor "
        "the new %d\n    (target median <= %.0f ms%s, no key lost, no such frame: %s)\n",
        where, w.typed, quantile(w.latency_ms, 0.5), quantile(w.latency_ms, 0.9), quantile(w.latency_ms, 0.99),
        w.frame_ms, w.lost, w.holes, latency_median_target_ms, name == "vk_chp" ? ", p90 <= a display frame" : "",
        verdict(walk_met(name, w)));
}

bool key_cost_met(const vkbench::KeyCost& c) {
    return c.wakeups.empty() ||
           (quantile(c.wakeups, 0.5) <= key_wakeups_target && quantile(c.cpu_ms, 0.5) <= key_cpu_target_ms);
}

// Prints one program's figures with their verdicts; whether all met their targets.
bool report(const ProgramFigures& f) {
    const vkbench::Idle &s = f.idle_sound, &q = f.idle_silent;
    std::printf("%s:\n", f.name.c_str());
    std::printf(
        "  waiting for a key, %d s, all its processes: %.3f %% of a core and %.1f wake-ups a second (%.1f of the "
        "program) with sound open%s; %.3f %% and %.1f (%.1f) without\n",
        idle_s, s.cpu_percent, s.wakeups, s.program_wakeups, f.sound_opened ? "" : " (BUT NO SOUND DEVICE OPENED)",
        q.cpu_percent, q.wakeups, q.program_wakeups);
    if (is_game(f))
        std::printf("    (target with sound <= %.2f %% and <= %.0f wake-ups a second: %s)\n", game_idle_target,
                    game_wakeup_target, verdict(idle_met(f)));
    else
        std::printf(
            "    (target with sound <= %.2f %%, no wake-up of the program, the window's only for the cursor's blink, "
            "<= %.0f a second: %s)\n",
            idle_target, blink_wakeups, verdict(idle_met(f)));
    const double ratio = startup_ratio(f);
    std::printf(
        "  start-up to the first frame of its own screen: median %.1f ms over %zu runs, a bare SDL window's started "
        "beside each %.1f ms; run by run, median %.2f times  (target <= %.1f times: %s)\n",
        quantile(f.startup_ms, 0.5), f.startup_ms.size(), quantile(f.reference_ms, 0.5), ratio, startup_ratio_target,
        verdict(ratio <= startup_ratio_target));
    std::printf("  memory of its processes (PSS): %.1f MB  (target < %.0f MB: %s)\n", f.pss_mb, memory_target_mb,
                verdict(f.pss_mb < memory_target_mb));
    const vkbench::KeyCost& c = f.key_cost;
    if (!c.wakeups.empty())
        std::printf(
            "  a key that moves the cursor, %zu keys, each to 1.3 s after it, less the same time's cost while it "
            "waits: "
            "its own wake-ups median %.1f (most %.1f), CPU of it and its window median %.2f ms (most %.2f ms; the "
            "window's alone, its waiting not taken off, median %.2f ms)\n"
            "    (target median <= %.0f wake-ups and <= %.1f ms: %s)\n",
            c.wakeups.size(), quantile(c.wakeups, 0.5), quantile(c.wakeups, 1), quantile(c.cpu_ms, 0.5),
            quantile(c.cpu_ms, 1), quantile(c.window_cpu_ms, 0.5), key_wakeups_target, key_cpu_target_ms,
            verdict(key_cost_met(c)));
    bool met = idle_met(f) && ratio <= startup_ratio_target && f.pss_mb < memory_target_mb && key_cost_met(c);
    if (f.keyed) {
        report_walk(f.name, "in a window", f.window);
        report_walk(f.name, "at full screen", f.full_screen);
        met = met && walk_met(f.name, f.window) && walk_met(f.name, f.full_screen);
    }
    return met;
}

bool report(const vkbench::ToneFigures& t) {
    if (!t.failure.empty()) {
        std::printf("Tone timing: %s  (%s)\n", t.failure.c_str(), verdict(false));
        return false;
    }
    std::string lengths;
    for (double l : t.step_ms) lengths += " " + std::to_string(l).substr(0, 5);
    // The stream is held to what the game posted; the game's own pauses
    // (35 ms each, to absolute deadlines) show in the posted length.
    const double countup_error = std::abs(t.countup_ms - t.countup_posted_ms);
    std::printf(
        "Tone timing in samples of the audio stream (SDL disk driver, %d Hz):\n"
        "  %zu steps of 4, 5 and 10 ms measured as%s ms; largest error %.3f ms  (target < %.1f ms: %s)\n"
        "  the game's count-up, %d steps of 35 ms under one tone (%d ms): posted %.3f ms, heard %.3f ms, error %.3f ms"
        "  (target < %.1f ms: %s)\n",
        t.rate, t.step_ms.size(), lengths.c_str(), t.step_worst_ms, tone_target_ms,
        verdict(t.step_worst_ms < tone_target_ms), t.countup_steps, 35 * t.countup_steps, t.countup_posted_ms,
        t.countup_ms, countup_error, tone_target_ms, verdict(countup_error < tone_target_ms));
    return t.step_worst_ms < tone_target_ms && countup_error < tone_target_ms;
}

std::string walk_cell(const ProgramFigures& f, const WalkFigures& w) {
    if (!f.keyed) return "—";
    char out[96];
    std::snprintf(out, sizeof out, "%.2f / %.2f / %.2f ms", quantile(w.latency_ms, 0.5), quantile(w.latency_ms, 0.9),
                  quantile(w.latency_ms, 0.99));
    return out;
}

void table(const std::vector<ProgramFigures>& all, const vkbench::ToneFigures& t) {
    std::printf(
        "\nFor the README:\n\n| program | waiting, sound open / without | wake-ups a second, program / all | "
        "start-up, × a bare SDL window | memory (PSS) | a cursor key: its wake-ups / CPU ms | key to screen, median / "
        "p90 / p99: in a window | at full "
        "screen "
        "| keys lost | frames without a cursor |\n|---|---|---|---|---|---|---|---|---|---|\n");
    for (const ProgramFigures& f : all) {
        char lost[32] = "—", holes[32] = "—";
        if (f.keyed) {
            std::snprintf(lost, sizeof lost, "%d of %d", f.window.lost + f.full_screen.lost,
                          f.window.typed + f.full_screen.typed);
            std::snprintf(holes, sizeof holes, "%d", f.window.holes + f.full_screen.holes);
        }
        char cost[48] = "—";
        if (!f.key_cost.wakeups.empty())
            std::snprintf(cost, sizeof cost, "%.1f / %.2f", quantile(f.key_cost.wakeups, 0.5),
                          quantile(f.key_cost.cpu_ms, 0.5));
        std::printf("| `%s` | %.3f %% / %.3f %% | %.1f / %.1f | %.2f (%.1f ms) | %.1f MB | %s | %s | %s | %s | %s |\n",
                    f.name.c_str(), f.idle_sound.cpu_percent, f.idle_silent.cpu_percent, f.idle_sound.program_wakeups,
                    f.idle_sound.wakeups, startup_ratio(f), quantile(f.startup_ms, 0.5), f.pss_mb, cost,
                    walk_cell(f, f.window).c_str(), walk_cell(f, f.full_screen).c_str(), lost, holes);
    }
    if (t.failure.empty() && t.rate != 0)
        std::printf(
            "\nTone timing (%d Hz): short steps largest error %.3f ms; the count-up's %d steps (%d ms) posted %.3f ms, "
            "heard %.3f ms\n",
            t.rate, t.step_worst_ms, t.countup_steps, 35 * t.countup_steps, t.countup_posted_ms, t.countup_ms);
}

// The run's folder, removed however the run ends.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

// With names (of programs, or "tones"), measures only those.
int main(int argc, char** argv) {
    const std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    const WorkFolder work{fs::temp_directory_path() / ("vkbench-" + std::to_string(getpid()))};
    const fs::path data = VK_DATA_DIR;
    struct Program {
        const char* name;
        const char* quit;  // the key that ends it where it waits (a SIGTERM would close its window first)
        const char* data;  // its folder of the default data set
    };
    const Program programs[] = {
        {"vesk", "e", ""}, {"vk_chp", "a", ""}, {"vk_menu", "3", ""}, {"itemtab", "a", "rpg"}, {"chartab", "a", "rpg"},
    };
    bool met = true;
    try {
        fs::create_directories(work.path);
        std::vector<ProgramFigures> all;
        {
            vk::xtest::Xvfb x;
            std::printf("vkbench: %s; Xvfb %s. CPU figures leave out the X server.\n", machine().c_str(),
                        x.display().c_str());
            for (const Program& p : programs) {
                if (!wanted(p.name)) continue;
                if (!fs::exists(fs::path(VK_BIN_DIR) / p.name)) {
                    std::printf("%s: not built, not measured\n", p.name);
                    continue;
                }
                try {
                    all.push_back(vkbench::measure_program(x, p.name, p.quit, data / p.data, work.path, idle_s));
                } catch (const std::exception& e) {
                    std::printf("%s: could not be measured: %s  (%s)\n", p.name, e.what(), verdict(false));
                    met = false;
                }
                std::fflush(stdout);
            }
        }
        // Full screen on a desktop: a window manager grants the size.
        if (std::any_of(all.begin(), all.end(), [](const ProgramFigures& f) { return f.keyed; })) {
            vk::xtest::Xvfb x;
            const vk::xtest::Process wm({"/usr/bin/openbox"}, {"DISPLAY=" + x.display()});
            vk::xtest::XClient xc(x.display());
            for (int i = 0; i < 500 && !xc.window_manager(); ++i) usleep(10'000);
            for (ProgramFigures& f : all) {
                if (!f.keyed) continue;
                const Program& p = *std::find_if(std::begin(programs), std::end(programs),
                                                 [&](const Program& q) { return f.name == q.name; });
                try {
                    f.full_screen = vkbench::measure_full_screen(x, p.name, p.quit, data / p.data, work.path);
                } catch (const std::exception& e) {
                    std::printf("%s at full screen: could not be measured: %s  (%s)\n", p.name, e.what(),
                                verdict(false));
                    met = false;
                }
            }
        }
        for (const ProgramFigures& f : all) met = report(f) && met;
        vkbench::ToneFigures tones;
        if (wanted("tones")) {
            vk::xtest::Xvfb x;
            tones = vkbench::measure_tones(x, data, work.path / "tones");
            met = report(tones) && met;
        }
        table(all, tones);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkbench: %s\n", e.what());
        return 1;
    }
    return met ? 0 : 1;
}
