#include "console.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "item_reader.h"
#include "program_start.h"
#include "screen.h"
#include "sjis.h"

namespace vk {
namespace {

constexpr uint8_t BEL = 7;
constexpr uint8_t ESC = 27;
constexpr std::size_t line_limit = 160;  // bytes the line editor takes

// Whether bytes i and i + 1 of s make one two-byte character.
bool pair_at(const uint8_t* s, std::size_t n, std::size_t i) {
    return sjis::is_lead(s[i]) && i + 1 < n && sjis::is_trail(s[i + 1]);
}

// The text position and the console's rule for moving it: a row ends at
// column 80, a two-byte character never straddles two rows, and a new line
// from row 25 scrolls the screen, the position staying on row 25.
struct TextPosition {
    int col, row;
    bool scrolled = false;

    void newline() {
        if (row == text_rows) scrolled = true;
        else ++row;
        col = 1;
    }
    // Before a character of `cells` cells is put.
    void place(int cells) {
        if (cells == 2 && col == text_cols) newline();
    }
    // After it is put.
    void advance(int cells) {
        if (col + cells > text_cols) newline();
        else col += cells;
    }
};

// Writes bytes at the text position as the console does, and notes whether
// anything visible changed, so a write of the same text draws nothing anew.
class TextWriter {
public:
    explicit TextWriter(Device& d) : d_(d) {}
    ~TextWriter() {
        if (dirty_) changed(d_);
    }

    void write(const uint8_t* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const uint8_t b = s[i];
            if (b == ESC) {
                i = escape(s, n, i);
            } else if (b == '\n') {
                newline();
            } else if (b == '\r') {
                move_to(1, d_.cursor_row);
            } else if (b == BEL) {
                post_event(d_, EventKind::beep, 0);
            } else if (b == '\b') {
                if (d_.cursor_col > 1) move_to(d_.cursor_col - 1, d_.cursor_row);
            } else if (b == '\t') {
                // Counted, not run up to a column: the last stop is past the
                // row's end, where the blanks wrap to column 1.
                for (int blanks = 8 - (d_.cursor_col - 1) % 8; blanks > 0; --blanks) put_single(' ');
            } else if (pair_at(s, n, i)) {
                put_double(b, s[i + 1]);
                ++i;
            } else if (b >= 0x20 || b == 0) {
                put_single(b == 0 ? ' ' : b);
            }
        }
    }

    void clear() {
        for (int r = 0; r < text_rows; ++r)
            for (int c = 0; c < text_cols; ++c) set(r, c, ' ', Cell::single);
        move_to(1, 1);
    }

    void move_to(int col, int row) {
        d_.cursor_col = col;
        d_.cursor_row = row;  // shown at the next wait (publish_cursor)
    }

    void show_cursor(bool shown) {
        if ((d_.cursor_shown != 0) == shown) return;
        d_.cursor_shown = shown ? 1 : 0;
        d_.shown_col = d_.cursor_col;
        d_.shown_row = d_.cursor_row;
        dirty_ = true;
    }

private:
    void set(int r, int c, uint8_t b, Cell k) {
        if (d_.text[r][c] == b && d_.cell[r][c] == k) return;
        d_.text[r][c] = b;
        d_.cell[r][c] = k;
        dirty_ = true;
    }

    // Writing over either half of a two-byte character blanks the other.
    void break_pair_at(int r, int c) {
        if (d_.cell[r][c] == Cell::trail && c > 0) set(r, c - 1, ' ', Cell::single);
        if (d_.cell[r][c] == Cell::lead && c + 1 < text_cols) set(r, c + 1, ' ', Cell::single);
    }

    void put_single(uint8_t b) {
        const int r = d_.cursor_row - 1, c = d_.cursor_col - 1;
        break_pair_at(r, c);
        set(r, c, b, Cell::single);
        advance(1);
    }

    void put_double(uint8_t lead, uint8_t trail) {
        TextPosition p = here();
        p.place(2);
        go(p);
        const int r = d_.cursor_row - 1, c = d_.cursor_col - 1;
        if (d_.cell[r][c] == Cell::trail) break_pair_at(r, c);
        if (d_.cell[r][c + 1] == Cell::lead) break_pair_at(r, c + 1);
        set(r, c, lead, Cell::lead);
        set(r, c + 1, trail, Cell::trail);
        advance(2);
    }

    TextPosition here() const { return {d_.cursor_col, d_.cursor_row}; }
    void go(const TextPosition& p) {
        if (p.scrolled) scroll();
        move_to(p.col, p.row);
    }

