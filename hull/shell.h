// The hull's plating: a strip of triangles between every two neighbouring frames, built from the
// frames and outlines after a hull file is read.
//
// The steps run in this order on every read (buildHullGeometry): the stern and stem outlines from
// their profile and width tables, the two end frames, the origin and the waterline vertices, the
// outline runs lodged into the frames, the closing of every frame to the centre plane, and the
// strips. Only the starboard half (y ≥ 0) is stored; the port half is its mirror image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/vector.h"

namespace zarnia {

struct HullGeometry;
class PointList;

// Triangulation between frames[k] (aft) and frames[k+1] (fore): element 0 holds the number n of
// entries, elements 1 … n the entries. Bit 31 set: a point of the aft frame; clear: of the fore
// frame; bits 0…30 the point's index in its frame.
//
// Entry 1 is the starting aft point and entry 2 the starting fore point; every further entry makes
// one triangle with the current aft and fore points and then becomes the current point of its own
// frame. A strip of n entries thus holds n − 2 triangles.
struct ShellStrip {
    std::vector<std::uint32_t> data{0};

    // Marks an entry as a point of the aft frame.
    static constexpr std::uint32_t AftBit = 0x80000000u;
    // Storage grows by this many entries when it is full.
    static constexpr std::size_t Growth = 120;

    int count() const {
        return data.empty() ? 0 : static_cast<int>(std::min<std::size_t>(data[0], data.size() - 1));
    }
    // Entry l (1 … count).
    std::uint32_t entry(int l) const { return data[static_cast<std::size_t>(l)]; }
    void clear() { data.assign(1, 0); }
    void append(std::uint32_t entry);
    void appendAft(int index) { append(AftBit | static_cast<std::uint32_t>(index)); }
    void appendFore(int index) { append(static_cast<std::uint32_t>(index)); }
};

// The most points a hull file may hold, all its lines together. The largest real hull files hold
// some hundred thousand points.
constexpr long MaxHullPoints = 2000000;
// The most points one outline may add while the hull is built: profile points joined to its width
// table, and its points lodged into the frames between whose stations they lie. A real outline adds
// tens.
constexpr long MaxAddedPoints = 100000;

// Below this height a point lies on the waterline plane z = 0 (m).
constexpr double WaterlineTolerance = 0.00001;

// Turns the raw lists of a freshly read hull into its working geometry: outlines, end frames,
// origin, waterline vertices, outline runs, centre-line closing and the plating. The width lists
// are the stern and stem half-breadth tables as read, (0, y, z) points.
// False, with why when given, for a hull whose building would exceed MaxAddedPoints (or an outline
// that winds across the frames' stations beyond any real hull).
bool buildHullGeometry(HullGeometry& hull, PointList& sternWidth, PointList& stemWidth,
                       std::string* why = nullptr);

// Merges a centre-plane profile ((x, 0, z) points) with a half-breadth table ((0, y, z) points)
// into an outline that replaces the profile. isStern picks the aftmost of several profile crossings
// at a height, otherwise the foremost; stationX is the abscissa of the outline's nearest frame,
// used when the profile is empty. An empty width table leaves the profile as it is. The width
// table is used up as working storage.
// False, with why when given, when more points would join than MaxAddedPoints.
bool mergeContour(PointList& profile, PointList& width, bool isStern, double stationX,
                  std::string* why = nullptr);

// Moves a list to hull coordinates (subtracts origin) and makes the waterline explicit: heights
// below WaterlineTolerance become 0, and a point on z = 0 is inserted wherever two neighbours lie
// on opposite sides of it. An outline gets the crossing of the straight segment; a frame gets a
// point at its successor's abscissa, and none between two centre-plane points.
void splitAtWaterline(PointList& list, const Point& origin, bool isOutline);

// Lodges the runs of outline points that lie between two neighbouring file frames into one of
// them: stem runs into the fore frame of the pair, stern runs into the aft frame.
// False, with why when given, when the runs would exceed MaxAddedPoints or the lodging work bound.
bool lodgeContourRuns(HullGeometry& hull, std::string* why = nullptr);

// Gives every non-empty frame a first and a last point on the centre plane (y = 0).
void closeToCentreline(HullGeometry& hull);

// Builds the N + 1 strips of plating between the frames.
void buildShell(HullGeometry& hull);

// Linear interpolation of v at t between (ta, va) and (tb, vb); va at ta, vb at tb, the mean when
// ta = tb.
double interpolate(double t, double ta, double tb, double va, double vb);

// v on the grid of 0.00001: v·100000 rounded to the nearest integer (halves away from zero),
// times 0.00001. Never negative zero.
double snapMicro(double v);

// Vertex of entry |k| of strip s in hull coordinates: the starboard point for k > 0, its port
// mirror (y negated) for k < 0. A strip that does not exist, an entry out of range, or an entry
// that names no point of its frame gives (0, 0, 0).
Point stripVertex(const HullGeometry& hull, int s, int k);

}  // namespace zarnia
