// The window's benchmark: runs the real viewer on a private Xvfb with the
// programs of bench_probe and prints CPU while waiting, key-to-frame
// latency, tone timing, start-up time and peak memory against their targets.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/device.h"
#include "tone_steps.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;
using vk::xtest::Process;

const std::string bin = VK_BIN_DIR;
const fs::path work = fs::temp_directory_path() / ("vkbench-" + std::to_string(getpid()));

std::string first_line_of(const std::string& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        if (l.starts_with(key)) return l.substr(l.find(':') + 2);
    return "?";
}

std::string machine() {
    utsname u{};
    uname(&u);
    char date[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
    return std::string(date) + ", " + first_line_of("/proc/cpuinfo", "model name") + ", " +
           std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, Linux " + u.release;
}

// CPU time of all of a process's threads, in nanoseconds.
uint64_t cpu_ns(pid_t pid) {
    uint64_t total = 0;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(t.path() / "schedstat");
        uint64_t ns = 0;
        in >> ns;
        total += ns;
    }
    return total;
}

pid_t child_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    pid_t child = -1;
    in >> child;
    return child;
}

double peak_mb(pid_t pid) {
    const std::string kb = first_line_of("/proc/" + std::to_string(pid) + "/status", "VmHWM");
    return std::atof(kb.c_str()) / 1024.0;
}

struct LogLine {
    std::string what;
    uint64_t a, b, c;
};

