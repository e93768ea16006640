// The hull file (.vsl): choosing it, reading it, and the built-in sample hull.
//
// Grammar, in order, with comment lines (";" or "//" at the very start) and blank lines anywhere:
// the title line (byte 0x1E, the name between "<" and ">"); N and the midship number; L, B, T and
// an optional origin height; the stern profile (n, then n pairs z x); the stern width (n, z y);
// N frame lines (n, x, then n pairs z y); the stem width (n, z y); the stem profile (n, z x).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "hull/hull.h"

namespace zarnia {

// Limits on counts: no real hull comes near them, and a file that exceeds them is refused
// instead of exhausting memory (the total over all lines is MaxHullPoints).
constexpr int MaxFrames = 10000;
constexpr long MaxPointsPerLine = 100000;

// The default hull file, in the working directory.
constexpr const char* DefaultHullFile = "Zarnia.vsl";

// Chooses and reads a hull file and rebuilds all hull geometry. name is a path, or a text
// beginning with "*" to ask the file dialog at once; draughtOverride 0 keeps the file's draught.
// When nothing can be opened, "Zarnia.vsl" is read, and written from the sample hull first when
// it does not exist. On failure gives the reason to why when asked (empty when the file could not
// be opened at all) and returns false; hull.hullPath names the file tried.
bool readHull(HullGeometry& hull, const std::string& name, double draughtOverride,
              std::string* why = nullptr);

// Reads an open hull file from its title line on into the hull's raw lists (frames and outlines in
// file coordinates, the width tables into sternWidth and stemWidth), without building the geometry.
// False when the title line lacks its 0x1E or a count is out of range (why then says which).
bool parseHull(HullGeometry& hull, std::FILE* file, double draughtOverride, PointList& sternWidth,
               PointList& stemWidth, std::string& why);

// Reads a hull from .vsl text in memory (no file is chosen or written) and builds its geometry.
// False when the text is refused; why then says which count was out of range, if one was.
bool readHullText(HullGeometry& hull, std::string_view text, double draughtOverride = 0,
                  std::string* why = nullptr);

// The next line that is neither blank nor a comment, trimmed at the right; at the end of the
// file the last line read, which is then empty. Valid until the next line is read.
const char* nextDataLine(std::FILE* file);

}  // namespace zarnia
