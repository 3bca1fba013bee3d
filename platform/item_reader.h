// Reading the suite's text files as formatted input reads them ("%s",
// "%d"): items parted by any white space, so only their order matters and a
// record may run over a line end. A record with an item that cannot be read
// costs only its own line: the reader goes on at the next line and notes
// the line and why, so the records after it are read as if it were whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class ItemReader {
public:
    explicit ItemReader(std::string_view text) : text_(text) {}

    // Begins the next record.
    void start_record();
    // The next word, as "%s" reads it; false when only white space is left.
    bool word(std::string_view& w);
    // The next number, as "%d" reads it: a sign and at least one digit.
    // False when the text has ended or something else stands there, which
    // is left unread.
    bool number(std::string_view& digits);
    // The same into an int, clamped to 32 bits instead of wrapped.
    bool number(int32_t& value);
    // Whether only white space is left.
    bool at_end() const;
    // The line of the last item read, counted from 1.
    int line() const { return line_at(last_end_); }

    // Which record an item that cannot be read costs.
    enum class Damage {
        this_record,
        // The record began behind the one before on its line and broke off
        // before that line ended: the line held more items than a record,
        // so the record before is the damaged one, and this one is read
        // again from the next line.
        record_before,
    };
    // After an item of this record that cannot be read (`why` says why,
    // else the reader tells it from what stands there): notes the line and
    // the reason, and goes on at the start of the line after the record's
    // last item read. So the rest of a damaged line is passed over, and a
    // line cut short costs only its own record.
    Damage damaged(std::string_view why = {});
    // After the last record a file holds, or the last one a loader wants:
    // no record after it finds items left on its line, so this looks. When
    // there are, the record is damaged ("more items than one record",
    // noted) and the reader goes on at the next line; true then.
    bool overran();
    // After the last record a loader reads: when the text ends without
    // ending the line of the last item read, the file was cut off in that
    // line and its last record may be cut too. Unless that line was told
    // already, notes it ("the file ends inside a record"); true then, and
    // the record read last is damaged.
    bool cut_off();

    struct Damaged {
        int line;  // counted from 1
        std::string why;
    };
    const std::vector<Damaged>& damages() const { return damages_; }

private:
    std::size_t next_item() const;  // where the next item starts, or the end
    bool line_end_between(std::size_t from, std::size_t to) const;
    int line_at(std::size_t pos) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t last_end_ = 0;      // where the last item read ends
    bool any_read_ = false;         // an item has been read
    bool any_record_ = false;       // a record has been begun
    bool record_damaged_ = false;   // this record has an item that cannot be read
    bool before_whole_ = false;     // the record before was read whole
    bool record_mid_line_ = false;  // this record began on the line the one before ended on
    std::size_t record_begin_ = 0;  // where the record before ended, when this one began
    std::size_t record_items_ = 0;  // items of this record read
    std::vector<Damaged> damages_;
};

// The numbers of the files as the programs hold them.
int16_t low_16_bits(std::string_view digits);  // of any length, as a 16-bit field wraps
int32_t clamped_32(std::string_view digits);   // clamped to 32 bits instead of wrapped

// Tells each damaged line on standard error, naming the file; true when
// there was any, for the one beep of the load.
bool tell_damaged(const std::string& file, const ItemReader& in);

// A text palette ("palett.plt", "paleet.dat"): whole numbers read three at
// a time as the red, green and blue of colour 0, 1, ... 15, `set` called
// for each whole triple; a short file leaves the colours after it unset.
// With `drop_first` the first triple is read and dropped, and the colours
// start at 1. False, and nothing set, when the file is missing (or is no
// regular file).
bool read_palette(const std::string& file, bool drop_first, const std::function<void(int, int, int, int)>& set);

}  // namespace vk