std::vector<LogLine> read_log(const fs::path& file) {
    std::vector<LogLine> out;
    std::ifstream in(file);
    for (LogLine l; in >> l.what >> l.a >> l.b >> l.c;) out.push_back(l);
    return out;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

const char* verdict(bool met) { return met ? "meets target" : "MISSES TARGET"; }

// A bench program on the X server with the viewer's timing log.
struct Run {
    Run(const vk::xtest::Xvfb& x, const std::string& mode, const std::vector<std::string>& env = {})
        : log(work / (mode + ".log")), started(vk::monotonic_ns()),
          program(std::vector<std::string>{bin + "/bench_probe", mode}, with(env, x, log), work.string()) {
        if (program.line() != "ready")
            throw std::runtime_error("bench_probe " + mode + " did not start: " + program.error_text());
        viewer = child_of(program.pid());
        if (viewer <= 0) throw std::runtime_error("bench_probe " + mode + " has no window: " + program.error_text());
    }
    static std::vector<std::string> with(std::vector<std::string> env, const vk::xtest::Xvfb& x, const fs::path& log) {
        env.push_back("DISPLAY=" + x.display());
        env.push_back("VK_VIEWER_LOG=" + log.string());
        return env;
    }
    // Ends the program with a key and waits for its viewer to write its log.
    void finish(const vk::xtest::Xvfb& x, const std::string& key) {
        vk::xtest::xdotool(x.display(), "key " + key);
        program.wait();
        for (int i = 0; i < 500 && fs::exists("/proc/" + std::to_string(viewer)); ++i) usleep(10'000);
    }
    void focus(const vk::xtest::Xvfb& x) {
        vk::xtest::XClient xc(x.display());
        unsigned long w = 0;
        for (int i = 0; i < 500 && !(w = xc.find_window("bench_probe")); ++i) usleep(10'000);
        vk::xtest::xdotool(x.display(), "windowfocus --sync " + std::to_string(w));
    }
    fs::path log;
    uint64_t started;
    Process program;
    pid_t viewer = -1;
};

void cpu_while_waiting(const vk::xtest::Xvfb& x, const char* mode, const char* label) {
    Run run(x, mode);
    usleep(500'000);
    if (!fs::exists("/proc/" + std::to_string(run.viewer)))
        throw std::runtime_error(std::string("the window of bench_probe ") + mode +
                                 " ended: " + run.program.error_text());
    const uint64_t p0 = cpu_ns(run.program.pid()), v0 = cpu_ns(run.viewer), t0 = vk::monotonic_ns();
    sleep(5);
    const uint64_t p1 = cpu_ns(run.program.pid()), v1 = cpu_ns(run.viewer), t1 = vk::monotonic_ns();
    const double wall = static_cast<double>(t1 - t0);
    const double program = 100.0 * static_cast<double>(p1 - p0) / wall,
                 viewer = 100.0 * static_cast<double>(v1 - v0) / wall;
    std::printf("  %-26s program %.2f %%, window %.2f %%, together %.2f %%  (target < 1 %%: %s)\n", label, program,
                viewer, program + viewer, verdict(program + viewer < 1.0));
    run.focus(x);
    run.finish(x, mode == std::string("getch") ? "q" : "space");
}

void key_latency(const vk::xtest::Xvfb& x) {
    Run run(x, "getch");
    run.focus(x);
    usleep(200'000);
    std::string keys = "key --delay 25";
    for (int i = 0; i < 200; ++i) keys += " a";
    vk::xtest::xdotool(x.display(), keys);
    usleep(200'000);
    const double program_mb = peak_mb(run.program.pid()), viewer_mb = peak_mb(run.viewer);
    run.finish(x, "q");

    const auto log = read_log(run.log);
    std::vector<double> latency, beyond;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].what != "key") continue;
        for (std::size_t j = i + 1; j < log.size(); ++j) {
            if (log[j].what == "frame" && log[j].b > log[i].b) {
                latency.push_back(static_cast<double>(log[j].a - log[i].a) / 1e6);
                beyond.push_back(static_cast<double>(log[j].a - log[i].a - std::min(log[j].c, log[j].a - log[i].a)) /
                                 1e6);
                break;
            }
        }
    }
    latency.resize(std::min<std::size_t>(latency.size(), 200));  // the closing 'q' has no reaction
    beyond.resize(latency.size());
    const double median = quantile(latency, 0.5), p99 = quantile(latency, 0.99), p99_beyond = quantile(beyond, 0.99);
    std::printf(
        "Key-to-frame latency over %zu keys: median %.2f ms, p99 %.2f ms; beyond the wait for the next frame: p99 %.2f "
        "ms\n"
        "  (targets: median < 5 ms: %s; p99 < 16.7 ms beyond the frame wait: %s)\n",
        latency.size(), median, p99, p99_beyond, verdict(median < 5), verdict(p99_beyond < 16.7));
    std::printf(
        "Peak memory of a program with its window: %.1f MB (program %.1f MB, window %.1f MB)  (target < 60 MB: %s)\n",
        program_mb + viewer_mb, program_mb, viewer_mb, verdict(program_mb + viewer_mb < 60));
}

// Sign changes of the wave, at sub-sample times (seconds), by linear interpolation.
std::vector<double> crossings(const std::vector<float>& s, int rate) {
    std::vector<double> out;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0) && s[i - 1] != s[i] && (s[i - 1] != 0 || s[i] != 0))
            out.push_back((static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i])) / rate);
    return out;
}

