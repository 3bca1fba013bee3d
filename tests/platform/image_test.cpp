// Image records, pages, see-through drawing and the palette.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/graphics.h"
#include "platform/harness/harness.h"

namespace {

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        int driver = vk::DETECT, mode = 0;
        vk::initgraph(&driver, &mode, "");
    }
    vk::TestScreen screen;
};

// A picture whose colour at (x, y) is (x + 3y) mod 16.
void draw_ramp(int left, int top) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) vk::putpixel(left + x, top + y, (x + 3 * y) % 16);
}

TEST_F(Graphics, ChipRecordIsLaidOutByPlanesRowByRow) {
    ASSERT_EQ(vk::imagesize(0, 0, 15, 15), 134u);
    EXPECT_EQ(vk::imagesize(0, 0, 7, 0), 10u);
    EXPECT_EQ(vk::imagesize(0, 0, 8, 1), 22u);

    // Row 0 holds colours 0..15 from left to right; row 1 colour 9 (1001b) alone.
    for (int x = 0; x < 16; ++x) {
        vk::putpixel(x, 0, x);
        vk::putpixel(x, 1, 9);
    }
    std::vector<unsigned char> rec(134, 0xAA);
    vk::getimage(0, 0, 15, 15, rec.data());
    EXPECT_EQ(rec[0], 15);  // w - 1, little-endian
    EXPECT_EQ(rec[1], 0);
    EXPECT_EQ(rec[2], 15);  // h - 1
    EXPECT_EQ(rec[3], 0);
    // Colour x has bit 3 set for x >= 8: plane 3 of row 0 is 00000000 11111111.
    const std::vector<unsigned char> row0 = {0x00, 0xFF, 0x0F, 0x0F, 0x33, 0x33, 0x55, 0x55};
    const std::vector<unsigned char> row1 = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<unsigned char>(rec.begin() + 4, rec.begin() + 12), row0);
    EXPECT_EQ(std::vector<unsigned char>(rec.begin() + 12, rec.begin() + 20), row1);
    EXPECT_EQ(rec[20], 0);  // row 2 is all colour 0
    // The last two bytes keep what the buffer held.
    EXPECT_EQ(rec[132], 0xAA);
    EXPECT_EQ(rec[133], 0xAA);
}

TEST_F(Graphics, RecordsRoundTripOnBothPages) {
    std::vector<unsigned char> rec(134);
    for (int page : {0, 1}) {
        vk::setactivepage(page);
        draw_ramp(100, 50);
        vk::getimage(100, 50, 115, 65, rec.data());
        vk::putimage(300, 200, rec.data(), vk::COPY_PUT);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(vk::getpixel(300 + x, 200 + y), (x + 3 * y) % 16)
                    << "page " << page << " at " << x << "," << y;
    }
    // Drawing on page 1 left page 0's picture alone, and page 0 is shown.
    vk::setactivepage(0);
    EXPECT_EQ(vk::getpixel(101, 50), 1);
    EXPECT_EQ(screen.device().visual_page, 0u);
    vk::setvisualpage(1);
    EXPECT_EQ(screen.device().visual_page, 1u);
}

// A width that ends inside a byte: the record's spare bits are zeros, and
// no way of putting the picture touches the pixels right of it, even AND,
// whose spare zeros would clear them.
TEST_F(Graphics, AWidthThatEndsInsideAByteTouchesNothingPastIt) {
    for (const int w : {1, 9, 15, 17}) {
        const int bytes = (w + 7) / 8;
        const std::size_t rows_end = 4 + 2 * 4 * static_cast<std::size_t>(bytes);  // two rows of four planes
        ASSERT_EQ(vk::imagesize(0, 0, w - 1, 1), rows_end + 2) << w;
        draw_ramp(0, 0);
        draw_ramp(16, 0);
        std::vector<unsigned char> rec(vk::imagesize(0, 0, w - 1, 1));
        vk::getimage(0, 0, w - 1, 1, rec.data());
        for (std::size_t at = 4 + bytes - 1; w % 8 && at < rows_end; at += bytes)
            EXPECT_EQ(rec[at] & (0xFF >> (w % 8)), 0) << "width " << w << ": spare bits at byte " << at;
        for (const int op : {vk::COPY_PUT, vk::OR_PUT, vk::AND_PUT}) {
            for (int y = 100; y < 102; ++y)
                for (int x = 200; x < 240; ++x) vk::putpixel(x, y, 15);
            vk::putimage(200, 100, rec.data(), op);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int c = (x + 3 * y) % 16;
                    const int want = op == vk::COPY_PUT ? c : op == vk::OR_PUT ? 15 : c;
                    ASSERT_EQ(vk::getpixel(200 + x, 100 + y), want) << "width " << w << ", op " << op << " at " << x;
                }
                for (int x = w; x < 40; ++x)
                    ASSERT_EQ(vk::getpixel(200 + x, 100 + y), 15)
                        << "width " << w << ", op " << op << ": past it at " << x;
            }
        }
    }
}

