// What the vesk tests share: a chip bank whose pictures can be read back
// from the screen, a scratch folder, and the game's tables set to a board.
#pragma once

#include <string>
#include <vector>

#include "platform/harness/harness.h"
#include "tests/support/files.h"

namespace vesk_test {

// Chip n (5 and up) is numbered as vk_test::numbered_bank's, so chip_at
// reads its number back; chip 0 is colour 0. The cursor's
// masks cut a line and its pictures lay it in colour 15: shape one the top
// row, shape two the bottom row.
std::string chip_bank(int records = 100);

// The chip number drawn at grid cell (gx, gy) of page 0 of `d`, -1 when it
// holds none whole (the cursor's rows aside).
int chip_at(const vk::Device& d, int gx, int gy);
// 1 or 2 when cursor shape one or two lies on grid cell (gx, gy), else 0.
int cursor_at(const vk::Device& d, int gx, int gy);

// The Shift-JIS bytes of text row `row` (1-based), trailing blanks cut.
std::string text_row(const vk::Device& d, int row);

// Sets the board from rows of text, top row (row 0) first, one character a
// column from column 0: '.' empty, 'a' to 'e' the kinds 0 to 4 of the set
// c_vesk. Cells not given are empty.
void set_board(const std::vector<std::string>& rows);
// The board in the same notation, rows 0 to 19, trailing empties cut.
std::vector<std::string> board_rows();

// An in-process screen with the graphics open, the test chip bank loaded
// and the game's tables reset.
class GameScreen {
public:
    GameScreen();
    ~GameScreen();
    vk::TestScreen screen;
    vk_test::WorkDir dir;
};

}  // namespace vesk_test
