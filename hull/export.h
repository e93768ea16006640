// Export of the hull geometry to CAD formats: a Wavefront OBJ mesh of both sides, a DesignCAD 2D
// drawing (body plan and centre-plane contours) and a DesignCAD 3D drawing with or without the
// plating. All writers read the hull in hull coordinates (x forward, y to starboard, z up from the
// design waterline; metres); the hull's position in the sea is not used.
//
// The OBJ file is UTF-8; the DesignCAD files are in the Windows-1251 code page, as their header
// line states. Every file ends with a three-line trailer: the hull file's name, the date and the
// time of day of the export.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "geometry/vector.h"

namespace zarnia {

struct Hull;

// The export menu's choices.
enum ExportChoice : int {
    ExportObj = 1,         // Wavefront OBJ mesh of the whole hull
    ExportDc2 = 2,         // DesignCAD 2D: body plan and contours
    ExportDc3 = 3,         // DesignCAD 3D: frames and contours as polylines
    ExportDc3Plating = 4,  // DesignCAD 3D with the plating as triangles
};

// Title and items of the export menu, in the order of the choices 1 … 4.
extern const char* const ExportMenuTitle;
extern const char* const ExportMenuItems[4];

// File extension of a choice ("obj", "dc2", "dc3"); null for any other value.
const char* exportExtension(int choice);

// The file a choice writes beside the hull file: its name with the choice's extension, and for
// the 3D drawing with its plating "-plating" before it ("ship.vsl" gives "ship.dc3" and
// "ship-plating.dc3"), so that the two 3D drawings do not replace each other. Empty for a choice
// out of range.
std::string exportFilePath(const std::string& hullPath, int choice);

// The whole file of a choice as bytes, as exportHull writes it; outputPath gives the DesignCAD
// header its file name. Empty for a choice out of range. Reads the clock for the trailer.
std::string exportText(const Hull& hull, int choice, const std::string& outputPath);

// Writes the file of a choice next to the hull file (exportFilePath), replacing one of that name;
// hullPath takes the choice's extension (and keeps it until the next read of the hull), and
// written, when given, the file's path. The file is written
// under a temporary name and renamed when complete, so a failed export leaves no partial file.
// Returns false, and writes nothing, for a choice out of range or a file that cannot be written;
// why, when given, then receives the reason (the system's words for a failed write).
bool exportHull(Hull& hull, int choice, std::string* why = nullptr,
                std::string* written = nullptr);

// A vertex of the plating as the OBJ writer numbers it: the point of entry |k| of strip s (port
// mirror for k < 0), the frame it belongs to, and its number within that frame's vertex block
// (2i + 1 for the starboard copy of point i, 2i + 2 for the port copy). An entry that does not
// exist gives the point (0, 0, 0), frame −1 and number 0.
struct ExportedVertex {
    Point point;
    int frame = -1;
    int number = 0;
};
ExportedVertex exportVertex(const Hull& hull, int s, int k);

// ---- The material library the OBJ file refers to ---------------------------------------------

// Its name, as the OBJ file's "mtllib" line gives it.
constexpr const char* MaterialLibraryName = "Zarnia.mtl";

// The text of data/Zarnia.mtl, embedded at build time: the materials "green" (the plating at and
// below the waterline) and "gray" (above it).
extern const unsigned char MaterialLibraryBytes[];  // terminated by a zero byte
extern const std::size_t MaterialLibrarySize;       // without the terminator
inline std::string_view materialLibraryText() {
    return {reinterpret_cast<const char*>(MaterialLibraryBytes), MaterialLibrarySize};
}

// What placeMaterialLibrary did.
enum class MaterialLibraryResult { Written, AlreadyThere, Failed };

// Puts the material library into the folder of the OBJ file at objPath unless a file of its name
// is there already (which is never overwritten); mtlPath receives its path, why the reason of a
// failure. A library that could not be written whole is removed.
MaterialLibraryResult placeMaterialLibrary(const std::string& objPath, std::string& mtlPath,
                                           std::string* why = nullptr);

// The files of the hull window's export: the file of a choice as exportHull writes it and,
// beside an OBJ file, the material library unless one is there already. Returns the line that
// tells the user what was written and where, at most width characters (a long path loses its
// beginning); empty when the model's file could not be written, and why then gets the reason.
std::string exportHullFiles(Hull& hull, int choice, int width, std::string* why = nullptr);

}  // namespace zarnia
