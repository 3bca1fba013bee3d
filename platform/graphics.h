// The graphics screen services under their old names: 640x400 pixels in
// colour numbers 0-15, two pages, a palette of 16 colours, image records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vk {

// Driver and mode numbers and results, as the old library numbered them.
constexpr int DETECT = 0;
constexpr int PC98EGC = 1;  // the driver vk_chp links in
constexpr int PC98C16 = 1;  // mode 1: "640 x 400 PC-9801 16-Color"
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grInvalidDriver = -4;

// putimage operations
constexpr int COPY_PUT = 0;
constexpr int OR_PUT = 2;
constexpr int AND_PUT = 3;

// The driver vk_chp registers, linked into the program.
extern const unsigned char PC98EGC_driver_far[];

int registerfarbgidriver(const void* driver);
void initgraph(int* driver, int* mode, const char* path);
int graphresult();
const char* grapherrormsg(int code);
void closegraph();
void cleardevice();

void setrgbpalette(int colour, int red, int green, int blue);
// The colour's levels (0-15) as the screen shows them now; nothing for a
// colour number out of range.
void getrgbpalette(int colour, int* red, int* green, int* blue);
void setcolor(int colour);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);
void setactivepage(int page);
void setvisualpage(int page);

// Bytes of the image record of a rectangle: 6 + h * 4 * ceil(w / 8).
unsigned imagesize(int left, int top, int right, int bottom);
// The record of a plain colour-0 chip, a 16x16 cell: its header and planes
// of zeros, imagesize(0, 0, 15, 15) bytes.
std::vector<uint8_t> blank_chip();
void getimage(int left, int top, int right, int bottom, void* buf);
// Whether the record's own header describes a picture that fits in `size`
// bytes: putimage trusts the header, so a record read from a file is
// checked before it is drawn.
bool image_fits(const void* buf, std::size_t size);
void putimage(int left, int top, const void* buf, int op);

}  // namespace vk
