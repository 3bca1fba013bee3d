// The fuzz harness's seeds run through its own property checks in every
// test run, so the harness stays built and its seeds stay true without a
// fuzzing build. A broken property aborts with its message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size);

TEST(ILoadFuzzCorpus, EverySeedKeepsTheLoadersProperties) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(I_LOAD_CORPUS)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0) << "no seeds in " << I_LOAD_CORPUS;
}
