// The beeper's sound output: an SDL audio device whose callback reads the
// screen's event ring and renders it through the Beeper. Without a sound
// device the programs simply run silent. The device is opened on the
// audio's own thread, since the sound libraries can take a good part of a
// second to answer, and the window must not wait for them.
//
// Silence costs nothing: a paused SDL device still wakes its thread for
// every buffer, so after a second of silence the device is closed, and the
// thread sleeps until a program posts its next tone. The tone is due one
// fixed latency after it was posted, which covers opening the device again.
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

    // A sound device was found; it may be closed for the silence now.
    bool open() const { return found_.load(); }
    // The sound libraries have not answered yet.
    bool opening() const { return !answered_.load(); }
    // The device is open and playing (tests).
    bool playing() const { return playing_.load(); }
    int rate() const { return rate_; }
    // Every tone posted so far has been rendered, and no beep still sounds.
    bool played_out() const;
    // How long the device takes to play what was rendered last.
    int buffer_ms() const { return buffer_ms_; }
    // The loudness of what is played from now: 0 (muted) to 1.
    void set_volume(float v) { volume_.store(v); }

private:
    void run();
    bool open_device();
    void close_device();
    static void callback(void* self, Uint8* stream, int len);
    void fill(float* out, int n);

    Device& d_;
    SDL_AudioDeviceID id_ = 0;
    int rate_ = 48000;
    int buffer_ms_ = 0;
    Beeper beeper_{48000};
    AudioClock clock_{48000};
    int quiet_samples_ = 0;        // rendered since the beeper fell quiet
    uint64_t rendered_to_ns_ = 0;  // the end of the last buffer
    bool fresh_stream_ = false;    // the device has just been opened
    std::atomic<uint64_t> next_event_;
    std::atomic<uint32_t> taken_sounds_;  // the `sound_seq` whose tones are all taken
    std::atomic<bool> played_out_{true};
    std::atomic<bool> silent_{false};  // quiet long enough: the thread closes the device
    std::atomic<bool> playing_{false};
    std::atomic<bool> found_{false};
    std::atomic<bool> answered_{false};
    std::atomic<bool> stop_{false};
    std::atomic<float> volume_{1};
    std::thread thread_;
};

}  // namespace vk::viewer
