// Text in the OpenGL windows: bitmap fonts of the 256 CP1251 codes, text positioned in character
// cells of a place, and labels at points of the 3-D scene.
//
// All program text is UTF-8; it is converted to CP1251 just before it is measured or drawn.
// Formatting follows printf, and a formatted text may have any length.
#pragma once

#include "geometry/vector.h"

namespace zarnia {

class Place;
struct GlyphSet;

// A place's font: 256 display lists, one per CP1251 code, drawing the glyph bitmaps.
struct Font {
    GlyphSet* handle = nullptr;  // the rendered face, or null when none could be opened
    unsigned listBase = 0;       // first of 256 consecutive display lists, or 0
    int charWidth = 0;           // average character width in pixels: the column unit
    int lineHeight = 0;          // the requested height in pixels: the line unit
};

// Weight of the windows' default font.
constexpr int DefaultFontWeight = 500;
// Heights up to this one ask for a height derived from the screen: work-area height / 48.
constexpr int ScreenFontHeight = 5;
constexpr int ScreenFontDivisor = 48;

// Label placement flags: by default the text is centred slightly below the point.
constexpr int LabelAbove = 1;
constexpr int LabelLeft = 2;
constexpr int LabelBelow = 4;
constexpr int LabelRight = 8;

// Creates or replaces the place's font (for a window: the window's font). face null means
// "Courier New"; weight 1…1000 (400 regular, 700 bold).
void setFont(Place* place, int height, const char* face, int weight, bool italic);
// Frees a font: its display lists too when withLists (the owning context must be current).
void deleteFont(Font*& font, bool withLists);

struct TextExtent {
    int width = 0, height = 0;
};
// Size in pixels of the text in the place's effective font: the text's bytes when isSingleByte
// (already CP1251), otherwise its UTF-8 characters.
TextExtent textExtent(const Place* place, const char* text, bool isSingleByte);

// Puts the text cursor at a cell and writes. Row ≥ 1 counts lines from the top, row ≤ 0 from the
// bottom (row 0: the baseline 3 pixels above the bottom edge); column ≥ 1 counts from the left,
// column ≤ 0 from the right, and then the lines end at that column.
void writeAt(Place* place, int column, int row, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Writes at the text cursor: consecutive writes continue the line, "\n" starts the next line at
// the column of the last writeAt.
void write(Place* place, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes at a point of the scene (current matrices), placed by the Label flags; nothing when the
// point lies outside the view.
void label(Place* place, int flags, const Point& point, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void labelXYZ(Place* place, int flags, double x, double y, double z, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

}  // namespace zarnia
