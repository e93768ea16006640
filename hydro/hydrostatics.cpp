#include "hydro/hydrostatics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "console/work_team.h"
#include "hull/shell.h"
#include "hydro/motion.h"
#include "hydro/strip_theory.h"
#include "sea/field.h"

namespace zarnia {

const char* const HydroModelNames[HydroModelCount] = {
    "Кинематика качки в 4-х точках на склонах волн",
    "Объёмная плавучесть переменного водоизмещения",
    "Давление смоченных элементов бортовой обшивки",
    "Давление на встречном потоке без морских волн",
    "Давление с волновыми и ходовыми потоками воды",
    "Присоединённые массы и волновое демпфирование",
};

// The plating as the pass walks it, made once from the hull's geometry.
//
// Every vertex the walk meets is listed once, in hull axes: first the points of the stern and the
// stem outline (as the closing triangles take them, and mirrored), then frame by frame the
// starboard points, their port images and, where a strip entry names no point, the origin. The
// triangles keep the walk's order (stern closing, stem closing, then strip by strip the starboard
// and the port side) and refer to the vertices by index. The walk is cut into a fixed number of
// chunks of whole strips, each with the contiguous run of vertices it uses: the chunks are the
// same whatever the number of threads, and their sums are added in chunk order, so the results do
// not depend on it.
struct ShellTable {
    // The geometry the table was made from: the outlines and frames, then the strips' data.
    std::vector<int> sizes;
    std::vector<Point> points;
    std::vector<std::uint32_t> strips;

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
    struct Chunk {
        int firstTriangle = 0, endTriangle = 0, firstVertex = 0, endVertex = 0;
    };
    std::vector<Chunk> chunks;
};

namespace {

constexpr double MinArea = 1e-5;                         // m²: smaller triangles are ignored
constexpr double HalfPerGravity = 0.050965282449595334;  // 1/(2g), s²/m
constexpr std::uint32_t AftBit = ShellStrip::AftBit;
// The walk is cut into this many chunks (fewer for a hull of few strips), whatever the threads.
constexpr int PassChunks = 8;

// ---- The table and its geometry -------------------------------------------------------------

template <class T>
bool sameBytes(const T* a, const T* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n * sizeof(T)) == 0;
}

// Whether the table was made from the hull's present outlines, frames and strips.
bool madeFrom(const ShellTable& t, const Hull& h) {
    std::size_t lists = 2 + h.frames.size();
    if (t.sizes.size() != lists + h.shell.size()) return false;
    const PointList* outlines[2] = {&h.sternContour, &h.stemContour};
    std::size_t list = 0, at = 0;
    auto samePoints = [&](const PointList& l) {
        std::size_t n = static_cast<std::size_t>(l.count());
        if (static_cast<std::size_t>(t.sizes[list++]) != n || at + n > t.points.size()) return false;
        bool same = n == 0 || sameBytes(&*l.begin(), &t.points[at], n);
        at += n;
        return same;
    };
    for (const PointList* l : outlines)
        if (!samePoints(*l)) return false;
    for (const PointList& f : h.frames)
        if (!samePoints(f)) return false;
    at = 0;
    for (const ShellStrip& s : h.shell) {
        std::size_t n = s.data.size();
        if (static_cast<std::size_t>(t.sizes[list++]) != n || at + n > t.strips.size()) return false;
        if (!sameBytes(s.data.data(), &t.strips[at], n)) return false;
        at += n;
    }
    return true;
}

std::shared_ptr<const ShellTable> makeShellTable(const Hull& h) {
    auto t = std::make_shared<ShellTable>();
    // The geometry, to tell later whether it is still the hull's.
    for (const PointList* l : {&h.sternContour, &h.stemContour}) {
        t->sizes.push_back(l->count());
        t->points.insert(t->points.end(), l->begin(), l->end());
    }
    for (const PointList& f : h.frames) {
        t->sizes.push_back(f.count());
        t->points.insert(t->points.end(), f.begin(), f.end());
    }
    for (const ShellStrip& s : h.shell) {
        t->sizes.push_back(static_cast<int>(s.data.size()));
        t->strips.insert(t->strips.end(), s.data.begin(), s.data.end());
    }

    auto addVertex = [&](const Point& p, int twin) {
        t->local.push_back(p);
        t->twin.push_back(twin);
        return static_cast<int>(t->local.size()) - 1;
    };
    auto addTriangle = [&](int a, int b, int c) {
        const Point &pa = t->local[static_cast<std::size_t>(a)],
                    &pb = t->local[static_cast<std::size_t>(b)],
                    &pc = t->local[static_cast<std::size_t>(c)];
        ShellTable::Triangle tri{a, b, c, pa.y == 0 && pb.y == 0 && pc.y == 0, 0, 0, {}};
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
        ShellTable::Chunk c;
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
        t->chunks.push_back(c);
    }
    return t;
}

// The sums a chunk of the walk adds up (per ρ·g), added to the hull's in chunk order.
struct Sums {
    double volume = 0, wettedArea = 0, waterplaneArea = 0;
    Point C, vF, vW, vS, vR;
    Matrix mW, inMass;