void tone_timing(const vk::xtest::Xvfb& x) {
    const fs::path raw = work / "tone.raw";
    Run run(x, "tone", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
    run.program.wait();
    for (int i = 0; i < 500 && fs::exists("/proc/" + std::to_string(run.viewer)); ++i) usleep(10'000);
    int rate = 0;
    for (const LogLine& l : read_log(run.log))
        if (l.what == "audio") rate = static_cast<int>(l.a);
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> s;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) s.push_back(v);
    if (rate == 0 || s.empty()) {
        std::printf("Tone timing: no audio was captured (rate %d, %zu samples)  (target < 0.5 ms: %s)\n", rate,
                    s.size(), verdict(false));
        return;
    }
    // The wave's phase runs at 2f half periods a second within a step and is
    // continuous across a change; fitting each step's line through its
    // edges gives the moment of each change to a small part of a sample.
    const auto edges = crossings(s, rate);
    constexpr int n = static_cast<int>(std::size(tone_steps));
    std::vector<double> offset_sum(n, 0);
    std::vector<int> count(n, 0);
    int k = 0;
    for (std::size_t j = 1; j < edges.size() && k < n; ++j) {
        const double f = 1 / (2 * (edges[j] - edges[j - 1]));
        auto near = [&](int step) {
            return step < n && std::abs(f - tone_steps[step].hertz) < 0.05 * tone_steps[step].hertz;
        };
        if (!near(k) && near(k + 1)) ++k;
        if (!near(k)) continue;
        for (std::size_t e : {j - 1, j}) {
            offset_sum[static_cast<std::size_t>(k)] += static_cast<double>(e) - 2 * tone_steps[k].hertz * edges[e];
            ++count[static_cast<std::size_t>(k)];
        }
    }
    std::vector<double> change(n, NAN);
    for (int i = 0; i + 1 < n; ++i) {
        if (!count[static_cast<std::size_t>(i)] || !count[static_cast<std::size_t>(i + 1)]) continue;
        const double a = offset_sum[static_cast<std::size_t>(i)] / count[static_cast<std::size_t>(i)];
        const double b = offset_sum[static_cast<std::size_t>(i + 1)] / count[static_cast<std::size_t>(i + 1)];
        change[static_cast<std::size_t>(i)] = (b - a) / (2.0 * (tone_steps[i].hertz - tone_steps[i + 1].hertz));
    }
    double worst = 0;
    int measured = 0;
    std::string lengths;
    for (int i = 1; i + 1 < n; ++i) {
        const double len = (change[static_cast<std::size_t>(i)] - change[static_cast<std::size_t>(i - 1)]) * 1000;
        if (std::isnan(len)) {
            worst = INFINITY;
            continue;
        }
        ++measured;
        worst = std::max(worst, std::abs(len - tone_steps[i].ms));
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.3f", len);
        lengths += buf;
    }
    std::printf(
        "Tone timing through the audio path (SDL disk driver, %d Hz): %d steps of 4, 5 and 10 ms measured as%s ms;\n"
        "  largest error %.3f ms  (target < 0.5 ms: %s)\n",
        rate, measured, lengths.c_str(), worst, verdict(worst < 0.5));
}

void startup(const vk::xtest::Xvfb& x) {
    std::vector<double> first_frame, program_frame;
    for (int i = 0; i < 5; ++i) {
        Run run(x, "getch");
        usleep(300'000);
        run.focus(x);
        run.finish(x, "q");
        std::vector<uint64_t> frames;
        for (const LogLine& l : read_log(run.log))
            if (l.what == "frame") frames.push_back(l.a);
        if (frames.size() < 2) continue;
        first_frame.push_back(static_cast<double>(frames[0] - run.started) / 1e6);
        program_frame.push_back(static_cast<double>(frames[1] - run.started) / 1e6);
    }
    const double median = quantile(program_frame, 0.5);
    std::printf(
        "Start-up, exec to the first frame showing the program's screen: median %.1f ms, worst %.1f ms over %zu runs\n"
        "  (the window's own first, blank frame: median %.1f ms)  (target < 150 ms: %s)\n",
        median, quantile(program_frame, 1.0), program_frame.size(), quantile(first_frame, 0.5), verdict(median < 150));
}

}  // namespace

int main() {
    try {
        fs::create_directories(work);
        vk::xtest::Xvfb x;
        std::printf("vkview benchmark: %s; Xvfb %s\n", machine().c_str(), x.display().c_str());
        std::printf("CPU used while a program waits for a key, 5 s, as a share of one core:\n");
        cpu_while_waiting(x, "poll", "kbhit loop with blink:");
        cpu_while_waiting(x, "getch", "blocking getch:");
        key_latency(x);
        tone_timing(x);
        startup(x);
        fs::remove_all(work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vkbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