    void advance(int cells) {
        TextPosition p = here();
        p.advance(cells);
        go(p);
    }

    void newline() {
        TextPosition p = here();
        p.newline();
        go(p);
    }

    void scroll() {
        std::memmove(d_.text[0], d_.text[1], sizeof d_.text[0] * (text_rows - 1));
        std::memmove(d_.cell[0], d_.cell[1], sizeof d_.cell[0] * (text_rows - 1));
        std::memset(d_.text[text_rows - 1], ' ', sizeof d_.text[0]);
        std::memset(d_.cell[text_rows - 1], 0, sizeof d_.cell[0]);
        dirty_ = true;
    }

    // The three sequences the programs use; any other "ESC [ ... letter" is
    // swallowed. Returns the index of the sequence's last byte.
    std::size_t escape(const uint8_t* s, std::size_t n, std::size_t i) {
        const std::string_view rest(reinterpret_cast<const char*>(s + i), n - i);
        if (rest.starts_with("\x1b[2J")) {
            clear();
            return i + 3;
        }
        if (rest.starts_with("\x1b[>5l")) {
            show_cursor(true);
            return i + 4;
        }
        if (rest.starts_with("\x1b[>5h")) {
            show_cursor(false);
            return i + 4;
        }
        if (i + 1 < n && s[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < n && !std::isalpha(s[j])) ++j;
            return j < n ? j : n - 1;
        }
        return i;
    }