TEST_F(Graphics, AndMaskThenOrPictureLeavesHolesSeeThrough) {
    // Background colour 6 everywhere; mask keeps the left half (15), clears the right (0);
    // the picture is 0 on the left and 9 on the right.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            vk::putpixel(x, y, x < 8 ? 15 : 0);
            vk::putpixel(16 + x, y, x < 8 ? 0 : 9);
            vk::putpixel(32 + x, y, 6);
        }
    std::vector<unsigned char> mask(134), pict(134);
    vk::getimage(0, 0, 15, 15, mask.data());
    vk::getimage(16, 0, 31, 15, pict.data());
    vk::putimage(32, 0, mask.data(), vk::AND_PUT);
    vk::putimage(32, 0, pict.data(), vk::OR_PUT);
    EXPECT_EQ(vk::getpixel(33, 5), 6);  // the background shows through
    EXPECT_EQ(vk::getpixel(45, 5), 9);  // the picture replaced it
}

TEST_F(Graphics, ARecordFitsItsBufferOnlyWhenItsHeaderSaysSo) {
    std::vector<unsigned char> rec(134);
    vk::getimage(0, 0, 15, 15, rec.data());
    EXPECT_TRUE(vk::image_fits(rec.data(), 134));
    EXPECT_FALSE(vk::image_fits(rec.data(), 131));  // 4 + 16 rows of 8 bytes
    rec[0] = 16;                                    // 17 dots wide: three bytes a slice
    EXPECT_FALSE(vk::image_fits(rec.data(), 134));
    rec[0] = rec[1] = rec[2] = rec[3] = 0xFF;
    EXPECT_FALSE(vk::image_fits(rec.data(), 134));
    EXPECT_FALSE(vk::image_fits(rec.data(), 3));
}

TEST_F(Graphics, DrawingIsClippedAtTheEdges) {
    std::vector<unsigned char> rec(134);
    draw_ramp(0, 0);
    vk::getimage(0, 0, 15, 15, rec.data());
    vk::putimage(632, 392, rec.data(), vk::COPY_PUT);  // 8x8 of it fits
    EXPECT_EQ(vk::getpixel(639, 399), (7 + 3 * 7) % 16);
    vk::putimage(-8, -8, rec.data(), vk::COPY_PUT);
    EXPECT_EQ(vk::getpixel(0, 0), (8 + 3 * 8) % 16);
    vk::putpixel(640, 0, 3);
    vk::putpixel(-1, 5, 3);
    EXPECT_EQ(vk::getpixel(640, 0), 0);
    // A record taken across the edge reads the outside as colour 0.
    vk::getimage(632, 392, 647, 407, rec.data());
    vk::putimage(200, 200, rec.data(), vk::COPY_PUT);
    EXPECT_EQ(vk::getpixel(215, 215), 0);
    EXPECT_EQ(vk::getpixel(207, 207), (7 + 3 * 7) % 16);
}

TEST_F(Graphics, LinesRectanglesAndPalette) {
    vk::setcolor(12);
    vk::line(10, 20, 14, 20);
    for (int x = 10; x <= 14; ++x) EXPECT_EQ(vk::getpixel(x, 20), 12);
    EXPECT_EQ(vk::getpixel(15, 20), 0);
    vk::rectangle(15, 15, 273, 273);
    EXPECT_EQ(vk::getpixel(15, 100), 12);
    EXPECT_EQ(vk::getpixel(273, 273), 12);
    EXPECT_EQ(vk::getpixel(16, 16), 0);

    vk::setrgbpalette(3, 1, 2, 15);
    int r = -1, g = -1, b = -1;
    vk::getrgbpalette(3, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({1, 2, 15}));
    vk::getrgbpalette(9, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 7})) << "the start-up palette's half blue";
    vk::getrgbpalette(16, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 7})) << "no colour 16: nothing read";
    vk::cleardevice();
    EXPECT_EQ(vk::getpixel(15, 100), 0);
}

