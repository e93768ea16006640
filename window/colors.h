// The colour table shared by all drawing: 27 named colours followed by a 256-step sea palette.
//
// Colours are chosen by index into the table; the index NoColor (−1) means "leave the current
// colour as it is" wherever a drawing function takes an optional colour.
#pragma once

#include <cstdint>

namespace zarnia {

// The named colours, by their index in the table.
enum NamedColor : int {
    white = 0,
    silver,
    lightGray,
    gray,
    dimGray,
    darkGray,
    yellow,
    green,
    lime,
    yellowGreen,
    lightGreen,
    navy,
    blue,
    lightBlue,
    teal,
    cyan,
    lightCyan,
    maroon,
    red,
    lightRed,
    orange,
    pink,
    purple,
    darkMagenta,
    magenta,
    lightMagenta,
    black,
};

// Index that changes no colour.
constexpr int NoColor = -1;
constexpr int NamedColorCount = 27;
// The sea palette: entry PaletteStart + t for t = 0…255, from deep water to light foam.
constexpr int PaletteStart = 27;
constexpr int PaletteSize = 256;
constexpr int ColorCount = PaletteStart + PaletteSize;

// The named colours as stored: 32-bit numbers 0x00BBGGRR, so that the bytes in memory read red,
// green, blue and an alpha of 0 until the palette is computed.
constexpr std::uint32_t NamedColorValues[NamedColorCount] = {
    16777215, 12632256, 10526880, 8421504,  6316128,  4210752,  65535,    32768,    65280,
    4259744,  6356800,  8388608,  16711680, 16736320, 10526720, 16776960, 13948000, 128,
    255,      6316287,  33023,    13418751, 8388736,  12583104, 16711935, 16736511, 0,
};

// One entry of the table, 0…255 per channel.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Entry index of the table; an index outside the table gives black with alpha 0.
Rgba colorEntry(int index);

// Fills the sea palette and sets alpha 255 in every entry, once: nothing happens when the
// palette's first entry is no longer all zero. The first View does this.
void computePalette();

// Makes table entry index (alpha included) the current OpenGL colour; NoColor and indices
// outside the table leave the colour unchanged.
void pickColor(int index);

// A shade of a table entry: shade in −1…1 moves each channel towards white (1 is white) or
// towards black (−1 is black); alpha in 0…1. Channels in 0…1.
struct Shade {
    double r = 0, g = 0, b = 0, a = 0;
};
Shade shadeOf(int index, double shade, double alpha);
// Makes shadeOf (index, shade, alpha) the current OpenGL colour.
void setShade(int index, double shade, double alpha);

}  // namespace zarnia
