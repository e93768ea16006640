/*
 * Turns formatted UTF-8 text into glyph bitmaps in the windows. The writing functions format
 * first, then hand the string to one of two drawing routines: one works in a place's pixels and
 * keeps a running cursor, the other starts from a point of the scene. Both convert to CP1251 and
 * run one display list per byte, so a byte's value picks its glyph. Those lists and the metrics
 * are made when a font is set; without an effective font nothing is drawn or measured. The cursor
 * is stored in the place, so one write continues where the last stopped.
 */
#include "window/font.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/text.h"
#include "window/glyphs.h"
#include "window/place.h"

namespace zarnia {

namespace {

constexpr const char* DefaultFace = "Courier New";
// Must equal the number of lists fillGlyphLists compiles, since lists are reserved and freed in
// blocks of this size.
constexpr int GlyphCount = 256;
// Baseline of row 0: this many pixels above the bottom edge.
constexpr int BottomBaseline = 3;

// Width of single-byte text in a font.
int extentOf(const Font* f, const char* text, std::size_t n) {
    int width = 0;
    if (!f) return 0;
    for (std::size_t i = 0; i < n; ++i)
        width += glyphAdvance(f->handle, static_cast<unsigned char>(text[i]));
    return width;
}

// Column position of the text cursor: from the left for column ≥ 1, from the right otherwise.
int columnX(const Place* place, const Font* f, int column) {
    // With charWidth 8 and a place 640 wide, column 1 gives 0, column 3 gives 16, column 0 gives
    // 640 and column -2 gives 624.
    return column >= 1 ? (column - 1) * f->charWidth : place->width + column * f->charWidth;
}

// Draws UTF-8 text at the place's text cursor, line by line, moving the cursor on.
void output(Place* place, const char* utf8) {
    Window* w = place->window;
    if (!w) return;
    ContextScope scope(w);
    Font* f = place->effectiveFont();
    if (!scope.ok() || !f) return;

    // One byte per character from here on, so lengths in bytes are also counts of glyphs.
    std::string text = toCp1251(utf8);
    place->beginFlat(false);
    place->beginOverlay(place->x, place->y, place->width, place->height);
    // Saves the list base, so that changing it does not disturb other users of display lists.
    glPushAttrib(GL_LIST_BIT);
    glListBase(f->listBase);
    std::size_t start = 0;
    while (true) {
        // Each pass draws one line. For "ab\n" the second pass has length 0: it draws nothing, but
        // the cursor has already gone down a line.
        std::size_t end = text.find('\n', start);
        std::size_t length = (end == std::string::npos ? text.size() : end) - start;
        const char* line = text.data() + start;
        int lineWidth = extentOf(f, line, length);
        // Right alignment: the line ends at the cursor.
        if (place->textColumn <= 0) place->textX -= lineWidth;
        int before = place->textX;
        glRasterPos2i(place->textX, place->textY);
        if (length > 0) glCallLists(static_cast<GLsizei>(length), GL_UNSIGNED_BYTE, line);
        if (place->textColumn >= 1) {
            // The glyph lists have moved the raster position by their advances, so GL is asked
            // where the line ended. The answer is in window pixels: with place->x 100, a position
            // of 148 becomes textX 48. An invalid raster position does not move and tells nothing.
            GLboolean valid = GL_FALSE;
            glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
            if (valid) {
                GLfloat position[4];
                glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
                place->textX = static_cast<int>(std::lround(position[0])) - place->x;
            }
        }
        if (place->textX == before) place->textX = before + lineWidth + 1;
        if (end == std::string::npos) break;
        start = end + 1;
        // Y grows upwards, so the next line lies lower by one lineHeight. For right-aligned text
        // columnX gives the right end again, and the next pass subtracts that line's own width.
        place->textY -= f->lineHeight;
        place->textX = columnX(place, f, place->textColumn);
    }
    glPopAttrib();
    place->endOverlay();
    place->endFlat();
}

// Draws a label in two steps: GL projects the point with the current matrices, then the text is
// shifted in whole pixels, so its distance from the point stays the same at any zoom. The place's
// text cursor is not touched, and lines are not broken.
void outputLabel(Place* place, int flags, const Point& p, const char* utf8) {
    Window* w = place->window;
    if (!w) return;
    ContextScope scope(w);
    Font* f = place->effectiveFont();
    if (!scope.ok() || !f) return;

    place->beginFlat(false);
    std::string text = toCp1251(utf8);
    glRasterPos3d(p.x, p.y, p.z);
    GLboolean valid = GL_FALSE;
    // GL marks the raster position invalid when the point is clipped; the whole label is then
    // skipped.
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (valid) {
        int width = extentOf(f, text.data(), text.size());
        int height = f->lineHeight;
        // Centred slightly below the point, unless the flags move it.
        int dx = -width / 2, dy = -height / 6;
        // For width 60 and height 18 the default shift is (-30, -3). Right makes dx 4, Left makes
        // it -64, Above makes dy 6, Below makes it -15. The later test wins when opposite flags
        // are both set.
        if (flags & LabelRight) dx = 4;
        if (flags & LabelLeft) dx = -4 - width;
        if (flags & LabelAbove) dy = height / 5 + 3;
        if (flags & LabelBelow) dy = 3 - height;
        // An empty bitmap draws nothing but moves the raster position. Unlike a new glRasterPos,
        // this keeps the position valid even when the text starts beyond the window's edge, so the
        // visible part still appears.
        glBitmap(0, 0, 0, 0, static_cast<GLfloat>(dx), static_cast<GLfloat>(dy), nullptr);
        glPushAttrib(GL_LIST_BIT);
        glListBase(f->listBase);
        if (!text.empty())
            glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
        glPopAttrib();
    }
    place->endFlat();
}

}  // namespace

// Also clears the caller's pointer, so calling again with it does nothing.
void deleteFont(Font*& font, bool withLists) {
    if (!font) return;
    if (withLists && font->listBase) glDeleteLists(font->listBase, GlyphCount);
    closeGlyphs(font->handle);
    delete font;
    font = nullptr;
}

// A replaced font keeps its Font object and only changes the contents, so pointers to it remain
// good.
void setFont(Place* place, int height, const char* face, int weight, bool italic) {
    if (!place || !place->window) return;
    Window* w = place->window;
    // A work area 1080 pixels high gives 1080 / 48 = 22; zero and negative heights are handled
    // here too.
    if (height <= ScreenFontHeight) height = w->workHeight / ScreenFontDivisor;
    ContextScope scope(w);

    Font*& f = place->font;
    if (f) {
        if (scope.ok() && f->listBase) glDeleteLists(f->listBase, GlyphCount);
        closeGlyphs(f->handle);
        f->handle = nullptr;
        f->listBase = 0;
    } else {
        f = new Font;
    }
    f->handle = openGlyphs(height, face ? face : DefaultFace, weight, italic);
    if (!f->handle) {
        // Reported once per run, however many fonts fail to open.
        static bool told = false;
        if (!told) {
            told = true;
            consolePrint("\n!\aNo font for \"%s\" of height %d\n", face ? face : DefaultFace,
                         height);
        }
    }
    // Without a usable context only the metrics are set. With a context but no face, the lists are
    // still compiled, as empty ones.
    if (scope.ok()) {
        f->listBase = glGenLists(GlyphCount);
        // A failed fill is tried once more; a second failure leaves the lists as they came out.
        if (f->listBase && !fillGlyphLists(f->handle, f->listBase))
            fillGlyphLists(f->handle, f->listBase);
    }
    // Without a face, half the height stands in, at least 1, so that columns still have a width.
    f->charWidth = f->handle ? averageCharWidth(f->handle) : (height > 1 ? height / 2 : 1);
    f->lineHeight = height;
}

TextExtent textExtent(const Place* place, const char* text, bool isSingleByte) {
    TextExtent extent;
    const Font* f = place ? place->effectiveFont() : nullptr;
    if (!f || !text) return extent;
    extent.height = f->lineHeight;
    if (isSingleByte) {
        extent.width = extentOf(f, text, std::strlen(text));
    } else {
        // One CP1251 byte for each UTF-8 character.
        std::size_t n = static_cast<std::size_t>(charCount(text));
        // The smaller of the two lengths is measured, so the loop cannot run past the end of the
        // converted text.
        const char* single = toCp1251(text);
        extent.width = extentOf(f, single, std::min(n, std::strlen(single)));
    }
    return extent;
}

void writeAt(Place* place, int column, int row, const char* format, ...) {
    if (!place) return;
    const Font* f = place->effectiveFont();
    if (!f) return;
    // Set before output runs, which reads the column's sign for the alignment and its value for
    // the start of later lines.
    place->textColumn = column;
    // In a place 400 high with lineHeight 20, row 1 gives 380 and row 2 gives 360; row 0 gives 3
    // and row -1 gives 23.
    place->textY =
        row >= 1 ? place->height - row * f->lineHeight : BottomBaseline - row * f->lineHeight;
    place->textX = columnX(place, f, column);
    std::va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    output(place, text.c_str());
}

void write(Place* place, const char* format, ...) {
    if (!place) return;
    std::va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    output(place, text.c_str());
}

void label(Place* place, int flags, const Point& point, const char* format, ...) {
    if (!place) return;
    std::va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    outputLabel(place, flags, point, text.c_str());
}

void labelXYZ(Place* place, int flags, double x, double y, double z, const char* format, ...) {
    if (!place) return;
    std::va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    outputLabel(place, flags, Point{x, y, z}, text.c_str());
}

}  // namespace zarnia