    void addTo(Hull& h) const {
        h.volume += volume;
        h.wettedArea += wettedArea;
        h.waterplaneArea += waterplaneArea;
        h.C += C;
        h.vF += vF;
        h.vW += vW;
        h.vS += vS;
        h.vR += vR;
        h.mW += mW;
        h.inMass += inMass;
    }
};

// One chunk of a pass over the shell (or the waterplane fan): the hull, the sea, what the pass is
// doing, and where the chunk's findings go.
struct Pass {
    const Hull& hull;
    const Field& field;
    HydroVisitor* visitor;  // drawing pass when set
    bool initial;           // the first pass of a ship just placed
    Sums& sums;
    PassWork& work;         // the vertices' sea positions, levels and immersions
    PassScratch& scratch;   // this chunk's waterline pieces
    bool dry = false;  // second sweep of a drawing pass
    int triangleClass = 0;
    int halfSign = 1;
    // The strip-theory model's decay of the wave pressure with depth, from the sea's trains.
    double decayWaveNumber = hull.hydroModel == StripTheoryModel ? pressureDecayWaveNumber(field) : 0;

    ShellVertex vertex(const Point& p) const { return shellVertex(hull, field, p); }

    // Appends one oriented segment (normal, then its ends, running one way round the waterline);
    // the sea levels of the ends are kept beside it for the waterplane fan.
    void addWaterlineSegment(const Point& n, const ShellVertex& a, const ShellVertex& b) {
        // The dry sweep of a drawing pass meets every cut again; its segments are already there.
        if (dry) return;
        Point k = static_cast<const Matrix&>(hull) * cross(n, b.local - a.local);
        const ShellVertex& first = k.z < 0 ? b : a;
        const ShellVertex& second = k.z < 0 ? a : b;
        scratch.waterline.push_back(n);
        scratch.waterline.push_back(first.local);
        scratch.waterline.push_back(second.local);
        scratch.waterlineLevel.push_back(first.level);
        scratch.waterlineLevel.push_back(second.level);
    }
    void shellTriangle(const ShellVertex& a, const ShellVertex& b, const ShellVertex& c) {
        if (visitor) {
            bool wanted = dry ? triangleClass > 0 : triangleClass <= 0;
            if (wanted) visitor->triangle(triangleClass, halfSign, a, b, c);
        } else {
            integrateTriangle(a, b, c);
        }
    }

