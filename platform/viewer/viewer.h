// The window's life: opened on the screen, it shows each change at most
// once a frame, blinks the cursor, types the keys, and after the creator
// has ended keeps its last screen for a while (a key or the close button
// ends that at once), so a person sees how the program ended, and lets the
// beeper play out.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "composition.h"
#include "frame_schedule.h"
#include "keymap.h"
#include "mouse.h"
#include "platform/device.h"
#include "shown_screen.h"
#include "text_input.h"
#include "timing_log.h"
#include "title.h"
#include "window.h"

namespace vk::viewer {

// The window's title when no program is on the screen.
std::string title_of(const Device& d);

class Viewer {
public:
    Viewer(Device& d, std::unique_ptr<Window> window, std::string settings_file);
    // Until the window is closed, or the creator's last screen has stayed.
    void run();

private:
    void wait_for_events(const FrameSchedule::Plan& plan, uint32_t rested, uint64_t now);
    void type(const Key& key);
    void type_text(const std::vector<Key>& keys, bool refused);
    void follow_prompt();
    void close_requested(CloseHold::By by);
    void show_title(uint64_t now);
    void window_key_down(WindowKey k);
    void remember();
    void handle(const SDL_Event& e);
    void draw(uint64_t now, uint32_t seq);

    Device& d_;
    std::unique_ptr<Window> window_;
    const std::string settings_file_;
    Title title_;
    CloseHold hold_;
    LastScreen last_screen_;
    bool muted_ = false;
    float volume_ = 1;
    TimingLog log_;
    Audio audio_;
    KeyMap keymap_;
    TextInput text_input_;
    Composition composition_;
    MouseRelay mouse_;
    ShownScreen shown_;
    FrameSchedule schedule_;
    std::vector<uint32_t> frame_;
    uint32_t drawn_seq_ = 0;
    uint64_t finish_by_ = 0;
    uint64_t input_method_busy_until_ = 0;  // a key at a prompt was typed: the input method may answer late
    bool exposed_ = false, running_ = true, audio_noted_ = false, dismissed_ = false, drained_ = false;
};

}  // namespace vk::viewer
