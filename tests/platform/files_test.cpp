// Safe replacement of data files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "platform/files.h"
#include "platform/files/parts.h"
#include "platform/harness/harness.h"
#include "platform/stderr_to.h"
#include "tests/support/files.h"
#include "tests/support/save_faults.h"
#include "tests/support/sync_calls.h"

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
    EXPECT_NE(testing::internal::GetCapturedStderr().find(": cannot save " + busy.string() + ": " + busy.string() +
                                                          " is a folder, not a file\n"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
}

// The title says "NAME not saved: REASON", the reason as the saver gave it.
TEST(SaveFailureTitle, TheReasonIsTheSaversOwnWords) {
    const struct {
        const char* failure;
        const char* title;
    } cases[] = {
        {"cannot save a.dat: No space left on device", "probe - a.dat not saved: No space left on device"},
        {"cannot save a.dat safely: its folder cannot be written",
         "probe - a.dat not saved: its folder cannot be written"},
        {"cannot save a.dat: a.dat is a FIFO, not a file", "probe - a.dat not saved: a.dat is a FIFO, not a file"},
        {"a failure worded otherwise", "probe - a.dat not saved: a failure worded otherwise"},
    };
    for (const auto& c : cases) {
        vk::TestScreen screen;
        vk::Device& d = screen.device();
        d.program_pids[0] = getpid();
        std::snprintf(d.program_names[0], sizeof d.program_names[0], "probe");
        d.program_depth = 1;
        {
            const vk::StderrTo quiet("/dev/null");
            vk::file_parts::tell_not_saved("a.dat", c.failure);
        }
        EXPECT_EQ(vk::screen_title(d), c.title) << c.failure;
    }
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

// A writable file in a folder where no file can be made beside it: a write
// in place without a kept copy would lose both versions to a crash, so the
// save is refused and says why; the item pair too.
TEST_F(ReplaceFile, AFileInAFolderThatCannotBeWrittenIsRefusedAndStaysWhole) {
    const fs::path shared = dir / "shared", f = shared / "tokuten.dat";
    fs::create_directories(shared);
    for (const char* name : {"tokuten.dat", "al_item1.dat", "al_item2.dat"}) {
        spit(shared / name, std::string("the old ") + name);
        chmod((shared / name).c_str(), 0666);
    }
    chmod(dir.c_str(), 0755);
    chmod(shared.c_str(), 0555);
    EXPECT_TRUE(as_plain_user([&] {
        int steps = 0;
        vk::set_save_fault([&](vk::SaveStep) {
            ++steps;
            return 0;
        });
        const vk::Saved saved = vk::replace_file(f, "new\n");
        // Changed by another program since it was loaded: the refusal
        // still names the file, not the NAME~ it would have kept.
        vk::load_file((shared / "al_item1.dat").string());
        spit(shared / "al_item1.dat", "changed elsewhere");
        testing::internal::CaptureStderr();
        const bool pair = vk::save_files(
            {{(shared / "al_item1.dat").string(), "new 1"}, {(shared / "al_item2.dat").string(), "new 2"}});
        const std::string told = testing::internal::GetCapturedStderr();
        return !saved && saved.failure == "cannot save " + f.string() + " safely: its folder cannot be written" &&
               !pair &&
               told.find(": cannot save " + (shared / "al_item1.dat").string() +
                         " safely: its folder cannot be written\n") != std::string::npos &&
               steps == 0;
    }));
    EXPECT_EQ(slurp(shared / "tokuten.dat"), "the old tokuten.dat");
    EXPECT_EQ(slurp(shared / "al_item1.dat"), "changed elsewhere");
    EXPECT_EQ(slurp(shared / "al_item2.dat"), "the old al_item2.dat");
    EXPECT_EQ(entries_in(shared), 3);
    // Nothing can be made where there is no file at all.
    EXPECT_TRUE(as_plain_user([&] { return !vk::replace_file(shared / "paleet.dat", "new"); }));
    EXPECT_EQ(entries_in(shared), 3);
}

// A target that is no file is refused by its kind, at once, by name as the
// user gave it (a link is followed): never opened, so nothing blocks.
TEST_F(ReplaceFile, ATargetThatIsNoFileIsRefusedByWhatItIs) {
    ASSERT_EQ(mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.dat");
    fs::create_symlink("/dev/null", dir / "device.dat");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = (dir / "socket.dat").string();
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {
        {"fifo.dat", "a FIFO"}, {"folder.dat", "a folder"}, {"device.dat", "a device"}, {"socket.dat", "a socket"}};
    for (const auto& c : cases) {
        const std::string name = (dir / c.name).string(), says = name + " is " + c.kind + ", not a file";
        EXPECT_EQ(vk::not_a_file(name), says);
        EXPECT_EQ(vk::replace_file(name, "new").failure, "cannot save " + name + ": " + says);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(vk::save_file(name, "new"));
        EXPECT_NE(testing::internal::GetCapturedStderr().find(": cannot save " + name + ": " + says + "\n"),
                  std::string::npos);
    }
    close(sock);
    EXPECT_EQ(vk::not_a_file((dir / "none.dat").string()), "");
    spit(dir / "plain.dat", "x");
    EXPECT_EQ(vk::not_a_file((dir / "plain.dat").string()), "");
    EXPECT_EQ(entries_in(dir), 5) << "nothing was made beside them";
}

// A renamed new file would belong to the saver, and the others who share
// the file would lose it: it is written in place and keeps its owner.
TEST_F(ReplaceFile, AFileOfAnotherUserKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user: run as root";
    const fs::path f = dir / "tokuten.dat";
    spit(f, "old");
    chmod(f.c_str(), 0666);
    chmod(dir.c_str(), 0777);
    EXPECT_TRUE(as_plain_user([&] { return static_cast<bool>(vk::replace_file(f, "new by nobody")); }));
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
    ASSERT_GE(keeper, 0);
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

// One score file hard-linked into two play folders: a save killed in its
// write in place in A leaves A's kept copy. The next load in A puts the old
// table back; but once a game in B has saved the file whole, that save
// stands and A's stale copy goes.
TEST_F(ReplaceFile, AKeptCopyIsNeverPutBackOverANewerSaveThroughAnotherName) {
    const fs::path a = dir / "A" / "tokuten.dat", b = dir / "B" / "tokuten.dat";
    const std::string old_table = "100 Old_one\r\n90 Old_two\r\n", a_table = "500 Ann\r\n";
    const std::string b_table = "100 Old_one\r\n95 Bee\r\n90 Old_two\r\n";
    for (const bool saved_in_b : {false, true}) {
        SCOPED_TRACE(saved_in_b ? "saved whole through B since" : "nothing since");
        fs::remove_all(dir / "A");
        fs::remove_all(dir / "B");
        fs::create_directories(dir / "A");
        fs::create_directories(dir / "B");
        spit(a, old_table);
        fs::create_hard_link(a, b);
        const pid_t pid = fork();
        if (pid == 0) {
            vk::set_save_fault([](vk::SaveStep step) {
                if (step == vk::SaveStep::truncate) std::raise(SIGKILL);  // written, not yet cut to length
                return 0;
            });
            vk::replace_file(a, a_table);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(slurp(b), a_table + old_table.substr(a_table.size())) << "the kill left it half written";
        ASSERT_EQ(entries_in(dir / "A"), 2);
        if (saved_in_b) {
            ASSERT_TRUE(vk::replace_file(b, b_table));
        }
        const std::string want = saved_in_b ? b_table : old_table;
        EXPECT_EQ(vk::load_file(a.string()).bytes, want);
        EXPECT_EQ(slurp(b), want);
        EXPECT_EQ(entries_in(dir / "A"), 1) << "the kept copy is gone, put back or stale";
        EXPECT_EQ(entries_in(dir / "B"), 1);
    }
}

// A kept copy or a pair's record that cannot be read whole (cut short,
// damaged, or a bare copy of the old contents) tells nothing sure: the
// files stay as they are and the record is left for the user.
TEST_F(ReplaceFile, ALeftoverRecordThatCannotBeReadChangesNothing) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string writer = std::to_string(gone);
    const std::string kept = vk::file_parts::kept_record("the old contents", "NEW");
    const struct {
        const char* what;
        std::string leftover, bytes;
    } cases[] = {
        {"a bare copy", "tokuten.dat.kept." + writer, "the old contents"},
        {"a kept copy cut short", "tokuten.dat.kept." + writer, kept.substr(0, kept.size() - 1)},
        {"a kept copy with a byte changed", "tokuten.dat.kept." + writer, kept.substr(0, kept.size() - 1) + "X"},
        {"a pair's record of another format", "tokuten.dat.pair." + writer, "vk-pair\n1\n1\n11\ntokuten.dat"},
        {"a pair's record with no count", "tokuten.dat.pair." + writer, "vk-pair\n1\nx"},
        {"a kept copy whose sizes overflow", "tokuten.dat.kept." + writer,
         "vk-kept 18446744073709551615 3 0000000000000000\nxy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spit(dir / "tokuten.dat", "NEW old contents");
        spit(dir / c.leftover, c.bytes);
        EXPECT_EQ(vk::load_file((dir / "tokuten.dat").string()).bytes, "NEW old contents");
        EXPECT_EQ(slurp(dir / c.leftover), c.bytes);
        fs::remove(dir / c.leftover);
    }
    // Whole, the same copy puts the old contents back.
    spit(dir / ("tokuten.dat.kept." + writer), kept);
    EXPECT_EQ(vk::load_file((dir / "tokuten.dat").string()).bytes, "the old contents");
    EXPECT_EQ(entries_in(dir), 1);
}

// The rule a kept copy is put back by: only over what a write in place from
// the old contents to the new (or putting the old back over that) can leave.
TEST(KeptCopy, IsPutBackOnlyOverWhatABrokenOffWriteLeaves) {
    using vk::file_parts::Left;
    const struct {
        const char* now;
        const char* old_bytes;
        const char* new_bytes;
        Left left;
    } cases[] = {
        {"NEW", "NEW", "old", Left::old_whole},
        {"new", "old old", "new", Left::new_whole},
        {"new old", "old old", "new", Left::broken_off},  // written, not cut
        {"ned old", "old old", "new", Left::broken_off},  // mid-write
        {"old old", "old old", "new", Left::old_whole},
        {"old olx", "old old", "new", Left::other},  // the tail is no longer old's
        {"nex old", "old old", "new", Left::other},  // the head is neither
        {"bee", "old old", "new", Left::other},      // shorter: saved since
        {"new longer", "old", "new longer text", Left::broken_off},
        {"old longer", "old", "new longer text", Left::broken_off},  // the old put back over it, not yet cut
        {"new longer x", "old", "new longer text", Left::other},
        {"olw old", "old old", "new", Left::broken_off},  // the old going back over "new old"
        {"ole old", "old old", "new", Left::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vk::file_parts::as_left(c.now, c.old_bytes, c.new_bytes), c.left)
            << c.now << " / " << c.old_bytes << " / " << c.new_bytes;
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

    // One file of two names in two folders: a kept copy never undoes a
    // later save through the other name.
    here.emplace();
    const std::vector<vk_test::SavedFile> two_names = {
        {"tokuten.dat", "the old, longer table\r\n", "the new table\r\n", "B/tokuten.dat"}};
    EXPECT_TRUE(vk_test::holds_under_faults(two_names, [] { vk::save_file("tokuten.dat", "the new table\r\n"); }));

    // The pair, killed at every step, is never mixed once loaded; the
    // same with its first file written in place, having a second name.
    const auto save_pair = [] { vk::save_files({{"al_item1.dat", "new 1"}, {"al_item2.dat", "new 2"}}); };
    here.emplace();
    EXPECT_TRUE(vk_test::holds_under_faults({{"al_item1.dat", "old 1", "new 1"}, {"al_item2.dat", "old 2", "new 2"}},
                                            save_pair, true));
    here.emplace();
    EXPECT_TRUE(vk_test::holds_under_faults(
        {{"al_item1.dat", "the old first", "new 1", "B/al_item1.dat"}, {"al_item2.dat", "old 2", "new 2"}}, save_pair,
        true));
}

// Killed between its renames, the pair's record stays beside the first
// file, and a load of either file completes the pair.
TEST(ItemPair, KilledBetweenItsRenamesIsCompletedByTheNextLoadOfEither) {
    for (const char* first : {"al_item2.dat", "al_item1.dat"}) {
        SCOPED_TRACE(first);
        const vk_test::WorkDir here;
        spit("al_item1.dat", "old 1");
        spit("al_item2.dat", "old 2");
        const pid_t pid = fork();
        if (pid == 0) {
            int renames = 0;
            vk::set_save_fault([&](vk::SaveStep step) {
                if (step == vk::SaveStep::rename && ++renames == 3) std::raise(SIGKILL);  // the record's, the first's
                return 0;
            });
            vk::save_files({{"al_item1.dat", "new 1"}, {"al_item2.dat", "new 2"}});
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(slurp("al_item1.dat") + slurp("al_item2.dat"), "new 1old 2");
        ASSERT_TRUE(fs::exists("al_item1.dat.pair." + std::to_string(pid)));
        EXPECT_EQ(vk::load_file(first).bytes, first[7] == '1' ? "new 1" : "new 2");
        EXPECT_EQ(slurp("al_item1.dat") + slurp("al_item2.dat"), "new 1new 2");
        vk::load_file(first[7] == '1' ? "al_item2.dat" : "al_item1.dat");
        EXPECT_EQ(entries_in("."), 2) << "the record and the waiting file are gone";
    }
}

// Each save's syncs reach the C library: what is renamed into place was
// synced first, a folder is synced after each rename in it, and a file
// written in place is synced before its kept copy goes.
TEST_F(ReplaceFile, EverySaveSyncsWhatItRenamesAndTheFolderAfter) {
    const auto inode = [](const fs::path& p) {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const struct {
        const char* what;
        bool linked, pair;
    } cases[] = {{"a new file", false, false}, {"a file with two names", true, false}, {"the pair", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path f = dir / "al_item1.dat", g = dir / "al_item2.dat";
        if (c.linked) {
            spit(f, "old contents");
            fs::create_hard_link(f, dir / "other.dat");
        }
        const vk_test::SyncCalls rec;
        const bool saved = c.pair ? vk::save_files({{f.string(), "new 1"}, {g.string(), "new 2"}})
                                  : static_cast<bool>(vk::replace_file(f, "new contents"));
        ASSERT_TRUE(saved);
        const std::vector<vk_test::SyncCall>& calls = rec.calls();
        const ino_t folder = inode(dir);
        const auto synced = [&](vk_test::SyncCall::What what, ino_t n, std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                if (calls[i].what == what && calls[i].inode == n) return true;
            return false;
        };
        std::size_t renames = 0, last_rename = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].what != vk_test::SyncCall::rename) continue;
            ++renames;
            last_rename = i;
            EXPECT_TRUE(synced(vk_test::SyncCall::file_sync, calls[i].inode, 0, i)) << "unsynced: " << calls[i].to;
            EXPECT_TRUE(synced(vk_test::SyncCall::folder_sync, folder, i + 1, calls.size()))
                << "no folder sync after " << calls[i].to;
        }
        EXPECT_EQ(renames, c.pair ? 3u : 1u) << "the record and both files, the kept copy, or the new file";
        if (c.linked) {
            const auto target = std::find_if(calls.begin() + static_cast<long>(last_rename), calls.end(),
                                             [&](const vk_test::SyncCall& s) {
                                                 return s.what == vk_test::SyncCall::file_sync && s.inode == inode(f);
                                             });
            ASSERT_NE(target, calls.end()) << "the write in place was not synced";
            EXPECT_TRUE(synced(vk_test::SyncCall::folder_sync, folder,
                               static_cast<std::size_t>(target - calls.begin()) + 1, calls.size()))
                << "the kept copy's removal was not synced";
        }
    }
}

}  // namespace