    void classifyTriangle(const ShellVertex& a, const ShellVertex& b, const ShellVertex& c) {
        // A triangle in the centre plane closes nothing.
        if (a.local.y == 0 && b.local.y == 0 && c.local.y == 0) return;
        halfSign = a.local.z + b.local.z + c.local.z >= 0 ? 1 : -1;
        const ShellVertex* v[3] = {&a, &b, &c};
        double e[3];
        int sign[3];  // of the immersion: +1 under water, −1 above, 0 on the surface (or NaN)
        int onSurface = 0, wet = 0, dryCount = 0;
        for (int i = 0; i < 3; ++i) {
            e[i] = v[i]->level - v[i]->sea.z;  // immersion, positive under water
            sign[i] = (e[i] > 0) - (e[i] < 0);
            onSurface += e[i] == 0;
            wet += sign[i] > 0;
            dryCount += sign[i] < 0;
        }
        if (onSurface >= 2) {
            // Two vertices on the surface: wetted when the third is under water, with the two
            // surface vertices as a waterline segment.
            if (wet == 1) {
                int w = e[0] > 0 ? 0 : e[1] > 0 ? 1 : 2;
                const ShellVertex& W = *v[w];
                const ShellVertex& X = *v[(w + 1) % 3];
                const ShellVertex& Y = *v[(w + 2) % 3];
                addWaterlineSegment(unit(cross(Y.local - W.local, W.local - X.local)), Y, X);
                triangleClass = WholeWetted;
            } else {
                triangleClass = WholeDry;
            }
            shellTriangle(a, b, c);
            return;
        }
        if (dryCount == 0 || wet == 0) {
            triangleClass = dryCount == 0 ? WholeWetted : WholeDry;
            shellTriangle(a, b, c);
            return;
        }
        // Mixed signs: cut at the lone vertex, the first whose immersion is strictly opposite to
        // one other vertex and opposite or zero to the remaining one. The signs are compared, not
        // multiplied: immersions can be so small (a computed sea at rest but for the rounding
        // noise that runs ahead of its front) that their product underflows to zero, and a cut at
        // a vertex that is not alone puts the waterline anywhere, or at infinity.
        auto lone = [&sign](int i) {
            int p = sign[i], q = sign[(i + 1) % 3], r = sign[(i + 2) % 3];
            return (p * q < 0 && p * r <= 0) || (p * r < 0 && p * q <= 0);
        };
        int i = lone(0) ? 0 : lone(1) ? 1 : 2;
        cutTriangle(*v[i], e[i], *v[(i + 1) % 3], e[(i + 1) % 3], *v[(i + 2) % 3], e[(i + 2) % 3]);
    }

    void cutTriangle(const ShellVertex& P, double eP, const ShellVertex& Q, double eQ,
                     const ShellVertex& R, double eR) {
        ShellVertex W1 = vertex(P.local + (eP / (eP - eQ)) * (Q.local - P.local));
        ShellVertex W2 = vertex(P.local + (eP / (eP - eR)) * (R.local - P.local));
        triangleClass = eP < 0 ? DryPiece : WettedPiece;
        // The segment's normal from the whole triangle: W1 − P and W2 − P are positive multiples
        // of Q − P and R − P, so the direction is the same, but a cut piece can be too small for
        // its own cross product (P's immersion near zero), and a zero normal loses the direction
        // in which the segment runs.
        if (W1.local != W2.local)
            addWaterlineSegment(unit(cross(R.local - P.local, P.local - Q.local)), W2, W1);
        shellTriangle(P, W1, W2);
        if (eQ == 0 && eR == 0) return;
        triangleClass = eP < 0 ? WettedPiece : DryPiece;
        if (eQ != 0 && eR != 0) {
            // The quadrilateral is split along the diagonal from its deeper (or higher) vertex.
            if (std::fabs(eR) >= std::fabs(eQ)) {
                shellTriangle(R, W2, W1);
                shellTriangle(R, W1, Q);
            } else {
                shellTriangle(Q, R, W2);
                shellTriangle(Q, W2, W1);
            }
        } else if (eR != 0) {
            shellTriangle(Q, R, W2);
        } else {
            shellTriangle(R, W1, Q);
        }
    }

