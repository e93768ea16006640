#include "hydro/hydrostatics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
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

namespace {

constexpr double MinArea = 1e-5;                         // m²: smaller triangles are ignored
constexpr double HalfPerGravity = 0.050965282449595334;  // 1/(2g), s²/m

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

// Where a chunk's triangles find their vertices' sea positions, levels and immersions: in the
// pass's arrays,
struct PassVertices {
    const Point* seaAt;
    const double *levelAt, *immersionAt;

    explicit PassVertices(const PassWork& w)
        : seaAt(w.vertexSea.data()),
          levelAt(w.vertexLevel.data()),
          immersionAt(w.vertexImmersion.data()) {}
    const Point& sea(int v) const { return seaAt[v]; }
    double level(int v) const { return levelAt[v]; }
    double immersion(int v) const { return immersionAt[v]; }
};
// or there but from split on (the next chunk's first frame, when the chunk found it itself while
// another thread was finding the next chunk's vertices) in the chunk's own copies.
struct VertexView {
    const Point* mainSea;
    const double *mainLevel, *mainImmersion;
    const Point* ownSea;
    const double *ownLevel, *ownImmersion;
    int split;

    VertexView(const PassWork& w, const PassScratch& own, int from)
        : mainSea(w.vertexSea.data()),
          mainLevel(w.vertexLevel.data()),
          mainImmersion(w.vertexImmersion.data()),
          ownSea(own.nextSea.data()),
          ownLevel(own.nextLevel.data()),
          ownImmersion(own.nextImmersion.data()),
          split(from) {}
    const Point& sea(int v) const { return v < split ? mainSea[v] : ownSea[v - split]; }
    double level(int v) const { return v < split ? mainLevel[v] : ownLevel[v - split]; }
    double immersion(int v) const {
        return v < split ? mainImmersion[v] : ownImmersion[v - split];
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
        Point k = static_cast<const Matrix&>(hull.axes) * cross(n, b.local - a.local);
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
            w -= orbital / h.axes;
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
            Point local = push / h.axes;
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
    // just before them, in the same frame). Into the pass's arrays, or into others where vertex v
    // goes to index v − offset.
    void findVertices(const PlatingTable& t, int first, int end) {
        findVertices(t, first, end, 0, work.vertexSea.data(), work.vertexLevel.data(),
                     work.vertexImmersion.data());
    }
    void findVertices(const PlatingTable& t, int first, int end, int offset, Point* sea,
                      double* level, double* immersion) {
        const Point* local = t.local.data();
        const int* twin = t.twin.data();
        // The sea positions (from a copy of the ship's frame: the stores into the array could
        // otherwise be the hull's own axes, for all the compiler knows, and it would read them
        // again for every vertex), then the levels run by run of vertices that have no twin.
        const Base frame = hull.frame();
        const int count = end - first;
        local += first, twin += first;
        sea += first - offset, level += first - offset, immersion += first - offset;
        const int shift = first;  // twin indices are the table's
        for (int v = 0; v < count; ++v) sea[v] = toGlobal(frame, local[v]);
        for (int v = 0; v < count;) {
            int run = v;
            while (run < count && twin[run] < 0) ++run;
            seaLevels(field, run - v, sea + v, level + v);
            for (v = run; v < count && twin[v] >= 0; ++v) {
                sea[v] = sea[twin[v] - shift];
                level[v] = level[twin[v] - shift];
            }
        }
        for (int v = 0; v < count; ++v) immersion[v] = level[v] - sea[v].z;
    }

    // The chunk's triangles in the walk's order. Computing the plain sums, a triangle wholly
    // under water adds the volume, moment and area the table holds for it (what integrateTriangle
    // would compute from the same positions), and one wholly above adds nothing; the others, and
    // every triangle of a drawing pass or of richer sums, are classified and cut one by one.
    void walk(const PlatingTable& t, const PlatingTable::Chunk& c) {
        walk(t, c, PassVertices(work));
    }
    template <class Vertices>
    void walk(const PlatingTable& t, const PlatingTable::Chunk& c, const Vertices& vertices) {
        const bool plain = !visitor && !initial && hull.hydroModel < 2;
        const PlatingTable::Triangle* triangles = t.triangles.data();
        // The plain sums run in registers (in memory each addition would wait for the last one's
        // store), in the same order: they go back to the chunk's sums around every triangle that
        // adds to them itself.
        double volume = sums.volume, wettedArea = sums.wettedArea;
        Point moment = sums.C;
        for (int k = c.firstTriangle; k < c.endTriangle; ++k) {
            const PlatingTable::Triangle& T = triangles[k];
            if (T.inCentrePlane) continue;
            if (plain) {
                double ea = vertices.immersion(T.a), eb = vertices.immersion(T.b),
                       ec = vertices.immersion(T.c);
                if (ea > 0 && eb > 0 && ec > 0) {
                    if (T.area >= MinArea) {
                        volume += T.volume;
                        moment += T.moment;
                        wettedArea += T.area;
                    }
                    continue;
                }
                if (ea < 0 && eb < 0 && ec < 0) continue;
            }
            auto at = [&](int v) {
                return ShellVertex{t.local[static_cast<std::size_t>(v)], vertices.sea(v),
                                   vertices.level(v)};
            };
            sums.volume = volume, sums.wettedArea = wettedArea, sums.C = moment;
            classifyTriangle(at(T.a), at(T.b), at(T.c));
            volume = sums.volume, wettedArea = sums.wettedArea, moment = sums.C;
        }
        sums.volume = volume, sums.wettedArea = wettedArea, sums.C = moment;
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
        const Matrix& axes = h.axes;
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
    Point origin = h.frame().origin();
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
    const Tensor& axes = h.axes;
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
void walkShell(const Hull& hull, const Field& field, const PlatingTable& t, HydroVisitor* visitor,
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
    // The chunks on the team; a drawing pass hands its triangles out in order, on this thread.
    auto eachChunk = [&](const std::function<void(int)>& job) {
        if (visitor) {
            for (int k = 0; k < chunks; ++k) job(k);
        } else {
            runChunks(chunks, job);
        }
    };
    // A chunk's triangles use its own vertices and the next chunk's first frame. In one run of
    // the team, each chunk finds its vertices (unless the chunk before it already has) and, when
    // nobody has started on the next chunk's, those too, so that a thread running the chunks in
    // order finds every vertex once. Only when another thread is finding the next chunk's vertices
    // just then does the chunk find that frame again for itself; a chunk whose vertices another
    // thread is finding waits for them. Every look-up is a function of its point alone: who made
    // it changes nothing.
    enum : int { Free, Finding, Found };
    std::atomic<int> state[PassChunks];
    for (int k = 0; k < chunks; ++k) state[k].store(Free, std::memory_order_relaxed);
    auto claim = [&](int k) {
        int expected = Free;
        return state[k].compare_exchange_strong(expected, Finding, std::memory_order_acq_rel);
    };
    auto find = [&](int k) {
        const PlatingTable::Chunk& c = t.chunks[static_cast<std::size_t>(k)];
        pass(k, sums[k]).findVertices(t, c.firstVertex, c.endVertex);
        state[k].store(Found, std::memory_order_release);
    };
    eachChunk([&](int k) {
        if (claim(k)) find(k);
        while (state[k].load(std::memory_order_acquire) != Found) std::this_thread::yield();
        const PlatingTable::Chunk& c = t.chunks[static_cast<std::size_t>(k)];
        // The next chunk with vertices of its own (a hull of few strips has chunks without any).
        int next = k + 1;
        while (next < chunks && t.chunks[static_cast<std::size_t>(next)].endVertex <= c.endVertex)
            ++next;
        if (next < chunks && c.endSharedVertex > c.endVertex &&
            state[next].load(std::memory_order_acquire) != Found) {
            if (claim(next)) {
                find(next);
            } else if (state[next].load(std::memory_order_acquire) != Found) {
                PassScratch& own = work.chunks[static_cast<std::size_t>(k)];
                const std::size_t n = static_cast<std::size_t>(c.endSharedVertex - c.endVertex);
                own.nextSea.resize(n), own.nextLevel.resize(n), own.nextImmersion.resize(n);
                pass(k, sums[k]).findVertices(t, c.endVertex, c.endSharedVertex, c.endVertex,
                                              own.nextSea.data(), own.nextLevel.data(),
                                              own.nextImmersion.data());
                pass(k, sums[k]).walk(t, c, VertexView(work, own, c.endVertex));
                return;
            }
        }
        pass(k, sums[k]).walk(t, c);
    });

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
    // Each chunk's part of the fan, on the segments it cut, on this thread: a few hundred
    // triangles, less than waking the team would cost.
    for (int k = 0; k < chunks; ++k) {
        const PassScratch& s = work.chunks[static_cast<std::size_t>(k)];
        pass(k, sums[chunks + k])
            .waterplaneFan(s.waterline.data(), s.waterlineLevel.data(),
                           static_cast<int>(s.waterline.size() / 3), centre);
    }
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
    // A hull put together without its table (not read from a file) gets it here.
    if (!hull.plating) hull.plating = makePlatingTable(hull);
    // The table is held here: a pass never sees it change under it.
    const std::shared_ptr<const PlatingTable> table = hull.plating;
    const PlatingTable& t = *table;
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
    std::shared_ptr<const PlatingTable> table = hull.plating;
    if (!table) table = makePlatingTable(hull);
    Sums sums[2 * PassChunks];
    PointList waterline;
    std::vector<double> waterlineLevel;
    walkShell(hull, field, *table, &visitor, false, work, sums, waterline, waterlineLevel);
}

}  // namespace zarnia
