// The suite as make install leaves it, in a scratch DESTDIR: every program
// and tool answers its command line, each menu entry's command starts its
// program headless in a fresh user's data folder, the menu entries and the
// metadata pass their validators, and uninstalling takes it all away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/install/shell.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using vk_install_test::Ran;
using vk_install_test::sh;
using vk_test::read_file;

class Installed : public ::testing::Test {
protected:
    static inline std::unique_ptr<vk_test::ScratchDir> dest;
    static inline bool installed = false;
    static inline std::string why;

    static void SetUpTestSuite() {
        dest = std::make_unique<vk_test::ScratchDir>();
        installed = vk_install_test::install_build(dest->path(), "/usr", why);
    }
    static void TearDownTestSuite() { dest.reset(); }
    void SetUp() override { ASSERT_TRUE(installed) << why; }

    static fs::path usr() { return dest->path() / "usr"; }
    static fs::path defaults() { return usr() / "share/vesk/data"; }

    // A person's shell: nothing of the test's environment but a home and
    // the installed programs first on the PATH.
    static std::string env(const fs::path& home) {
        return "env -i HOME='" + home.string() + "' PATH='" + (usr() / "bin").string() + ":/usr/bin:/bin' ";
    }
};

// Every regular file under `top`, by its path below it, with its bytes.
std::map<std::string, std::string> tree(const fs::path& top) {
    std::map<std::string, std::string> files;
    if (!fs::exists(top)) return files;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file()) files[fs::relative(e.path(), top).string()] = read_file(e.path());
    return files;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The value of a key of a desktop file's main group.
std::string desktop_key(const fs::path& file, const std::string& key) {
    for (const std::string& line : lines(read_file(file)))
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return "";
}

TEST_F(Installed, EveryProgramAndToolAnswersHelpAndVersionAndAWrongOptionAndHasAManualPage) {
    const vk_test::ScratchDir home;
    std::vector<fs::path> programs;
    for (const fs::path& dir : {usr() / "bin", usr() / "libexec/vesk"})
        for (const auto& e : fs::directory_iterator(dir)) programs.push_back(e.path());
    ASSERT_EQ(programs.size(), 9u);  // the six programs, vkrun, vkchip and the window

    for (const fs::path& p : programs) {
        const std::string name = p.filename().string();
        const std::string run = env(home.path()) + "'" + p.string() + "' ";
        const Ran help = sh(run + "--help", home.path());
        EXPECT_EQ(help.status, 0) << name;
        EXPECT_NE(help.out.find(name + " "), std::string::npos) << name << ": " << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos) << name << ": " << help.out;
        EXPECT_EQ(help.err, "") << name;

        const Ran version = sh(run + "--version", home.path());
        EXPECT_EQ(version.status, 0) << name;
        EXPECT_EQ(version.out, name + " (Vesk) " VK_VERSION "\n");

        const Ran wrong = sh(run + "--no-such-option", home.path());
        EXPECT_EQ(wrong.status, 2) << name;
        EXPECT_EQ(wrong.out, "") << name;
        EXPECT_EQ(std::count(wrong.err.begin(), wrong.err.end(), '\n'), 1) << name << ": " << wrong.err;
        EXPECT_NE(wrong.err.find("usage"), std::string::npos) << name << ": " << wrong.err;

        EXPECT_TRUE(fs::exists(usr() / "share/man/man1" / (name + ".1.gz")) ||
                    fs::exists(usr() / "share/man/man6" / (name + ".6.gz")))
            << name << " has no manual page";
    }
    EXPECT_FALSE(fs::exists(home.path() / ".local")) << "an answer laid out a data folder";
}

// Each menu entry: where its program works, the colours file it reads
// there (its 16th line, colour 15, shows in the screen's palette) and the
// keys that bring the program to it: the launcher's game reads the game's.
struct Entry {
    const char* id;
    const char* folder;
    const char* colours;
    const char* keys;
};
const Entry entries[] = {
    {"io.github.vesk.Vesk", "", "palett.plt", "1"},
    {"io.github.vesk.ChipEditor", "", "paleet.dat", ""},
    {"io.github.vesk.ItemEditor", "rpg/", "palett.plt", ""},
    {"io.github.vesk.CharacterEditor", "rpg/", "palett.plt", ""},
    {"io.github.vesk.MapEditor", "rpg/", "palett.plt", ""},
};

