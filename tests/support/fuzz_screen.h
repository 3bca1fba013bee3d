// The headless screen of the puzzle family's and the platform's fuzz
// harnesses, made once for the run in a private folder that is the current
// directory from then on, and the check that the text screen's cells stay
// paired.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/graphics.h"
#include "platform/harness/harness.h"
#include "tests/support/fuzz.h"

namespace vk_fuzz {

class Run {
public:
    Run() {
        std::string templ = (std::filesystem::temp_directory_path() / "vk_fuzz.XXXXXX").string();
        folder_ = mkdtemp(templ.data());
        std::filesystem::current_path(folder_);
        int driver = vk::DETECT, mode = 0;
        vk::initgraph(&driver, &mode, "");
    }
    ~Run() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    vk::Device& device() const { return screen_.device(); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    vk::TestScreen screen_;
};

inline Run& run() {
    static Run r;
    return r;
}

// Every two-byte character on the text screen fills a lead cell and the
// trail cell right of it, and the cursor is on the screen.
inline void check_cells(const vk::Device& d) {
    for (int r = 0; r < vk::text_rows; ++r)
        for (int c = 0; c < vk::text_cols; ++c) {
            if (d.cell[r][c] == vk::Cell::lead)
                check(c + 1 < vk::text_cols && d.cell[r][c + 1] == vk::Cell::trail, "a lead cell has its trail cell");
            if (d.cell[r][c] == vk::Cell::trail)
                check(c > 0 && d.cell[r][c - 1] == vk::Cell::lead, "a trail cell has its lead cell");
        }
    check(d.cursor_col >= 1 && d.cursor_col <= vk::text_cols && d.cursor_row >= 1 && d.cursor_row <= vk::text_rows,
          "the text position is on the screen");
}

}  // namespace vk_fuzz