    void integrateTriangle(const ShellVertex& A, const ShellVertex& B, const ShellVertex& Cv) {
        if (triangleClass > 0) return;
        const Point &a = A.local, &b = B.local, &c = Cv.local;
        Point N = cross(a - c, b - c) / 2;  // area vector, hull axes
        double area = norm(N);
        if (area < MinArea) return;
        Point q = (a + b + c) / 3;

        // Signed volume of the tetrahedron from the hull origin, and its first moment.
        double f = dot(c, N) / 3;
        sums.volume += f;
        sums.C += f * 0.75 * q;
        if (initial) addTetrahedronInertia(f, a, b, c);

        // The area vector in sea axes, where the pressures or the waterplane need it.
        if (triangleClass < 0 && hull.hydroModel < 2) {
            sums.wettedArea += area;
            return;
        }
        Point Ng = cross(A.sea - Cv.sea, B.sea - Cv.sea) / 2;
        if (triangleClass < 0) {
            wettedSurface(A, B, Cv, N, Ng, q, area);
        } else {
            waterplane(A, B, Cv, Ng, q, area);
        }
    }

    // Inertia of the tetrahedron (origin, a, b, c) of volume f about the origin, added to inMass.
    void addTetrahedronInertia(double f, const Point& a, const Point& b, const Point& c) {
        double k = f / 10;
        auto square = [&](double Point::*m) {
            double u = a.*m, v = b.*m, w = c.*m;
            return u * u + v * v + w * w + u * v + u * w + v * w;
        };
        auto product = [&](double Point::*m, double Point::*n) {
            double same = a.*m * a.*n + b.*m * b.*n + c.*m * c.*n;
            double mixed = a.*m * (b.*n + c.*n) + b.*m * (a.*n + c.*n) + c.*m * (a.*n + b.*n);
            return same + 0.5 * mixed;
        };
        double sxx = square(&Point::x), syy = square(&Point::y), szz = square(&Point::z);
        Matrix& I = sums.inMass;
        I.x.x += k * (syy + szz);
        I.y.y += k * (sxx + szz);
        I.z.z += k * (sxx + syy);
        double xy = -k * product(&Point::x, &Point::y);
        double xz = -k * product(&Point::x, &Point::z);
        double yz = -k * product(&Point::y, &Point::z);
        I.x.y += xy, I.y.x += xy;
        I.x.z += xz, I.z.x += xz;
        I.y.z += yz, I.z.y += yz;
    }

    void wettedSurface(const ShellVertex& A, const ShellVertex& B, const ShellVertex& Cv,
                       const Point& N, const Point& Ng, const Point& q, double area) {
        const Hull& h = hull;
        sums.wettedArea += area;
        if (h.hydroModel < 2) return;
        // Hydrostatic pressure at the centroid's depth F (negative under water).
        Point s = toGlobal(h, q);
        double F;
        if (initial) {
            F = s.z;
        } else {
            double level = seaLevel(field, s.x, s.y);
            // Strip theory: the wave's part of the pressure decays with depth (Smith).
            F = h.hydroModel == StripTheoryModel ? smithDepth(s.z, level, decayWaveNumber)
                                                 : s.z - level;
        }
        Point qp = q;
        if (F < -MinArea && area > MinArea) {
            // Centre of pressure: the centroid moved down the slope by the pressure gradient.
            Point slope = cross(Ez, Ng / area);
            double slopeSquared = dot(slope, slope);
            if (slopeSquared > 1e-5) {
                double dA = A.sea.z - A.level, dB = B.sea.z - B.level, dC = Cv.sea.z - Cv.level;
                double delta = (0.5 * dA * (dA - dB - dC) - (dA - F) * (dA - F) +
                                (dB * (dB + dC) + dC * dC) / 6) /
                               F / std::sqrt(slopeSquared);
                qp = toLocal(h, s - delta * unit(cross(slope, Ng)));
            }
        }
        sums.vS += F * N;
        sums.vR += F * cross(qp - h.gravityCentre, N);
        // The strip-theory model has its flow forces from the strips instead.
        if (initial || h.hydroModel <= 2 || h.hydroModel == StripTheoryModel) return;
        // Dynamic pressure of the flow past the element: the ship's own motion, less the waves'
        // orbital velocity in the last model.
        Point w = h.shipVelocity + cross(h.shipRotation, q - h.vD);
        if (h.hydroModel > 3 && field.seaModel() != 0) {
            Point particle = s, orbital;
            seaMotion(field, field.instant(h.position), particle, orbital);
            w -= orbital / static_cast<const Tensor&>(h);
        }
        Point t = N / area;
        double onward = dot(t, w);
        if (onward < 0 && h.Kv < 1) onward *= 1 + (1 - h.Kv) * dot(t, unit(w));
        Point across = cross(t, w);
        double sign = onward > 0 ? 1 : onward < 0 ? -1 : 0;
        double P = (dot(across, across) - sign * onward * onward - dot(w, w)) * HalfPerGravity;
        sums.vS += P * N;
        sums.vR += P * cross(q - h.vD, N);
    }

