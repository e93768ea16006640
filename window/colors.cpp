#include "window/colors.h"

#include <GL/gl.h>

#include <cmath>

namespace zarnia {

namespace {

// Packed entries 0xAABBGGRR: the bytes in memory read red, green, blue, alpha. The named colours
// start with alpha 0, the palette all zero; computePalette fills both in.
constexpr auto initialTable() {
    struct Table {
        std::uint32_t entries[ColorCount] = {};
    } table;
    for (int i = 0; i < NamedColorCount; ++i) table.entries[i] = NamedColorValues[i];
    return table;
}
auto table = initialTable();

constexpr std::uint32_t OpaqueAlpha = 0xFF000000u;

// The sea palette runs from deep water (0, 48, 96) at t = 0 to light foam (180, 210, 190) at
// t = 255; red rises latest (fourth power), blue in between (cube), green earliest (square).
constexpr double PaletteRed = 180;
constexpr double PaletteGreenSpan = 162;
constexpr double PaletteGreenBase = 48;
constexpr double PaletteBlueSpan = 94;
constexpr double PaletteBlueBase = 96;

std::uint32_t pack(unsigned r, unsigned g, unsigned b, unsigned a) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

}  // namespace

Rgba colorEntry(int index) {
    if (index < 0 || index >= ColorCount) return {};
    std::uint32_t v = table.entries[index];
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
            static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>(v >> 24)};
}

void computePalette() {
    if (table.entries[PaletteStart] != 0) return;
    for (int i = 0; i < NamedColorCount; ++i) table.entries[i] |= OpaqueAlpha;
    for (int t = 0; t < PaletteSize; ++t) {
        double b = t / 255.0;
        double b2 = b * b;
        // Truncation toward zero, as the channels are whole numbers.
        auto r = static_cast<unsigned>(b2 * b2 * PaletteRed);
        auto g = static_cast<unsigned>(b2 * PaletteGreenSpan + PaletteGreenBase);
        auto bl = static_cast<unsigned>(b2 * b * PaletteBlueSpan + PaletteBlueBase);
        table.entries[PaletteStart + t] = pack(r, g, bl, 255);
    }
}

void pickColor(int index) {
    if (index < 0 || index >= ColorCount) return;
    Rgba c = colorEntry(index);
    glColor4ub(c.r, c.g, c.b, c.a);
}

Shade shadeOf(int index, double shade, double alpha) {
    Rgba c = colorEntry(index);
    auto channel = [shade](double v) {
        // Towards white: s of the way from the channel to 255; towards black: (1 + s) of it.
        return shade >= 0 ? (shade * (255 - v) + v) / 255 : (shade + 1) * v / 255;
    };
    return {channel(c.r), channel(c.g), channel(c.b), alpha};
}

void setShade(int index, double shade, double alpha) {
    Shade s = shadeOf(index, shade, alpha);
    glColor4d(s.r, s.g, s.b, s.a);
}

}  // namespace zarnia
