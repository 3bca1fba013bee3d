// The fuzz harness's seeds run through its own property checks in every
// test run, so the harness stays built and its seeds stay true without a
// fuzzing build. A broken property aborts with its message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size);

TEST(VkchipImportFuzzCorpus, EverySeedKeepsTheImportsProperties) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(IMPORT_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string data = vk_test::read_file(entry.path());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << IMPORT_CORPUS;
}
