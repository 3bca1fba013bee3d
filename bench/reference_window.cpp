// The benchmark's yardstick for start-up: a bare SDL window, opened and
// drawn as the suite's window opens and draws its first frame, with nothing
// of the suite around it. It logs the time of that frame (VK_VIEWER_LOG) and
// stays until it is ended.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/device.h"
#include "platform/viewer/timing_log.h"
#include "platform/viewer/window.h"

int main() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_reference: %s\n", SDL_GetError());
        return 1;
    }
    {
        vk::viewer::Window window("bench_reference", vk::viewer::WindowSettings{});
        vk::viewer::TimingLog log;
        std::vector<uint32_t> frame(vk::screen_width * vk::screen_height, 0xFF000000u);
        window.present(frame.data(), {0, 0, vk::screen_width, vk::screen_height});
        log.note("frame", vk::monotonic_ns());
        log.flush();
        for (SDL_Event e; SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {}
    }
    SDL_Quit();
    return 0;
}
