/*
 * Moves a cursor through a text, hands out words and numbers, and notes damaged lines with a
 * reason. A caller opens a record with start_record, reads its items, and calls damaged when one
 * cannot be read; overran and cut_off follow the last record. The cursor pos_ may jump ahead to
 * the next line while last_end_ stays behind the last item read, and comparing the two decides
 * which line and record are blamed.
 */
#include "item_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "files.h"
#include "process.h"
#include "sjis.h"

namespace vk {
namespace {

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The word at `at` as a message shows it: at most 20 bytes, control bytes
// as '?', in UTF-8.
std::string quoted(std::string_view text, std::size_t at) {
    std::string word;
    for (std::size_t i = at; i < text.size() && !blank(text[i]) && word.size() < 20; ++i)
        word += static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F ? '?' : text[i];
    return "\"" + sjis::to_utf8(word) + "\"";
}

}  // namespace

std::size_t ItemReader::next_item() const {
    std::size_t p = pos_;
    while (p < text_.size() && blank(text_[p])) ++p;
    return p;
}

bool ItemReader::line_end_between(std::size_t from, std::size_t to) const {
    return text_.substr(from, to - from).find('\n') != std::string_view::npos;
}

int ItemReader::line_at(std::size_t pos) const {
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

void ItemReader::start_record() {
    // Must come first: it takes the verdict on the previous record before the lines below reset
    // it.
    before_whole_ = any_record_ && !record_damaged_;
    any_record_ = true;
    record_damaged_ = false;
    record_items_ = 0;
    record_begin_ = last_end_;
    // Measured from last_end_, because after a damaged line pos_ already stands behind the line
    // feed, and this record then counts as beginning a line.
    record_mid_line_ = any_read_ && !line_end_between(last_end_, next_item());
}

bool ItemReader::word(std::string_view& w) {
    const std::size_t start = next_item();
    if (start == text_.size()) return false;
    std::size_t end = start;
    while (end < text_.size() && !blank(text_[end])) ++end;
    w = text_.substr(start, end - start);
    pos_ = last_end_ = end;
    any_read_ = true;
    ++record_items_;
    return true;
}

bool ItemReader::number(std::string_view& digits) {
    const std::size_t start = next_item();
    std::size_t end = start;
    if (end < text_.size() && (text_[end] == '-' || text_[end] == '+')) ++end;
    const std::size_t first_digit = end;
    while (end < text_.size() && digit(text_[end])) ++end;
    // A lone sign fails here with pos_ unmoved, so the item can still be read or quoted. Reading
    // stops at the first non-digit: 12ab gives 12 and leaves ab as the next item.
    if (end == first_digit) return false;
    digits = text_.substr(start, end - start);
    pos_ = last_end_ = end;
    any_read_ = true;
    ++record_items_;
    return true;
}

bool ItemReader::number(int32_t& value) {
    std::string_view digits;
    if (!number(digits)) return false;
    value = clamped_32(digits);
    return true;
}

bool ItemReader::at_end() const { return next_item() == text_.size(); }

ItemReader::Damage ItemReader::damaged(std::string_view why) {
    record_damaged_ = true;
    const std::size_t bad = next_item();
    const bool at_text_end = bad == text_.size();
    // Where the record's damage is: behind its last item read, or at the
    // bad item when it is the record's first.
    const std::size_t at = record_items_ > 0 ? last_end_ : bad;
    const bool line_short = record_items_ > 0 && (at_text_end || line_end_between(last_end_, bad));
    auto go_on = [&] {
        const std::size_t lf = text_.find('\n', at);
        pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
    };
    // The previous record is blamed only if it was read whole and this one, begun on its line, has
    // not crossed a line end: an x behind the complete record 1 2 3 comes here.
    if (record_mid_line_ && before_whole_ && (record_items_ == 0 || !line_end_between(record_begin_, last_end_))) {
        damages_.push_back({line_at(at), "more items than one record"});
        go_on();
        return Damage::record_before;
    }
    std::string reason(why);
    if (reason.empty())
        reason = at_text_end  ? "the file ends inside a record"
                 : line_short ? "the line ends before its record does"
                              : quoted(text_, bad) + " stands where a number belongs";
    damages_.push_back({line_at(at), reason});
    go_on();
    return Damage::this_record;
}

bool ItemReader::overran() {
    const std::size_t next = next_item();
    if (!any_record_ || record_damaged_ || next == text_.size() || line_end_between(last_end_, next)) return false;
    record_damaged_ = true;
    damages_.push_back({line_at(last_end_), "more items than one record"});
    const std::size_t lf = text_.find('\n', last_end_);
    pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
    return true;
}

bool ItemReader::cut_off() {
    if (!any_read_ || line_end_between(last_end_, text_.size())) return false;
    const int line = line_at(last_end_);
    if (!damages_.empty() && damages_.back().line == line) return false;
    record_damaged_ = true;
    damages_.push_back({line, "the file ends inside a record"});
    pos_ = text_.size();
    return true;
}

int16_t low_16_bits(std::string_view digits) {
    const bool minus = digits.starts_with('-');
    uint16_t low = 0;
    // Cutting to 16 bits at each step gives the same result as cutting once at the end, so 65537
    // becomes 1 and 40000 becomes -25536.
    for (const char c : digits)
        if (digit(c)) low = static_cast<uint16_t>(low * 10u + static_cast<unsigned>(c - '0'));
    return static_cast<int16_t>(minus ? static_cast<uint16_t>(0u - low) : low);
}

int32_t clamped_32(std::string_view digits) {
    const bool minus = digits.starts_with('-');
    int64_t v = 0;
    // The cap keeps v from overflowing however many digits follow, yet lies beyond both 32-bit
    // limits, so the clamp below still yields the right one.
    for (const char c : digits)
        if (digit(c)) v = std::min<int64_t>(v * 10 + (c - '0'), int64_t{1} << 32);
    v = minus ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool tell_damaged(const std::string& file, const ItemReader& in) {
    for (const ItemReader::Damaged& d : in.damages())
        std::fprintf(stderr, "%s: %s, line %d: %s; its record keeps what it held\n", program_name().c_str(),
                     file.c_str(), d.line, d.why.c_str());
    return !in.damages().empty();
}

bool read_palette(const std::string& file, bool drop_first, const std::function<void(int, int, int, int)>& set) {
    const Loaded loaded = load_file(file);
    if (!loaded.found) return false;
    // The reader holds only a view, so loaded must outlive it.
    ItemReader in(loaded.bytes);
    int32_t r, g, b;
    const auto triple = [&] { return in.number(r) && in.number(g) && in.number(b); };
    if (drop_first && !triple()) return true;
    // The bound is tested before triple, so items behind colour 15 stay unread.
    for (int colour = drop_first ? 1 : 0; colour < 16 && triple(); ++colour) set(colour, r, g, b);
    return true;
}

}  // namespace vk