    void waterplane(const ShellVertex& A, const ShellVertex& B, const ShellVertex& Cv,
                    const Point& Ng, const Point& q, double area) {
        const Hull& h = hull;
        double z = dot(Ng, Ez);
        sums.waterplaneArea += z;
        sums.vF += z * q;
        sums.vW += Ng;
        if (h.hydroModel == 1) {
            // Force of the sea-level difference across the waterplane, horizontal in sea axes.
            double lambda = ((A.level + B.level) / 2 - Cv.level) / 2;
            Point push = lambda * Ng / area;
            push.z = 0;
            Point local = push / static_cast<const Tensor&>(h);
            sums.vS += local;
            sums.vR += cross(q - h.vD, local);
        }
        // Second moments of the fan triangle, from the waterline segment's ends.
        double w = z / 6;
        const Point &a = A.local, &b = B.local;
        sums.mW.x.x += w * (a.y * (a.y + b.y) + b.y * b.y);
        sums.mW.y.y += w * (a.x * (a.x + b.x) + b.x * b.x);
        double xy = w * (b.x * b.y + a.x * a.y + 0.5 * a.x * b.y + 0.5 * a.y * b.x);
        sums.mW.x.y += xy;
        sums.mW.y.x += xy;
    }


    // The sea positions, levels and immersions of the vertices first .. end − 1: one look-up per
    // vertex, the port images of centre-plane points sharing their starboard twin's (which lies
    // just before them, in the same frame).
    void findVertices(const ShellTable& t, int first, int end) {
        Point* sea = work.vertexSea.data();
        double* level = work.vertexLevel.data();
        double* immersion = work.vertexImmersion.data();
        const Point* local = t.local.data();
        const int* twin = t.twin.data();
        // The sea positions (from a copy of the ship's frame: the stores into the array could
        // otherwise be the hull's own axes, for all the compiler knows, and it would read them
        // again for every vertex), then the levels run by run of vertices that have no twin.
        const Base frame = hull;
        for (int v = first; v < end; ++v) sea[v] = toGlobal(frame, local[v]);
        for (int v = first; v < end;) {
            int run = v;
            while (run < end && twin[run] < 0) ++run;
            seaLevels(field, run - v, sea + v, level + v);
            for (v = run; v < end && twin[v] >= 0; ++v) {
                sea[v] = sea[twin[v]];
                level[v] = level[twin[v]];
            }
        }
        for (int v = first; v < end; ++v) immersion[v] = level[v] - sea[v].z;
    }

