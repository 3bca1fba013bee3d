#include "audio.h"

#include <fcntl.h>
#include <unistd.h>

namespace vk::viewer {
namespace {

// Silences standard error for a scope: the sound libraries report a missing
// sound card there, on the terminal of the programs, which run silent then.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        const int null = saved_ >= 0 ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
        if (null >= 0) {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

}  // namespace

Audio::Audio(Device& d)
    : d_(d), next_event_(d.event_head.load(std::memory_order_acquire)), opener_([this] { start(); }) {}

void Audio::start() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{}, have{};
        want.freq = rate_;
        want.format = AUDIO_F32SYS;
        want.channels = 1;
        want.samples = 480;  // 10 ms: well inside the fixed latency
        want.callback = callback;
        want.userdata = this;
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (id_ != 0) {
            rate_ = have.freq;
            buffer_ms_ = static_cast<int>(have.samples * 1000 / have.freq) + 1;
            beeper_ = Beeper(rate_);
            clock_ = AudioClock(rate_);
            SDL_PauseAudioDevice(id_, 0);
        } else {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // else its device watch keeps polling
        }
    }
    opened_.store(true);
}

Audio::~Audio() {
    opener_.join();
    if (id_) SDL_CloseAudioDevice(id_);
}

bool Audio::played_out() const {
    // Read in the order opposite to the callback's writes, so a newly taken
    // event is never seen without the state it left.
    if (!open()) return true;
    const bool all_taken = next_event_.load() == d_.event_head.load(std::memory_order_acquire);
    return all_taken && played_out_.load();
}

void Audio::callback(void* self, Uint8* stream, int len) {
    static_cast<Audio*>(self)->fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void Audio::fill(float* out, int n) {
    // The buffer's place in time first, then the events: every event up to
    // its end has been posted by now.
    const uint64_t start = clock_.buffer_start(monotonic_ns(), n);
    const uint64_t head = d_.event_head.load(std::memory_order_acquire);
    uint64_t i = next_event_.load();
    if (head - i > static_cast<uint64_t>(event_capacity)) i = head - event_capacity;
    for (; i < head; ++i) beeper_.post(d_.events[i % event_capacity]);
    beeper_.render(out, n, start);
    const uint64_t end = start + static_cast<uint64_t>(n) * 1'000'000'000u / static_cast<uint64_t>(rate_);
    played_out_.store(beeper_.busy_until() <= end);
    next_event_.store(head);
}

}  // namespace vk::viewer
