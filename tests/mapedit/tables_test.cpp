// A map file read back: whole, broken off where it breaks off, or not read
// at all; and the items by their names.
#include <sys/stat.h>

#include <cctype>

#include "tests/mapedit/mapedit_test.h"

namespace {

using namespace mapedit_test;
namespace me = mapedit;

// The file's items as m_load reads them: words between white space.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

// The map in the tables, as m_save writes it.
std::vector<std::string> saved_words() {
    rpgkit::m_save(99);
    return words(read_file("map99.dat"));
}

class MapReading : public Editor {
protected:
    // Tables that are no empty map and no map of the golden file.
    void fill_others() {
        me::chizu c = me::empty_map();
        for (auto& column : c.map)
            for (int16_t& v : column) v = 77;
        c.map_cr[0] = 5;
        me::put(c);
    }
};

TEST_F(MapReading, AWholeFileIsReadWhole) {
    write_file("map4.dat", read_file(fixtures + "map4.dat"));
    fill_others();
    const me::MapRead r = me::load_map(4);
    EXPECT_EQ(r.how, me::Reading::whole);
    EXPECT_EQ(r.first_unread, me::map_items);
    EXPECT_EQ(saved_words(), words(read_file(fixtures + "map4.dat")));
}

// Cut anywhere, or with text for a number, the file is read up to where it
// breaks off and the rest is the empty map's; the message names that item.
TEST_F(MapReading, AFileThatBreaksOffIsReadUpToThereOverAnEmptyMap) {
    const std::string whole = read_file(fixtures + "map4.dat");
    const std::vector<std::string> file = words(whole);
    ASSERT_EQ(file.size(), static_cast<std::size_t>(me::map_items));
    me::put(me::empty_map());
    const std::vector<std::string> empty = saved_words();

    struct Case {
        std::string text;
        int first_unread;
        const char8_t* name;
    };
    // The offset of item n, and the file with item n as text.
    auto at = [&](int n) {
        std::size_t p = 0;
        for (int i = 0; i <= n; ++i) {
            while (std::isspace(static_cast<unsigned char>(whole[p]))) ++p;
            if (i == n) break;
            while (!std::isspace(static_cast<unsigned char>(whole[p]))) ++p;
        }
        return p;
    };
    auto with_text = [&](int n) { return whole.substr(0, at(n)) + "x" + whole.substr(at(n) + file[n].size()); };
    const Case cases[] = {
        {whole.substr(0, at(1)), 1, u8"マス(1,0)"},
        {whole.substr(0, at(51)), 51, u8"マス(1,1)"},
        {with_text(2500), 2500, u8"物 0"},
        {whole.substr(0, at(2900)), 2900, u8"人物 5"},
        {with_text(2900 + 43 + 5), 2948, u8"人物 6"},
        {whole.substr(0, at(3760)), 3760, u8"数 0"},
        {with_text(3865), 3865, u8"ワープ 19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_unread);
        write_file("map4.dat", c.text);
        fill_others();
        const me::MapRead r = me::load_map(4);
        ASSERT_EQ(r.how, me::Reading::damaged);
        EXPECT_EQ(r.first_unread, c.first_unread);
        EXPECT_EQ(vk::sjis::to_utf8(me::item_name(r.first_unread)), utf8(c.name));
        const std::vector<std::string> got = saved_words();
        for (int i = 0; i < me::map_items; ++i)
            ASSERT_EQ(got[i], i < c.first_unread ? file[i] : empty[i]) << "item " << i;
    }
}

TEST_F(MapReading, NothingReadLeavesTheTablesAsTheyWere) {
    fill_others();
    const me::chizu before = me::take();
    std::filesystem::create_directory("map2.dat");
    write_file("map3.dat", "");
    write_file("map5.dat", "here is no map\n");
    ASSERT_EQ(mkfifo("map6.dat", 0600), 0);  // opened, its read would wait for a writer
    const struct {
        int16_t number;
        me::Reading how;
    } cases[] = {{1, me::Reading::missing},
                 {2, me::Reading::unreadable},
                 {3, me::Reading::unreadable},
                 {5, me::Reading::unreadable},
                 {6, me::Reading::unreadable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(me::load_map(c.number).how, c.how);
        EXPECT_EQ(me::first_difference(me::take(), before), -1);
    }
    EXPECT_EQ(vk_test::beeps(screen.trace()), 0) << "m_load is not asked for what is not there";
}

// Names are text: what follows the NUL is no part of them.
TEST(MapTables, NamesDifferOnlyAsText) {
    me::chizu a = me::empty_map(), b = me::empty_map();
    std::strcpy(a.ch[3].name, "abc");
    std::strcpy(b.ch[3].name, "abc");
    b.ch[3].name[10] = 'z';
    EXPECT_EQ(me::first_difference(a, b), -1);
    b.ch[3].name[1] = 'z';
    EXPECT_EQ(me::first_difference(a, b), 2500 + 400 + 3 * 43);
    b = a;
    b.warp[19][4] = 1;
    EXPECT_EQ(me::first_difference(a, b), me::map_items - 1);
}

}  // namespace
