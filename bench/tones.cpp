/*
 * Plays tones through SDL's disk driver and measures them in the raw samples that it leaves
 * behind. measure_tones runs two parts in order, both filling one ToneFigures: first a probe for
 * the short steps, then the game itself, driven by keys to remove one group of pieces. Each part
 * takes the sample rate from the program's log, since the raw file carries none. An exception in
 * either part skips the rest and becomes the failure text, while figures already set stay.
 */
#include "tones.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "tone_steps.h"

namespace vkbench {
namespace {

// The file is bare floats in the machine's byte order. A file that cannot be opened gives an empty
// vector, which the callers report, and a cut-off last sample is dropped.
std::vector<float> samples_of(const fs::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> s;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) s.push_back(v);
    return s;
}

// The first "audio" line decides; 0 means no such line, and the callers treat that as nothing
// captured.
int rate_in(const std::vector<LogLine>& log) {
    for (const LogLine& l : log)
        if (l.what == "audio") return static_cast<int>(l.a);
    return 0;
}

// Sign changes of the wave, at sub-sample times (seconds), by linear interpolation.
std::vector<double> crossings(const std::vector<float>& s, int rate) {
    std::vector<double> out;
    // Zero counts as positive. From -0.25 to 0.75 the crossing lies -0.25 / -1.0 = 0.25 of a
    // sample after the earlier one.
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0) && s[i - 1] != s[i] && (s[i - 1] != 0 || s[i] != 0))
            out.push_back((static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i])) / rate);
    return out;
}

// The wave's phase runs at 2f half periods a second within a step and is
// continuous across a change; fitting each step's line through its edges
// gives the moment of each change to a small part of a sample.
void measure_steps(const std::vector<float>& s, int rate, ToneFigures& f) {
    const auto edges = crossings(s, rate);
    constexpr int n = static_cast<int>(std::size(tone_steps));
    std::vector<double> offset_sum(n, 0);
    std::vector<int> count(n, 0);
    int k = 0;
    for (std::size_t j = 1; j < edges.size() && k < n; ++j) {
        // Neighbouring edges are half a period apart: 0.5 ms between them means 1000 Hz.
        const double hz = 1 / (2 * (edges[j] - edges[j - 1]));
        auto near = [&](int step) {
            return step < n && std::abs(hz - tone_steps[step].hertz) < 0.05 * tone_steps[step].hertz;
        };
        // Moves on by one step at most and never back, so a frequency that recurs later in the
        // table is not mixed up with this one. It works because neighbouring steps differ in
        // frequency by far more than the 5 % tolerance.
        if (!near(k) && near(k + 1)) ++k;
        // An interval that straddles a change can match neither step; it is left out of both fits.
        if (!near(k)) continue;
        for (std::size_t e : {j - 1, j}) {
            // With the slope known to be 2f, each edge gives its own estimate of the line's
            // offset, and the mean over the step evens out the errors of single edges.
            offset_sum[static_cast<std::size_t>(k)] += static_cast<double>(e) - 2 * tone_steps[k].hertz * edges[e];
            ++count[static_cast<std::size_t>(k)];
        }
    }
    // NAN marks a change that could not be placed because a step beside it had no edges.
    std::vector<double> change(n, NAN);
    for (int i = 0; i + 1 < n; ++i) {
        const auto a = static_cast<std::size_t>(i), b = a + 1;
        if (!count[a] || !count[b]) continue;
        // Where the two lines meet. 2000 Hz with offset 0 reaches 16 half periods at 4 ms; 1000 Hz
        // going on from there has offset 16 - 8 = 8, and 8 / (2 * 1000) gives back 0.004 s.
        change[a] = (offset_sum[b] / count[b] - offset_sum[a] / count[a]) /
                    (2.0 * (tone_steps[i].hertz - tone_steps[i + 1].hertz));
    }
    // Step i lies between changes i - 1 and i, so the first and last steps, which lack one of
    // them, are not measured. An unknown length makes the worst error infinite, and it stays so
    // through the later max.
    for (int i = 1; i + 1 < n; ++i) {
        const double len = (change[static_cast<std::size_t>(i)] - change[static_cast<std::size_t>(i - 1)]) * 1000;
        f.step_ms.push_back(len);
        f.step_worst_ms = std::isnan(len) ? INFINITY : std::max(f.step_worst_ms, std::abs(len - tone_steps[i].ms));
    }
}

