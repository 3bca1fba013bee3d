#include "tests/rpgkit/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "rpgkit/chips.h"

namespace kit_fuzz {

Run::Run() : home_(std::filesystem::current_path()) {
    std::string templ = (std::filesystem::temp_directory_path() / "rpgkit_fuzz.XXXXXX").string();
    folder_ = mkdtemp(templ.data());
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    rpgkit::image_alloc();
}

Run::~Run() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

Run& run() {
    static Run r;
    return r;
}

void write_file(const std::string& name, const uint8_t* data, std::size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::filesystem::current_path(run().home());
    std::abort();
}

}  // namespace kit_fuzz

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
