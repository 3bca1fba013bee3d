/*
 * Puts numbered chips on an in-process screen, reads chips, cursor and text back from it, and
 * turns the game's board into letters and back. A GameScreen has to come first: it opens the
 * screen, resets the game's globals and loads the chips that the readers recognise. The board is a
 * global of the game, so each new GameScreen wipes what the one before left.
 */
#include "tests/vesk/test_chips.h"

#include "platform/graphics.h"
#include "tests/support/chips.h"
#include "tests/support/readings.h"
#include "vesk/vesk.h"

namespace vesk_test {

namespace {

int colour_of(int n, int x, int y) {
    switch (n) {
        case 0: return 0;
        case 1: return y == 0 ? 0 : 15;
        case 2: return y == 0 ? 15 : 0;
        case 3: return y == 15 ? 0 : 15;
        case 4: return y == 15 ? 15 : 0;
        default: return vk_test::numbered(n)(x, y);
    }
}

}  // namespace

std::string chip_bank(int records) {
    // The inner lambda copies n, since it may be called after the outer one has returned.
    return vk_test::chip_bank(records, [](int n) { return [n](int x, int y) { return colour_of(n, x, y); }; });
}

// The cursor's shapes cross a cell's top or bottom row.
int chip_at(const vk::Device& d, int gx, int gy) { return vk_test::chip_at(d, gx, gy, 0, 1, 14); }

int cursor_at(const vk::Device& d, int gx, int gy) {
    const auto& page = d.page[0];
    if (page[16 * gy][16 * gx + 12] == 15) return 1;
    if (page[16 * gy + 15][16 * gx + 12] == 15) return 2;
    return 0;
}

std::string text_row(const vk::Device& d, int row) {
    std::string s(reinterpret_cast<const char*>(d.text[row - 1]), vk::text_cols);
    // On a blank row nothing is found, npos + 1 wraps to 0 and the whole string goes.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void set_board(const std::vector<std::string>& rows) {
    for (auto& column : vesk::vesk)
        for (auto& cell : column) cell = 0;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
            if (rows[y][x] != '.') vesk::vesk[x][y] = static_cast<int16_t>(vesk::c_vesk + rows[y][x] - 'a');
}

std::vector<std::string> board_rows() {
    std::vector<std::string> rows;
    for (int y = 0; y < 20; ++y) {
        std::string row;
        for (int x = 0; x < 20; ++x) {
            const int v = vesk::vesk[x][y];
            // The remainder is the kind only while c_vesk is a multiple of 5: with 20, a stored 22
            // reads 'c'.
            row += v == 0 ? '.' : static_cast<char>('a' + v % 5);
        }
        row.erase(row.find_last_not_of('.') + 1);
        rows.push_back(row);
    }
    return rows;
}

GameScreen::GameScreen() {
    // The bank has to be in the folder before c_load runs at the end.
    dir.write("veskchip.c16", chip_bank());
    vk::use_screen(screen.device());
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    vesk::c_vesk = 20;
    vesk::tokuten = 0;
    vesk::p_cnt = 0;
    vesk::c_pint = 0;
    vesk::srand(1);
    set_board({});
    vesk::image_alloc();
    vesk::c_load();
}

GameScreen::~GameScreen() { vesk::image_free(); }

}  // namespace vesk_test
