/*
 * Turns PNG bytes into a Picture and a Sheet into PNG bytes, wholly in memory. read_png and
 * write_png own the buffers and pass them to decode and encode, which drive libpng; its callbacks
 * reach the bytes through one Io object, which also carries the error text back. A failure inside
 * libpng comes out of decode or encode as false, and the outer function turns it into an Error.
 * The palette record that encode stores is what decode compares with the palette it finds.
 */
#include "tools/vkchip/sheet_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace vkchip {
namespace {

// "vkPL": ancillary, private, and unsafe to copy, so an editor that changes
// the palette must not keep it. It holds the 16 colours, as PLTE does.
constexpr png_byte palette_chunk[5] = {'v', 'k', 'P', 'L', '\0'};
// The palette array doubles as the raw bytes of the record, so a colour must be three bytes with
// no padding: 16 colours make 48.
static_assert(sizeof(png_color) == 3);

// libpng leaves a failing call by longjmp to the setjmp of the function
// that made the struct; those functions hold only plain locals, and every
// object with a destructor lives in the caller's frame.
struct Io {
    std::string_view in;
    std::size_t pos = 0;
    std::string* out = nullptr;
    char message[160] = "";
};

void on_error(png_structp png, png_const_charp msg) {
    auto* io = static_cast<Io*>(png_get_error_ptr(png));
    // The text is copied, cut to 159 characters if longer, because the caller reads it after the
    // png struct is destroyed.
    std::snprintf(io->message, sizeof io->message, "%s", msg);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep to, std::size_t n) {
    auto* io = static_cast<Io*>(png_get_io_ptr(png));
    // pos never passes the end, so the subtraction cannot wrap: with 100 bytes and pos at 90, a
    // request for 16 exceeds the 10 left and fails before the copy.
    if (n > io->in.size() - io->pos) png_error(png, "the file ends before the picture does");
    std::memcpy(to, io->in.data() + io->pos, n);
    io->pos += n;
}

void on_write(png_structp png, png_bytep from, std::size_t n) {
    static_cast<Io*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(from), n);
}

void on_flush(png_structp) {}

// The caller's frame: what the decoder fills and the row pointers it needs.
struct Decoding {
    Picture picture;
    std::vector<png_bytep> rows;
    const char* refusal = nullptr;  // a reason of ours, not libpng's
};

bool decode(Io& io, Decoding& dec) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Any libpng error after this point returns here with a nonzero value, so this one branch
    // cleans up for all of them.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &io, on_read);
    // By default libpng discards chunks it does not know, so this must come before png_read_info
    // for the record to be found below.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, palette_chunk, 1);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    // Tested before any pixel buffer is allocated. A side of exactly 1024 passes, and the limit
    // keeps the size products below small.
    if (width > max_sheet_side || height > max_sheet_side) {
        dec.refusal = "too large to be a chip sheet";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (depth == 16) {
        dec.refusal = "has 16-bit channels; save it with 8 bits a channel or as an indexed PNG";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    Picture& pic = dec.picture;
    pic.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (pic.indexed) {
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &plte, &entries) == PNG_INFO_PLTE)
            for (int i = 0; i < entries; ++i)
                pic.colours.insert(pic.colours.end(), {plte[i].red, plte[i].green, plte[i].blue});
        png_unknown_chunkp chunks = nullptr;
        const int count = png_get_unknown_chunks(png, info, &chunks);
        // encode places the record before the pixels, so png_read_info has already met it. Sizes
        // are compared first: a palette cut to 15 colours has 45 bytes against the record's 48 and
        // does not match.
        for (int i = 0; i < count; ++i)
            if (std::memcmp(chunks[i].name, palette_chunk, 4) == 0 && chunks[i].size == pic.colours.size() &&
                std::memcmp(chunks[i].data, pic.colours.data(), chunks[i].size) == 0)
                pic.palette_as_written = true;
        // Spreads indexes of 1, 2 or 4 bits to one byte each, the layout Picture promises.
        png_set_packing(png);
    } else {
        png_set_expand(png);  // grey below 8 bits, tRNS as alpha
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the transformations requested above; only then does png_get_rowbytes report the
    // converted row.
    png_read_update_info(png, info);
    const std::size_t bytes = pic.indexed ? 1 : 4;
    // libpng writes rows straight into pic.data, so its row length must equal ours: a 100-pixel
    // row is 100 bytes indexed and 400 otherwise.
    if (png_get_rowbytes(png, info) != width * bytes) png_error(png, "unexpected row layout");
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    pic.data.assign(width * height * bytes, 0);
    dec.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) dec.rows[y] = pic.data.data() + y * width * bytes;
    png_read_image(png, dec.rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool encode(Io& io, const Sheet& sheet, const png_color* colours, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &io, on_write, on_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width), static_cast<png_uint_32>(sheet.height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 16);
    png_unknown_chunk record{};
    std::memcpy(record.name, palette_chunk, sizeof record.name);
    record.data = reinterpret_cast<png_bytep>(const_cast<png_color*>(colours));
    record.size = 16 * sizeof(png_color);
    // Puts the record after PLTE and before the pixels, where decode looks for it.
    record.location = PNG_HAVE_PLTE;
    // Without this libpng would leave out an unknown chunk marked unsafe to copy.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, palette_chunk, 1);
    png_set_unknown_chunks(png, info, &record, 1);
    png_write_info(png, info);
    // The rows hold one index a byte; libpng packs two into each byte of the file, so every index
    // must be below 16.
    png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool is_png(std::string_view bytes) {
    // The length test comes first because the comparison reads eight bytes.
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

Picture read_png(std::string_view bytes) {
    if (!is_png(bytes)) throw Error("is not a PNG file");
    Io io{bytes};
    Decoding dec;
    if (!decode(io, dec)) throw Error(dec.refusal ? dec.refusal : std::string("is a damaged PNG file: ") + io.message);
    return std::move(dec.picture);
}

std::string write_png(const Sheet& sheet, const Palette& palette) {
    png_color colours[16];
    for (int n = 0; n < 16; ++n)
        colours[n] = {static_cast<png_byte>(to_8bit(palette[n].r)), static_cast<png_byte>(to_8bit(palette[n].g)),
                      static_cast<png_byte>(to_8bit(palette[n].b))};
    // A copy, because libpng takes pointers to non-const rows and the sheet is const.
    std::vector<uint8_t> pixels = sheet.pixels;
    std::vector<png_bytep> rows(sheet.height);
    for (int y = 0; y < sheet.height; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * sheet.width;
    std::string out;
    Io io;
    io.out = &out;
    if (!encode(io, sheet, colours, rows.data())) throw Error(std::string("cannot make the PNG: ") + io.message);
    return out;
}

}  // namespace vkchip
