// The default cast as the editor shows it, page by page: every number in a
// column of its own, every name clear of the character's picture.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "tests/chartab/chartab_test.h"

namespace {

using namespace chartab_test;

class DefaultCast : public Editor {
protected:
    DefaultCast() { std::filesystem::copy_file(VK_DATA_DIR "/rpg/chrpara.dat", "chrpara.dat"); }

    std::string cells(int col, int row, int n) const { return vk_test::cells(screen.device(), col, row, n); }
};

// The words of a row from column `first` on, each with the column it ends in.
struct Word {
    std::string text;
    int last;
};
std::vector<Word> words(const std::string& cells, int first) {
    std::vector<Word> out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == ' ') continue;
        const std::size_t end = cells.find(' ', i);
        const std::size_t stop = end == std::string::npos ? cells.size() : end;
        out.push_back({cells.substr(i, stop - i), first + static_cast<int>(stop) - 1});
        i = stop;
    }
    return out;
}

TEST_F(DefaultCast, EveryPageShowsEachNumberInItsOwnColumnAndEachNameClearOfThePicture) {
    start();
    for (int16_t top = 0; top <= chartab::ban_max; top += rpgkit::list_rows) {
        chartab::ban = top;
        chartab::itiran();
        for (int i = 0; i < rpgkit::list_rows; ++i) {
            const rpgkit::data& d = chartab::ch[top + i];
            const int row = 2 * i + 2;
            SCOPED_TRACE("line " + std::to_string(top + i) + " " + vk::sjis::to_utf8(d.name));

            // The name from column 9; the picture lies under columns 23 and 24.
            std::string name = d.name;
            name.resize(14, ' ');
            EXPECT_EQ(vk::sjis::to_utf8(cells(9, row, 14)), vk::sjis::to_utf8(name));
            EXPECT_EQ(cells(23, row, 2), "  ") << "text over the picture";

            // The chip number ends in column 27, the eleven numbers under
            // their titles in columns 30, 34, ..., 70.
            const int16_t shown[] = {d.chr,  d.hani, d.hmax, d.st,   d.cf, d.tie,
                                     d.move, d.tban, d.exp,  d.mmax, d.gl, d.saiz};
            std::vector<Word> want;
            for (int c = 0; c < 12; ++c) want.push_back({std::to_string(shown[c]), c == 0 ? 27 : 26 + 4 * c});
            const std::vector<Word> got = words(cells(25, row, 46), 25);
            if (got.size() != want.size()) {
                ADD_FAILURE() << "numbers run together: \"" << cells(25, row, 46) << "\"";
                continue;
            }
            for (std::size_t c = 0; c < want.size(); ++c) {
                EXPECT_EQ(got[c].text, want[c].text) << "column " << c;
                EXPECT_EQ(got[c].last, want[c].last) << "column " << c;
            }
        }
    }
}

}  // namespace
