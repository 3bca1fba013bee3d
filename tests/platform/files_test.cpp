// Safe replacement of data files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

int entries_in(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

// Runs `check` as a user without root's privileges: as "nobody" in a child
// when the tests run as root, else as the tester.
bool as_plain_user(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t pid = fork();
    if (pid == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 && check() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vk-files-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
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
    EXPECT_EQ(entries_in(dir), 1) << "no temporary file is left behind";
}

TEST_F(ReplaceFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    // The target is a folder that cannot be replaced by a file.
    const fs::path busy = dir / "paleet.dat";
    fs::create_directories(busy / "inside");
    EXPECT_FALSE(vk::replace_file(busy, "new"));
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
    // A folder that does not exist.
    EXPECT_FALSE(vk::replace_file(dir / "missing" / "veskchip.dat", "new"));
    EXPECT_EQ(entries_in(dir), 1);
    // A program's own save also tells why it beeped, naming the file.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vk::save_file(busy, "new"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(": cannot save " + busy.string() + ": Is a directory\n"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
}

TEST_F(ReplaceFile, AWriteProtectedFileIsNeverReplaced) {
    const fs::path f = dir / "veskchip.dat";
    spit(f, "old");
    chmod(f.c_str(), 0444);
    chmod(dir.c_str(), 0777);  // anyone could make the temporary file
    EXPECT_FALSE(vk::replace_file(f, "new"));
    EXPECT_TRUE(as_plain_user([&] { return !vk::replace_file(f, "new"); }));
    EXPECT_EQ(slurp(f), "old");
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_EQ(entries_in(dir), 1);
}

TEST_F(ReplaceFile, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "play");
    spit(dir / "real" / "tokuten.dat", "old");
    fs::create_symlink("../real/tokuten.dat", dir / "play" / "tokuten.dat");
    fs::create_symlink("tokuten.dat", dir / "play" / "again.dat");          // a link to a link
    fs::create_symlink("../real/paleet.dat", dir / "play" / "paleet.dat");  // a target still to be made

    ASSERT_TRUE(vk::replace_file(dir / "play" / "again.dat", "new"));
    ASSERT_TRUE(vk::replace_file(dir / "play" / "paleet.dat", "made"));
    for (const char* link : {"tokuten.dat", "again.dat", "paleet.dat"})
        EXPECT_TRUE(fs::is_symlink(dir / "play" / link)) << link;
    EXPECT_EQ(slurp(dir / "real" / "tokuten.dat"), "new");
    EXPECT_EQ(slurp(dir / "real" / "paleet.dat"), "made");
    EXPECT_EQ(entries_in(dir / "real"), 2) << "the temporary files were made beside the targets and are gone";
    EXPECT_EQ(entries_in(dir / "play"), 3);
}

TEST_F(ReplaceFile, AWritableFileInAFolderClosedToNewFilesIsWrittenInPlace) {
    // The usual shared score file: anyone may write it, nobody may add files beside it.
    const fs::path shared = dir / "shared", f = shared / "tokuten.dat";
    fs::create_directories(shared);
    spit(f, "a longer old table\n");
    chmod(f.c_str(), 0666);
    chmod(dir.c_str(), 0755);
    chmod(shared.c_str(), 0555);
    EXPECT_TRUE(as_plain_user([&] { return vk::replace_file(f, "new\n"); }));
    EXPECT_EQ(slurp(f), "new\n");
    EXPECT_EQ(entries_in(shared), 1);
    // Nothing can be made where there is no file to write in place.
    EXPECT_TRUE(as_plain_user([&] { return !vk::replace_file(shared / "paleet.dat", "new"); }));
    EXPECT_EQ(entries_in(shared), 1);
}

// A renamed new file would belong to the saver, and the others who share
// the file would lose it: it is written in place and keeps its owner.
TEST_F(ReplaceFile, AFileOfAnotherUserKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user: run as root";
    const fs::path f = dir / "tokuten.dat";
    spit(f, "old");
    chmod(f.c_str(), 0666);
    chmod(dir.c_str(), 0777);
    EXPECT_TRUE(as_plain_user([&] { return vk::replace_file(f, "new by nobody"); }));
    EXPECT_EQ(slurp(f), "new by nobody");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(entries_in(dir), 1);
}

TEST_F(ReplaceFile, AFolderLockHoldsOffOtherProcessesUntilItEnds) {
    const auto other_may_lock = [&] {
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
            _exit(flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    {
        vk::FolderLock lock((dir / "tokuten.dat").string());
        EXPECT_FALSE(other_may_lock());
        EXPECT_TRUE(vk::replace_file(dir / "tokuten.dat", "saved under the lock"));
    }
    EXPECT_TRUE(other_may_lock());
}

TEST_F(ReplaceFile, TemporaryFilesOfAGoneWriterAreRemovedByTheNextSaveOfTheSameFile) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    const pid_t alive = fork();
    if (alive == 0) {
        char c;
        close(hold[1]);
        (void)!read(hold[0], &c, 1);
        _exit(0);
    }
    close(hold[0]);

    const auto temp = [](const std::string& base, pid_t pid) {
        return base + ".saving." + std::to_string(pid) + ".aB3xYz";
    };
    const std::vector<std::string> stale = {temp("tokuten.dat", gone)};
    const std::vector<std::string> kept = {temp("tokuten.dat", alive), temp("paleet.dat", gone),
                                           "tokuten.dat.saving.notes", "tokuten.dat.saving.12x.aB3xYz",
                                           "tokuten.dat.saving." + std::to_string(gone) + ".my-old"};
    for (const auto& n : stale) spit(dir / n, "half");
    for (const auto& n : kept) spit(dir / n, "half");

    EXPECT_TRUE(vk::replace_file(dir / "tokuten.dat", "new"));
    for (const auto& n : stale) EXPECT_FALSE(fs::exists(dir / n)) << n;
    for (const auto& n : kept) EXPECT_TRUE(fs::exists(dir / n)) << n;
    EXPECT_EQ(slurp(dir / "tokuten.dat"), "new");
    close(hold[1]);
    waitpid(alive, nullptr, 0);
}

}  // namespace
