// `make bench`: the real programs in their windows on a private Xvfb, with
// a sound device open (SDL's disk driver where there is no card) and
// without: CPU while each waits for a key, start-up, peak memory,
// key-to-screen latency and keys lost, and tone timing read back from the
// audio stream. Prints each figure against its target, then the table of
// the README.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "programs.h"
#include "tone_steps.h"
#include "tones.h"

namespace {

namespace fs = std::filesystem;
using vkbench::ProgramFigures;
using vkbench::quantile;

constexpr int idle_s = 10;
constexpr double idle_target = 0.2, idle_stretch = 0.1;  // % of one core
constexpr double startup_target_ms = 150, memory_target_mb = 60, latency_target_ms = 5, tone_target_ms = 0.5;

const char* verdict(bool met) { return met ? "meets target" : "MISSES TARGET"; }

std::string cpuinfo(const std::string& key) {
    std::ifstream in("/proc/cpuinfo");
    for (std::string l; std::getline(in, l);)
        if (l.starts_with(key)) return l.substr(l.find(':') + 2);
    return "";
}

std::string machine() {
    utsname u{};
    uname(&u);
    char date[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&t));
    const bool virtual_machine = (" " + cpuinfo("flags") + " ").find(" hypervisor ") != std::string::npos;
    return std::string(date) + ", " + cpuinfo("model name") + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           " cores, Linux " + u.release + (virtual_machine ? ", a virtual machine" : "");
}

// Prints one program's figures with their verdicts; whether all met their targets.
bool report(const ProgramFigures& f) {
    const double startup = quantile(f.startup_ms, 0.5);
    bool met =
        f.sound_opened && f.idle_sound < idle_target && startup < startup_target_ms && f.peak_mb < memory_target_mb;
    std::printf("%s:\n", f.name.c_str());
    std::printf(
        "  waiting for a key, %d s, all its processes: %.3f %% of a core with sound open%s, %.3f %% without\n"
        "    (target < %.1f %% with sound: %s; stretch < %.1f %%: %s)\n",
        idle_s, f.idle_sound, f.sound_opened ? "" : " (BUT NO SOUND DEVICE OPENED)", f.idle_silent, idle_target,
        verdict(f.sound_opened && f.idle_sound < idle_target), idle_stretch, verdict(f.idle_sound < idle_stretch));
    std::printf(
        "  start-up to the first frame of its own screen: median %.1f ms, worst %.1f ms over %zu runs  (target < %.0f "
        "ms: %s)\n",
        startup, quantile(f.startup_ms, 1.0), f.startup_ms.size(), startup_target_ms,
        verdict(startup < startup_target_ms));
    std::printf("  peak memory of its processes: %.1f MB  (target < %.0f MB: %s)\n", f.peak_mb, memory_target_mb,
                verdict(f.peak_mb < memory_target_mb));
    if (f.keyed) {
        const double median = quantile(f.latency_ms, 0.5);
        std::printf(
            "  key to the first frame showing its effect, %zu keys: median %.2f ms, p99 %.2f ms  (target median < %.0f "
            "ms: %s)\n",
            f.latency_ms.size(), median, quantile(f.latency_ms, 0.99), latency_target_ms,
            verdict(median < latency_target_ms));
        std::printf("  keys lost of %d typed at random moments: %d  (target 0: %s)\n", f.typed, f.lost,
                    verdict(f.lost == 0));
        met = met && median < latency_target_ms && f.lost == 0 &&
              f.latency_ms.size() + static_cast<std::size_t>(f.lost) == static_cast<std::size_t>(f.typed);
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

void table(const std::vector<ProgramFigures>& all, const vkbench::ToneFigures& t) {
    std::printf(
        "\nFor the README:\n\n| program | waiting, sound open / without | start-up | peak memory | key to screen, "
        "median / p99 | keys lost |\n"
        "|---|---|---|---|---|---|\n");
    for (const ProgramFigures& f : all) {
        char keys[96] = "—", lost[32] = "—";
        if (f.keyed) {
            std::snprintf(keys, sizeof keys, "%.2f / %.2f ms", quantile(f.latency_ms, 0.5),
                          quantile(f.latency_ms, 0.99));
            std::snprintf(lost, sizeof lost, "%d of %d", f.lost, f.typed);
        }
        std::printf("| `%s` | %.3f %% / %.3f %% | %.1f ms | %.1f MB | %s | %s |\n", f.name.c_str(), f.idle_sound,
                    f.idle_silent, quantile(f.startup_ms, 0.5), f.peak_mb, keys, lost);
    }
    if (t.failure.empty() && t.rate != 0)
        std::printf(
            "\nTone timing (%d Hz): short steps largest error %.3f ms; the count-up's %d steps (%d ms) posted %.3f ms, "
            "heard %.3f ms\n",
            t.rate, t.step_worst_ms, t.countup_steps, 35 * t.countup_steps, t.countup_posted_ms, t.countup_ms);
}

}  // namespace

// With names (of programs, or "tones"), measures only those.
int main(int argc, char** argv) {
    const std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    const fs::path work = fs::temp_directory_path() / ("vkbench-" + std::to_string(getpid()));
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
        fs::create_directories(work);
        vk::xtest::Xvfb x;
        std::printf("vkbench: %s; Xvfb %s. CPU figures leave out the X server.\n", machine().c_str(),
                    x.display().c_str());
        std::vector<ProgramFigures> all;
        for (const Program& p : programs) {
            if (!wanted(p.name)) continue;
            if (!fs::exists(fs::path(VK_BIN_DIR) / p.name)) {
                std::printf("%s: not built, not measured\n", p.name);
                continue;
            }
            try {
                all.push_back(vkbench::measure_program(x, p.name, p.quit, data / p.data, work, idle_s));
                met = report(all.back()) && met;
            } catch (const std::exception& e) {
                std::printf("%s: could not be measured: %s  (%s)\n", p.name, e.what(), verdict(false));
                met = false;
            }
            std::fflush(stdout);
        }
        vkbench::ToneFigures tones;
        if (wanted("tones")) {
            tones = vkbench::measure_tones(x, data, work / "tones");
            met = report(tones) && met;
        }
        table(all, tones);
        if (met) fs::remove_all(work);
        else std::printf("\nThe runs' files are kept in %s\n", work.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkbench: %s\n", e.what());
        return 1;
    }
    return met ? 0 : 1;
}
