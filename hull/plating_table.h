// The plating as the hydrostatic pass walks it: every vertex once, the triangles by index with
// their whole-triangle values, and the walk cut into chunks. Made with the hull's geometry when a
// hull is read, never changed after, so that copies of a hull share it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/vector.h"

namespace zarnia {

struct HullGeometry;

// The walk is cut into this many chunks (fewer for a hull of few strips), whatever the threads.
constexpr int PassChunks = 8;

// Every vertex the walk meets is listed once, in hull axes: first the points of the stern and the
// stem outline (as the closing triangles take them, and mirrored), then frame by frame the
// starboard points, their port images and, where a strip entry names no point, the origin. The
// triangles keep the walk's order (stern closing, stem closing, then strip by strip the starboard
// and the port side) and refer to the vertices by index. The walk is cut into a fixed number of
// chunks of whole strips, each with the contiguous run of vertices it uses: the chunks are the
// same whatever the number of threads, and their sums are added in chunk order, so the results do
// not depend on it.
struct PlatingTable {
    std::vector<Point> local;
    // The starboard vertex whose sea values a port vertex of the centre plane shares, else −1.
    std::vector<int> twin;
    struct Triangle {
        int a, b, c;         // vertices in the order the triangle is classified
        bool inCentrePlane;  // all three y = 0: closes nothing
        // Of the whole triangle, from the hull-axes positions as integrateTriangle takes them:
        double area;    // |N|
        double volume;  // f, signed volume of the tetrahedron from the origin
        Point moment;   // f·0.75·q, its first moment
    };
    std::vector<Triangle> triangles;
    // Chunk k walks its triangles and, before that, finds its vertices: from its first vertex up
    // to the next chunk's (whole frames, so a port image follows its twin in the same chunk).
    // Its triangles use these and the next chunk's first frame, up to endSharedVertex.
    struct Chunk {
        int firstTriangle = 0, endTriangle = 0, firstVertex = 0, endVertex = 0;
        int endSharedVertex = 0;
    };
    std::vector<Chunk> chunks;
};

// The table of the geometry's outlines, frames and plating strips.
std::shared_ptr<const PlatingTable> makePlatingTable(const HullGeometry& geometry);

}  // namespace zarnia