TEST_F(Installed, EachMenuEntryStartsItsProgramInTheUsersDataFolderLaidOutWithoutReplacingTheirFiles) {
    std::vector<std::string> ids;
    for (const auto& e : fs::directory_iterator(usr() / "share/applications")) ids.push_back(e.path().stem().string());
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> known;
    for (const Entry& e : entries) known.push_back(e.id);
    std::sort(known.begin(), known.end());
    ASSERT_EQ(ids, known) << "every menu entry needs its row here";

    const std::map<std::string, std::string> shipped = tree(defaults());
    ASSERT_TRUE(shipped.contains("veskchip.c16") && shipped.contains("rpg/c_chip.c16"));
    // A palette of the user's own: colour 15 is 1 2 3 (the defaults' is white).
    std::string mine;
    for (int i = 0; i < 15; ++i) mine += "15 15 15\r\n";
    mine += " 1  2  3\r\n";

    for (const Entry& e : entries) {
        SCOPED_TRACE(e.id);
        const vk_test::ScratchDir home, elsewhere;
        const fs::path data = home.path() / ".local/share/vesk";
        const std::string exec = desktop_key(usr() / "share/applications" / (std::string(e.id) + ".desktop"), "Exec");
        ASSERT_NE(exec, "");
        const std::string keys = *e.keys ? std::string("keys ") + e.keys + "\nwait\n" : "";
        elsewhere.write("script", "wait\n" + keys + "status\npalette\n");
        const std::string start = env(home.path()) + "vkrun " + exec + " <script";

        Ran r = sh(start, elsewhere.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> out = lines(r.out);
        ASSERT_EQ(out.size(), 17u) << r.out;
        EXPECT_EQ(out[0], "waiting");
        EXPECT_EQ(out[16], "15 15 15") << "the default colours";
        EXPECT_EQ(tree(data), shipped) << "the first start lays out the whole default data, and only it";
        EXPECT_EQ(tree(elsewhere.path()).size(), 1u) << "nothing is written where it was started";

        // The user changes their colours and loses every other file.
        const std::string colours = std::string(e.folder) + e.colours;
        for (const auto& [name, bytes] : shipped) fs::remove(data / name);
        vk_test::write_file(data / colours, mine);

        r = sh(start, elsewhere.path());
        out = lines(r.out);
        ASSERT_EQ(out.size(), 17u) << r.out << r.err;
        EXPECT_EQ(out[0], "waiting");
        EXPECT_EQ(out[16], "1 2 3") << "the program reads the colours in " << data / e.folder;
        std::map<std::string, std::string> want = shipped;
        want[colours] = mine;
        EXPECT_EQ(tree(data), want) << "the changed file is kept and the lost ones laid out again";
    }
}

// In English the first start lays out the English set, and the installed
// catalogue turns the screens into English.
TEST_F(Installed, InEnglishTheDataFolderIsLaidOutFromTheEnglishSetAndTheScreensSpeakEnglish) {
    const vk_test::ScratchDir home, elsewhere;
    elsewhere.write("script", "wait\nkeys x\nwait\nrow 1\nrow 2\nrow 23\n");  // the hints come with a key
    const Ran r = sh(env(home.path()) + "LANGUAGE=en vkrun itemtab --data <script", elsewhere.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"  No.    Name               Ch    Rg    Pw    Pr    Kd    Th",
                                                      "  [  0] Copper-coin         60     1     0     1  Gold    90",
                                                      " a=quit / s=save / l=load / q=by price"}));
    const std::map<std::string, std::string> english = tree(usr() / "share/vesk/data-en");
    ASSERT_TRUE(english.contains("rpg/chrpara.dat"));
    EXPECT_EQ(tree(home.path() / ".local/share/vesk"), english);
    EXPECT_NE(english.at("rpg/chrpara.dat"), tree(defaults()).at("rpg/chrpara.dat"));
}

TEST_F(Installed, FromAShellWithoutOptionsAProgramWorksInTheCurrentFolder) {
    const vk_test::ScratchDir home, here;
    here.write("script", "wait\nstatus\nkeys x\nwait\nstatus\n");
    // No chip file here: the game rings twice, says so and ends on a key, as it always ended.
    const Ran r = sh(env(home.path()) + "vkrun vesk <script", here.path());
    EXPECT_EQ(r.out, "waiting\nexited 1\n") << r.err;
    EXPECT_FALSE(fs::exists(home.path() / ".local"));
}

// The width and height a PNG file's header gives.
std::pair<int, int> png_size(const fs::path& file) {
    const std::string b = read_file(file);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
                                static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
    };
    return {be32(16), be32(20)};
}

TEST_F(Installed, MenuEntriesAndMetadataPassTheirValidatorsAndEveryIconIsThereAtEverySize) {
    for (const auto& e : fs::directory_iterator(usr() / "share/applications")) {
        const Ran r = sh("desktop-file-validate '" + e.path().string() + "'", dest->path());
        EXPECT_EQ(r.status, 0) << e.path() << ": " << r.out << r.err;
        EXPECT_EQ(r.out + r.err, "") << e.path();
        const std::string icon = desktop_key(e.path(), "Icon");
        EXPECT_EQ(icon, e.path().stem().string()) << "an entry's icon is named as the entry";
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const std::string dir = std::to_string(size) + "x" + std::to_string(size);
            EXPECT_EQ(png_size(usr() / "share/icons/hicolor" / dir / "apps" / (icon + ".png")),
                      std::make_pair(size, size))
                << icon << " at " << dir;
        }
    }
    // Each component's metadata, and that its menu entry is there.
    const Ran r = sh("appstreamcli validate-tree --no-net '" + dest->path().string() + "'", dest->path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("W:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("E:"), std::string::npos) << r.out;
    std::size_t components = 0;
    for (const auto& e : fs::directory_iterator(usr() / "share/metainfo")) {
        ++components;
        EXPECT_TRUE(fs::exists(usr() / "share/applications" / (e.path().stem().stem().string() + ".desktop")))
            << e.path();
    }
    EXPECT_EQ(components, std::size(entries));
}

TEST(Uninstall, RemovesWhatTheInstallPutThereAndNothingElse) {
    const vk_test::ScratchDir root;
    std::string why;
    ASSERT_TRUE(vk_install_test::install_build(root.path(), "/usr/local", why)) << why;
    const fs::path apps = root.path() / "usr/local/share/applications";
    vk_test::write_file(apps / "someone-else.desktop", "theirs");

    // As make uninstall runs it: in the source folder, the build named relative to it.
    const std::string build = fs::relative(VK_BUILD_DIR, VK_SOURCE_DIR).string();
    const Ran r = sh("DESTDIR='" + root.path().string() + "' cmake -DBUILD='" + build +
                         "' -DPREFIX=/usr/local -P packaging/uninstall.cmake",
                     VK_SOURCE_DIR);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(root.path())) {
        const std::string rel = fs::relative(e.path(), root.path()).string();
        if (e.is_regular_file() || e.path().filename() == "vesk") left.push_back(rel);
    }
    EXPECT_EQ(left, std::vector<std::string>{"usr/local/share/applications/someone-else.desktop"});
}

}  // namespace
