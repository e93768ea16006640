// Raster glyphs of the 256 CP1251 codes in one face and pixel height, and their display lists.
//
// Face names are the program's own ("Courier New", "Times", "Lucida", "Century"); they resolve
// to installed faces with Cyrillic glyphs, and an unknown name falls back to a fixed-pitch face.
#pragma once

namespace zarnia {

struct GlyphSet;

// Renders the 256 codes at a cell height of height pixels (ascent + descent, as the line
// height); weight 1…1000 (400 regular, 700 bold). Null when no face can be opened.
GlyphSet* openGlyphs(int height, const char* face, int weight, bool italic);
void closeGlyphs(GlyphSet* glyphs);

// Average character width in pixels: the advance of a fixed-pitch face, the face's own average
// otherwise.
int averageCharWidth(const GlyphSet* glyphs);
// Advance of one code in pixels.
int glyphAdvance(const GlyphSet* glyphs, unsigned char code);
// The font file the face name resolved to.
const char* glyphFile(const GlyphSet* glyphs);
// Compiles one bitmap list per code, listBase + code, in the current GL context; each draws the
// glyph at the raster position and moves it by the advance. False when GL reported an error.
bool fillGlyphLists(const GlyphSet* glyphs, unsigned listBase);

}  // namespace zarnia