// The window compares only the rows their writers marked: a way of
// drawing that marks nothing would leave its change unseen.
TEST_F(Graphics, EveryWayOfDrawingMarksTheRowsItChanged) {
    std::vector<unsigned char> rec(134);
    draw_ramp(0, 0);
    vk::getimage(0, 0, 15, 15, rec.data());
    struct Case {
        const char* what;
        std::function<void()> draw;
        int page, top, bottom;  // the rows that must be marked, and no others
    };
    const Case cases[] = {
        {"a pixel", [] { vk::putpixel(5, 7, 3); }, 0, 7, 8},
        {"a line", [] { vk::line(10, 20, 14, 30); }, 0, 20, 31},
        {"a picture", [&] { vk::putimage(100, 50, rec.data(), vk::COPY_PUT); }, 0, 50, 66},
        {"a picture cut by the bottom edge", [&] { vk::putimage(-8, 392, rec.data(), vk::COPY_PUT); }, 0, 392, 400},
        {"a picture on the other page",
         [&] {
             vk::setactivepage(1);
             vk::putimage(0, 300, rec.data(), vk::COPY_PUT);
             vk::setactivepage(0);
         },
         1, 300, 316},
        {"a frame on the other page",
         [] {
             vk::setactivepage(1);
             vk::rectangle(20, 100, 40, 110);
             vk::setactivepage(0);
         },
         1, 100, 111},
        {"the page cleared", [] { vk::cleardevice(); }, 0, 0, 400},
    };
    vk::Device& d = screen.device();
    uint32_t rows[vk::row_words];
    for (const Case& c : cases) {
        for (int page = 0; page < vk::page_count; ++page) vk::take_marked_rows(d, page, rows);
        c.draw();
        for (int page = 0; page < vk::page_count; ++page) {
            vk::take_marked_rows(d, page, rows);
            for (int y = 0; y < vk::screen_height; ++y)
                EXPECT_EQ((rows[y / 32] >> (y % 32) & 1) != 0, page == c.page && y >= c.top && y < c.bottom)
                    << c.what << ": page " << page << ", row " << y;
        }
    }
}

// The window compares the marked rows and draws on a change: drawing what
// the page already shows (the chip editor redraws its grid at every pass)
// must mark no row and be no change.
TEST_F(Graphics, DrawingWhatIsAlreadyThereMarksNoRowAndIsNoChange) {
    std::vector<unsigned char> rec(134), ones(134);
    draw_ramp(100, 50);
    vk::getimage(100, 50, 115, 65, rec.data());
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) vk::putpixel(200 + x, 50 + y, 15);
    vk::getimage(200, 50, 215, 65, ones.data());
    vk::setcolor(12);
    vk::line(10, 20, 14, 20);
    vk::rectangle(15, 300, 273, 360);
    struct Case {
        const char* what;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"a pixel of its own colour", [] { vk::putpixel(101, 50, 1); }},
        {"a pixel off the page", [] { vk::putpixel(640, 3, 5); }},
        {"a line over itself", [] { vk::line(10, 20, 14, 20); }},
        {"a rectangle over itself", [] { vk::rectangle(15, 300, 273, 360); }},
        {"a picture where it was taken", [&] { vk::putimage(100, 50, rec.data(), vk::COPY_PUT); }},
        {"a picture ORed over itself", [&] { vk::putimage(100, 50, rec.data(), vk::OR_PUT); }},
        {"an all-ones mask ANDed", [&] { vk::putimage(100, 50, ones.data(), vk::AND_PUT); }},
    };
    vk::Device& d = screen.device();
    uint32_t rows[vk::row_words];
    for (const Case& c : cases) {
        for (int page = 0; page < vk::page_count; ++page) vk::take_marked_rows(d, page, rows);
        const uint32_t seq = vk::change_count(d);
        c.draw();
        EXPECT_EQ(vk::change_count(d), seq) << c.what;
        for (int page = 0; page < vk::page_count; ++page) {
            vk::take_marked_rows(d, page, rows);
            for (int w = 0; w < vk::row_words; ++w)
                EXPECT_EQ(rows[w], 0u) << c.what << ": page " << page << ", rows from " << 32 * w;
        }
    }
}

TEST(GraphicsStart, WithoutAWindowInitgraphSaysWhy) {
    vk::TestScreen s;
    s.device().driver = vk::Driver::viewer;
    vk::viewer_failed(s.device(), "no display");
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    const int r = vk::graphresult();
    EXPECT_EQ(r, vk::grNotDetected);
    EXPECT_STREQ(vk::grapherrormsg(r), "Graphics hardware not detected: no display");
    EXPECT_EQ(vk::graphresult(), vk::grOk);
}

}  // namespace