    // The chunk's triangles in the walk's order. Computing the plain sums, a triangle wholly
    // under water adds the volume, moment and area the table holds for it (what integrateTriangle
    // would compute from the same positions), and one wholly above adds nothing; the others, and
    // every triangle of a drawing pass or of richer sums, are classified and cut one by one.
    void walk(const ShellTable& t, const ShellTable::Chunk& c) {
        const bool plain = !visitor && !initial && hull.hydroModel < 2;
        const Point* sea = work.vertexSea.data();
        const double* level = work.vertexLevel.data();
        const double* e = work.vertexImmersion.data();
        const ShellTable::Triangle* triangles = t.triangles.data();
        for (int k = c.firstTriangle; k < c.endTriangle; ++k) {
            const ShellTable::Triangle& T = triangles[k];
            if (T.inCentrePlane) continue;
            if (plain) {
                double ea = e[T.a], eb = e[T.b], ec = e[T.c];
                if (ea > 0 && eb > 0 && ec > 0) {
                    if (T.area >= MinArea) {
                        sums.volume += T.volume;
                        sums.C += T.moment;
                        sums.wettedArea += T.area;
                    }
                    continue;
                }
                if (ea < 0 && eb < 0 && ec < 0) continue;
            }
            auto at = [&](int v) {
                return ShellVertex{t.local[static_cast<std::size_t>(v)], sea[v], level[v]};
            };
            classifyTriangle(at(T.a), at(T.b), at(T.c));
        }
    }

    // The fan's triangles on count segments (normal and ends, as addWaterlineSegment lists them)
    // and the centre; the ends keep the sea levels found when they were cut.
    void waterplaneFan(const Point* segments, const double* levels, int count,
                       const ShellVertex& centre) {
        triangleClass = WaterplaneTriangle;
        auto end = [&](int segment, int which) {
            const Point& p = segments[3 * segment + 1 + which];
            return ShellVertex{p, toGlobal(hull, p), levels[2 * segment + which]};
        };
        for (int m = 0; m < count; ++m) shellTriangle(end(m, 0), end(m, 1), centre);
    }
};

// The centre of the fan that closes the immersed volume at the surface: the waterline's centre,
// its segments weighted by their lengths.
ShellVertex fanCentre(const Hull& hull, const Field& field, const PointList& wl) {
    Point sum;
    double total = 0;
    for (int k = 0; k + 2 < wl.count(); k += 3) {
        double l = norm(wl[k + 2] - wl[k + 1]);
        sum += l * (wl[k + 1] + wl[k + 2]) / 2;
        total += l;
    }
    return shellVertex(hull, field, total > 1e-5 ? sum / total : sum);
}

// The pass's sums into the hull's values. False after the first pass of a ship that has no
// waterline (the values are then not usable).
bool finish(Hull& h, const Field& field, bool initial) {
    if (h.volume > h.peakVolume) h.peakVolume = h.volume;
    double V = h.volume, S = h.waterplaneArea;
    double V0 = h.initialVolume, S0 = h.initialWaterplaneArea;
    // No usable waterline: out of the water or sunk. In the initial pass there is nothing to fall
    // back on (and nothing afloat to divide by).
    bool lost = (S < S0 / 32 && V < V0 / 32) || (S == 0 && V > V0);
    if (initial && (lost || V <= 0 || S <= 0)) return false;
    if (lost) {
        h.vW = Ez;
        h.vF = h.initialVF;
        h.metacentre = h.initialMetacentre;
        h.mW = h.initialMW;
        h.C = V > V0 ? h.C / h.peakVolume : h.initialC;
    } else {
        h.C /= V;
        h.vF /= S;
        h.vW = unit(h.vW);
        h.mW -= pointInertia(h.vF) * S;
    }
    if (!initial) {
        const Matrix& axes = h;
        double zC = (axes * h.C).z;
        double zP = (axes * h.gravityCentre).z;
        h.metacentre.transverse = h.mW.x.x / V0 + zC;
        h.metacentre.longitudinal = h.mW.y.y / V0 + zC;
        h.metacentre.stability = h.metacentre.transverse - zP;
        return true;
    }
    // The initial pass fixes the reference values.
    h.initialVolume = V;
    h.initialWettedArea = h.wettedArea;
    h.initialWaterplaneArea = S;
    if (h.hydroModel > 1) h.C.x = -h.vR.y / V;  // longitudinal centre from the pressure moments
    h.initialC = h.C;
    h.metacentre.transverse = h.mW.x.x / V + h.C.z;
    h.metacentre.longitudinal = h.C.z + h.mW.y.y / V;
    h.metacentre.stability = h.metacentricHeight;
    h.initialMetacentre = h.metacentre;
    // The centre of gravity lies h under the transverse metacentre, above the centre of buoyancy
    // in plan: the moments are taken about it, so h sets the ship's stiffness in roll.
    h.gravityHeight = h.metacentre.transverse - h.metacentricHeight;
    h.gravityCentre = Point{h.C.x, h.C.y, h.gravityHeight};
    h.initialVF = h.vF;
    h.initialMW = h.mW;
    // The first samples of the motion histories.
    if (h.attitudes.empty()) h.attitudes.append({});
    if (h.courseLog.empty()) h.courseLog.append({});
    h.attitudes[0] = {0, 0, -h.course};
    Point origin = h.origin();
    h.courseLog[0] = {0, h.course, seaLevel(field, origin.x, origin.y)};
    prepareDamping(h, field.subStep);
    return true;
}

}  // namespace

