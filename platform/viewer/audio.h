// The beeper's sound output: an SDL audio device whose callback reads the
// screen's event ring and renders it through the Beeper. Without a sound
// device the programs simply run silent. The device opens on its own thread,
// since the sound libraries can take a good part of a second to answer, and
// the window must not wait for them.
#pragma once

#include <SDL.h>

#include <atomic>
#include <thread>

#include "beeper.h"
#include "platform/device.h"

namespace vk::viewer {

class Audio {
public:
    explicit Audio(Device& d);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool open() const { return opened_.load() && id_ != 0; }
    // The sound libraries have not answered yet.
    bool opening() const { return !opened_.load(); }
    int rate() const { return rate_; }
    // Every event posted so far has been rendered, and no beep still sounds.
    bool played_out() const;
    // How long the device takes to play what was rendered last.
    int buffer_ms() const { return buffer_ms_; }

private:
    void start();
    static void callback(void* self, Uint8* stream, int len);
    void fill(float* out, int n);

    Device& d_;
    SDL_AudioDeviceID id_ = 0;
    int rate_ = 48000;
    int buffer_ms_ = 0;
    Beeper beeper_{48000};
    AudioClock clock_{48000};
    std::atomic<uint64_t> next_event_;
    std::atomic<bool> played_out_{true};
    std::atomic<bool> opened_{false};
    std::thread opener_;
};

}  // namespace vk::viewer
