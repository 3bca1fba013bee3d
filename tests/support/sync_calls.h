// The syncs and renames a test binary makes, seen at the C library's door:
// the binary is linked with --wrap=fsync and --wrap=rename (see
// tests/platform/CMakeLists.txt), so a save that skips a sync cannot hide
// behind the fault seam, which only counts the steps it is asked about.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vk_test {

struct SyncCall {
    enum What { file_sync, folder_sync, rename } what;
    ino_t inode;     // the synced file or folder, or the renamed file
    std::string to;  // a rename's new name
};

// Records every call until the object goes, and gives them in order.
class SyncCalls {
public:
    SyncCalls();
    ~SyncCalls();
    SyncCalls(const SyncCalls&) = delete;
    SyncCalls& operator=(const SyncCalls&) = delete;
    const std::vector<SyncCall>& calls() const;
};

}  // namespace vk_test
