/*
 * Turns an argument list into one vkchip command and an exit status. run hands icon to its own
 * parser and otherwise has parse build a Command for the function that carries it out. Export,
 * import and palette read their inputs, convert them in memory and write the target last. A wrong
 * command line travels up as UsageError and failed work as Error, and run turns them into a
 * message and status 2 or 1. The helpers put a file's name in front of an error once, so it
 * matters which helper wraps which call.
 */
#include "tools/vkchip/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/command_line.h"
#include "platform/files.h"
#include "tools/vkchip/chips.h"
#include "tools/vkchip/icon.h"
#include "tools/vkchip/map_picture.h"
#include "tools/vkchip/palette.h"
#include "tools/vkchip/sheet_import.h"
#include "tools/vkchip/sheet_png.h"
#include "tools/vkchip/tmx_import.h"

namespace vkchip {

// The extern declaration in commands.h gives this constant external linkage; a namespace-scope
// const pointer would otherwise be private to its source file. A closing parenthesis directly
// followed by a double quote inside the text would end the raw literal early. The options and file
// counts told here are enforced in parse, so the two have to change together.
const char* const usage_text = R"(NAME
    vkchip - chip banks and palettes to and from PNG sheets

SYNOPSIS
    vkchip export BANK PALETTE SHEET.png [--layout rows|sheet]
    vkchip import SHEET.png BANK [--layout rows|sheet] [--palette PALETTE]
    vkchip palette PALETTE OUT.gpl
    vkchip palette IN.gpl PALETTE
    vkchip icon BANK PALETTE CHIPS SIZE OUT.png [--see-through COLOURS] [--grid COLOUR]
    vkchip map MAP BANK PALETTE OUT.png
    vkchip tmx MAP BANK PALETTE OUT.tmx
    vkchip tmx IN.tmx MAP
    vkchip --help | --version

DESCRIPTION
    A chip bank is a file of 16x16 chips: 100 of them for the game
    (veskchip.c16, and veskchip.dat of the chip editor) or 256 for the RPG
    family (c_chip.c16). A palette file (palett.plt, paleet.dat) holds the
    16 colours as red, green and blue intensities 0-15. Wherever a
    PALETTE is read, a GIMP palette of 16 colours does as well (known by
    its first line, "GIMP Palette", after a byte-order mark if any).

