// What a program tells the window's title about its files, as the title's
// one rule words it: "saved FILE", "FILE not saved: REASON", "FILE changed
// elsewhere: that version kept as FILE~", "cannot read FILE: REASON". A
// notice shows for two seconds unless a weightier one replaces it; one
// that is less weighty than the one showing is not shown. Without a screen
// (a tool, a test without one) they are said nowhere; standard error keeps
// its own messages.
#pragma once

#include <string_view>

namespace vk {

void notice_saved(std::string_view names);
void notice_not_saved(std::string_view name, std::string_view reason);
void notice_kept(std::string_view name, std::string_view kept);
void notice_cannot_read(std::string_view name, std::string_view reason);

}  // namespace vk