    Device& d_;
    bool dirty_ = false;
};

void echo(Device& d, std::string_view s) {
    TextWriter w(d);
    w.write(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Width in cells of the last character of a Shift-JIS line.
std::size_t last_char_bytes(const std::string& line) {
    std::size_t i = 0, last = 0;
    while (i < line.size()) {
        last = sjis::is_lead(static_cast<uint8_t>(line[i])) && i + 1 < line.size() ? 2 : 1;
        i += last;
    }
    return last;
}

// While the line editor waits for a line, the window's input method
// composes for it; at single keys, keys act as keys.
class AtPrompt {
public:
    explicit AtPrompt(Device& d) : d_(d) { mark(getpid()); }
    ~AtPrompt() { mark(0); }
    AtPrompt(const AtPrompt&) = delete;
    AtPrompt& operator=(const AtPrompt&) = delete;

private:
    void mark(int32_t pid) {
        d_.line_pid.store(pid);
        changed(d_);  // wakes the window for it at the next wait
    }
    Device& d_;
};

// The line editor: echoes what is typed, takes Backspace, ends on Enter;
// with `escapes`, Esc leaves it with nothing (false).
bool edit(Device& d, std::string& line, bool escapes) {
    const AtPrompt prompt(d);
    line.clear();
    for (;;) {
        const Key k = read_key(d);
        const uint8_t c = k.ch;
        if ((k.code & 0xFF) == 0 && c != 0) continue;  // cursor and function keys
        if (c == '\r') {
            echo(d, "\r\n");
            return true;
        }
        if (escapes && k.code == key_escape.code) {
            line.clear();
            return false;
        }
        if (c == '\b') {
            if (line.empty()) continue;
            const std::size_t n = last_char_bytes(line);
            line.resize(line.size() - n);
            std::string back(n, '\b');
            echo(d, back + std::string(n, ' ') + back);
            continue;
        }
        if (k.trail != 0) {  // a typed double-byte character, whole in one key
            const char pair[2] = {static_cast<char>(c), static_cast<char>(k.trail)};
            if (!sjis::is_lead(c) || !sjis::is_trail(k.trail) || line.size() + 2 > line_limit) continue;
            line.append(pair, 2);
            echo(d, std::string_view(pair, 2));
            continue;
        }
        // A lead byte without its trail would leave half a character in the line.
        if (c < 0x20 || c == 0x7F || sjis::is_lead(c) || line.size() + 1 > line_limit) continue;
        line.push_back(static_cast<char>(c));
        echo(d, std::string_view(&line.back(), 1));
    }
}

std::string read_line(Device& d) {
    std::string line;
    edit(d, line, false);
    return line;
}

bool blank_line(const std::string& s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Reads one number ("%d": white space, a sign, digits) as formatted input
// over a line-buffered console does: from what the last line left, else
// from new lines, where an empty one keeps it waiting. What follows the
// number stays for the next read; text that is no number gives no digits
// and goes with the rest of its line. The digits are taken as a file's
// are (item_reader.h), so a number of any length has one defined value.
bool scan_digits(std::string& digits) {
    std::string& ahead = typed_ahead();
    while (blank_line(ahead)) ahead = read_line(screen());
    std::size_t start = 0;
    while (std::isspace(static_cast<unsigned char>(ahead[start]))) ++start;
    std::size_t end = start;
    if (ahead[end] == '-' || ahead[end] == '+') ++end;
    const std::size_t first_digit = end;
    while (ahead[end] >= '0' && ahead[end] <= '9') ++end;
    if (end == first_digit) {
        ahead.clear();
        return false;
    }
    digits = ahead.substr(start, end - start);
    ahead.erase(0, end);
    return true;
}

}  // namespace

void gotoxy(int column, int row) {
    if (column < 1 || column > text_cols || row < 1 || row > text_rows) return;
    Device& d = screen();
    TextWriter(d).move_to(column, row);
}

int printf(const char* format, ...) {
    char small[512];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return n;
    std::vector<char> big;
    const char* text = small;
    if (static_cast<std::size_t>(n) >= sizeof small) {
        big.resize(static_cast<std::size_t>(n) + 1);
        va_start(ap, format);
        std::vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        text = big.data();
    }
    TextWriter(screen()).write(reinterpret_cast<const uint8_t*>(text), static_cast<std::size_t>(n));
    return n;
}

void clrscr() { TextWriter(screen()).clear(); }

bool text_end(std::string_view text, int& column, int& row) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    TextPosition p{column, row};
    for (std::size_t i = 0; i < text.size() && !p.scrolled; ++i) {
        const int cells = pair_at(s, text.size(), i) ? 2 : 1;
        i += static_cast<std::size_t>(cells - 1);
        p.place(cells);
        if (!p.scrolled) p.advance(cells);
    }
    if (p.scrolled) return false;
    column = p.col;
    row = p.row;
    return true;
}

bool prompt_line(std::string& line) { return edit(screen(), line, true); }

void textcursor(int shown) { TextWriter(screen()).show_cursor(shown != 0); }

int scanf(const char* /*format: "%d"*/, int* value) {
    std::string digits;
    if (!scan_digits(digits)) return 0;
    *value = clamped_32(digits);
    return 1;
}

int scanf(const char* /*format: "%d"*/, int16_t* value) {
    std::string digits;
    if (!scan_digits(digits)) return 0;
    *value = low_16_bits(digits);  // a 16-bit field wraps as the old int did, however long the number
    return 1;
}

int scanf(const char* /*format: one word*/, char* word, std::size_t size) {
    if (size == 0) return 0;
    std::string line = std::move(typed_ahead());  // a word a number read left comes first
    typed_ahead().clear();
    while (blank_line(line)) line = read_line(screen());  // "%s" skips empty lines
    std::size_t b = 0;
    while (std::isspace(static_cast<unsigned char>(line[b]))) ++b;
    std::size_t e = b;
    while (e < line.size() && !std::isspace(static_cast<unsigned char>(line[e]))) ++e;
    // A name as a file's word becomes one: no control bytes, cut to fit.
    sjis::name_into(std::string_view(line.data() + b, e - b), word, size);
    return 1;
}

int kbhit() { return key_hit(screen_owing_pause()) ? 1 : 0; }

int getch() { return read_key(screen()).ch; }

int pc98key(int function) {
    Device& d = screen();
    if (function == 0) return read_key(d).code;
    if (function == 3) flush_keys(d);
    return 0;
}

void mouse_on() { read_mouse(screen()); }

Input input() { return read_input(screen()); }

void sound(int hertz) { post_event(screen(), EventKind::sound, static_cast<uint32_t>(hertz < 0 ? 0 : hertz)); }

void nosound() { post_event(screen(), EventKind::nosound, 0); }

void delay(int milliseconds) { pause_ms(screen(), milliseconds); }

int system(const char* command) {
    screen();  // made first, so the program started shares it
    Command c{command, {}, {}};
    for (const char* p = command; *p;) {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p && *p != ' ') ++p;
        if (p > start) c.words.emplace_back(start, p);
    }
    if (c.words.empty()) return 0;
    const std::string& first = c.words[0];
    if (first.size() > 4 && strcasecmp(first.c_str() + first.size() - 4, ".exe") == 0)
        c.exe = first.substr(0, first.size() - 4);
    const std::optional<int> status = start_program(c);
    if (!status) {
        printf("Bad command or file name\n");  // what the old command interpreter said
        return -1;
    }
    return *status;
}

unsigned time_seed() {
    if (const char* s = std::getenv(seed_env); s && *s) return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return static_cast<unsigned>(std::time(nullptr));
}

}  // namespace vk
