/*
 * Gives tests private folders and moves whole files as raw bytes. A ScratchDir owns its folder
 * from constructor to destructor; a WorkDir also makes it the current one, which is state of the
 * whole process, so nested ones must end in reverse order. Failing to make a folder or write a
 * file throws, while a failed read just gives the bytes it got.
 */
#include "tests/support/files.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vk_test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "vk-test-XXXXXX").string();
    // mkdtemp puts the chosen name over the X's in this very string, which is then kept as the
    // path.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a scratch folder in " + fs::temp_directory_path().string());
    dir_ = tmpl;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& contents) const {
    write_file(dir_ / name, contents);
}

std::string ScratchDir::read(const std::string& name) const { return read_file(dir_ / name); }

WorkDir::WorkDir() : old_(fs::current_path()) { fs::current_path(path()); }

// Runs before the base destructor, so the process has left the folder when it is removed.
WorkDir::~WorkDir() { fs::current_path(old_); }

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // Flushed here because the stream's destructor would swallow a late write error.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// With stdio, not a stream: a stream throws when a read fails, as reading
// /proc of a process that has just ended does.
std::string read_file(const fs::path& file) {
    std::string bytes;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

std::string fixture(const std::string& name) {
    const fs::path file = fs::path(VK_FIXTURE_DIR) / name;
    if (!fs::is_regular_file(file)) throw std::runtime_error("no fixture " + file.string());
    return read_file(file);
}

::testing::AssertionResult same_bytes(const std::string& got, const std::string& want, std::size_t record) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    auto failure = ::testing::AssertionFailure() << "bytes differ from offset " << i;
    // With records of 134 bytes, offset 300 is record 2, byte 32.
    if (record) failure << " (record " << i / record << ", byte " << i % record << ")";
    return failure << "; sizes " << got.size() << " and " << want.size();
}

}  // namespace vk_test
