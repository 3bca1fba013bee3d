/*
 * Makes a square RGBA PNG icon from chosen chips of a bank. icon_command checks the command line
 * first, then reads the bank and palette, has the whole bank drawn as a Sheet and passes it with
 * an IconPlan to icon_pixels. That enlarges the chips by a whole number onto a transparent canvas
 * and, if the canvas is not the wanted size, scales it by area; rgba_png then encodes the result.
 * The target is replaced only once the PNG is complete in memory.
 */
#include "tools/vkchip/icon.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace vkchip {
namespace {

constexpr const char* icon_usage =
    "usage: vkchip icon BANK PALETTE CHIPS SIZE OUT.png [--see-through COLOURS] [--grid COLOUR]";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A whole number in [low, high], else `Failure` saying what it was for.
template <class Failure = Error>
int number(const std::string& text, int low, int high, const std::string& what) {
    // from_chars stops at the first character that does not fit, so end is compared with the
    // text's end to refuse "12x". It takes no leading blank or plus sign, and ec reports a value
    // too large for int.
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        throw Failure(what + " is a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                      text + "\"");
    return v;
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    // getline gives no part for what follows a final separator, nor for an empty text, so the line
    // after the loop adds it: "1," becomes "1" and "". number then refuses the empty part instead
    // of the mistake going unseen.
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, at);) parts.push_back(part);
    if (text.empty() || text.back() == at) parts.emplace_back();
    return parts;
}

std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    if (!(in && all << in.rdbuf())) throw Error(name + ": cannot be read");
    return all.str();
}

// The straight RGBA of a premultiplied sum over `area` source pixels.
void unpremultiply(const double sum[4], double area, uint8_t* to) {
    // Half opaque red and half transparent over area 1 sums to {0.5, 0, 0, 0.5}: alpha becomes 128
    // and red 0.5 / 0.5 x 255 = 255. With alpha 0 the division is skipped.
    const double alpha = sum[3] / area;
    for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>(alpha > 0 ? std::lround(sum[c] / sum[3] * 255) : 0);
    to[3] = static_cast<uint8_t>(std::lround(alpha * 255));
}

// Each output pixel the area average of the source square it covers.
std::vector<uint8_t> scale_by_area(const std::vector<uint8_t>& from, int from_side, int side) {
    std::vector<uint8_t> out(static_cast<std::size_t>(side) * side * 4);
    // Source pixels per output pixel, below 1 when enlarging. From 32 to 48 it is 2/3, so output
    // pixel 1 covers 0.67 to 1.33 and takes equal parts of source pixels 0 and 1.
    const double step = static_cast<double>(from_side) / side;
    // What part of source pixel s, in [0, from_side), output span [a, b) covers.
    auto overlap = [](int s, double a, double b) {
        return std::max(0.0, std::min<double>(s + 1, b) - std::max<double>(s, a));
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double x0 = x * step, x1 = (x + 1) * step, y0 = y * step, y1 = (y + 1) * step;
            double sum[4] = {0, 0, 0, 0};
            // min keeps the index inside the picture should rounding put the last span's end just
            // above from_side.
            for (int sy = static_cast<int>(y0); sy < std::min<double>(from_side, std::ceil(y1)); ++sy)
                for (int sx = static_cast<int>(x0); sx < std::min<double>(from_side, std::ceil(x1)); ++sx) {
                    const double w = overlap(sx, x0, x1) * overlap(sy, y0, y1);
                    const uint8_t* p = &from[(static_cast<std::size_t>(sy) * from_side + sx) * 4];
                    // Colours are weighted by alpha, so see-through pixels, stored as black, do
                    // not darken the edges.
                    const double a = p[3] / 255.0 * w;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] / 255.0 * a;
                    sum[3] += a;
                }
            unpremultiply(sum, step * step, &out[(static_cast<std::size_t>(y) * side + x) * 4]);
        }
    return out;
}

}  // namespace

// "100/101" gives {{100}, {101}}, while "1,2/3" throws since its rows differ in length. The limit
// here is 255 for any bank; icon_pixels checks against the chips the bank really holds.
std::vector<std::vector<int>> parse_chips(const std::string& text) {
    std::vector<std::vector<int>> rows;
    for (const std::string& row : split(text, '/')) {
        rows.emplace_back();
        for (const std::string& chip : split(row, ',')) rows.back().push_back(number(chip, 0, rpg_chips - 1, "a chip"));
        if (rows.back().size() != rows.front().size()) throw Error("every row of chips in \"" + text + "\" is as long");
    }
    return rows;
}

