// Without a fuzzing build the seeds still run through the fuzz harness's
// property checks; a broken property aborts with its reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "tests/chartab/chartab_test.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

TEST(ChrLoadCorpus, EverySeedKeepsTheReadersProperties) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CHR_LOAD_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = chartab_test::read_file(entry.path());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "the seeds are missing";
}

}  // namespace
