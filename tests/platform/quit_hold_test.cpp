// The editors' quit key under the headless driver: held once while edits
// are unsaved, the title saying what a second one does; and every save
// told in the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {

struct Editor {
    const char* program;
    const char* data;  // the default data set it starts on
    std::vector<const char*> files;
    const char* edit;   // a key that changes the table
    const char* saved;  // the title's words for its save
};

const Editor editors[] = {
    {"vk_chp", VK_DATA_DIR, {"veskchip.dat", "paleet.dat"}, " ", "saved veskchip.dat"},
    {"itemtab",
     VK_DATA_DIR "/rpg",
     {"al_item1.dat", "al_item2.dat", "c_chip.c16", "palett.plt"},
     "q",
     "saved al_item1.dat and al_item2.dat"},
    {"chartab", VK_DATA_DIR "/rpg", {"chrpara.dat", "c_chip.c16", "palett.plt"}, "q", "saved chrpara.dat"},
};

// The folder first, then the program in it on its files.
struct EditorRun {
    explicit EditorRun(const Editor& e) {
        for (const char* f : e.files) fs::copy_file(fs::path(e.data) / f, f);
        h.emplace(std::string(VK_BIN_DIR "/") + e.program);
        h->wait();
    }
    std::string type(const std::string& keys) {
        h->keys(keys);
        h->wait();
        return h->title();
    }
    vk_test::WorkDir folder;
    std::optional<vk::Harness> h;
};

TEST(QuitHold, WithoutUnsavedEditsTheQuitKeyEndsAtOnce) {
    for (const Editor& e : editors) {
        EditorRun run(e);
        EXPECT_EQ(run.h->title(), e.program);
        run.type("8a");
        EXPECT_EQ(run.h->status(), "exited 0") << e.program;
    }
}

TEST(QuitHold, WithUnsavedEditsTheFirstQuitKeyIsHeldAndAnotherKeyLetsItGo) {
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.program);
        EditorRun run(e);
        const std::string marked = std::string("* ") + e.program;
        // A key that does nothing first: a sort shows from the next key on.
        EXPECT_EQ(run.type(std::string(e.edit) + "x"), marked);
        const std::string screen = run.h->text(), pixels = run.h->pixels();
        EXPECT_EQ(run.type("a"), marked + " - unsaved edits: key a again quits without saving");
        EXPECT_EQ(run.h->status(), "waiting");
        EXPECT_EQ(run.h->text(), screen) << "the screen stays as the program draws it";
        EXPECT_TRUE(run.h->pixels() == pixels);
        EXPECT_EQ(run.type("8"), marked) << "any other key lets the quit go";
        EXPECT_EQ(run.type("a"), marked + " - unsaved edits: key a again quits without saving") << "held again";
        std::vector<std::string> before;
        for (const char* f : e.files) before.push_back(vk_test::read_file(f));
        run.type("a");
        EXPECT_EQ(run.h->status(), "exited 0") << "a second one straight after quits";
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(vk_test::read_file(e.files[i]), before[i]) << e.files[i] << " was saved";
    }
}

TEST(QuitHold, ASaveLetsTheQuitGoAndIsToldInTheTitleForTwoSeconds) {
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.program);
        EditorRun run(e);
        run.type(e.edit);
        run.type("a");
        EXPECT_EQ(run.type("s"), std::string(e.program) + " - " + e.saved);
        run.h->idle(2000);
        EXPECT_EQ(run.h->title(), e.program) << "the notice ends after two seconds";
        run.type("a");
        EXPECT_EQ(run.h->status(), "exited 0") << "saved: nothing to hold";
    }
}

// The saves the editors' table above does not make: the palette, the
// score table (the game saves it at every game's end). A map's is in
// mapedit's tests.
TEST(SaveNotice, ThePaletteAndTheScoreTableAreToldToo) {
    struct Case {
        const char* program;
        std::vector<const char*> files;
        const char* keys;
        const char* title;
    } cases[] = {
        {"vk_chp", {"veskchip.dat", "paleet.dat"}, "p6s", "vk_chp - saved paleet.dat"},
        {"vesk", {"veskchip.c16"}, "5c", "vesk - saved tokuten.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        vk_test::WorkDir folder;
        for (const char* f : c.files) fs::copy_file(fs::path(VK_DATA_DIR) / f, f);
        vk::Harness h(std::string(VK_BIN_DIR "/") + c.program, {}, {.seed = 5u});
        h.keys(c.keys);
        h.wait();
        EXPECT_EQ(h.title(), c.title);
    }
}

}  // namespace
