// The pictures the user chooses, as bit fields of the settings they live in: the hull window's
// drawing mode (DisplaySettings::drawMode) and the sea picture (bits 3–6 of Field::seaMode), and
// how the keys and the menus step them. The windows draw by them; the rules need no window.
#pragma once

#include <cstdint>

#include "hydro/motion.h"

namespace zarnia {

// The windows' own choices, kept apart from the ship: the hull window's drawing mode and the span
// of the recorder's sample (s), which the motion's histories cover.
struct DisplaySettings {
    std::uint8_t drawMode = 3;
    double sampleLength = DefaultSampleLength;
};

// Bits 0–1 of DisplaySettings::drawMode: the picture; bit 2: the plating as edge outlines.
constexpr std::uint8_t DrawModeMask = 3;
constexpr std::uint8_t DrawEdges = 4;
// The drawing mode with its picture one back (3 → 2 → 1 → 0 → 3), the edge bit kept.
std::uint8_t previousPicture(std::uint8_t drawMode);

// Colouring (seaMode bits 3–4) and water picture (bits 5–6).
int colouringOf(int seaMode);
int waterOf(int seaMode);
// Both fields of the sea picture (bits 3–6), cleared to colouring and water 0 by their complement.
constexpr int SeaPictureBits = 0x78;
// The sea mode with its colouring, or its water picture, stepped by ±1 modulo 4.
std::uint8_t stepColouring(int seaMode, int step);
std::uint8_t stepWater(int seaMode, int step);

}  // namespace zarnia
