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
    const uint64_t gap = samples(bell_gap_ns);
    for (int i = 0; i < n; ++i) {
        const uint64_t t = first_ns + nanoseconds(static_cast<uint64_t>(i));
        while (!pending_.empty() && pending_.front().time_ns <= t) {
            const Event& e = pending_.front();
            if (e.kind == EventKind::sound) tone_hz_ = e.value;
            if (e.kind == EventKind::nosound) tone_hz_ = 0;
            if (e.kind == EventKind::beep) ++bells_due_;
            pending_.pop_front();
        }
        if (bell_left_ == 0 && bells_due_ > 0 && since_bell_ >= gap) {
            --bells_due_;
            bell_left_ = samples(bell_ns);
        }
        uint32_t hz = tone_hz_;
        if (bell_left_ > 0) {
            hz = bell_hz;
            if (--bell_left_ == 0) {
                since_bell_ = 0;
                bell_end_ns_ = first_ns + nanoseconds(static_cast<uint64_t>(i) + 1);
            }
        } else if (since_bell_ < gap) {
            if (bells_due_ > 0) hz = 0;  // the silence before the next bell
            ++since_bell_;
        }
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
    rendered_to_ns_ = first_ns + nanoseconds(static_cast<uint64_t>(n));
}

uint64_t Beeper::busy_until() const {
    // The bells taken: the one ringing, then each waiting one after its silence.
    const uint64_t gap = samples(bell_gap_ns);
    uint64_t left = bell_left_;
    if (bells_due_ > 0)
        left += (bell_left_ > 0 ? gap : gap - since_bell_) + bells_due_ * samples(bell_ns) + (bells_due_ - 1) * gap;
    uint64_t bell_end = left > 0 ? rendered_to_ns_ + nanoseconds(left) : bell_end_ns_;
    uint64_t until = bell_end;
    for (const Event& e : pending_) {
        if (e.kind != EventKind::beep) {
            until = std::max(until, e.time_ns);
            continue;
        }
        bell_end = std::max({e.time_ns, rendered_to_ns_, bell_end ? bell_end + bell_gap_ns : 0}) + bell_ns;
        until = std::max(until, bell_end);
    }
    return until;
}

uint64_t AudioClock::buffer_start(uint64_t now_ns, int n, bool hold) {
    const auto now = static_cast<int64_t>(now_ns);
    auto expected = [&] {
        return anchor_ns_ +
               static_cast<int64_t>((samples_ - anchor_sample_) * 1'000'000'000u / static_cast<uint64_t>(rate_));
    };
    const int64_t drift = now - expected();
    if (!anchored_ || drift > 50'000'000 || drift < -50'000'000) {
        anchored_ = true;
        anchor_ns_ = now;
        anchor_sample_ = samples_;
    } else if (!hold) {
        anchor_ns_ += drift / 16;  // follow the device's clock, not each callback's jitter
    }
    // A buffer asked for early must still end before now: events after now
    // are not known yet and would sound late.
    const int64_t length =
        static_cast<int64_t>(static_cast<uint64_t>(n) * 1'000'000'000u / static_cast<uint64_t>(rate_));
    const int64_t ahead = expected() - now, limit = latency_ns_ - length - 2'000'000;
    if (ahead > limit) anchor_ns_ -= ahead - limit;
    const int64_t start = expected() - latency_ns_;
    samples_ += static_cast<uint64_t>(n);
    return start > 0 ? static_cast<uint64_t>(start) : 0;
}

}  // namespace vk::viewer
