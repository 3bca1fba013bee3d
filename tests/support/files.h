// Files for tests: scratch folders, whole files read and written, and a
// byte comparison that says where two files part.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace vk_test {

// A fresh private folder, removed with everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;

private:
    std::filesystem::path dir_;
};

// A scratch folder that is the current folder while the object lives, for
// programs that read and write their files there.
class WorkDir : public ScratchDir {
public:
    WorkDir();
    ~WorkDir();

private:
    std::filesystem::path old_;
};

void write_file(const std::filesystem::path& file, const std::string& bytes);
// What can be read of the file: "" when it is missing or unreadable.
std::string read_file(const std::filesystem::path& file);

// A golden file of tests/fixtures/, written from the formats as the README
// documents them, never by the programs; a missing one throws.
std::string fixture(const std::string& name);

// Success when the bytes are equal; else the offset where they part and
// both sizes, and with `record` the record and the byte in it.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want, std::size_t record = 0);

}  // namespace vk_test
