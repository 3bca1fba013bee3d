// What a gone writer may have left beside a data file, as the next load
// finds it: any bytes as its kept copy or as its pair's record. The load
// never fails on them; the two files of the pair afterwards are as they
// were or hold bytes the leftover held (old contents it kept), and nothing
// outside their folder changes, whatever names a record holds. Input: a
// byte choosing the leftover (even: a kept copy of al_item1.dat, odd: the
// pair's record beside it), then its bytes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tests/support/fuzz.h"

namespace {

namespace fs = std::filesystem;
using vk_fuzz::check;

// A scratch folder holding outside.dat and play/, the current folder.
struct Scratch {
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "vk_fuzz.XXXXXX").string();
        root = mkdtemp(templ.data());
        fs::create_directory(root / "play");
        fs::current_path(root / "play");
    }
    ~Scratch() {
        std::error_code ec;
        fs::current_path(root.parent_path(), ec);
        fs::remove_all(root, ec);
    }
    fs::path root;
};

// The id of a process that has ended: the writer of the leftovers.
const std::string& gone_writer() {
    static const std::string tag = [] {
        const pid_t pid = fork();
        if (pid == 0) _exit(0);
        waitpid(pid, nullptr, 0);
        return std::to_string(pid);
    }();
    return tag;
}

const std::string first = "NEW old contents", second = "old 2", outside = "not to be touched";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const Scratch scratch;
    const vk_fuzz::Quiet quiet;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path(), ec);
    vk_fuzz::write_file("../outside.dat", reinterpret_cast<const uint8_t*>(outside.data()), outside.size());
    vk_fuzz::write_file("al_item1.dat", reinterpret_cast<const uint8_t*>(first.data()), first.size());
    vk_fuzz::write_file("al_item2.dat", reinterpret_cast<const uint8_t*>(second.data()), second.size());
    const std::string leftover = std::string("al_item1.dat") + (data[0] % 2 ? ".pair." : ".kept.") + gone_writer();
    vk_fuzz::write_file(leftover, data + 1, size - 1);
    const std::string held(reinterpret_cast<const char*>(data + 1), size - 1);

    const vk::Loaded one = vk::load_file("al_item1.dat"), two = vk::load_file("al_item2.dat");
    check(one.found && two.found, "both files are still there to load");
    check(one.bytes == first || held.find(one.bytes) != std::string::npos,
          "the first file is as it was or holds bytes the leftover held");
    check(two.bytes == second || held.find(two.bytes) != std::string::npos,
          "the second file is as it was or holds bytes the leftover held");
    check(vk_fuzz::read_file("../outside.dat") == outside, "nothing outside the folder is written");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch.root)) ++entries;
    check(entries == 2, "nothing is made outside the folder");
    return 0;
}
