// The hull's plating: a strip of triangles between every two neighbouring frames, built from the
// frames and outlines after a hull file is read.
#pragma once

#include <cstdint>
#include <vector>

namespace zarnia {

struct Hull;
class PointList;

// Triangulation between frames[k] (aft) and frames[k+1] (fore): element 0 holds the number n of
// entries, elements 1 … n the entries. Bit 31 set: a point of the aft frame; clear: of the fore
// frame; bits 0…30 the point's index in its frame.
struct ShellStrip {
    std::vector<std::uint32_t> data{0};
};

// Turns the raw lists of a freshly read hull into its working geometry: outlines, end frames,
// origin, waterline vertices, outline runs, centre-line closing and the plating. The width lists
// are the stern and stem half-breadth tables as read, (0, y, z) points.
void buildHullGeometry(Hull& hull, PointList& sternWidth, PointList& stemWidth);

}  // namespace zarnia
