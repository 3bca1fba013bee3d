// vkrun end to end: its commands, driving the platform_probe program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/harness/harness.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"
#include "tests/support/utf8.h"

namespace fs = std::filesystem;
using vk_test::lines;

namespace {

// What one shell run left behind: its exit status, or -1 when the shell itself did not exit
// normally, and the full text of the two output files.
struct Outcome {
    int status;
    std::string out;
    std::string err;
    // How it ended and what it said, for a failure to show: a status above
    // 128 is the shell's word for a signal, which no program here sends
    // itself (137 is a SIGKILL, sent from outside: the system's memory
    // killer, or another process).
    std::string said() const {
        std::string how = "status " + std::to_string(status);
        // Status 137 gives 137 - 128 = 9 and the system's name for signal 9. The -1 of a shell
        // that did not exit is below the limit and is shown as a bare number.
        if (status > 128)
            how += " (ended by signal " + std::to_string(status - 128) + ": " + strsignal(status - 128) + ")";
        return how + "; standard error: \"" + err + "\"";
    }
};

// Runs vkrun with `args` and `script` on its standard input, in a folder
// holding copies of `files`.
Outcome vkrun(const std::string& args, const std::string& script, const std::vector<fs::path>& files = {}) {
    const vk_test::ScratchDir dir;
    // Each file keeps its own name, so a program can open it by that name in the current
    // directory. A source that is missing throws here and fails the test before vkrun starts.
    for (const fs::path& f : files) fs::copy_file(f, dir.path() / f.filename());
    dir.write("script", script);
    // `args` goes to the shell unquoted: the shell splits it into words, and quotes inside it work
    // as on a command line. Relative names in the script, such as "png .", are resolved in the
    // scratch folder.
    const std::string cmd = "cd " + dir.path().string() + " && " VK_BIN_DIR "/vkrun " + args + " < script > out 2> err";
    const int rc = std::system(cmd.c_str());
    // system() returns a wait status, not an exit status, so it has to be unpacked. The files are
    // read while `dir` is still alive.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.read("out"), dir.read("err")};
}

TEST(Vkrun, ReadsTextCursorAndStatusOfAWaitingProgram) {
    // Only row 1, status, cursor, row 2 and text print, so l[0] to l[3] are four single answers
    // and l[4] to l[28] are the 25 rows of the screen. Row 2 therefore shows up twice, as l[3] and
    // l[5].
    const Outcome r = vkrun(VK_BIN_DIR "/platform_probe",
                            utf8(u8"wait\nrow 1\nstatus\ncursor\nkeys 名前{Enter}\nwait\nrow 2\ntext\n"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lines(r.out);
    ASSERT_EQ(l.size(), 4u + 25u);
    EXPECT_EQ(l[0], "probe ready");
    EXPECT_EQ(l[1], "waiting");
    // Column 3 of row 2: the cursor stands just after the two cells of the "> " prompt.
    EXPECT_EQ(l[2], "3 2 shown");
    EXPECT_EQ(l[3], utf8(u8"> 名前"));
    EXPECT_EQ(l[4], "probe ready");
    EXPECT_EQ(l[5], utf8(u8"> 名前"));
    EXPECT_EQ(l[28], "");
}

TEST(Vkrun, TracesTonesPausesAndBeeps) {
    // The second trace adds nothing to the expected output: reading the trace empties it.
    const Outcome r = vkrun("platform_probe", "keys beep{Enter}\nkeys tone{Enter}\nwait\ntrace\ntrace\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "beep\nsound 2000\ndelay 4\nsound 1000\ndelay 5\nnosound\n");
}

TEST(Vkrun, DumpsPixelsPaletteAndWritesAPng) {
    // A folder apart from the one vkrun() makes for itself, so the picture is still there to read
    // after that call returns.
    const vk_test::ScratchDir shots;
    const fs::path png = shots.path() / "shot.png";
    const Outcome r = vkrun("platform_probe", "keys draw{Enter}\nwait\npalette\npixels\npng " + png.string() + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto l = lines(r.out);
    // 16 palette lines come first, then 400 pixel lines of 640 characters, one a pixel. So l[16 +
    // 2] is pixel row 2, where "00010" puts colour 1 at x = 3.
    ASSERT_EQ(l.size(), 16u + 400u);
    EXPECT_EQ(l[0], "0 0 0");
    EXPECT_EQ(l[1], "15 0 7");
    EXPECT_EQ(l[16 + 2].substr(0, 5), "00010");
    EXPECT_EQ(l[16 + 399].size(), 640u);
    EXPECT_EQ(l[16 + 399].back(), 'e');
    const std::string bytes = vk_test::read_file(png);
    // Width and height are at bytes 16 to 23 of a PNG, high byte first: 0x0280 is 640 and 0x0190
    // is 400. The length 8 is given to std::string because the first byte is a zero, which would
    // otherwise end it.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\x90", 8)) << "640 by 400";
}

TEST(Vkrun, IdleTimePassesOneMillisecondAPollAndBurstQueuesAtOnce) {
    const Outcome r =
        vkrun("platform_probe", "keys poll{Enter}\nidle 50\nkeys k\nwait\nrow 3\nburst quit{Enter}\nwait\nstatus\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "polls 50 key k\nexited 3\n");
}

TEST(Vkrun, ChildProgramsDrawOnTheSameScreen) {
    const Outcome r =
        vkrun("platform_probe", "keys child{Enter}\nwait\nrow 20\nrow 3\nkeys missing{Enter}\nwait\nrow 3\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "child was here\nchild said 4\nBad command or file name\n");
}

// Typed through the input method at a program's key loop, a character
// whose trail byte is the program's quit key ('a', 'e') quits nothing.
TEST(Vkrun, KanjiTypedAtAProgramsKeyLoopIsNoCommand) {
    const std::string rpg = VK_DATA_DIR "/rpg/";
    // The characters are chosen by their Shift JIS trail bytes: Ｂ is 82 61, ヂ 83 61 and 和 98 61,
    // all ending in 'a'; テ is 83 65 and 影 89 65, both ending in 'e'. The first status must say the
    // program still waits, and the second, after the real quit key, that it has ended.
    struct Case {
        const char* program;
        std::vector<fs::path> files;
        std::string script;
    } cases[] = {
        {"itemtab",
         {rpg + "al_item1.dat", rpg + "al_item2.dat"},
         // The edit holds the first a.
         utf8(u8"wait\nkeys {Space}EDIT{Enter}\nwait\nkeys Ｂヂ和\nwait\nstatus\nkeys aa\nwait\nstatus\n")},
        {"chartab", {rpg + "chrpara.dat"}, utf8(u8"wait\nkeys Ｂヂ和\nwait\nstatus\nkeys a\nwait\nstatus\n")},
        {"vesk", {VK_DATA_DIR "/veskchip.c16"}, utf8(u8"wait\nkeys テ影\nwait\nstatus\nkeys e\nwait\nstatus\n")},
    };
    for (const Case& c : cases) {
        const Outcome r = vkrun(std::string(VK_BIN_DIR "/") + c.program, c.script, c.files);
        EXPECT_EQ(r.status, 0) << c.program << ": " << r.err;
        EXPECT_EQ(r.out, "waiting\nexited 0\n") << c.program;
    }
}

TEST(System, AChildKilledOnTheScreenLeavesItsParentInnermostAgain) {
    // Uses the harness directly, because the test reads the nesting of programs from the device:
    // depth 1 with the parent's name in slot 0 means the child no longer counts.
    vk::Harness h(VK_BIN_DIR "/platform_probe");
    h.keys("killed{Enter}");
    h.wait();
    EXPECT_EQ(h.row(20), "child was here");
    EXPECT_EQ(h.row(3), "child said -1");
    EXPECT_EQ(h.device().program_depth, 1u);
    EXPECT_STREQ(h.device().program_names[0], "platform_probe");
}

TEST(Vkrun, SeedReachesTheProgramAndTheEndOfInputEndsIt) {
    // /bin/sh stands in for a program.
    const Outcome seeded = vkrun("--seed 1234 /bin/sh -c 'echo seed=$VK_SEED >&2'", "wait\nstatus\n");
    EXPECT_EQ(seeded.status, 0);
    EXPECT_EQ(seeded.err, "seed=1234\n");
    EXPECT_EQ(seeded.out, "exited 0\n");
    // The script ends while the program still has 600 seconds to sleep, so the test finishes
    // promptly only if the end of input ends the program. It never asks for a key, hence "running"
    // and not "waiting".
    const Outcome sleeper = vkrun("/bin/sleep 600", "status\n");
    EXPECT_EQ(sleeper.status, 0);
    EXPECT_EQ(sleeper.out, "running\n");
}

TEST(Vkrun, FailuresExitWithStatus2AndSayWhy) {
    // `message` need only occur somewhere in standard error. Rows 0 and 26 lie just outside the
    // range 1 to 25, and "4x", "5ms" and "12x" show that a number must fill the whole word. After
    // quit, the wait itself succeeds and the command following it is the one refused.
    struct Case {
        const char* args;
        const char* script;
        const char* message;
    } cases[] = {
        {"platform_probe", "wait\nfrobnicate\n", "unknown command: frobnicate"},
        {"no_such_program", "", "cannot start"},
        {"--timeout 1 /bin/sleep 30", "wait\n", "did not wait for a key within 1 s"},
        {"platform_probe", "keys quit{Enter}\nwait\nkeys more\n", "the program has ended"},
        {"platform_probe", "row x\n", "row needs a number"},
        {"platform_probe", "wait\nrow 4x\n", "row needs a number: row 4x"},
        {"platform_probe", "wait\nrow 0\n", "rows 1 to 25, not 0"},
        {"platform_probe", "wait\nrow 26\n", "rows 1 to 25, not 26"},
        {"platform_probe", "wait\nidle 5ms\n", "idle needs a number of milliseconds, 0 or more: idle 5ms"},
        {"platform_probe", "wait\nidle -5\n", "idle needs a number of milliseconds, 0 or more: idle -5"},
        {"platform_probe", "wait now\n", "wait takes no argument: wait now"},
        {"platform_probe", "wait\nstatus x\n", "status takes no argument: status x"},
        {"platform_probe", "wait\ntext 3\n", "text takes no argument: text 3"},
        {"platform_probe", "wait\npng\n", "png needs a file name: png"},
        {"platform_probe", "wait\npng /dev/null\n", "/dev/null is a device, not a file"},
        {"platform_probe", "wait\npng .\n", ". is a folder, not a file"},
        {"--timeout abc platform_probe", "wait\n", "--timeout needs a number: abc"},
        {"--timeout -1 platform_probe", "wait\n", "--timeout needs a number: -1"},
        {"--seed 12x platform_probe", "wait\n", "--seed needs a number: 12x"},
        {"platform_probe", "keys quit{Enter}\nwait\nburst x\n", "burst: the program has ended"},
        {"platform_probe", "keys quit{Enter}\nwait\nidle 5\n", "idle: the program has ended"},
    };
    for (const Case& c : cases) {
        const Outcome r = vkrun(c.args, c.script);
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.said();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(Vkrun, ATimeOutTooLargeToCountIsNoLimit) {
    // Even the smallest, 99999999999 seconds, is about 10^20 nanoseconds, more than a signed
    // 64-bit count holds (about 9.2 * 10^18). An overflow could turn it into a limit already past,
    // and the wait would fail.
    for (const char* t : {"1e300", "inf", "99999999999"}) {
        const Outcome r = vkrun(std::string("--timeout ") + t + " platform_probe", "wait\nstatus\n");
        EXPECT_EQ(r.status, 0) << t << ": " << r.err;
        EXPECT_EQ(r.out, "waiting\n") << t;
    }
}

// Runs a bash command line in a scratch folder whose run/ holds the screens.
Outcome in_runtime_folder(const vk_test::ScratchDir& dir, const std::string& command) {
    // A folder that already exists is no error here, so a test may call this twice with the same
    // `dir`; out and err are then overwritten.
    fs::create_directory(dir.path() / "run");
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    // `command` stands between single quotes, so it must hold none itself; double quotes and $
    // reach bash untouched. Settings at its start override the XDG_RUNTIME_DIR given here.
    const std::string cmd = "cd " + dir.path().string() + " && XDG_RUNTIME_DIR=" + (dir.path() / "run").string() +
                            " bash -c '" + command + "' > out 2> err";
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.read("out"), dir.read("err")};
}

int entries_in(const fs::path& d) {
    int n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(d)) ++n;
    return n;
}

TEST(Vkrun, AClosedOutputEndsTheRunAndRemovesItsScreen) {
    const vk_test::ScratchDir dir;
    std::string script = "wait\n";
    // One dump is 400 lines of 641 bytes, 256400 in all, against the 65536 a Linux pipe holds by
    // default. vkrun is thus still writing when head leaves after one byte.
    script += "pixels\npixels\n";  // each far more than a pipe holds
    dir.write("script", script);
    const Outcome r = in_runtime_folder(dir, VK_BIN_DIR
                                        "/vkrun platform_probe < script 2> vkrun.err | head -c 1; "
                                        "echo ${PIPESTATUS[0]}");
    // The first character is the byte head let through. The rest is PIPESTATUS[0], the status of
    // vkrun and not of head; death by SIGPIPE would show as 141.
    EXPECT_EQ(r.out.substr(1), "2\n") << "vkrun's status";
    EXPECT_NE(dir.read("vkrun.err").find("the output was closed"), std::string::npos) << dir.read("vkrun.err");
    EXPECT_EQ(entries_in(dir.path() / "run"), 0) << "the screen is removed";
}

TEST(Vkrun, AScreenThatCannotBeMadeIsAClearFailure) {
    const vk_test::ScratchDir dir;
    const Outcome driver =
        in_runtime_folder(dir, "XDG_RUNTIME_DIR= TMPDIR=/nonexistent " VK_BIN_DIR "/vkrun platform_probe < /dev/null");
    EXPECT_EQ(driver.status, 2) << driver.said();
    EXPECT_NE(driver.err.find("vkrun: cannot make a folder for the screen"), std::string::npos) << driver.err;
    // Started without vkrun, the program makes its own screen and reports the failure under its
    // own name, with status 1 where vkrun has 2.
    const Outcome program = in_runtime_folder(
        dir, "XDG_RUNTIME_DIR= TMPDIR=/nonexistent VK_SCREEN= " VK_BIN_DIR "/platform_probe < /dev/null");
    EXPECT_EQ(program.status, 1) << program.said();
    EXPECT_NE(program.err.find("platform_probe: cannot make a folder for the screen"), std::string::npos)
        << program.err;
}

// A full folder: a tmpfs of 64 KiB in a mount namespace of the test's own,
// where the screen's megabytes cannot be allocated. Its space used to be
// taken only when first touched, by SIGBUS.
TEST(Vkrun, AFullFolderIsAClearFailureNotABusError) {
    // Being root is not enough, since a container may still refuse a new mount namespace; so one
    // is tried first.
    if (geteuid() != 0 || std::system("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root and mount namespaces";
    const vk_test::ScratchDir dir;
    const std::string run = (dir.path() / "run").string();
    // Leaves a double quote open, which each command below must close after its last word.
    // in_runtime_folder creates `run` before this mounts over it, and the mount goes away with its
    // namespace, so the second command starts on an empty tmpfs again.
    const std::string mount = "unshare -m sh -c \"mount -t tmpfs -o size=64k tmpfs " + run + " && ";
    const Outcome driver = in_runtime_folder(dir, mount + VK_BIN_DIR "/vkrun platform_probe < /dev/null\"");
    EXPECT_EQ(driver.status, 2) << driver.said();
    EXPECT_NE(driver.err.find("vkrun: cannot make the screen file: No space left on device"), std::string::npos)
        << driver.err;
    const Outcome program = in_runtime_folder(dir, mount + "VK_SCREEN= " VK_BIN_DIR "/platform_probe < /dev/null\"");
    EXPECT_EQ(program.status, 1) << program.said();
    EXPECT_NE(program.err.find("platform_probe: cannot make the screen file: No space left on device"),
              std::string::npos)
        << program.err;
}

}  // namespace
