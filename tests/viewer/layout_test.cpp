// The window's arithmetic without a window: its first size on a screen,
// where the picture lies, which remembered places still show, and the
// scaler's picture, read back as a person looks at it: how wide each old
// pixel came out and how many screen pixels blend at its edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/viewer/geometry.h"
#include "platform/viewer/scaler.h"
#include "tests/viewer/picture_reading.h"

namespace vk::viewer {
namespace {

std::string text(const Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + " at " + std::to_string(r.x) + "," + std::to_string(r.y);
}

TEST(WindowLayout, TheFirstSizeIsTheLargestHalfStepThatLeavesRoom) {
    struct Case {
        int screen_w, screen_h;
        Proportions p;
        bool whole;
        int want_w, want_h;
    };
    const Case cases[] = {
        {1366, 768, Proportions::square, false, 960, 600},    // 1.5
        {1920, 1080, Proportions::square, false, 1280, 800},  // 2
        {1920, 1053, Proportions::square, false, 1280, 800},  // less a desktop's panel
        {2560, 1440, Proportions::square, false, 1920, 1200},
        {3840, 2160, Proportions::square, false, 2880, 1800},
        {1024, 768, Proportions::square, false, 640, 400},  // 1.5 leaves no room
        {640, 480, Proportions::square, false, 576, 360},   // too small for 1: as large as fits
        {100, 80, Proportions::square, false, 320, 200},    // never below the smallest window
        {1366, 768, Proportions::square, true, 640, 400},   // whole numbers only
        {2560, 1440, Proportions::square, true, 1920, 1200},
        {1920, 1080, Proportions::old_monitor, false, 1280, 960},
        {1366, 768, Proportions::old_monitor, false, 640, 480},
    };
    for (const Case& c : cases) {
        const Rect r = first_size(c.screen_w, c.screen_h, c.p, c.whole);
        EXPECT_EQ(r, (Rect{0, 0, c.want_w, c.want_h}))
            << c.screen_w << "x" << c.screen_h << (c.whole ? " whole" : "") << ": " << text(r);
    }
}

TEST(WindowLayout, ThePictureKeepsItsProportionsCentredInAnyWindow) {
    struct Case {
        int w, h;
        Proportions p;
        bool whole;
        Rect want;
    };
    const Case cases[] = {
        {1280, 800, Proportions::square, false, {0, 0, 1280, 800}},
        {1001, 657, Proportions::square, false, {0, 15, 1001, 626}},    // bars above and below
        {1920, 1080, Proportions::square, false, {96, 0, 1728, 1080}},  // at the sides
        {1920, 1080, Proportions::square, true, {320, 140, 1280, 800}},
        {1001, 657, Proportions::square, true, {180, 128, 640, 400}},
        {500, 300, Proportions::square, true, {10, 0, 480, 300}},  // no whole scale fits
        {1920, 1080, Proportions::old_monitor, false, {240, 0, 1440, 1080}},
        {1366, 768, Proportions::old_monitor, false, {171, 0, 1024, 768}},
        {1920, 1080, Proportions::old_monitor, true, {320, 60, 1280, 960}},
    };
    for (const Case& c : cases) {
        const Rect r = picture_in(c.w, c.h, c.p, c.whole);
        EXPECT_EQ(r, c.want) << c.w << "x" << c.h << ": " << text(r);
    }
}

// The input method's candidate list goes below the cursor's cell, told in
// the window's coordinates whatever the scale, the bars and the density.
TEST(WindowLayout, ATextCellLiesWhereThePictureShowsIt) {
    struct Case {
        const char* what;
        Rect picture;
        int canvas_w, window_w, col, row;
        Rect want;
    };
    const Case cases[] = {
        {"scale 2, the first cell", {0, 0, 1280, 800}, 1280, 1280, 1, 1, {0, 0, 16, 32}},
        {"scale 2, the last cell", {0, 0, 1280, 800}, 1280, 1280, 80, 25, {1264, 768, 16, 32}},
        {"full screen at 2.7, bars at the sides", {96, 0, 1728, 1080}, 1920, 1920, 9, 2, {268, 43, 22, 43}},
        {"the old monitor's proportions", {240, 0, 1440, 1080}, 1920, 1920, 9, 2, {384, 43, 18, 43}},
        {"a high-density screen: two pixels a point", {0, 0, 2560, 1600}, 2560, 1280, 9, 2, {128, 32, 16, 32}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_cell_in_window(c.picture, c.canvas_w, c.window_w, c.col, c.row), c.want)
            << c.what << ": " << text(text_cell_in_window(c.picture, c.canvas_w, c.window_w, c.col, c.row));
}

// The mouse's point in the window as a pixel of the screen: inside the
// picture each pixel owns its span, on the black around it nothing, unless
// a drag that left the picture holds to its edge.
TEST(WindowLayout, AMousePointIsThePixelUnderIt) {
    struct Case {
        const char* what;
        Rect picture;
        int canvas_w, window_w, wx, wy;
        bool clamp, found;
        int x, y;
    };
    const Case cases[] = {
        {"scale 1: the same pixel", {0, 0, 640, 400}, 640, 640, 100, 50, false, true, 100, 50},
        {"scale 2: each pixel two points", {0, 0, 1280, 800}, 1280, 1280, 1279, 799, false, true, 639, 399},
        {"scale 2, its left point", {0, 0, 1280, 800}, 1280, 1280, 2, 3, false, true, 1, 1},
        {"centred: the black left of it", {160, 0, 960, 600}, 1280, 1280, 159, 10, false, false, 0, 0},
        {"centred: its first pixel", {160, 0, 960, 600}, 1280, 1280, 160, 0, false, true, 0, 0},
        {"centred: past its right end", {160, 0, 960, 600}, 1280, 1280, 1120, 10, false, false, 0, 0},
        {"a drag past its right end holds to it", {160, 0, 960, 600}, 1280, 1280, 1250, -40, true, true, 639, 0},
        {"a high-density screen: two pixels a point", {0, 0, 1280, 800}, 1280, 640, 320, 200, false, true, 320, 200},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        EXPECT_EQ(screen_point(c.picture, c.canvas_w, c.window_w, c.wx, c.wy, c.clamp, x, y), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ((std::pair{x, y}), (std::pair{c.x, c.y})) << c.what;
        }
    }
}

TEST(WindowLayout, APlaceOffEveryScreenIsNotUsed) {
    const std::vector<Rect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        Rect window;
        bool visible;
    };
    const Case cases[] = {
        {{100, 100, 1280, 800}, true},    {{2000, 500, 640, 400}, true},  // on the second screen
        {{1800, 100, 640, 400}, true},                                    // across both
        {{-1150, 100, 1280, 800}, true},                                  // mostly off to the left, its right end shows
        {{-1250, 100, 1280, 800}, false},                                 // too little of it to take hold of
        {{100, 1070, 640, 400}, false},                                   // its top below the bottom edge
        {{100, -20, 640, 400}, false},                                    // its top above the screen
        {{4000, 100, 640, 400}, false},                                   // where a screen since unplugged was
        {{3000, 1030, 640, 400}, false},                                  // below the smaller screen
    };
    for (const Case& c : cases) EXPECT_EQ(place_visible(c.window, two), c.visible) << text(c.window);
    EXPECT_FALSE(place_visible({0, 0, 640, 400}, {}));
}

// --- the scaler ---------------------------------------------------------

using vk_test::checker_dark;
using vk_test::checker_light;

// The probe's checkerboard: old pixels of two colours in turn, across and down.
std::vector<uint32_t> checkerboard() {
    std::vector<uint32_t> f(screen_width * screen_height);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            f[y * screen_width + x] = 0xFF000000 | ((x + y) % 2 ? checker_light : checker_dark);
    return f;
}

std::vector<uint32_t> scaled(const std::vector<uint32_t>& frame, int w, int h, bool smooth) {
    Scaler s;
    s.resize(w, h, smooth);
    std::vector<uint32_t> out(static_cast<std::size_t>(w) * h, 0);
    s.draw(frame.data(), {0, 0, screen_width, screen_height}, out.data(), w);
    return out;
}

TEST(Scaler, EveryOldPixelKeepsNearlyItsSizeAndEdgesStaySharp) {
    struct Case {
        int w, h;
        Proportions p;
        bool smooth;
    };
    // Whole scales, the first sizes, odd sizes between, the old monitor's
    // proportions; and without smoothing.
    const Case cases[] = {{640, 400, Proportions::square, true},         {1280, 800, Proportions::square, true},
                          {1920, 1200, Proportions::square, true},       {960, 600, Proportions::square, true},
                          {1001, 626, Proportions::square, true},        {1727, 1079, Proportions::square, true},
                          {2559, 1599, Proportions::square, true},       {1440, 1080, Proportions::old_monitor, true},
                          {1024, 768, Proportions::old_monitor, true},   {1920, 1200, Proportions::square, false},
                          {1440, 1080, Proportions::old_monitor, false}, {853, 533, Proportions::square, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.smooth ? " sharp" : " nearest"));
        const std::vector<uint32_t> out = scaled(checkerboard(), c.w, c.h, c.smooth);
        const vk_test::PictureReading r = vk_test::read_picture(out, c.w, c.h, vk_test::not_black);
        EXPECT_EQ(r.at, (Rect{0, 0, c.w, c.h}));
        EXPECT_EQ(vk_test::picture_fault(r, c.w, c.h, c.p), "");
        // No blending at a whole scale, nor without smoothing.
        if (!c.smooth || c.w % screen_width == 0) {
            EXPECT_EQ(r.across.blended, 0);
        }
        if (!c.smooth || c.h % screen_height == 0) {
            EXPECT_EQ(r.down.blended, 0);
        }
    }
}

TEST(Scaler, DrawingOnlyTheChangedAreaGivesTheWholePictureAgain) {
    std::mt19937 random(7);
    for (const auto& [w, h] : {std::pair{1280, 800}, {1001, 626}, {1440, 1080}, {1920, 1200}, {480, 300}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::vector<uint32_t> frame = checkerboard();
        Scaler s;
        s.resize(w, h, true);
        // The picture inside a canvas with a margin: nothing is drawn outside it.
        const int pitch = w + 7;
        std::vector<uint32_t> canvas(static_cast<std::size_t>(pitch) * (h + 2), 0);
        uint32_t* picture = canvas.data() + pitch + 3;
        s.draw(frame.data(), {0, 0, screen_width, screen_height}, picture, pitch);
        for (int round = 0; round < 20; ++round) {
            const int left = static_cast<int>(random() % screen_width),
                      top = static_cast<int>(random() % screen_height);
            const Area a{left, top, std::min(screen_width, left + 1 + static_cast<int>(random() % 40)),
                         std::min(screen_height, top + 1 + static_cast<int>(random() % 40))};
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) frame[y * screen_width + x] = 0xFF000000 | random();
            const Rect drawn = s.draw(frame.data(), a, picture, pitch);
            EXPECT_LE(drawn.w * drawn.h,
                      (a.right - a.left + 2) * (a.bottom - a.top + 2) * ((w / 640 + 2) * (h / 400 + 2)))
                << "drew far more than changed";
        }
        const std::vector<uint32_t> want = scaled(frame, w, h, true);
        for (int y = -1; y <= h; ++y)
            for (int x = -3; x < pitch - 3; ++x) {
                const bool inside = y >= 0 && y < h && x >= 0 && x < w;
                const uint32_t got = picture[y * pitch + x];
                const uint32_t expect = inside ? want[static_cast<std::size_t>(y) * w + x] : 0;
                ASSERT_EQ(got, expect) << "pixel " << x << "," << y << (inside ? "" : " outside the picture");
            }
    }
}

// A window opens a step off each of the suite's windows within a step of
// its place, whatever order they are listed in.
TEST(WindowPlace, AWindowOpensAStepOffEachWindowNearItsPlace) {
    struct Case {
        std::vector<Place> taken;
        Place want;
    };
    const Case cases[] = {
        {{}, {100, 80}},
        {{{100, 80}}, {132, 112}},
        {{{131, 49}}, {132, 112}},              // within 31 pixels either way
        {{{132, 80}, {100, 112}}, {100, 80}},   // a whole step off: free
        {{{132, 112}, {100, 80}}, {164, 144}},  // the third, the list in any order
        {{{100, 80}, {132, 112}, {164, 144}}, {196, 176}},
        {{{100, 80}, {500, 500}}, {132, 112}},
    };
    for (const Case& c : cases) {
        const Place got = clear_of({100, 80}, c.taken);
        EXPECT_EQ(got, c.want) << c.taken.size() << " taken: got " << got.x << "," << got.y;
    }
}

}  // namespace
}  // namespace vk::viewer
