// Text and fonts: heights, faces, extents, cursor placement by cells, labels, glyph pixels.
#include <gtest/gtest.h>

#include <string>

#include "window/glyphs.h"
#include "window_support.h"

namespace windowtest {
namespace {

// A 600 × 400 window with a black background; text is drawn in white.
class FontTest : public ::testing::Test {
protected:
    FontTest() : w(nullptr, 100, 100, 600, 400), p(&w, 0) {
        ContextScope scope(&w);
        glClearColor(0, 0, 0, 1);
        w.clear(true);
        glColor3f(1, 1, 1);
    }
    // Bounding box of the lit pixels of a rectangle of the back buffer (window coordinates).
    struct Ink {
        int count = 0, left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    };
    Ink inkIn(int x, int y, int width, int height) {
        auto rgba = backPixels(w, x, y, width, height);
        Ink ink;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                if (pixelAt(rgba, width, col, row).r < 128) continue;
                ++ink.count;
                ink.left = std::min(ink.left, x + col);
                ink.right = std::max(ink.right, x + col);
                ink.bottom = std::min(ink.bottom, y + row);
                ink.top = std::max(ink.top, y + row);
            }
        }
        return ink;
    }
    Window w;
    Place p;
};

TEST_F(FontTest, HeightUpToFiveComesFromTheScreen) {
    w.workHeight = 1040;
    const int cases[][2] = {{0, 21}, {5, 21}, {-3, 21}, {6, 6}, {20, 20}};
    for (const auto& c : cases) {
        setFont(&p, c[0], nullptr, DefaultFontWeight, false);
        ASSERT_NE(p.font, nullptr);
        EXPECT_EQ(p.font->lineHeight, c[1]) << "height " << c[0];
        EXPECT_GT(p.font->charWidth, 0);
        EXPECT_NE(p.font->listBase, 0u);
    }
    // The window's own default font is screen-derived too: 1080 / 48.
    EXPECT_EQ(w.font->lineHeight, 1080 / 48);
}

TEST_F(FontTest, FaceNamesResolveToInstalledCyrillicFaces) {
    struct FaceCase {
        const char* face;
        bool italic;
        const char* file;
    };
    const FaceCase cases[] = {
        {nullptr, false, "LiberationMono-Regular"},
        {"Courier New", false, "LiberationMono-Regular"},
        {"Times", false, "LiberationSerif-Regular"},
        {"Times", true, "LiberationSerif-Italic"},
        {"Lucida", false, "DejaVuSans"},
        {"Century", false, "DejaVuSerif"},
        {"No Such Face", false, "Mono"},  // unknown: a fixed-pitch face
    };
    for (const FaceCase& c : cases) {
        setFont(&p, 20, c.face, 500, c.italic);
        std::string file = glyphFile(p.font->handle);
        EXPECT_NE(file.find(c.file), std::string::npos)
            << (c.face ? c.face : "null") << ": " << file;
    }
    // Weight 600 asks for the bold face.
    setFont(&p, 20, "Lucida", 600, false);
    EXPECT_NE(std::string(glyphFile(p.font->handle)).find("Bold"), std::string::npos);
}

TEST_F(FontTest, ExtentOfCyrillicUtf8CountsCharacters) {
    setFont(&p, 20, nullptr, 500, false);
    int cw = p.font->charWidth;
    ASSERT_EQ(glyphAdvance(p.font->handle, 'x'), cw);  // fixed pitch: the advance is the column
    TextExtent cyrillic = textExtent(&p, "Што", false);
    EXPECT_EQ(cyrillic.width, 3 * cw);
    EXPECT_EQ(cyrillic.height, 20);
    // Taken as single-byte text the same six bytes are six characters.
    EXPECT_EQ(textExtent(&p, "Што", true).width, 6 * cw);
    EXPECT_EQ(textExtent(&p, "", false).width, 0);
}

TEST_F(FontTest, WriteAtPutsBaselinesByRows) {
    setFont(&p, 21, nullptr, 500, false);
    int cw = p.font->charWidth;
    ASSERT_EQ(p.height, 400);
    writeAt(&p, 1, 1, "x");
    EXPECT_EQ(p.textY, 379);
    EXPECT_EQ(p.textX, cw);  // after the character
    writeAt(&p, 1, 0, "x");
    EXPECT_EQ(p.textY, 3);
    writeAt(&p, 1, -1, "x");
    EXPECT_EQ(p.textY, 24);
    writeAt(&p, 3, 2, "%d", 42);
    EXPECT_EQ(p.textY, 400 - 42);
    EXPECT_EQ(p.textX, 4 * cw);
}

