// Safe replacement of data files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

class ReplaceFile : public ::testing::Test {
protected:
    vk_test::ScratchDir scratch;
    const fs::path dir = scratch.path();
};

TEST_F(ReplaceFile, WritesNewAndReplacesOldContentsExactly) {
    const fs::path f = dir / "tokuten.dat";
    const std::string bytes("0 No_Name\r\n\0\xff", 13);
    ASSERT_TRUE(vk::replace_file(f, bytes));
    EXPECT_EQ(vk_test::read_file(f), bytes);
    chmod(f.c_str(), 0640);
    ASSERT_TRUE(vk::replace_file(f, "short"));
    EXPECT_EQ(vk_test::read_file(f), "short");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms(0640)) << "the old file's mode is kept";
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(ReplaceFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    // The target is a folder that cannot be replaced by a file.
    const fs::path busy = dir / "paleet.dat";
    fs::create_directories(busy / "inside");
    EXPECT_FALSE(vk::replace_file(busy, "new"));
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
    // A folder that does not exist.
    EXPECT_FALSE(vk::replace_file(dir / "missing" / "veskchip.dat", "new"));
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

}  // namespace