void moveGravityCentre(Hull& hull, double previousHeight) {
    Point before = hull.gravityCentre;
    double lowering = hull.metacentricHeight - previousHeight;
    hull.gravityHeight -= lowering;
    hull.gravityCentre.z -= lowering;
    hull.inMass = steinerMove(hull.inMass, before, hull.gravityCentre);
}

ShellVertex shellVertex(const Hull& hull, const Field& field, const Point& p) {
    ShellVertex v;
    v.local = p;
    v.sea = toGlobal(hull, p);
    v.level = seaLevel(field, v.sea.x, v.sea.y);
    return v;
}

void resetHydrostatics(Hull& hull, const Field& field, bool first) {
    Hull& h = hull;
    double V = h.volume, S = h.waterplaneArea;
    if (S > 1e-5 * h.initialWaterplaneArea && V > 1e-5 * h.initialVolume && V + S != 0)
        h.vD = (h.C * V + h.vF * S) / (V + S);
    else
        h.vD = h.C;
    h.volume = h.wettedArea = h.waterplaneArea = 0;
    h.mW = Matrix{};
    h.vF = h.C = h.vS = h.vR = Point{};
    h.metacentre = {};
    h.vW = Ez;
    // The ship's motion as the last step left it.
    const Tensor& axes = h;
    if (h.track.count() >= 2 && field.subStep > 0)
        h.shipVelocity = ((h.track[-1] - h.track[-2]) / field.subStep) / axes;
    else
        h.shipVelocity = {};
    h.shipRotation = h.rotations.empty() ? Point{} : h.rotations[-1];
    if (first) {
        h.peakVolume = 0;
        h.initialWaterplaneArea = h.initialWettedArea = h.initialVolume = 0;
        h.vD = h.gravityCentre = h.rotationCentre = Point{};
        h.initialMW = h.inMass = Matrix{};
    }
}

