// Glyph bitmaps from FreeType, faces found by fontconfig.
#include "window/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <GL/gl.h>
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/text.h"

namespace zarnia {

namespace {

// The program's face names and the installed faces that stand for them (metric-compatible
// or of the same kind, all with Cyrillic letters).
struct FaceAlias {
    // Compared regardless of case.
    const char* name;
    const char* family;
};
constexpr FaceAlias faceAliases[] = {
    {"Courier New", "Liberation Mono"}, {"Courier", "Liberation Mono"},
    {"Times", "Liberation Serif"},      {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},       {"Lucida", "DejaVu Sans"},
    {"Century", "DejaVu Serif"},
};
constexpr const char* DefaultFace = "Courier New";
// A name nobody has installed still gets a fixed-pitch face.
constexpr const char* FallbackFamily = "monospace";

// What a font request comes down to: a file, a face in it, and the styles that must be imitated.
struct ResolvedFace {
    std::string file;
    // A font file can hold several faces; this picks one.
    int index = 0;
    bool embolden = false;  // the face has no bold of its own: thicken the outlines
    bool oblique = false;   // the face has no italic of its own: slant the outlines
};

FT_Library library = nullptr;
// Answers by request, such as "Arial|700|r", so that fontconfig is asked once for each combination
// that succeeds.
std::map<std::string, ResolvedFace> resolved;
// Open faces by file and index, shared by every request that resolves to them. A shared face keeps
// the last size set, so openGlyphs sets the size each time.
std::map<std::string, FT_Face> openFaces;

const char* familyFor(const char* face) {
    for (const FaceAlias& a : faceAliases)
        if (strcasecmp(a.name, face) == 0) return a.family;
    return face;
}

// Asks fontconfig for the nearest installed face. On failure out is left unchanged and nothing is
// cached, so a later call asks again.
bool resolveFace(const char* face, int weight, bool italic, ResolvedFace& out) {
    std::string key = std::string(face) + "|" + std::to_string(weight) + (italic ? "|i" : "|r");
    auto found = resolved.find(key);
    if (found != resolved.end()) {
        out = found->second;
        return true;
    }
    if (!FcInit()) return false;
    FcPattern* pattern = FcPatternCreate();
    // Families are tried in the order added: the alias first, then the fixed-pitch fallback. The
    // language steers the match towards faces with Cyrillic letters.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyFor(face)));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FallbackFamily));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
    int clamped = weight < 1 ? 1 : (weight > 1000 ? 1000 : weight);
    // Fontconfig has a weight scale of its own: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(clamped));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must precede the match: they apply the configured rules and fill in the
    // properties left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to match, so it is copied before match is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
            out.embolden = embolden != FcFalse;
        // The match may be upright although italic was asked for; only then is the slant imitated.
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
            out.oblique = italic && slant == FC_SLANT_ROMAN;
        resolved[key] = out;
    }
    FcPatternDestroy(match);
    return ok;
}

FT_Face openFace(const ResolvedFace& r) {
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
    std::string key = r.file + "#" + std::to_string(r.index);
    auto found = openFaces.find(key);
    if (found != openFaces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, r.file.c_str(), r.index, &face) != 0) return nullptr;
    // Characters are looked up by code point, which needs the Unicode character map.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    openFaces[key] = face;
    return face;
}

// Unicode code point of a CP1251 byte.
std::uint32_t codePointOf(unsigned char code) {
    // Decodes UTF-8 of one to three bytes. Byte 0xC0 is "А", in UTF-8 D0 90: 0x10 << 6 | 0x10
    // gives 0x410. Longer sequences give 0.
    const unsigned char* u = reinterpret_cast<const unsigned char*>(cp1251ToUtf8(code));
    if (u[0] < 0x80) return u[0];
    if ((u[0] & 0xE0) == 0xC0) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
    if ((u[0] & 0xF0) == 0xE0)
        return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
    return 0;
}

}  // namespace

// One rendered code. A code that was not rendered keeps its zeros: it draws nothing and takes no
// room.
struct Glyph {
    int width = 0, rows = 0;  // bitmap size in pixels
    int left = 0, top = 0;    // bitmap's left edge and top row from the pen position
    int advance = 0;
    std::vector<unsigned char> bits;  // rows from the bottom, (width + 7) / 8 bytes each
};

// Holds copies of the bitmaps, indexed by CP1251 byte, so it does not depend on the FreeType face
// once built.
struct GlyphSet {
    std::string file;
    int averageWidth = 0;
    Glyph glyphs[256];
};

