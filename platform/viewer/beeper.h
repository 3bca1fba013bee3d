// The beeper: a square wave whose frequency changes at the sample that
// matches each event's time. Pure, so it can be tested without a sound card.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/device.h"

namespace vk::viewer {

constexpr uint32_t bell_hz = 2000;                 // the old machine's default beep
constexpr uint64_t bell_ns = 100'000'000;          // lasting 0.1 s
constexpr uint64_t bell_gap_ns = 50'000'000;       // the silence that parts a bell from the one before
constexpr uint64_t audio_latency_ns = 25'000'000;  // added to every event's time

// Where a reader of the event ring that has read up to `next` goes on, the
// ring's head at `head`: there, or at the oldest event the ring still
// holds when it fell behind by more than the ring's size.
inline uint64_t oldest_kept(uint64_t next, uint64_t head) {
    return head - next > static_cast<uint64_t>(event_capacity) ? head - event_capacity : next;
}

class Beeper {
public:
    explicit Beeper(int rate) : rate_(rate), since_bell_(samples(bell_gap_ns)) {}
    // Events arrive in time order; delays are for the trace and are ignored.
    void post(const Event& e);
    // Fills `n` samples; sample i sounds what was due at first_ns + i / rate.
    void render(float* out, int n, uint64_t first_ns);
    // The time up to which something posted must still be played: the end
    // of a beep, or the last change not yet rendered.
    uint64_t busy_until() const;
    // Nothing sounds from `t` on: no tone is on and nothing posted is still to play.
    bool quiet_from(uint64_t t) const { return tone_hz_ == 0 && busy_until() <= t; }

private:
    uint64_t samples(uint64_t ns) const { return static_cast<uint64_t>(rate_) * ns / 1'000'000'000u; }
    uint64_t nanoseconds(uint64_t n) const { return n * 1'000'000'000u / static_cast<uint64_t>(rate_); }

    int rate_;
    std::deque<Event> pending_;
    uint32_t tone_hz_ = 0;
    // Bells count in samples played, not on the clock: taken late, or with
    // the clock re-anchored after a stall of the device, each sounds whole.
    // One that comes while another rings, or just after, waits for the
    // silence that parts them, so two bells are heard as two.
    uint64_t bell_left_ = 0;       // samples of the ringing bell still to sound
    uint64_t bells_due_ = 0;       // bells taken that wait their turn
    uint64_t since_bell_ = 0;      // samples since the last bell ended, up to a gap
    uint64_t bell_end_ns_ = 0;     // when the last bell ended
    uint64_t rendered_to_ns_ = 0;  // the end of the last buffer rendered
    double phase_ = 0;             // 0-1 through one period
};

// Maps the audio device's sample count to the monotonic clock. Anchored at
// the first buffer; afterwards it follows the device's pace slowly while
// silent, so that callback jitter does not move tone edges, and re-anchors
// after a stall.
// A stream that started after its first tone was due (the device opened for
// it) plays `late_ns` behind the fixed latency throughout, so the tone and
// every step after it keep their lengths.
class AudioClock {
public:
    explicit AudioClock(int rate, uint64_t late_ns = 0)
        : rate_(rate), latency_ns_(static_cast<int64_t>(audio_latency_ns + late_ns)) {}
    // Called once per buffer of `n` samples at time `now_ns`: the event time
    // that its first sample plays. With `hold` (a tone sounds) the samples
    // keep the nominal rate, so a tone lasts its samples exactly; the pace of
    // the device is followed in silence.
    uint64_t buffer_start(uint64_t now_ns, int n, bool hold = false);

private:
    int rate_;
    int64_t latency_ns_;
    bool anchored_ = false;
    int64_t anchor_ns_ = 0;
    uint64_t anchor_sample_ = 0;
    uint64_t samples_ = 0;
};

}  // namespace vk::viewer
