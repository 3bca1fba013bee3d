// The browser's screen: plain memory in the module, made once by the page
// and shared by every program it runs, as the one screen of the machine.
#include <stdexcept>

#include "platform/device/parts.h"

namespace vk {
namespace {

Device* the_screen = nullptr;

}  // namespace

void at_fatal_signal(void (*)()) {}  // no signals end a page

ScreenFile ScreenFile::create(Driver driver, bool virtual_time) {
    if (the_screen) throw std::runtime_error("the page has its screen already");
    the_screen = new Device{};
    device_parts::init_device(*the_screen, driver, virtual_time);
    return ScreenFile(the_screen, "page", true);
}

ScreenFile ScreenFile::attach(const std::string&, int) {
    if (!the_screen) throw std::runtime_error("the page has no screen yet");
    return ScreenFile(the_screen, "page", false);
}

// The screen lives as long as the page: programs come and go on it.
ScreenFile::~ScreenFile() = default;

void ScreenFile::remove() { owner_ = false; }

}  // namespace vk