void short_steps(const vk::xtest::Xvfb& x, const fs::path& work, ToneFigures& f) {
    const fs::path raw = work / "steps.raw", log = work / "steps.log";
    vk::xtest::Process probe({std::string(VK_BIN_DIR) + "/bench_probe"},
                             {"DISPLAY=" + x.display(), "VK_VIEWER_LOG=" + log.string(), "SDL_AUDIODRIVER=disk",
                              "SDL_DISKAUDIOFILE=" + raw.string()},
                             work.string());
    if (probe.line() != "ready") throw std::runtime_error("the tone run did not start: " + probe.error_text());
    // Taken before the wait, as a process that has ended can no longer be asked for its children.
    // The loop below gives the viewer up to 500 * 10 ms = 5 s to go before its log and samples are
    // read.
    const auto viewer = children_of(probe.pid());
    if (probe.wait() != 0) throw std::runtime_error("the tone run failed: " + probe.error_text());
    // Its window ends once the tones have played out.
    for (int i = 0; i < 500 && !viewer.empty() && !gone(viewer[0]); ++i) usleep(10'000);
    f.rate = rate_in(read_log(log));
    const auto s = samples_of(raw);
    if (f.rate == 0 || s.empty()) throw std::runtime_error("no audio of the tone run was captured");
    measure_steps(s, f.rate, f);
}

// Any two side by side pieces of one kind, away from the cursor at (10, 10):
// their cells show the same picture. Row 0 is the board's empty border.
Pos removable(const vk::Device& d) {
    const auto& p = d.page[d.visual_page % vk::page_count];
    // Compares the cells' pixels on the page being shown: cell (0, 1) starts at row 32, column
    // 160.
    auto same = [&](Pos a, Pos b) {
        for (int row = 0; row < 16; ++row)
            if (std::memcmp(&p[16 * (a.y + 1) + row][16 * (a.x + 10)], &p[16 * (b.y + 1) + row][16 * (b.x + 10)], 16) !=
                0)
                return false;
        return true;
    };
    const Pos cursor{10, 10};
    // x stops at 18 because the partner is at x + 1.
    for (int x = 0; x < 19; ++x)
        for (int y = 1; y < 20; ++y)
            if (Pos a{x, y}, b{x + 1, y}; a != cursor && b != cursor && same(a, b)) return a;
    throw std::runtime_error("the deal has no two pieces of a kind side by side");
}

// The score the game shows: "得点 =%5d " at text cell (2, 8).
int score(const vk::Device& d) {
    // Text rows count from 1 on the screen and from 0 here, so row 8 is text[7].
    const auto* row = reinterpret_cast<const char*>(d.text[7]);
    const char* eq = static_cast<const char*>(std::memchr(row, '=', vk::text_cols));
    if (!eq) throw std::runtime_error("the game shows no score");
    return std::atoi(eq + 1);
}

void countup(const vk::xtest::Xvfb& x, const fs::path& dir, ToneFigures& f) {
    const fs::path raw = dir / "countup.raw";
    Session s(x, "vesk", dir,
              {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string(), std::string(vk::seed_env) + "=5"});
    const Pos target = removable(s.device());
    // A key the game threw away (a pass was running) is typed again.
    auto step = [&](Pos from, Pos to, const char* key) {
        // The page is copied before each key, so that the move is judged against what was shown
        // just then; five keys without a move give up.
        for (int tries = 0;; ++tries) {
            if (tries == 5) throw std::runtime_error("the game's cursor does not move");
            const auto before = shown_page(s.device());
            s.press(key);
            if (vesk_cursor_moved(s.device(), before, from, to)) return;
        }
    };
    // Along row 10 to the target's column first, then along that column: a target at (12, 9) takes
    // the keys 6, 6, 8.
    for (Pos at{10, 10}; at.x != target.x;) {
        const Pos to{at.x + (at.x < target.x ? 1 : -1), at.y};
        step(at, to, at.x < target.x ? "6" : "4");
        at = to;
    }
    for (Pos at{target.x, 10}; at.y != target.y;) {
        const Pos to{at.x, at.y + (at.y < target.y ? 1 : -1)};
        step(at, to, at.y < target.y ? "2" : "8");
        at = to;
    }
    const int before = score(s.device());
    // Noted before the key, so that the scan below sees only events from the removal onwards.
    const uint64_t events_before = s.device().event_head.load();
    for (int tries = 0; tries < 5 && score(s.device()) == before; ++tries) s.press("5", 30000);
    // n pieces give n(n + 1) / 2 points: a gain of 6 means n = 3, and the formula below gives (1 +
    // 7) / 2 = 4 steps.
    const int gained = score(s.device()) - before;
    uint64_t sound_ns = 0, nosound_ns = 0;
    // Event numbers keep growing while the storage is a ring, hence the modulo. The first sound
    // and the last nosound are kept.
    for (uint64_t i = events_before; i < s.device().event_head.load(); ++i) {
        const vk::Event& e = s.device().events[i % vk::event_capacity];
        if (e.kind == vk::EventKind::sound && !sound_ns) sound_ns = e.time_ns;
        if (e.kind == vk::EventKind::nosound) nosound_ns = e.time_ns;
    }
    f.countup_posted_ms = static_cast<double>(nosound_ns - sound_ns) / 1e6;
    // A group of n pieces counts up in n + 1 steps: 0 + 1 + ... + n points.
    f.countup_steps = static_cast<int>(std::lround((1 + std::sqrt(1 + 8.0 * gained)) / 2));
    usleep(1'500'000);  // the device closes in the silence after it, and the file is whole
    const int rate = rate_in(s.quit("e"));
    const auto samples = samples_of(raw);
    // Trims the exact zeros at both ends; zero samples inside the tone still count towards its
    // length.
    std::size_t first = 0, last = samples.size();
    while (first < samples.size() && samples[first] == 0) ++first;
    while (last > first && samples[last - 1] == 0) --last;
    if (gained <= 0 || rate == 0 || last <= first)
        throw std::runtime_error("the count-up's tone was not captured (score +" + std::to_string(gained) + ", " +
                                 std::to_string(samples.size()) + " samples at " + std::to_string(rate) + " Hz)");
    f.countup_ms = static_cast<double>(last - first) * 1000.0 / rate;
}

}  // namespace

ToneFigures measure_tones(const vk::xtest::Xvfb& x, const fs::path& data, const fs::path& work) {
    ToneFigures f;
    try {
        fs::create_directories(work);
        short_steps(x, work, f);
        const fs::path dir = work / "countup";
        fs::create_directories(dir);
        // The game gets its own copy of the data to run in; subfolders are not copied.
        for (const auto& e : fs::directory_iterator(data))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
        countup(x, dir, f);
    } catch (const std::exception& e) {
        f.failure = e.what();
    }
    return f;
}

}  // namespace vkbench
