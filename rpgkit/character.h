// The character record of the RPG family, as the roster file "chrpara.dat",
// the roster loader and the map files carry it, with the check number that
// ends each roster line. One definition, so chartab's saver and the
// toolkit's loader cannot disagree.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/item_reader.h"

namespace rpgkit {

constexpr int name_size = 20;  // Shift-JIS, at most 19 bytes and the NUL
constexpr int field_count = 22;
constexpr int get_count = 20;

struct data {
    char name[name_size];
    int16_t chr, saiz, hani, x, y, mapb, hp, hmax, st, cf, tie, move, tban, exp, mp, mmax, at, df, buki, bougu, gl,
        kaiwa;
    int16_t get[get_count];  // carried in map files only
};

// The 22 numbers chr ... kaiwa in the order every file holds them.
template <class Record>
auto fields(Record& d) -> std::array<decltype(&d.chr), field_count> {
    return {&d.chr,  &d.saiz, &d.hani, &d.x,  &d.y,    &d.mapb, &d.hp, &d.hmax, &d.st,    &d.cf, &d.tie,
            &d.move, &d.tban, &d.exp,  &d.mp, &d.mmax, &d.at,   &d.df, &d.buki, &d.bougu, &d.gl, &d.kaiwa};
}

// The check number that ends a line of the family's files (the roster, the
// item files): each field weighted by its place (1, 2, ...), summed modulo
// 2^16, as a signed 16-bit number. Defined for every value, and a swap of
// two fields changes it.
template <class Fields>
int16_t weighted_check(const Fields& fields) {
    uint32_t sum = 0;
    uint32_t place = 1;
    for (const int16_t* field : fields) sum += place++ * static_cast<uint16_t>(*field);
    return static_cast<int16_t>(static_cast<uint16_t>(sum & 0xFFFF));
}

// A roster line's check number.
inline int16_t check_number(const data& d) { return weighted_check(fields(d)); }

// Reads the next word as a name, as "%s" would read it, whatever its
// length: its control bytes dropped (vk::sjis::name_of), at most `size` - 1
// bytes kept, cut on a character boundary. False at the end of the text.
bool scan_name(vk::ItemReader& in, char* name, std::size_t size);
template <std::size_t N>
bool scan_name(vk::ItemReader& in, char (&name)[N]) {
    return scan_name(in, name, N);
}

// A name of a readable default list (UTF-8) into a name field as Shift-JIS,
// for the editors' data generators: nullptr when it fits, else why not.
const char* list_name(std::string_view utf8, char* name, std::size_t size);
template <std::size_t N>
const char* list_name(std::string_view utf8, char (&name)[N]) {
    return list_name(utf8, name, N);
}

// Reads the next number as "%d" would into a 16-bit field: the low 16
// bits of what was written, so a file's signed form of an unsigned value
// comes back with the same bits, however long the number. False when no
// number stands there.
bool scan_number(vk::ItemReader& in, int16_t& value);

// How reading one record of the roster or the item files ended.
enum class Record {
    whole,
    damaged,         // an item of it cannot be read: it keeps what it held
    damaged_before,  // its line held more than a record: the one before keeps what it held, and this one is read again
    end,             // the text ended before it
};

// Reads a record of the family's files: a name that is not empty once its
// control bytes are dropped, the numbers, each into its field, and the
// check number that ends the line. On damage the reader has gone on to
// the next line.
Record read_record(vk::ItemReader& in, char* name, std::size_t size, std::span<int16_t* const> numbers, int16_t& check);

}  // namespace rpgkit
