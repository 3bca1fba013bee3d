#include "beeper.h"

#include <algorithm>

namespace vk::viewer {
namespace {

constexpr float amplitude = 0.25f;

// The correction that rounds off a step of the wave at phase 0, `t` being
// the phase and `dt` the phase step of one sample (PolyBLEP).
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

void Beeper::post(const Event& e) {
    if (e.kind != EventKind::delay) pending_.push_back(e);
}

void Beeper::render(float* out, int n, uint64_t first_ns) {
    for (int i = 0; i < n; ++i) {
        const uint64_t t = first_ns + static_cast<uint64_t>(i) * 1'000'000'000u / static_cast<uint64_t>(rate_);
        while (!pending_.empty() && pending_.front().time_ns <= t) {
            const Event& e = pending_.front();
            if (e.kind == EventKind::sound) tone_hz_ = e.value;
            if (e.kind == EventKind::nosound) tone_hz_ = 0;
            // A beep lasts its length in samples played, not on the clock:
            // taken late, or with the clock re-anchored after a stall of the
            // device, it still sounds whole.
            if (e.kind == EventKind::beep) {
                bell_left_ = static_cast<uint64_t>(rate_) * bell_ns / 1'000'000'000u;
                bell_end_ns_ = std::max(e.time_ns, t) + bell_ns;
            }
            pending_.pop_front();
        }
        const uint32_t hz = bell_left_ > 0 ? bell_hz : tone_hz_;
        if (bell_left_ > 0) --bell_left_;
        // Silence for no tone, and for tones above what the rate can carry.
        if (hz == 0 || 2.0 * hz >= rate_) {
            out[i] = 0;
            phase_ = 0;
            continue;
        }
        const double dt = static_cast<double>(hz) / rate_;
        double v = phase_ < 0.5 ? 1 : -1;
        v += blep(phase_, dt);
        v -= blep(phase_ < 0.5 ? phase_ + 0.5 : phase_ - 0.5, dt);
        out[i] = amplitude * static_cast<float>(v);
        phase_ += dt;
        if (phase_ >= 1) phase_ -= 1;
    }
    rendered_to_ns_ = first_ns + static_cast<uint64_t>(n) * 1'000'000'000u / static_cast<uint64_t>(rate_);
}

uint64_t Beeper::busy_until() const {
    uint64_t until = bell_end_ns_;
    if (bell_left_) until = std::max(until, rendered_to_ns_ + bell_left_ * 1'000'000'000u / static_cast<uint64_t>(rate_));
    for (const Event& e : pending_) until = std::max(until, e.time_ns + (e.kind == EventKind::beep ? bell_ns : 0));
    return until;
}

uint64_t AudioClock::buffer_start(uint64_t now_ns, int n) {
    const auto now = static_cast<int64_t>(now_ns);
    auto expected = [&] { return anchor_ns_ + static_cast<int64_t>((samples_ - anchor_sample_) * 1'000'000'000u / static_cast<uint64_t>(rate_)); };
    const int64_t drift = now - expected();
    if (!anchored_ || drift > 50'000'000 || drift < -50'000'000) {
        anchored_ = true;
        anchor_ns_ = now;
        anchor_sample_ = samples_;
    } else {
        anchor_ns_ += drift / 16;  // follow the device's clock, not each callback's jitter
    }
    // A buffer asked for early must still end before now: events after now
    // are not known yet and would sound late.
    const int64_t length = static_cast<int64_t>(static_cast<uint64_t>(n) * 1'000'000'000u / static_cast<uint64_t>(rate_));
    const int64_t ahead = expected() - now, limit = static_cast<int64_t>(audio_latency_ns) - length - 2'000'000;
    if (ahead > limit) anchor_ns_ -= ahead - limit;
    const int64_t start = expected() - static_cast<int64_t>(audio_latency_ns);
    samples_ += static_cast<uint64_t>(n);
    return start > 0 ? static_cast<uint64_t>(start) : 0;
}

}  // namespace vk::viewer
