#include "tests/rpgkit/fuzz_support.h"

#include <string_view>
#include <vector>

#include "rpgkit/chips.h"

namespace rpgkit_fuzz {

Run::Run() : home_(std::filesystem::current_path()) {
    vk_fuzz::run();  // makes the folder its current directory
    std::filesystem::current_path(home_);
    rpgkit::image_alloc();
}

Run& run() {
    static Run r;
    return r;
}

}  // namespace rpgkit_fuzz

// A crash inside a loader happens in the private folder: unless told
// otherwise, the fuzzer writes the input that caused it where it was started.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::string_view((*argv)[i]).starts_with("-artifact_prefix=")) return 0;
    static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
    static std::vector<char*> args(*argv, *argv + *argc);
    args.insert(args.begin() + 1, prefix.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}
