// A program that cannot start for a missing or unreadable data file says
// so on its own screen, waits for a key, then ends with its old status;
// from the launcher the message shows before the menu comes back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/harness/harness.h"
#include "tests/support/files.h"
#include "tests/support/readings.h"
#include "tests/support/utf8.h"

namespace fs = std::filesystem;

namespace {

const std::string rpg = VK_DATA_DIR "/rpg/";

// The lines that follow what is wrong, for `program`.
std::string how_to_start(const std::string& program) {
    return utf8(u8"  このファイルがないと ") + program +
           utf8(u8" は始められません。\n\n  既定のファイルで始めるには ") + program +
           utf8(
               u8" --data と打つか、\n  make play で作られる play フォルダの中で始めてください。\n\n"
               u8"  何かキーを押すと終わります。\n");
}

TEST(CannotStart, TheScreenSaysWhatIsMissingOrWhyItCannotBeReadAndTheKeyEndsIt) {
    struct Case {
        const char* what;
        const char* program;
        void (*lay_out)();  // the folder's files
        std::string said;   // the screen's third row
        std::string title;
        int beeps;  // the old program's, first
    } cases[] = {
        {"vesk in an empty folder", "vesk", [] {}, utf8(u8"  veskchip.c16 がありません。"),
         "vesk - cannot read veskchip.c16: No such file or directory", 2},
        {"vesk with a folder for its chips", "vesk", [] { fs::create_directory("veskchip.c16"); },
         utf8(u8"  veskchip.c16 はフォルダです。"), "vesk - cannot read veskchip.c16: it is a folder", 2},
        {"itemtab in an empty folder", "itemtab", [] {}, utf8(u8"  al_item1.dat がありません。"),
         "itemtab - cannot read al_item1.dat: No such file or directory", 1},
        {"itemtab with a FIFO for its second file", "itemtab",
         [] {
             fs::copy_file(rpg + "al_item1.dat", "al_item1.dat");
             mkfifo("al_item2.dat", 0600);
         },
         utf8(u8"  al_item2.dat はファイルではありません。"),
         "itemtab - cannot read al_item2.dat: it is not a regular file", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vk_test::WorkDir folder;
        c.lay_out();
        vk::Harness h(std::string(VK_BIN_DIR "/") + c.program);
        h.wait();
        EXPECT_EQ(h.status(), "waiting");
        EXPECT_EQ(h.row(3), c.said);
        std::string rows;
        for (int r = 5; r <= 10; ++r) rows += h.row(r) + "\n";
        EXPECT_EQ(rows, how_to_start(c.program));
        EXPECT_EQ(h.title(), c.title);
        EXPECT_EQ(vk_test::beeps(h.trace()), c.beeps);
        h.keys("x");
        h.wait();
        EXPECT_EQ(h.status(), "exited 1");
        EXPECT_EQ(h.title(), "") << "no program, no title, though the notice's time is not over";
    }
}

TEST(CannotStart, FromTheLauncherTheMessageShowsBeforeTheMenuComesBack) {
    vk_test::WorkDir folder;  // empty: no chips for the game
    vk::Harness h(VK_BIN_DIR "/vk_menu");
    h.keys("1");
    h.wait();
    EXPECT_EQ(h.row(3), utf8(u8"  veskchip.c16 がありません。"));
    EXPECT_EQ(h.title(), "vesk - cannot read veskchip.c16: No such file or directory");
    h.keys("x");
    h.wait();
    EXPECT_EQ(h.row(12).substr(29), utf8(u8"１． ＧＡＭＥ開始"));
    h.keys("3");
    h.wait();
    EXPECT_EQ(h.status(), "exited 0");
}

}  // namespace
