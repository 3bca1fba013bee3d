// What the puzzle family's and the platform's fuzz harnesses share: a
// private folder as the current directory and a headless screen, made once
// for the run; the input written as the file a loader reads; and a check
// that names the broken property and aborts, so the fuzzer keeps the input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics.h"
#include "platform/harness/harness.h"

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

private:
    std::filesystem::path folder_;
    vk::TestScreen screen_;
};

inline Run& run() {
    static Run r;
    return r;
}

inline void write_file(const std::string& name, const uint8_t* data, std::size_t size) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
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