GlyphSet* openGlyphs(int height, const char* face, int weight, bool italic) {
    if (height <= 0) return nullptr;
    ResolvedFace r;
    if (!resolveFace(face ? face : DefaultFace, weight, italic, r)) return nullptr;
    FT_Face ft = openFace(r);
    if (!ft) return nullptr;

    // The height is the cell, ascent plus descent as the face's Windows metrics give them.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // Without usable Windows metrics the face's own ascender and descender serve; the descender is
    // normally negative, so subtracting it adds its depth.
    double cell = os2 && os2->usWinAscent + os2->usWinDescent > 0
                      ? static_cast<double>(os2->usWinAscent + os2->usWinDescent)
                      : static_cast<double>(ft->ascender - ft->descender);
    if (cell <= 0) cell = ft->units_per_EM;
    // Scales the em so that the cell, not the em, fills the height. With 2048 units per em, a cell
    // of 2320 and height 20, em is about 17.66 pixels.
    double em = height * static_cast<double>(ft->units_per_EM) / cell;
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 17.66 becomes 1130.
    if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
        return nullptr;

    auto* set = new GlyphSet;
    set->file = r.file;
    // Codes below 32 stay blank with no advance, so control bytes are invisible and add nothing to
    // a width.
    for (int code = 32; code < 256; ++code) {
        std::uint32_t cp = codePointOf(static_cast<unsigned char>(code));
        // A character the face lacks gives index 0, the face's missing-glyph shape.
        FT_UInt index = FT_Get_Char_Index(ft, cp);
        if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) continue;
        FT_GlyphSlot slot = ft->glyph;
        // Slanting works on the outline, so it must come before rendering turns the outline into a
        // bitmap.
        if (r.oblique && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
        if (r.embolden) FT_GlyphSlot_Embolden(slot);
        // A glyph loaded from a bitmap embedded in the face needs no rendering.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            continue;
        Glyph& g = set->glyphs[code];
        // The advance is in 1/64 pixel, and adding 32 rounds it: 544, or 8.5 pixels, gives 9. It
        // is stored before the test for an empty bitmap, so a space keeps its width.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_MONO || b.width == 0 || b.rows == 0) continue;
        g.width = static_cast<int>(b.width);
        g.rows = static_cast<int>(b.rows);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        int rowBytes = (g.width + 7) / 8;
        g.bits.assign(static_cast<std::size_t>(rowBytes) * g.rows, 0);
        // FreeType's rows run from the top, GL bitmaps from the bottom.
        for (int row = 0; row < g.rows; ++row) {
            // Source rows are pitch bytes apart, which can exceed rowBytes; the copy packs them
            // without padding. Of 12 rows, row 0 goes to place 11.
            const unsigned char* src = b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch;
            std::memcpy(&g.bits[static_cast<std::size_t>(g.rows - 1 - row) * rowBytes], src,
                        static_cast<std::size_t>(rowBytes));
        }
    }
    // In a fixed-pitch face one letter's advance speaks for the rest, so text lines up with the
    // columns.
    if (FT_IS_FIXED_WIDTH(ft)) {
        set->averageWidth = set->glyphs['x'].advance;
    } else if (os2 && os2->xAvgCharWidth > 0) {
        // The face's average is in font units and is scaled like the glyphs.
        set->averageWidth = static_cast<int>(
            std::lround(os2->xAvgCharWidth * em / static_cast<double>(ft->units_per_EM)));
    } else {
        set->averageWidth = set->glyphs['x'].advance;
    }
    // A zero width would put all columns at the same place.
    if (set->averageWidth <= 0) set->averageWidth = 1;
    return set;
}

void closeGlyphs(GlyphSet* glyphs) {
    delete glyphs;
}

int averageCharWidth(const GlyphSet* glyphs) {
    return glyphs ? glyphs->averageWidth : 0;
}

int glyphAdvance(const GlyphSet* glyphs, unsigned char code) {
    return glyphs ? glyphs->glyphs[code].advance : 0;
}

const char* glyphFile(const GlyphSet* glyphs) {
    // The pointer is good only while the glyph set exists.
    return glyphs ? glyphs->file.c_str() : "";
}

bool fillGlyphLists(const GlyphSet* glyphs, unsigned listBase) {
    // Clears errors left by earlier calls, so that the result speaks only of this run.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The unpack settings are client state, restored at the end. GL reads the bitmaps while
    // compiling, so the lists do not need the glyph set afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed to whole bytes, while GL by default expects them to start at multiples of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // The leftmost pixel is the high bit of a byte, as FreeType writes it.
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (unsigned code = 0; code < 256; ++code) {
        glNewList(listBase + code, GL_COMPILE);
        if (glyphs) {
            const Glyph& g = glyphs->glyphs[code];
            // The origin is measured from the bitmap's lower left corner. With 12 rows and top 9
            // it is 3 rows up, so the glyph reaches 3 pixels below the baseline. A blank code only
            // moves by its advance.
            glBitmap(g.width, g.rows, static_cast<GLfloat>(-g.left),
                     static_cast<GLfloat>(g.rows - g.top), static_cast<GLfloat>(g.advance), 0,
                     g.bits.empty() ? nullptr : g.bits.data());
        }
        glEndList();
    }
    glPopClientAttrib();
    return glGetError() == GL_NO_ERROR;
}

}  // namespace zarnia
