#include "audio.h"

#include <algorithm>

#include "platform/stderr_to.h"

namespace vk::viewer {
namespace {

// Silence this long closes the device: long enough that a game's run of
// tones and pauses keeps it open, short enough that waiting costs nothing.
constexpr int close_after_ms = 1000;
constexpr uint64_t max_late_ns = 250'000'000;

}  // namespace

Audio::Audio(Device& d)
    : d_(d), next_event_(d.event_head.load(std::memory_order_acquire)), taken_sounds_(d.sound_seq.load()),
      thread_([this] {
          run();
          SDL_TLSCleanup();  // SDL keeps data for each thread that calls it, freed only for its own threads
      }) {}

Audio::~Audio() {
    stop_.store(true);
    silent_.store(true);
    silent_.notify_one();
    wake_audio(d_);
    thread_.join();
    if (id_) SDL_CloseAudioDevice(id_);
    if (found_.load()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::run() {
    {
        StderrTo quiet("/dev/null");  // the sound libraries report a missing card there
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            answered_.store(true);
            return;
        }
    }
    if (!open_device()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // else its device watch keeps polling
        answered_.store(true);
        return;
    }
    found_.store(true);
    answered_.store(true);
    while (!stop_.load()) {
        if (id_) {
            silent_.wait(false);
            if (stop_.load()) break;
            close_device();
            // A tone the last buffers took after the silence was told still plays.
            if (!beeper_.quiet_from(rendered_to_ns_)) open_device();
        } else {
            wait_sound(d_, taken_sounds_.load());
            if (stop_.load() || open_device()) continue;
            // The device has gone: these tones stay unheard, and the next one tries again.
            next_event_.store(d_.event_head.load(std::memory_order_acquire));
            taken_sounds_.store(d_.sound_seq.load());
        }
    }
}

bool Audio::open_device() {
    StderrTo quiet("/dev/null");
    const bool first = !found_.load();
    SDL_AudioSpec want{}, have{};
    want.freq = rate_;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 480;  // 10 ms: well inside the fixed latency
    want.callback = callback;
    want.userdata = this;
    // Opened again, it keeps the first rate, so the beeper's timing stays the same.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, first ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (id_ == 0) return false;
    if (first) {
        rate_ = have.freq;
        buffer_ms_ = static_cast<int>(have.samples * 1000 / have.freq) + 1;
        beeper_ = Beeper(rate_);
    }
    fresh_stream_ = true;  // its first buffer anchors the clock again
    quiet_samples_ = 0;
    silent_.store(false);
    playing_.store(true);
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

void Audio::close_device() {
    SDL_CloseAudioDevice(id_);  // returns once the callback has ended
    id_ = 0;
    playing_.store(false);
}

bool Audio::played_out() const {
    // Read in the order opposite to the callback's writes, so a newly taken
    // tone is never seen without the state it left.
    if (!open()) return true;
    const bool all_taken = taken_sounds_.load() == d_.sound_seq.load();
    return all_taken && played_out_.load();
}

void Audio::callback(void* self, Uint8* stream, int len) {
    static_cast<Audio*>(self)->fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void Audio::fill(float* out, int n) {
    // The buffer's place in time first, then the events: every event up to
    // its end has been posted by now. The tones' count before the ring's
    // head, so every tone it counts is in the ring.
    const uint64_t now = monotonic_ns();
    const uint32_t sounds = d_.sound_seq.load();
    const uint64_t head = d_.event_head.load(std::memory_order_acquire);
    uint64_t i = oldest_kept(next_event_.load(), head);
    if (fresh_stream_) {
        // Opened for a tone already due: the stream plays late by what it
        // missed (a little, at most a quarter second), so the tone is whole.
        uint64_t late = 0;
        for (uint64_t j = i; j < head; ++j) {
            const Event& e = d_.events[j % event_capacity];
            if (e.kind == EventKind::delay) continue;
            if (e.time_ns + audio_latency_ns < now)
                late = std::min<uint64_t>(now - audio_latency_ns - e.time_ns, max_late_ns);
            break;
        }
        clock_ = AudioClock(rate_, late);
        fresh_stream_ = false;
    }
    const uint64_t start = clock_.buffer_start(now, n, !beeper_.quiet_from(rendered_to_ns_));
    for (; i < head; ++i) beeper_.post(d_.events[i % event_capacity]);
    beeper_.render(out, n, start);
    if (const float v = volume_.load(); v != 1)
        for (int k = 0; k < n; ++k) out[k] *= v;
    const uint64_t end = start + static_cast<uint64_t>(n) * 1'000'000'000u / static_cast<uint64_t>(rate_);
    rendered_to_ns_ = end;
    played_out_.store(beeper_.busy_until() <= end);
    next_event_.store(head);
    taken_sounds_.store(sounds);
    quiet_samples_ = beeper_.quiet_from(end) ? quiet_samples_ + n : 0;
    if (quiet_samples_ >= rate_ / 1000 * close_after_ms && !silent_.load()) {
        silent_.store(true);
        silent_.notify_one();
    }
}

}  // namespace vk::viewer