    export  writes the bank as an indexed-colour PNG sheet, one 16x16 cell
            a chip, whose palette is PALETTE's 16 colours (each intensity
            v shown as v x 17). Draw on it in any pixel editor. The sheet
            also keeps a note of its palette that an editor drops when it
            changes the palette, so an import can tell that the palette's
            order is still that of the colour numbers.

    import  reads a sheet back into BANK. With --palette (best: give the
            PALETTE the sheet was exported with), every pixel must be
            exactly one of its 16 colours, and becomes that colour's
            number; an indexed PNG whose palette is PALETTE's in the same
            order gives its indexes. Without --palette, the palette file
            of the bank's family beside BANK is taken so: paleet.dat for
            veskchip.dat, palett.plt for veskchip.c16 and c_chip.c16
            (for another name, paleet.dat or else palett.plt for 100
            chips, palett.plt for 256). Without such a file, only an
            indexed sheet that vkchip exported, its palette untouched,
            gives its indexes; any other sheet needs --palette.

            The sheet's size tells the layout and the number of chips; an
            existing BANK must hold as many chips, and is replaced only
            when the whole sheet was read. Each chip record's last two
            bytes, which are no part of the picture, are kept from the
            BANK replaced, or zero in a new one.

    palette converts between a palette file and a GIMP palette (.gpl); the
            file named *.gpl says which way. A GIMP palette's 0-255 values
            become the nearest of the 16 intensities. A palette file is
            written as the suite writes its own: "%2d %2d %2d" lines ending
            in CR LF, which every program of the suite reads.

    icon    draws chips of BANK as a square RGBA PNG icon of SIZE pixels
            (16 to 1024): CHIPS is a chip number, or rows of them joined by
            '/' and chips in a row by ',' ("100/101" is a chip above
            another). The picture is centred, enlarged by the largest whole
            number that fits and then scaled to the exact size by area, so
            its pixels stay sharp. --see-through leaves the colours listed
            (such as "1,2") transparent; --grid COLOUR draws each chip pixel
            as a cell of an editing grid with lines of that colour, where
            the cells are 4 pixels or more.

    map     draws a map of the RPG family (map0.dat, map1.dat, ...) with
            the 256 chips of BANK in the colours of PALETTE, as the map
            editor draws it, characters included (its warp marks are not):
            an indexed-colour PNG of 800x800 pixels, a 16x16 cell a map
            cell.

    tmx     writes the map for the Tiled map editor: OUT.tmx, and beside it
            its tileset OUT-chips.png, the chip sheet (chip n in column
            n / 16, row n mod 16, so chip n is tile (n mod 16) x 16 + n / 16).
            The tile layer "map" holds the cells, opaque as the editor
            draws them (the tileset c_chip); "feet" (a character's lower
            chip, or a one-cell character's chip) and "heads" (its upper
            chip, on the cell above) show the characters with colour 0
            see-through (the tileset c_chip_figures, the same sheet). The
            object layers "characters" (name, slot, the 22 numbers of the
            record and the 20 of get, in the map file's order) and "warps"
            (entry and five numbers of each warp point marked on a cell)
            and the map's properties "map_cr", "mono" and, when there are
            any, "cells_outside_bank", "warps_off_map" and
            "slots_not_placed" hold the rest: the whole map file.

            With a TMX map first, tmx reads it back and writes MAP through
            the safe replacement: the cells of the layer "map", each
            character where its object stands (its record from its
            properties), each warp point where its object stands. feet and
            heads are drawn from the characters and not read. Another
            tileset, a tile outside the bank, a layer or object it does not
            know, or a map that is not 50x50 cells of 16x16 is refused,
            named with its place, and nothing is written. Our own export
            reads back to the same bytes, also after Tiled has saved it.

LAYOUTS
    rows    ten chips to a row in number order: chip n in column n mod 10,
            row n / 10. 160x160 pixels for 100 chips, 160x416 for 256.
            The default for a bank of 100 chips.
    sheet   the RPG chip sheet: chip n in column n / 16, row n mod 16.
            256x256 pixels for 256 chips, 112x256 for 100. The default for
            a bank of 256 chips.
    Cells that hold no chip are colour 0 on export; import checks their
    colours like any others but stores nothing from them.

ENVIRONMENT
    XDG_RUNTIME_DIR, TMPDIR
            where the screen the chips are drawn on, off-screen, is made,
            in a folder of its own (else /tmp); no window is opened.

EXIT STATUS
    0 done; 1 failed, with a message, and nothing written; 2 a wrong
    command line.

EXAMPLES
    vkchip export veskchip.dat paleet.dat chips.png
    vkchip import chips.png veskchip.dat --palette paleet.dat
    vkchip export c_chip.c16 palett.plt sheet.png
    vkchip import sheet.png c_chip.c16 --palette palett.plt
    vkchip icon c_chip.c16 palett.plt 100/101 48 hero.png --see-through 0
    vkchip map map0.dat c_chip.c16 palett.plt map0.png
    vkchip tmx map0.dat c_chip.c16 palett.plt map0.tmx
    vkchip tmx map0.tmx map0.dat
)";

