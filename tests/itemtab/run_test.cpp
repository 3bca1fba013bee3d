// The real program under the headless driver, on the default item files
// and on broken ones, and without any display.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/stderr_to.h"
#include "tests/itemtab/itemtab_test.h"
#include "tests/support/no_display.h"
#include "tests/support/save_faults.h"
#include "tests/support/utf8.h"
#include "tests/support/wait.h"

namespace {

using namespace itemtab_test;
namespace fs = std::filesystem;

// Only copy_defaults reads through this. The literals are joined at compile time, so VK_DATA_DIR
// has to be a string literal itself.
const std::string default_dir = VK_DATA_DIR "/rpg";

using vk::StderrTo;

// The targets are bare names, so both files land in the current folder and a WorkDir must stand
// before the call. copy_file throws when its target exists, so a folder can take this once.
void copy_defaults() {
    for (const char* f : {"al_item1.dat", "al_item2.dat"}) fs::copy_file(default_dir + "/" + f, f);
}

TEST(ItemRun, BrowsesEditsSavesAndReloadsTheDefaultItems) {
    vk_test::WorkDir folder;
    copy_defaults();
    const std::string one = read_file("al_item1.dat"), two = read_file("al_item2.dat");
    vk::Harness h(VK_BIN_DIR "/itemtab");
    h.wait();
    EXPECT_EQ(beeps(h.trace()), 1) << "no c_chip.c16 here: c_load beeps once and the editor goes on";
    EXPECT_TRUE(h.row(2).starts_with(utf8(u8"  [  0] 銅貨"))) << h.row(2);

    // Each Down goes ten items on, so ten of them lead from item 0 to item 100, the first one kept
    // in al_item2.dat.
    h.keys("{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}");
    h.wait();
    EXPECT_EQ(h.row(2), utf8(u8"  [100] 魔法の矢") + std::string(12, ' ') + utf8(u8"80     5    10   100  魔矢    94"));
    h.keys("s");
    h.wait();
    EXPECT_EQ(read_file("al_item1.dat"), one) << "the saver writes back what the generator wrote";
    EXPECT_EQ(read_file("al_item2.dat"), two);

    // Item 103's name and price, saved; then the price again, thrown away by l.
    h.keys(utf8(u8"222 鋼の刃{Enter}6666 999{Enter}s 5{Enter}"));
    h.wait();
    // Three 2s went from item 100 to 103. An item takes two screen rows and the first is on row 2,
    // so 103 is on row 2 + 3 * 2 = 8. The four 6s then stepped from the name over three numbers to
    // the price.
    EXPECT_TRUE(h.row(8).starts_with(utf8(u8"  [103] 鋼の刃"))) << h.row(8);
    EXPECT_NE(h.row(8).find("  5  "), std::string::npos);
    const auto saved = lines(read_file("al_item2.dat"));
    ASSERT_EQ(saved.size(), 100u);
    // Index 3 is item 103, as this file starts at 100. The name is padded by bytes: three
    // characters of three UTF-8 bytes and eleven spaces make 20.
    EXPECT_TRUE(saved[3].starts_with("鋼の刃" + std::string(11, ' ') + "80    7     32    999 ")) << saved[3];
    h.keys("l");
    h.wait();
    EXPECT_NE(h.row(8).find("  5  "), std::string::npos) << "what l loaded shows from the next key on";
    h.keys("x");
    h.wait();
    EXPECT_NE(h.row(8).find("  999  "), std::string::npos);
    // The trace was last read just after the start, so this covers the browsing, both saves, the
    // edits and the load.
    EXPECT_EQ(beeps(h.trace()), 0);

    h.keys("a");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
    EXPECT_EQ(h.text(), std::string(25, '\n')) << "the text screen is cleared at the end";
    EXPECT_EQ(h.device().graphics_on, 0u);
}

// Missing, a folder or a FIFO (which is never waited on): no item file.
TEST(ItemRun, AMissingItemFileAtStartEndsWithStatus1AndSaysWhich) {
    struct Case {
        const char* what;
        void (*make)();
        const char* told;
    } cases[] = {
        {"missing", [] {}, "al_item2.dat: No such file or directory"},
        {"a folder", [] { fs::create_directory("al_item2.dat"); }, "al_item2.dat: is a folder"},
        {"a FIFO", [] { mkfifo("al_item2.dat", 0600); }, "al_item2.dat: is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vk_test::WorkDir folder;
        copy_defaults();
        fs::remove("al_item2.dat");
        c.make();
        {
            StderrTo err("stderr.txt");
            vk::Harness h(VK_BIN_DIR "/itemtab");
            h.wait();
            EXPECT_EQ(h.device().graphics_on, 0u) << "the graphics screen is closed first";
            h.keys("x");  // the message on the screen read
            h.wait();
            EXPECT_EQ(h.status(), "exited 1");
        }
        EXPECT_NE(read_file("stderr.txt").find(c.told), std::string::npos) << read_file("stderr.txt");
    }
}

TEST(ItemRun, LOnAMissingFileBeepsAndTheEditorGoesOn) {
    vk_test::WorkDir folder;
    copy_defaults();
    vk::Harness h(VK_BIN_DIR "/itemtab");
    h.wait();
    // Drops the beep the start gives for want of c_chip.c16; otherwise the count below would be 2.
    h.trace();
    h.keys(utf8(u8" 新しい名前{Enter}"));
    h.wait();
    fs::remove("al_item1.dat");
    // l finds no file, and x makes the editor draw once more, so row 2 then shows the table as it
    // stands after the failed load.
    h.keys("lx");
    h.wait();
    EXPECT_EQ(beeps(h.trace()), 1);
    EXPECT_EQ(h.status(), "waiting");
    EXPECT_TRUE(h.row(2).starts_with(utf8(u8"  [  0] 新しい名前"))) << h.row(2);
    h.keys("s");
    h.wait();
    EXPECT_TRUE(read_file("al_item1.dat").starts_with("新しい名前 ")) << "the unsaved edit can still be saved";
}

TEST(ItemRun, WithoutADisplayItEndsWithAReasonAndStatus1) {
    vk_test::WorkDir folder;
    // With the item files in place a missing one cannot be the cause of status 1; the text naming
    // DISPLAY confirms which reason it was.
    copy_defaults();
    std::string err;
    EXPECT_EQ(vk_test::run_without_display(VK_BIN_DIR "/itemtab", err), 1);
    EXPECT_NE(err.find("DISPLAY"), std::string::npos) << err;
}

// The default items' generator writes both files through the same safe
// replacement.
TEST(ItemtabData, TheGeneratorsSaveHoldsUnderEveryFault) {
    vk_test::WorkDir folder;
    const std::string one = read_file(VK_DATA_DIR "/rpg/al_item1.dat"),
                      two = read_file(VK_DATA_DIR "/rpg/al_item2.dat");
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(vk_test::program_holds_under_faults({{"al_item1.dat", vk_test::fixture("al_item1.dat"), one},
                                                     {"al_item2.dat", vk_test::fixture("al_item2.dat"), two}},
                                                    VK_BIN_DIR "/itemgen " VK_SOURCE_DIR "/data/rpg/items.txt ."));
}

// Two editors in one folder: the last save wins, as it always did, and
// the work the other one saved since this one loaded is kept beside the
// file as NAME~, which standard error tells.
TEST(ItemRun, TwoEditorsSavingInOneFolderKeepTheOthersWorkAside) {
    vk_test::WorkDir folder;
    copy_defaults();
    const std::string two = read_file("al_item2.dat");
    {
        const StderrTo told("told.txt");
        vk::Harness first(VK_BIN_DIR "/itemtab"), second(VK_BIN_DIR "/itemtab");
        // Both editors must have loaded the same files before either saves. Were the second to
        // start after the first one's save, it would have read that version and there would be
        // nothing to keep aside.
        first.wait();
        second.wait();
        first.keys(" First{Enter}s");
        first.wait();
        second.keys(" Second{Enter}s");
        second.wait();
    }
    // The blank after the name is part of the check: it shows the field ends there. The second
    // editor never saw the name First, so its save replaces that line whole.
    EXPECT_EQ(lines(read_file("al_item1.dat"))[0].substr(0, 7), "Second ");
    EXPECT_EQ(lines(read_file("al_item1.dat~"))[0].substr(0, 6), "First ");
    EXPECT_FALSE(fs::exists("al_item2.dat~")) << "the second file is as both loaded it";
    EXPECT_EQ(read_file("al_item2.dat"), two);
    EXPECT_NE(read_file("told.txt")
                  .find("itemtab: al_item1.dat was changed by another program since this one read "
                        "or saved it; that version is kept as al_item1.dat~"),
              std::string::npos)
        << read_file("told.txt");
}

// Another program holds the folder's lock: a save says it waits and
// writes nothing, and once the lock is let go both files are saved whole.
TEST(ItemRun, ASaveWhileTheFolderIsLockedWaitsThenSavesBothFiles) {
    vk_test::WorkDir folder;
    copy_defaults();
    const std::string one = read_file("al_item1.dat"), two = read_file("al_item2.dat");
    {
        const StderrTo told("told.txt");
        vk::Harness h(VK_BIN_DIR "/itemtab");
        h.keys(" Held{Enter}");
        h.wait();
        {
            const vk::FolderLock lock("al_item1.dat");
            h.burst("s");
            EXPECT_TRUE(vk_test::eventually([] {
                return read_file("told.txt").find("itemtab: al_item1.dat waits for another program") !=
                       std::string::npos;
            })) << read_file("told.txt");
            EXPECT_EQ(h.status(), "running");
            EXPECT_EQ(read_file("al_item1.dat"), one);
            EXPECT_EQ(read_file("al_item2.dat"), two);
        }
        h.wait();
        EXPECT_EQ(beeps(h.trace()), 1) << "only c_load's beep: the save did not fail";
    }
    EXPECT_EQ(lines(read_file("al_item1.dat"))[0].substr(0, 5), "Held ");
    EXPECT_EQ(lines(read_file("al_item1.dat")).size(), 100u);
    EXPECT_EQ(read_file("al_item2.dat"), two);
}

// The driver holds the device's lock (as it does for a moment whenever it
// queues a key): the editor, about to save, waits for it, marking the lock
// as waited for, and never takes it from its live holder however long it
// waits; let go, the save is whole and the editor goes on.
TEST(ItemRun, AnEditorWaitsForTheDevicesLockHeldByALiveDriver) {
    constexpr uint32_t waited_for = 1u << 31;  // the top bit of the lock's word
    vk_test::WorkDir folder;
    copy_defaults();
    const std::string one = read_file("al_item1.dat");
    vk::Harness h(VK_BIN_DIR "/itemtab");
    h.keys(" Held{Enter}");
    h.wait();
    vk::Device& d = h.device();
    const pid_t editor = d.program_pids[0];
    ASSERT_GT(editor, 0);
    h.burst("s");
    {
        const vk::DeviceLock lock(d);
        ASSERT_TRUE(vk_test::eventually([&] { return (d.lock.word.load() & waited_for) != 0; }))
            << "the editor did not wait for the lock";
        // Its look whether the holder still runs comes every so often;
        // after several, the lock is still the driver's.
        const long slept = vk_test::sleeps_of(editor);
        ASSERT_GE(slept, 0);
        EXPECT_TRUE(vk_test::eventually([&] { return vk_test::sleeps_of(editor) >= slept + 3; }));
        EXPECT_EQ(d.lock.word.load() & ~waited_for, static_cast<uint32_t>(getpid()));
        const std::string now = read_file("al_item1.dat");
        EXPECT_TRUE(now == one || lines(now)[0].starts_with("Held ")) << "a file half saved";
    }
    h.wait();
    EXPECT_EQ(h.status(), "waiting");
    EXPECT_EQ(lines(read_file("al_item1.dat"))[0].substr(0, 5), "Held ");
    EXPECT_EQ(lines(read_file("al_item1.dat")).size(), 100u);
}

}  // namespace
