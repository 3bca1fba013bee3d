// Safe replacement of data files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override { dir = fs::temp_directory_path() / ("vk-files-" + std::to_string(::getpid())); fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ReplaceFile, WritesNewAndReplacesOldContentsExactly) {
    const fs::path f = dir / "tokuten.dat";
    const std::string bytes("0 No_Name\r\n\0\xff", 13);
    ASSERT_TRUE(vk::replace_file(f, bytes));
    EXPECT_EQ(slurp(f), bytes);
    chmod(f.c_str(), 0640);
    ASSERT_TRUE(vk::replace_file(f, "short"));
    EXPECT_EQ(slurp(f), "short");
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