namespace {

// Told apart from Error by type: neither derives from the other, so about and is_palette, which
// catch Error, let this one through to run and exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What parse makes of the arguments. Unless help or version is set, name is one of the five
// commands parse admits and files has a count that command accepts, so the command functions index
// files without checking.
struct Command {
    std::string name;
    std::vector<std::string> files;
    // Empty when --layout was not given: export then takes the default for the bank's chip count,
    // and import passes the empty value on to sheet_kind.
    std::optional<Layout> layout;
    std::optional<std::string> palette;
    bool help = false;
    bool version = false;
};

Layout parse_layout(const std::string& s) {
    if (s == "rows") return Layout::rows;
    if (s == "sheet") return Layout::sheet;
    throw UsageError("--layout is rows or sheet, not \"" + s + "\"");
}

// Goes through the arguments once, left to right. The first that is no option becomes the command
// and later ones its files, so options may stand among them. Rules that need the whole line, such
// as file counts and which option suits which command, wait until the loop is done.
Command parse(const std::vector<std::string>& args) {
    Command c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes an option's value from either spelling. For --layout=rows the option has 8
        // characters, the first 9 match "--layout=" and the rest, "rows", is returned. For
        // --layout rows it advances i, so the loop does not take the value for a file; a still
        // refers to the option itself.
        auto value = [&](const std::string& option) -> std::string {
            if (a.size() > option.size() && a.compare(0, option.size() + 1, option + "=") == 0)
                return a.substr(option.size() + 1);
            if (i + 1 == args.size()) throw UsageError(option + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--version") {
            c.version = true;
        } else if (a == "--layout" || a.starts_with("--layout=")) {
            c.layout = parse_layout(value("--layout"));
        } else if (a == "--palette" || a.starts_with("--palette=")) {
            c.palette = value("--palette");
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is one character long and does not get here: it counts as a command or
            // file name.
            throw UsageError("unknown option " + a);
        } else if (c.name.empty()) {
            c.name = a;
        } else {
            c.files.push_back(a);
        }
    }
    // Help and version need no command, so they leave before the checks below. An unknown option
    // has already thrown in the loop, even beside --help.
    if (c.help || c.version) return c;
    const bool map = c.name == "map" || c.name == "tmx";
    if (c.name != "export" && c.name != "import" && c.name != "palette" && !map)
        throw UsageError(c.name.empty() ? "no command given" : "unknown command " + c.name);
    const std::size_t wanted = map ? 4 : c.name == "export" ? 3 : 2;
    // tmx goes both ways: a TMX map and a map file back, or the four files out.
    if (c.name == "tmx" && c.files.size() == 2) return c;
    if (c.files.size() != wanted)
        throw UsageError(c.name + " takes " + std::to_string(wanted) + " files" +
                         (c.name == "tmx" ? ", or IN.tmx MAP to read a TMX map back" : ""));
    if (c.layout && (c.name == "palette" || map)) throw UsageError("--layout is for export and import");
    if (c.palette && c.name != "import") throw UsageError("--palette is for import");
    return c;
}

// Errors about a file are told with its name in front.
[[noreturn]] void fail(const std::string& file, const std::string& why) { throw Error(file + ": " + why); }

// Through the suite's one opener, so a FIFO or a device given as a file is
// refused instead of waited on.
std::string read_file(const std::string& name) {
    // load_file reports failure through found and why, which fail turns into an Error. The move
    // below avoids a copy, since a returned member of a local is not moved by itself.
    vk::Loaded f = vk::load_file(name);
    if (!f.found) fail(name, f.why);
    return std::move(f.bytes);
}

// Any failure of stat counts as absent, also a symbolic link whose target is missing, because stat
// follows links.
bool exists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

// Whether an existing file may not be written. For root, who may write
// anything, one with no write bit at all, as the suite's savers count it.
bool read_only(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // access tells root that a file is writable even without write bits, so the bits themselves
    // are looked at.
    if (geteuid() == 0) return (st.st_mode & 0222) == 0;
    // errno is looked at only after access has failed. Failures for other reasons do not mean
    // read-only and are left for the write to report.
    return access(name.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

void write_file(const std::string& name, std::string_view contents) {
    // The safe replacement refuses such a file without a reason to tell.
    if (read_only(name)) fail(name, "is read-only; make it writable or give another name");
    if (const vk::Saved saved = vk::replace_file(name, contents); !saved) throw Error(saved.failure);
}

// A command's target is new, empty, or a file of the kind it writes: a
// mistyped name never overwrites a bank with a picture or a palette.
template <class Is>
void check_target(const std::string& name, const char* kind, Is is) {
    // Asked first, because the checks below open and read the target. A non-empty answer is the
    // complaint itself.
    if (const std::string no = vk::not_a_file(name); !no.empty()) throw Error(no);
    if (!exists(name)) return;
    // The kind is judged by the contents, not the name. An empty file passes without asking is, as
    // it holds nothing to lose.
    const std::string old = read_file(name);
    if (!old.empty() && !is(old))
        fail(name, std::string("is there and is not ") + kind + "; give another name or remove it first");
}

bool is_palette(const std::string& text) {
    try {
        // The parser is the test: its result is dropped, and an Error means the text is no palette
        // file.
        read_palette_text(text);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Runs `f`, telling its errors with the file's name in front.
template <class F>
auto about(const std::string& name, F f) {
    // fail never returns, so the catch branch needs no value of f's type. The prefix is added
    // unconditionally, so f should not throw an Error that already carries the name.
    try {
        return f();
    } catch (const Error& e) {
        fail(name, e.what());
    }
}

template <class Read>
auto read_as(const std::string& name, Read read) {
    // read_file stands outside about because its errors already begin with the name; inside, the
    // name would come twice.
    const std::string text = read_file(name);
    return about(name, [&] { return read(text); });
}

// A palette file or a GIMP palette, as its text tells.
Palette load_palette(const std::string& name) {
    return read_as(name,
                   [](const std::string& text) { return is_gpl(text) ? read_gpl(text) : read_palette_text(text); });
}

// The palette file of a bank's own family in the bank's folder, if there is
// one: the chip editor's paleet.dat beside its veskchip.dat, the game's and
// the RPG family's palett.plt beside their .c16 banks; for a bank of
// another name, that of its family (paleet.dat first for 100 chips).
std::optional<std::string> family_palette(const std::string& bank_file, int chips) {
    // For "saves/c_chip.c16" the folder is "saves/", slash included, so "saves/palett.plt" is
    // tried. Without a slash the folder is empty and the current directory is searched.
    const std::size_t slash = bank_file.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : bank_file.substr(0, slash + 1);
    const std::string base = bank_file.substr(folder.size());
    std::vector<const char*> names;
    // The name is tested before the chip count, so a veskchip.dat looks for paleet.dat whatever
    // number of chips it holds.
    if (base == "veskchip.dat") names = {"paleet.dat"};
    else if (base == "veskchip.c16" || base == "c_chip.c16" || chips == rpg_chips) names = {"palett.plt"};
    else names = {"paleet.dat", "palett.plt"};
    for (const char* n : names)
        if (exists(folder + n)) return folder + n;
    return std::nullopt;
}

bool ends_with_gpl(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The cast is needed because tolower is undefined for negative values other than EOF, which a
    // plain char can give for bytes above 127.
    for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == ".gpl";
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string base_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

void export_bank(const Command& c) {
    const std::string& bank_file = c.files[0];
    const std::string bank = read_file(bank_file);
    const int chips = bank_chips(bank.size());
    if (chips == 0)
        fail(bank_file, std::to_string(bank.size()) + " bytes is no chip bank: a bank holds 100 chips (" +
                            std::to_string(game_chips * record_size()) + " bytes) or 256 (" +
                            std::to_string(rpg_chips * record_size()) + " bytes)");
    const Palette palette = load_palette(c.files[1]);
    const Sheet sheet = about(bank_file, [&] { return bank_to_sheet(bank, c.layout.value_or(default_layout(chips))); });
    // Checked after the inputs were read and the sheet drawn, directly before the write, so a
    // failure up to here leaves the target untouched.
    check_target(c.files[2], "a PNG file", is_png);
    write_file(c.files[2], write_png(sheet, palette));
}

void import_sheet(const Command& c, std::ostream& err) {
    const std::string& png_file = c.files[0];
    const std::string& bank_file = c.files[1];
    const Picture pic = read_as(png_file, read_png);
    const auto [layout, chips] = about(png_file, [&] { return sheet_kind({pic.width, pic.height}, c.layout); });
    // Stays empty for a new bank, so sheet_to_bank has no records to take the last two bytes from.
    // An existing file must have the sheet's chip count; an empty one counts as 0 chips and is
    // refused, unlike in check_target.
    std::string old;
    if (exists(bank_file)) {
        old = read_file(bank_file);
        if (bank_chips(old.size()) != chips)
            fail(bank_file, "holds " + std::to_string(old.size()) + " bytes, not a bank of " + std::to_string(chips) +
                                " chips as " + png_file + " is; import into a new file or remove it first");
    }
    // Without --palette, the family's palette beside the bank tells the
    // colours; without that, only an untouched export's indexes can be
    // trusted to be the colour numbers.
    std::optional<std::string> palette_file = c.palette;
    // An explicit palette skips the search. Otherwise a palette found beside the bank is used with
    // a note, and with none found an indexed sheet passes only if palette_as_written holds. A
    // sheet that is not indexed gets past this test and reaches colour_numbers with a null
    // palette.
    if (!palette_file) {
        palette_file = family_palette(bank_file, chips);
        if (palette_file)
            err << "vkchip: note: the colours are those of " << *palette_file
                << ", beside the bank (--palette PALETTE to give another)\n";
        else if (pic.indexed && !pic.palette_as_written)
            fail(png_file,
                 "its palette may no longer be in the order of the colour numbers (an editor may have "
                 "sorted it), and no paleet.dat or palett.plt is beside " +
                     bank_file + "; give the palette its colours come from with --palette PALETTE");
    }
    std::optional<Palette> palette;
    if (palette_file) {
        palette = load_palette(*palette_file);
        // False only for an indexed sheet whose palette agrees with the file's, where the indexes
        // can serve as colour numbers; otherwise pixels are matched by colour.
        const bool by_colour = !pic.indexed || !indexes_agree(pic, *palette);
        if (pic.indexed && by_colour)
            err << "vkchip: note: the palette of " << png_file << " is not that of " << *palette_file
                << " in its order; its pixels are taken by their colours\n";
        // Matching by colour cannot tell equal colours apart. For a pair of 2 and 7, a pixel drawn
        // as 7 comes back as 2, whereas indexes keep them distinct, so the warning is left out for
        // indexes.
        if (by_colour)
            for (const auto& [m, n] : same_colours(*palette))
                err << "vkchip: note: colours " << m << " and " << n << " of " << *palette_file
                    << " are the same; pixels of that colour become colour " << m << "\n";
    }
    const Sheet sheet =
        about(png_file, [&] { return colour_numbers(pic, palette ? &*palette : nullptr, palette_file.value_or("")); });
    // old had to be read before this point, since its records' last two bytes go into the bank
    // that replaces it.
    write_file(bank_file, sheet_to_bank(sheet, layout, chips, old));
}

// Exactly one of the two names must end in .gpl, which gives the direction; both or neither is a
// usage error. Each way reads the source before it looks at the target.
void convert_palette(const Command& c) {
    const std::string& from = c.files[0];
    const std::string& to = c.files[1];
    if (ends_with_gpl(to) && !ends_with_gpl(from)) {
        // load_palette goes by the text, so a source without the .gpl ending may still be a GIMP
        // palette. The other direction insists on one through read_gpl.
        const Palette palette = load_palette(from);
        check_target(to, "a GIMP palette", is_gpl);
        write_file(to, gpl_text(palette, base_name(from)));
    } else if (ends_with_gpl(from) && !ends_with_gpl(to)) {
        const Palette palette = read_as(from, read_gpl);
        check_target(to, "a palette file", is_palette);
        write_file(to, palette_text(palette));
    } else {
        throw UsageError("palette converts between a palette file and a GIMP palette named *.gpl");
    }
}

// The direction told by the first file's kind, as palette's by the names:
// a TMX map in, a map file out.
void tmx_back(const Command& c) {
    // Reads the file just to learn its kind; tmx_to_map is then given the names, not this text.
    // Another kind is an Error, so the exit status is 1 and not 2.
    if (!is_tmx(read_file(c.files[0])))
        fail(c.files[0], "is no TMX map; to write one: vkchip tmx MAP BANK PALETTE OUT.tmx");
    tmx_to_map(c.files[0], c.files[1]);
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // icon has its own options and file count, which parse does not know, so it is taken out
    // first. icon_command turns its own errors into a status.
    if (!args.empty() && args[0] == "icon") return icon_command(args, err);
    try {
        const Command c = parse(args);
        if (c.help) {
            out << usage_text;
            return 0;
        }
        if (c.version) {
            out << vk::version_line("vkchip") << "\n";
            return 0;
        }
        // The order matters: tmx with two files has to be caught before the branch that gives tmx
        // to map_command. The last branch can only be palette, as parse lets no other name
        // through.
        if (c.name == "export") export_bank(c);
        else if (c.name == "import") import_sheet(c, err);
        else if (c.name == "tmx" && c.files.size() == 2) tmx_back(c);
        else if (c.name == "map" || c.name == "tmx") map_command(c.name, c.files);
        else convert_palette(c);
        return 0;
    } catch (const UsageError& e) {
        err << "vkchip: " << e.what()
            << "; usage: vkchip export|import|palette|icon|map|tmx FILES... (vkchip --help tells more)\n";
        return 2;
    } catch (const Error& e) {
        err << "vkchip: " << e.what() << "; nothing written\n";
        return 1;
    }
}

}  // namespace vkchip
