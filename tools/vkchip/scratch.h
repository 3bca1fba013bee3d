// A private folder that is the current one while it lives: the toolkit's
// loaders and savers use their files by fixed names in the current folder.
#pragma once

#include <filesystem>

namespace vkchip {

class Scratch {
public:
    Scratch();  // throws Error when no folder can be made
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

private:
    std::filesystem::path home_, dir_;
};

}  // namespace vkchip
