/*
 * Brings the graphics screen up and takes it down: a failed start prints the library's reason and
 * waits for a key, and each ending frees the chip images before closegraph.
 */
#include "rpgkit/screen.h"

#include "platform/console.h"
#include "platform/graphics.h"
#include "rpgkit/chips.h"

namespace rpgkit {

bool graphics_start(const char* what) {
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    if (const int error = vk::graphresult(); error != vk::grOk) {
        vk::printf("%s : %s", what, vk::grapherrormsg(error));
        vk::getch();
        return false;
    }
    return true;
}

void graphics_end() {
    image_free();
    vk::cleardevice();
    vk::closegraph();
}

void screen_end() {
    vk::printf("\x1b[>5l");
    graphics_end();
    vk::clrscr();
}

}  // namespace rpgkit
