/*
 * Passes fsync and rename on to the C library and notes them in a list while a SyncCalls object
 * lives. The list hangs on one shared pointer, so only one object may live at a time.
 */
#include "tests/support/sync_calls.h"

#include <sys/stat.h>

// The names the linker's --wrap gives the calls and the C library's own.
extern "C" int __real_fsync(int fd);                             // NOLINT(bugprone-reserved-identifier)
extern "C" int __real_rename(const char* from, const char* to);  // NOLINT(bugprone-reserved-identifier)

namespace vk_test {
namespace {

std::vector<SyncCall>* recording = nullptr;

}  // namespace

SyncCalls::SyncCalls() { recording = new std::vector<SyncCall>; }
SyncCalls::~SyncCalls() {
    delete recording;
    recording = nullptr;
}
const std::vector<SyncCall>& SyncCalls::calls() const { return *recording; }

}  // namespace vk_test

extern "C" int __wrap_fsync(int fd) {  // NOLINT(bugprone-reserved-identifier)
    struct stat st;
    // Noted before the real call, so a sync that then fails is listed too.
    if (vk_test::recording && fstat(fd, &st) == 0)
        vk_test::recording->push_back(
            {S_ISDIR(st.st_mode) ? vk_test::SyncCall::folder_sync : vk_test::SyncCall::file_sync, st.st_ino, {}});
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to) {  // NOLINT(bugprone-reserved-identifier)
    struct stat st;
    // The inode is read while the old name still exists; a rename that fails is not noted.
    const bool known = lstat(from, &st) == 0;
    const int r = __real_rename(from, to);
    if (vk_test::recording && known && r == 0)
        vk_test::recording->push_back({vk_test::SyncCall::rename, st.st_ino, to});
    return r;
}
