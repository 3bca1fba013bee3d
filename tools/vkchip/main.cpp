// vkchip: chip banks and palettes to and from PNG sheets.
#include <iostream>

#include "platform/graphics.h"
#include "platform/screen.h"
#include "tools/vkchip/commands.h"

int main(int argc, char** argv) {
    // Chips are drawn on a screen no one looks at: the tool never opens a
    // window, nor draws on the screen of a program that started it.
    vk::OffScreen screen;
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    return vkchip::run({argv + 1, argv + argc}, std::cout, std::cerr);
}
