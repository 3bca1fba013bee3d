// Safe replacement of data files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/files.h"
#include "platform/stderr_to.h"
#include "tests/support/files.h"
#include "tests/support/save_faults.h"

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

// save_file, and what it told on standard error.
std::string save_file_told(const fs::path& f, const std::string& bytes) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(vk::save_file(f.string(), bytes));
    return testing::internal::GetCapturedStderr();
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

// A process that keeps the folder locked (another's flock, not a program
// of the suite) is waited for two seconds, not for ever: the save goes on.
TEST_F(ReplaceFile, AFolderLockKeptByAnotherProcessIsNotWaitedForForEver) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t keeper = fork();
    if (keeper == 0) {
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        (void)!flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    const fs::path told = dir / "told.txt";
    {
        const vk::StderrTo err(told.string());
        vk::FolderLock lock((dir / "tokuten.dat").string());
        EXPECT_TRUE(vk::replace_file(dir / "tokuten.dat", "saved without the lock"));
    }
    EXPECT_NE(vk_test::read_file(told).find("stays locked by another process"), std::string::npos)
        << vk_test::read_file(told);
    kill(keeper, SIGKILL);
    waitpid(keeper, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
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

// Every name of a file sees a save: the file is written in place, and its
// old contents wait in a synced copy beside it until the write is done.
TEST_F(ReplaceFile, AFileWithMoreThanOneNameKeepsThemAll) {
    const fs::path f = dir / "chrpara.dat", other = dir / "roster.bak";
    spit(f, "old contents, longer than the new");
    fs::create_hard_link(f, other);
    const auto inode = fs::hard_link_count(f);
    ASSERT_TRUE(vk::replace_file(f, "new"));
    EXPECT_EQ(slurp(f), "new");
    EXPECT_EQ(slurp(other), "new") << "the other name sees the save";
    EXPECT_EQ(fs::hard_link_count(f), inode);
    EXPECT_EQ(entries_in(dir), 2) << "the kept copy is gone once the write is done";

    // A write that breaks off puts the old contents back, under both names.
    bool failed = false;
    vk::set_save_fault([&](vk::SaveStep step) {
        if (step != vk::SaveStep::truncate || failed) return 0;
        failed = true;
        return EIO;
    });
    EXPECT_FALSE(vk::replace_file(f, "a longer new text"));
    vk::set_save_fault({});
    EXPECT_TRUE(failed);
    EXPECT_EQ(slurp(other), "new");
    EXPECT_EQ(entries_in(dir), 2);
}

TEST_F(ReplaceFile, AWriteInPlaceKilledHalfWayIsPutRightByTheNextLoad) {
    const fs::path f = dir / "al_item1.dat", other = dir / "link.dat";
    spit(f, "the whole old file");
    fs::create_hard_link(f, other);
    const pid_t pid = fork();
    if (pid == 0) {
        vk::set_save_fault([](vk::SaveStep step) {
            if (step == vk::SaveStep::truncate) std::raise(SIGKILL);  // written, not yet cut to length
            return 0;
        });
        vk::replace_file(f, "NEW");
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(slurp(other), "NEW whole old file") << "the crash left it half written";
    EXPECT_TRUE(fs::exists(dir / ("al_item1.dat.kept." + std::to_string(pid))));

    const vk::Loaded l = vk::load_file(f.string());
    EXPECT_EQ(l.bytes, "the whole old file");
    EXPECT_EQ(slurp(other), "the whole old file");
    EXPECT_EQ(entries_in(dir), 2) << "the kept copy is gone once it is back";
}

// What a loader is given: a regular file whole; anything else is missing,
// and a FIFO is never opened, so nothing waits for a writer.
TEST_F(ReplaceFile, OnlyARegularFileIsLoadedAndNothingBlocks) {
    spit(dir / "plain.dat", std::string("a\0b", 3));
    fs::create_directory(dir / "folder.dat");
    ASSERT_EQ(mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
    fs::create_symlink("plain.dat", dir / "link.dat");
    struct Case {
        const char* name;
        bool found, missing;
        const char* why;
    } cases[] = {
        {"plain.dat", true, false, ""},
        {"link.dat", true, false, ""},
        {"none.dat", false, true, "No such file or directory"},
        {"folder.dat", false, false, "is a folder"},
        {"fifo.dat", false, false, "is not a regular file"},
        {"/dev/zero", false, false, "is not a regular file"},
    };
    for (const Case& c : cases) {
        const std::string name = c.name[0] == '/' ? c.name : (dir / c.name).string();
        const vk::Loaded l = vk::load_file(name);
        EXPECT_EQ(l.found, c.found) << c.name;
        EXPECT_EQ(l.missing, c.missing) << c.name;
        EXPECT_EQ(l.why, c.why) << c.name;
        EXPECT_EQ(l.bytes, c.found ? std::string("a\0b", 3) : "") << c.name;
    }
}

// The last save wins, but what another program saved since this one loaded
// the file is kept beside it and told.
TEST_F(ReplaceFile, ASaveOverAnotherProgramsChangeKeepsItAsNameTilde) {
    const fs::path f = dir / "chrpara.dat", aside = dir / "chrpara.dat~";
    const auto save = [&](const std::string& bytes) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(vk::save_file(f.string(), bytes));
        return testing::internal::GetCapturedStderr();
    };
    spit(f, "as loaded");
    vk::load_file(f.string());
    EXPECT_EQ(save("mine"), "") << "nobody else changed it";
    EXPECT_FALSE(fs::exists(aside));

    spit(f, "the other editor's");
    EXPECT_NE(save("mine again")
                  .find(f.string() +
                        " was changed by another program since this one read or saved it; "
                        "that version is kept as " +
                        aside.string() + "\n"),
              std::string::npos);
    EXPECT_EQ(slurp(f), "mine again");
    EXPECT_EQ(slurp(aside), "the other editor's");
    EXPECT_EQ(save("and again"), "") << "its own save is what it saw last";

    // Missing when loaded, made since by another: kept too.
    const fs::path g = dir / "paleet.dat";
    vk::load_file(g.string());
    spit(g, "made meanwhile");
    EXPECT_NE(save_file_told(g, "mine"), "");
    EXPECT_EQ(slurp(dir / "paleet.dat~"), "made meanwhile");
    // A file the program never loaded nor saved is simply saved.
    spit(dir / "map1.dat", "someone's map");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(vk::save_file((dir / "map1.dat").string(), "map"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(dir / "map1.dat~"));
}

// The seam itself: every way a file is put in place holds, whichever step
// fails or is killed: a new file, one replaced by a rename, one with two
// names written in place, and one changed by another program, kept aside.
TEST_F(ReplaceFile, EveryWayOfSavingHoldsUnderEveryFault) {
    std::optional<vk_test::WorkDir> here;
    here.emplace();
    const std::vector<vk_test::SavedFile> one = {{"tokuten.dat", "the old table\r\n", "the new table\r\n"}};
    EXPECT_TRUE(vk_test::holds_under_faults(one, [] { vk::save_file("tokuten.dat", "the new table\r\n"); }));

    here.emplace();
    spit("linked.dat", "");
    const std::vector<vk_test::SavedFile> linked = {{"paleet.dat", "old old old", "new"}};
    EXPECT_TRUE(vk_test::holds_under_faults(linked,
                                            [] {
                                                fs::remove("linked.dat");
                                                fs::create_hard_link("paleet.dat", "linked.dat");
                                                vk::save_file("paleet.dat", "new");
                                            },
                                            false, {"linked.dat"}));

    here.emplace();
    const std::vector<vk_test::SavedFile> pair = {{"al_item1.dat", "old 1", "new 1"},
                                                  {"al_item2.dat", "old 2", "new 2"}};
    EXPECT_TRUE(vk_test::holds_under_faults(
        pair,
        [] {
            vk::save_files({{"al_item1.dat", "new 1"}, {"al_item2.dat", "new 2"}});
        },
        true));
}

}  // namespace
