#include "hull/plating_table.h"

#include <algorithm>

#include "hull/hull.h"

namespace zarnia {

namespace {
constexpr std::uint32_t AftBit = ShellStrip::AftBit;
}

std::shared_ptr<const PlatingTable> makePlatingTable(const HullGeometry& h) {
    auto t = std::make_shared<PlatingTable>();
    auto addVertex = [&](const Point& p, int twin) {
        t->local.push_back(p);
        t->twin.push_back(twin);
        return static_cast<int>(t->local.size()) - 1;
    };
    auto addTriangle = [&](int a, int b, int c) {
        const Point &pa = t->local[static_cast<std::size_t>(a)],
                    &pb = t->local[static_cast<std::size_t>(b)],
                    &pc = t->local[static_cast<std::size_t>(c)];
        PlatingTable::Triangle tri{a, b, c, pa.y == 0 && pb.y == 0 && pc.y == 0, 0, 0, {}};
        // The same expressions as integrateTriangle, so that the values are the same to the bit.
        Point N = cross(pa - pc, pb - pc) / 2;
        tri.area = norm(N);
        Point q = (pa + pb + pc) / 3;
        tri.volume = dot(pc, N) / 3;
        tri.moment = tri.volume * 0.75 * q;
        t->triangles.push_back(tri);
    };

    // The closing triangles between the starboard and port sides of each outline: vertex 2i is
    // point i as the closing takes it (y negated on the stem), 2i + 1 its mirror image. Every
    // triangle of the walk is taken in the order that makes its normal point out of the hull, so
    // that the volume, the waterplane and the pressure sums come out with their physical signs.
    for (int outline = 0; outline < 2; ++outline) {
        const PointList& l = outline == 0 ? h.sternContour : h.stemContour;
        int base = static_cast<int>(t->local.size());
        for (int i = 0; i < l.count(); ++i) {
            Point p = l[i];
            if (outline == 1) p.y = -p.y;
            addVertex(p, -1);
            addVertex(mirror(p), -1);
        }
        for (int i = 1; i < l.count(); ++i) {
            int U = base + 2 * (i - 1), W = base + 2 * i;
            if (t->local[static_cast<std::size_t>(U)].y != 0) addTriangle(W + 1, U, U + 1);
            if (t->local[static_cast<std::size_t>(W)].y != 0) addTriangle(W + 1, W, U);
        }
    }
    int closingTriangles = static_cast<int>(t->triangles.size());

    // A block of vertices per frame (and per strip, for a strip without its frames).
    const int strips = static_cast<int>(h.shell.size());
    const int blocks = std::max(static_cast<int>(h.frames.size()), strips + 1);
    std::vector<int> blockStart(static_cast<std::size_t>(blocks) + 1);
    std::vector<int> originOf(static_cast<std::size_t>(blocks), -1);
    std::vector<int> stripTriangles(static_cast<std::size_t>(strips) + 1, closingTriangles);
    auto entryPoint = [&](int s, std::uint32_t entry, int& frame, int& index) {
        frame = entry & AftBit ? s : s + 1;
        index = static_cast<int>(entry & ~AftBit);
        return static_cast<std::size_t>(frame) < h.frames.size() &&
               index < h.frames[static_cast<std::size_t>(frame)].count();
    };
    for (int j = 0; j < blocks; ++j) {
        blockStart[static_cast<std::size_t>(j)] = static_cast<int>(t->local.size());
        if (static_cast<std::size_t>(j) < h.frames.size()) {
            const PointList& f = h.frames[static_cast<std::size_t>(j)];
            int first = static_cast<int>(t->local.size());
            for (int i = 0; i < f.count(); ++i) addVertex(f[i], -1);
            // A point of the centre plane is its own mirror image: it shares the sea values.
            for (int i = 0; i < f.count(); ++i) addVertex(mirror(f[i]), f[i].y == 0 ? first + i : -1);
        }
        // The origin, for the entries of strip j that name no point (as stripVertex gives it).
        if (j < strips) {
            const ShellStrip& s = h.shell[static_cast<std::size_t>(j)];
            int frame, index;
            for (int l = 1; l <= s.count() && originOf[static_cast<std::size_t>(j)] < 0; ++l)
                if (!entryPoint(j, s.entry(l), frame, index))
                    originOf[static_cast<std::size_t>(j)] = addVertex(Point{}, -1);
        }
    }
    blockStart[static_cast<std::size_t>(blocks)] = static_cast<int>(t->local.size());

    // The strips, starboard then port: entry l = 3 … n makes a triangle with the present aft
    // and fore vertices and then replaces the one of its own frame.
    for (int s = 0; s < strips; ++s) {
        const ShellStrip& strip = h.shell[static_cast<std::size_t>(s)];
        int n = strip.count();
        if (n > 2) {
            auto vertexOf = [&](int l, bool port) {
                int frame, index;
                if (!entryPoint(s, strip.entry(l), frame, index))
                    return originOf[static_cast<std::size_t>(s)];
                int count = h.frames[static_cast<std::size_t>(frame)].count();
                return blockStart[static_cast<std::size_t>(frame)] + index + (port ? count : 0);
            };
            for (bool port : {false, true}) {
                int aft = vertexOf(1, port), fore = vertexOf(2, port);
                for (int l = 3; l <= n; ++l) {
                    int v = vertexOf(l, port);
                    if (!port)
                        addTriangle(v, fore, aft);
                    else
                        addTriangle(v, aft, fore);
                    (strip.entry(l) & AftBit ? aft : fore) = v;
                }
            }
        }
        stripTriangles[static_cast<std::size_t>(s) + 1] = static_cast<int>(t->triangles.size());
    }

    // Chunks of whole strips with about equal numbers of triangles; the closings go with the
    // first. Strip s uses the blocks of frames s and s + 1.
    int total = static_cast<int>(t->triangles.size());
    int chunks = std::clamp(strips, 1, PassChunks);
    int s = 0;
    for (int k = 0; k < chunks; ++k) {
        PlatingTable::Chunk c;
        c.firstTriangle = k == 0 ? 0 : stripTriangles[static_cast<std::size_t>(s)];
        c.firstVertex = k == 0 ? 0 : blockStart[static_cast<std::size_t>(s)];
        long long goal = static_cast<long long>(total) * (k + 1) / chunks;
        if (k == chunks - 1)
            s = strips;
        else
            while (s < strips && stripTriangles[static_cast<std::size_t>(s) + 1] <= goal) ++s;
        c.endTriangle = stripTriangles[static_cast<std::size_t>(s)];
        c.endVertex = k == chunks - 1 ? static_cast<int>(t->local.size())
                                      : blockStart[static_cast<std::size_t>(s)];
        c.endSharedVertex = c.endVertex;
        for (int i = c.firstTriangle; i < c.endTriangle; ++i) {
            const PlatingTable::Triangle& T = t->triangles[static_cast<std::size_t>(i)];
            c.endSharedVertex = std::max({c.endSharedVertex, T.a + 1, T.b + 1, T.c + 1});
        }
        t->chunks.push_back(c);
    }
    return t;
}

}  // namespace zarnia