namespace {

// The walk over the plating table t in work: the sea under every vertex, the triangles classified
// (integrated into sums, 2 × chunks of them, or handed to the visitor), the waterline joined in
// the walk's order, and the fan that closes the volume at the surface. A drawing pass (visitor)
// walks its triangles in order on this thread; a computing pass runs the chunks on the team.
void walkShell(const Hull& hull, const Field& field, const ShellTable& t, HydroVisitor* visitor,
               bool initial, PassWork& work, Sums* sums, PointList& waterline,
               std::vector<double>& waterlineLevel) {
    const int chunks = static_cast<int>(t.chunks.size());
    // Storage kept from pass to pass, so that a pass allocates nothing once it has grown.
    work.chunks.resize(static_cast<std::size_t>(chunks));
    for (PassScratch& s : work.chunks) s.waterline.clear(), s.waterlineLevel.clear();
    work.vertexSea.resize(t.local.size());
    work.vertexLevel.resize(t.local.size());
    work.vertexImmersion.resize(t.local.size());
    auto pass = [&](int k, Sums& into) {
        return Pass{hull, field, visitor, initial, into, work, work.chunks[static_cast<std::size_t>(k)]};
    };
    // On the team this thread works forward from the stern and a helper aft from the stem, on
    // the same part of the hull in every run: a chunk's triangles mostly find their vertices in
    // the cache of the thread that found them. Each chunk has its own sums, added in chunk order.
    //
    // First the sea under every vertex, then the triangles: a chunk's triangles also use the
    // vertices of the next chunk's first frame.
    auto vertices = [&](int k) {
        const ShellTable::Chunk& c = t.chunks[static_cast<std::size_t>(k)];
        pass(k, sums[k]).findVertices(t, c.firstVertex, c.endVertex);
    };
    auto triangles = [&](int k) { pass(k, sums[k]).walk(t, t.chunks[static_cast<std::size_t>(k)]); };

    // The chunks on the team; a drawing pass hands its triangles out in order, on this thread.
    auto eachChunk = [&](const std::function<void(int)>& job) {
        if (visitor) {
            for (int k = 0; k < chunks; ++k) job(k);
        } else {
            runChunks(chunks, job);
        }
    };
    eachChunk(vertices);
    eachChunk(triangles);

    // The waterline in the walk's order, then the fan that closes the volume at the surface.
    waterline.clear();
    waterlineLevel.clear();
    for (int k = 0; k < chunks; ++k) {
        const PassScratch& s = work.chunks[static_cast<std::size_t>(k)];
        waterline.insert(waterline.count(), s.waterline.begin(), s.waterline.end());
        waterlineLevel.insert(waterlineLevel.end(), s.waterlineLevel.begin(),
                              s.waterlineLevel.end());
    }
    const ShellVertex centre = fanCentre(hull, field, waterline);
    // Each chunk's part of the fan, on the segments it cut.
    eachChunk([&](int k) {
        const PassScratch& s = work.chunks[static_cast<std::size_t>(k)];
        pass(k, sums[chunks + k])
            .waterplaneFan(s.waterline.data(), s.waterlineLevel.data(),
                           static_cast<int>(s.waterline.size() / 3), centre);
    });
    if (!visitor) return;
    // A drawing pass then hands out the dry triangles, after the waterline.
    visitor->waterline(hull, waterline);
    for (int k = 0; k < chunks; ++k) {
        Pass p = pass(k, sums[k]);
        p.dry = true;
        p.walk(t, t.chunks[static_cast<std::size_t>(k)]);
    }
}

// A computing pass: the first one of a ship just placed (initial) or a later one. False only
// after a first pass that found no waterline.
bool shellPass(Hull& hull, const Field& field, bool initial) {
    if (!hull.shellTable || !madeFrom(*hull.shellTable, hull)) hull.shellTable = makeShellTable(hull);
    // The table is held here: a pass never sees it change under it.
    const std::shared_ptr<const ShellTable> table = hull.shellTable;
    const ShellTable& t = *table;
    const int chunks = static_cast<int>(t.chunks.size());
    // The chunks' sums, then the sums of their parts of the waterplane fan.
    Sums sums[2 * PassChunks];
    resetHydrostatics(hull, field, initial);
    walkShell(hull, field, t, nullptr, initial, hull.passWork, sums, hull.waterline,
              hull.waterlineLevel);
    if (initial) hull.initialWaterline = hull.waterline;
    for (int k = 0; k < 2 * chunks; ++k) sums[k].addTo(hull);
    return finish(hull, field, initial);
}

}  // namespace

bool firstPass(Hull& hull, const Field& field) {
    return shellPass(hull, field, true);
}

Hull& updateHydrostatics(Hull& hull, const Field& field) {
    shellPass(hull, field, false);
    return hull;
}

void visitShell(const Hull& hull, const Field& field, HydroVisitor& visitor, PassWork& work) {
    // The table of the last computing pass, or one of its own when the geometry has changed since.
    std::shared_ptr<const ShellTable> table = hull.shellTable;
    if (!table || !madeFrom(*table, hull)) table = makeShellTable(hull);
    Sums sums[2 * PassChunks];
    PointList waterline;
    std::vector<double> waterlineLevel;
    walkShell(hull, field, *table, &visitor, false, work, sums, waterline, waterlineLevel);
}

}  // namespace zarnia