std::vector<uint8_t> icon_pixels(const Sheet& sheet, Layout layout, int chips, const Palette& palette,
                                 const IconPlan& plan) {
    const int w = static_cast<int>(plan.chips.front().size()) * chip_side;
    const int h = static_cast<int>(plan.chips.size()) * chip_side;
    const int side = std::max(w, h);
    // Chips 100/101 are 16 by 32, so side is 32. Size 48 gives k = 1 and a canvas of 32 that is
    // scaled afterwards; size 128 gives k = 4 and an exact fit. When size is below side, max keeps
    // k at 1 and the scaling shrinks.
    const int k = std::max(1, plan.size / side);  // the whole-number step
    const bool grid = plan.grid && k >= 4;
    const int big = side * k;
    std::vector<uint8_t> canvas(static_cast<std::size_t>(big) * big * 4, 0);
    auto put = [&](int x, int y, int colour) {
        uint8_t* p = &canvas[(static_cast<std::size_t>(y) * big + x) * 4];
        const Rgb c = palette[static_cast<std::size_t>(colour)];
        p[0] = static_cast<uint8_t>(to_8bit(c.r));
        p[1] = static_cast<uint8_t>(to_8bit(c.g));
        p[2] = static_cast<uint8_t>(to_8bit(c.b));
        p[3] = 255;
    };
    const int left = (side - w) / 2, top = (side - h) / 2;
    for (std::size_t r = 0; r < plan.chips.size(); ++r)
        for (std::size_t c = 0; c < plan.chips[r].size(); ++c) {
            const int n = plan.chips[r][c];
            if (n >= chips) throw Error("the bank has no chip " + std::to_string(n));
            const Point cell = chip_cell(layout, n);
            for (int y = 0; y < chip_side; ++y)
                for (int x = 0; x < chip_side; ++x) {
                    const int colour = sheet.at(cell.x + x, cell.y + y);
                    if (std::find(plan.see_through.begin(), plan.see_through.end(), colour) != plan.see_through.end())
                        continue;
                    const int px = (left + static_cast<int>(c) * chip_side + x) * k;
                    const int py = (top + static_cast<int>(r) * chip_side + y) * k;
                    // The grid colour goes on the first row and column of each enlarged pixel, and
                    // the next pixel's lines close it. A see-through pixel was skipped above and
                    // so gets no such lines.
                    for (int dy = 0; dy < k; ++dy)
                        for (int dx = 0; dx < k; ++dx)
                            put(px + dx, py + dy, grid && (dx == 0 || dy == 0) ? *plan.grid : colour);
                }
        }
    if (grid)  // the grid's closing lines, right and bottom
        for (int i = 0; i < big; ++i) put(big - 1, i, *plan.grid), put(i, big - 1, *plan.grid);
    return big == plan.size ? canvas : scale_by_area(canvas, big, plan.size);
}

std::string rgba_png(const std::vector<uint8_t>& pixels, int side) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = img.height = static_cast<png_uint_32>(side);
    img.format = PNG_FORMAT_RGBA;
    // The first call, with no buffer, only stores the needed size; the second encodes into the
    // string, and resize fits it to the bytes written.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw Error(std::string("the icon cannot be encoded: ") + img.message);
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&img, png.data(), &size, 0, pixels.data(), 0, nullptr))
        throw Error(std::string("the icon cannot be encoded: ") + img.message);
    png.resize(size);
    return png;
}

int icon_command(const std::vector<std::string>& args, std::ostream& err) {
    try {
        std::vector<std::string> files;
        IconPlan plan;
        // args[0] is the word icon itself. An option's value is the next argument, so --grid=3 is
        // an unknown option.
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            if ((a == "--see-through" || a == "--grid") && i + 1 == args.size()) throw UsageError(a + " needs a value");
            if (a == "--see-through") {
                for (const std::string& c : split(args[++i], ','))
                    plan.see_through.push_back(number<UsageError>(c, 0, 15, "a colour"));
            } else if (a == "--grid") {
                plan.grid = number<UsageError>(args[++i], 0, 15, "the grid's colour");
            } else if (a.size() > 1 && a[0] == '-') {
                throw UsageError("unknown option " + a);
            } else {
                files.push_back(a);
            }
        }
        if (files.size() != 5) throw UsageError("icon takes a bank, a palette, the chips, a size and a file");
        plan.size = number<UsageError>(files[3], 16, 1024, "the size");
        // parse_chips throws Error, but a bad CHIPS argument is a wrong command line, so it
        // becomes a UsageError and status 2.
        try {
            plan.chips = parse_chips(files[2]);
        } catch (const Error& e) {
            throw UsageError(e.what());
        }
        const std::string bank = contents(files[0]);
        const int chips = bank_chips(bank.size());
        if (chips == 0) throw Error(files[0] + ": is no chip bank of 100 or 256 chips");
        const std::string palette_file = contents(files[1]);
        Palette palette;
        try {
            palette = read_palette_text(palette_file);
        } catch (const Error& e) {
            throw Error(files[1] + ": " + e.what());
        }
        // bank_to_sheet and icon_pixels must get the same layout, or chips would be cut from the
        // wrong cells.
        const Layout layout = default_layout(chips);
        const Sheet sheet = bank_to_sheet(bank, layout);
        const std::string png = rgba_png(icon_pixels(sheet, layout, chips, palette, plan), plan.size);
        if (const vk::Saved saved = vk::replace_file(files[4], png); !saved) throw Error(saved.failure);
        return 0;
    } catch (const UsageError& e) {
        err << "vkchip: " << e.what() << "; " << icon_usage << "\n";
        return 2;
    } catch (const Error& e) {
        err << "vkchip: " << e.what() << "; nothing written\n";
        return 1;
    }
}

}  // namespace vkchip
