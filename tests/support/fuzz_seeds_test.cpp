// Without a fuzzing build the seeds of a harness still run through its
// property checks, so the harness stays built and its seeds stay true. A
// broken property aborts with its reason. Built once per harness, with its
// corpus folder (add_fuzzer).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

TEST(FuzzSeeds, EverySeedKeepsItsProperties) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = vk_test::read_file(entry.path());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << FUZZ_CORPUS;
}