TEST_F(FontTest, WriteContinuesTheLineAndNewLinesReturnToTheColumn) {
    setFont(&p, 16, nullptr, 500, false);
    int cw = p.font->charWidth;
    writeAt(&p, 5, 2, "ab\ncde");
    EXPECT_EQ(p.textY, 400 - 3 * 16);  // the second line is row 3...
    EXPECT_EQ(p.textX, (4 + 3) * cw);  // ...starting at column 5
    write(&p, "fg");
    EXPECT_EQ(p.textX, (4 + 5) * cw);
    EXPECT_EQ(p.textY, 400 - 3 * 16);
    write(&p, "\nh");
    EXPECT_EQ(p.textY, 400 - 4 * 16);
    EXPECT_EQ(p.textX, 5 * cw);
    // The ink of row 3 starts at column 5.
    Ink row3 = inkIn(0, 400 - 3 * 16 - 1, 600, 14);
    EXPECT_GE(row3.left, 4 * cw);
    EXPECT_LT(row3.left, 5 * cw);
}

TEST_F(FontTest, RightAlignedColumnsEndTheLinesThere) {
    setFont(&p, 16, nullptr, 500, false);
    int cw = p.font->charWidth;
    writeAt(&p, 0, 1, "abc");
    EXPECT_EQ(p.textX, 600 + 1);  // past the end of the right-aligned text
    Ink top = inkIn(0, 400 - 16 - 4, 600, 20);
    EXPECT_GT(top.count, 0);
    EXPECT_LE(top.right, 599);
    EXPECT_GE(top.left, 600 - 3 * cw);
    EXPECT_GE(top.right, 600 - cw);

    writeAt(&p, -2, 3, "ab\ncdef");
    int end = 600 - 2 * cw;
    Ink first = inkIn(0, 400 - 3 * 16 - 2, 600, 14);
    Ink second = inkIn(0, 400 - 4 * 16 - 2, 600, 14);
    EXPECT_LE(first.right, end - 1);
    EXPECT_GE(first.left, end - 2 * cw);
    EXPECT_LE(second.right, end - 1);
    EXPECT_GE(second.left, end - 4 * cw);
    EXPECT_LT(second.left, end - 3 * cw);
}

TEST_F(FontTest, GlyphOfZheIsReallyDrawn) {
    setFont(&p, 40, nullptr, 500, false);
    writeAt(&p, 1, 1, " ");
    EXPECT_EQ(inkIn(0, 300, 600, 100).count, 0);  // a blank draws nothing
    writeAt(&p, 1, 1, "Ж");
    p.show();
    Ink ink = inkIn(0, 300, 600, 100);
    EXPECT_GT(ink.count, 60);
    // Within the first cell, and as wide as most of it: Ж spans its cell.
    int cw = p.font->charWidth;
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, cw);
    EXPECT_GE(ink.right - ink.left, cw / 2);
    EXPECT_GE(ink.bottom, 400 - 40 - 1);  // on the baseline, no descender
    // And it is on the screen.
    auto shown =
        screenPixels(w, ink.left, ink.bottom, ink.right - ink.left + 1, ink.top - ink.bottom + 1);
    int lit = 0;
    for (std::size_t i = 0; i < shown.size(); i += 4) lit += shown[i] > 128;
    EXPECT_EQ(lit, ink.count);
}

struct LabelCase {
    int flags;
    const char* where;
};

TEST_F(FontTest, LabelOffsetsByFlags) {
    setFont(&p, 30, nullptr, 500, false);
    p.mode = 0;  // pixel projection
    p.activate(true);
    TextExtent e = textExtent(&p, "abc", false);
    int w3 = e.width, h = e.height;
    struct Expected {
        int flags, dx, dy;
    };
    const Expected cases[] = {
        {0, -w3 / 2, -h / 6},  // centred slightly below
        {LabelRight, 4, -h / 6},
        {LabelLeft, -4 - w3, -h / 6},
        {LabelAbove, -w3 / 2, h / 5 + 3},
        {LabelBelow, -w3 / 2, 3 - h},
        {LabelAbove | LabelRight, 4, h / 5 + 3},  // right of and above the point
    };
    for (const Expected& c : cases) {
        labelXYZ(&p, c.flags, 200, 150, 0, "abc");
        // The raster position ends after the text: point + offset + its width.
        ContextScope scope(&w);
        GLfloat raster[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
        EXPECT_EQ(static_cast<int>(raster[0]), 200 + c.dx + w3) << "flags " << c.flags;
        EXPECT_EQ(static_cast<int>(raster[1]), 150 + c.dy) << "flags " << c.flags;
    }
}

TEST_F(FontTest, LabelOutsideTheViewDrawsNothing) {
    setFont(&p, 30, nullptr, 500, false);
    p.mode = 0;
    p.activate(true);
    {
        ContextScope scope(&w);
        w.clear(true);
    }
    labelXYZ(&p, 0, -5000, 150, 0, "abc");
    EXPECT_EQ(inkIn(0, 0, 600, 400).count, 0);
    label(&p, LabelRight, Point{300, 200, 0}, "%s", "abc");
    Ink ink = inkIn(0, 0, 600, 400);
    EXPECT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 304);
}

TEST_F(FontTest, OwnFontAndTheWindowsFont) {
    EXPECT_EQ(p.font, nullptr);
    EXPECT_EQ(p.effectiveFont(), w.font);
    setFont(&p, 12, "Times", 400, false);
    EXPECT_NE(p.effectiveFont(), w.font);
    EXPECT_EQ(p.effectiveFont()->lineHeight, 12);
}

}  // namespace
}  // namespace windowtest
