// What the toolkit's fuzz harnesses share: a headless screen with the
// graphics open and the chip buffers allocated, made once for the run, and a
// private folder that each input is run in, since the loaders read fixed
// names in the current directory.
#pragma once

#include <filesystem>

#include "platform/harness/harness.h"
#include "tests/support/fuzz.h"

namespace rpgkit_fuzz {

class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    vk::Device& device() const { return screen_.device(); }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path home_, folder_;
    vk::TestScreen screen_;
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
