// What the toolkit's fuzz harnesses share: the fuzz screen with the chip
// buffers allocated, made once for the run, and its private folder that
// each input is run in, since the loaders read fixed names in the current
// directory.
#pragma once

#include <filesystem>

#include "tests/support/fuzz_screen.h"

namespace rpgkit_fuzz {

// The shared fuzz screen and folder with the chip buffers allocated; the
// folder where the run started stays the current one between inputs.
class Run {
public:
    Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    vk::Device& device() const { return vk_fuzz::run().device(); }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& folder() const { return vk_fuzz::run().folder(); }

private:
    std::filesystem::path home_;
};

Run& run();

// The private folder is the current directory while one lives; the fuzzer
// finds its corpus and writes its findings where it was started.
class InFolder {
public:
    InFolder() { std::filesystem::current_path(run().folder()); }
    ~InFolder() { std::filesystem::current_path(run().home()); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
};

using vk_fuzz::check;
using vk_fuzz::read_file;
using vk_fuzz::write_file;

}  // namespace rpgkit_fuzz
