// What every fuzz harness shares: the input written as the file a loader
// reads, a file read back, and a check that names the broken property and
// aborts, so the fuzzer keeps the input. Header only: the fuzzing build links
// no test library.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/stderr_to.h"

namespace vk_fuzz {

inline void write_file(const std::string& name, const uint8_t* data, std::size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard error sent nowhere while one lives: the loaders tell each
// damaged line there, which would drown the fuzzer's own report.
struct Quiet : vk::StderrTo {
    Quiet() : StderrTo("/dev/null") {}
};

inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

}  // namespace vk_fuzz
