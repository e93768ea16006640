#include "hydro/hydrostatics.h"

#include <cmath>
#include <vector>

#include "console/alert.h"
#include "hull/shell.h"
#include "hydro/motion.h"
#include "sea/field.h"

namespace zarnia {

const char* const HydroModelNames[HydroModelCount] = {
    "Кинематика качки в 4-х точках на склонах волн",
    "Объёмная плавучесть переменного водоизмещения",
    "Давление смоченных элементов бортовой обшивки",
    "Давление на встречном потоке без морских волн",
    "Давление с волновыми и ходовыми потоками воды",
};

namespace {

constexpr Point Ez{0, 0, 1};
constexpr double MinArea = 1e-5;                         // m²: smaller triangles are ignored
constexpr double HalfPerGravity = 0.050965282449595334;  // 1/(2g), s²/m
constexpr std::uint32_t AftBit = ShellStrip::AftBit;

Point mirror(const Point& p) {
    return {p.x, -p.y, p.z};
}

// One pass over the shell: the hull, the sea, and what the pass is doing.
struct Pass {
    Hull& hull;
    Field& field;
    HydroVisitor* visitor;  // drawing pass when set
    bool initial;           // the sea's step counter is 0
    bool dry = false;       // second sweep of a drawing pass
    int triangleClass = 0;
    int halfSign = 1;

    SeaCell near;  // cell of the last point looked up: cut points come in close pairs

    ShellVertex vertex(const Point& p) { return shellVertex(hull, field, p, near); }

    // Appends one oriented segment (normal, then its ends, running one way round the waterline);
    // the sea levels of the ends are kept beside it for the waterplane fan.
    void addWaterlineSegment(const Point& n, const ShellVertex& a, const ShellVertex& b) {
        // The dry sweep of a drawing pass meets every cut again; its segments are already there.
        if (dry) return;
        hull.waterline.append(n);
        Point k = static_cast<const Matrix&>(hull) * cross(n, b.local - a.local);
        const ShellVertex& first = k.z < 0 ? b : a;
        const ShellVertex& second = k.z < 0 ? a : b;
        hull.waterline.append(first.local);
        hull.waterline.append(second.local);
        hull.waterlineLevel.push_back(first.level);
        hull.waterlineLevel.push_back(second.level);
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
        int onSurface = 0, wet = 0, dryCount = 0;
        for (int i = 0; i < 3; ++i) {
            e[i] = v[i]->level - v[i]->sea.z;  // immersion, positive under water
            onSurface += e[i] == 0;
            wet += e[i] > 0;
            dryCount += e[i] < 0;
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
        // one other vertex and opposite or zero to the remaining one.
        auto lone = [&e](int i) {
            double p = e[i], q = e[(i + 1) % 3], r = e[(i + 2) % 3];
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
        if (W1.local != W2.local)
            addWaterlineSegment(unit(cross(W2.local - P.local, P.local - W1.local)), W2, W1);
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
        Hull& h = hull;

        // Signed volume of the tetrahedron from the hull origin, and its first moment.
        double f = dot(c, N) / 3;
        h.volume += f;
        h.C += f * 0.75 * q;
        if (initial) addTetrahedronInertia(f, a, b, c);

        // The area vector in sea axes, where the pressures or the waterplane need it.
        if (triangleClass < 0 && h.hydroModel < 2) {
            h.wettedArea += area;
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
        Matrix& I = hull.inMass;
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
        Hull& h = hull;
        h.wettedArea += area;
        if (h.hydroModel < 2) return;
        // Hydrostatic pressure at the centroid's depth F (negative under water).
        Point s = toGlobal(h, q);
        double F = initial ? s.z : s.z - seaLevel(field, s.x, s.y);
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
        h.vS += F * N;
        h.vR += F * cross(qp - h.gravityCentre, N);
        if (initial || h.hydroModel <= 2) return;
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
        h.vS += P * N;
        h.vR += P * cross(q - h.vD, N);
    }

    void waterplane(const ShellVertex& A, const ShellVertex& B, const ShellVertex& Cv,
                    const Point& Ng, const Point& q, double area) {
        Hull& h = hull;
        double z = dot(Ng, Ez);
        h.waterplaneArea += z;
        h.vF += z * q;
        h.vW += Ng;
        if (h.hydroModel == 1) {
            // Force of the sea-level difference across the waterplane, horizontal in sea axes.
            double lambda = ((A.level + B.level) / 2 - Cv.level) / 2;
            Point push = lambda * Ng / area;
            push.z = 0;
            Point local = push / static_cast<const Tensor&>(h);
            h.vS += local;
            h.vR += cross(q - h.vD, local);
        }
        // Second moments of the fan triangle, from the waterline segment's ends.
        double w = z / 6;
        const Point &a = A.local, &b = B.local;
        h.mW.x.x += w * (a.y * (a.y + b.y) + b.y * b.y);
        h.mW.y.y += w * (a.x * (a.x + b.x) + b.x * b.x);
        double xy = w * (b.x * b.y + a.x * a.y + 0.5 * a.x * b.y + 0.5 * a.y * b.x);
        h.mW.x.y += xy;
        h.mW.y.x += xy;
    }

    // The closing triangles between the starboard and port sides of an outline. Every triangle
    // of the pass is taken in the order that makes its normal point out of the hull, so that the
    // volume, the waterplane and the pressure sums come out with their physical signs.
    void closeOutline(const PointList& outline, bool negate) {
        for (int i = 1; i < outline.count(); ++i) {
            Point U = outline[i - 1], W = outline[i];
            if (negate) U.y = -U.y, W.y = -W.y;
            if (U.y != 0) classifyTriangle(vertex(mirror(W)), vertex(U), vertex(mirror(U)));
            if (W.y != 0) classifyTriangle(vertex(mirror(W)), vertex(W), vertex(U));
        }
    }

    // The sea position and level of every frame point, both sides, for the strip walks: a shell
    // point belongs to about six triangles, and the sea is looked up once for it.
    void cacheFrameVertices() {
        Hull& h = hull;
        const int frames = static_cast<int>(h.frames.size());
        h.frameStart.resize(static_cast<std::size_t>(frames) + 1);
        int total = 0;
        for (int j = 0; j < frames; ++j) {
            h.frameStart[static_cast<std::size_t>(j)] = total;
            total += h.frames[static_cast<std::size_t>(j)].count();
        }
        h.frameStart[static_cast<std::size_t>(frames)] = total;
        h.vertexSea.resize(2 * static_cast<std::size_t>(total));
        h.vertexLevel.resize(2 * static_cast<std::size_t>(total));
        // Along a frame the points are close together: each search starts from the last cell.
        for (int side = 0; side < 2; ++side) {
            for (int j = 0; j < frames; ++j) {
                const PointList& frame = h.frames[static_cast<std::size_t>(j)];
                SeaCell near;
                for (int i = 0; i < frame.count(); ++i) {
                    std::size_t at = static_cast<std::size_t>(side * total + h.frameStart[j] + i);
                    if (side && frame[i].y == 0) {
                        // A point of the centre plane is its own mirror image.
                        h.vertexSea[at] = h.vertexSea[at - static_cast<std::size_t>(total)];
                        h.vertexLevel[at] = h.vertexLevel[at - static_cast<std::size_t>(total)];
                        continue;
                    }
                    Point p = side ? mirror(frame[i]) : frame[i];
                    h.vertexSea[at] = toGlobal(h, p);
                    h.vertexLevel[at] = seaLevel(field, h.vertexSea[at].x, h.vertexSea[at].y, near);
                }
            }
        }
    }

    // Vertex of entry l of strip s from the cache: the aft frame's point when bit 31 is set,
    // otherwise the fore frame's; mirrored on the port side.
    ShellVertex stripEntry(int s, int l, bool port) {
        const Hull& h = hull;
        std::uint32_t entry = h.shell[static_cast<std::size_t>(s)].entry(l);
        int frame = entry & AftBit ? s : s + 1;
        int index = static_cast<int>(entry & ~AftBit);
        const PointList& points = h.frames[static_cast<std::size_t>(frame)];
        if (index >= points.count()) return vertex(stripVertex(h, s, port ? -l : l));
        std::size_t at = static_cast<std::size_t>(h.frameStart[static_cast<std::size_t>(frame)] +
                                                  index + (port ? h.frameStart.back() : 0));
        ShellVertex v;
        v.local = port ? mirror(points[index]) : points[index];
        v.sea = h.vertexSea[at];
        v.level = h.vertexLevel[at];
        return v;
    }

    // The triangles of one shell strip, on the starboard or the port side.
    void walkStrip(int s, bool port) {
        const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
        int n = strip.count();
        ShellVertex aft = stripEntry(s, 1, port);
        ShellVertex fore = stripEntry(s, 2, port);
        for (int l = 3; l <= n; ++l) {
            ShellVertex v = stripEntry(s, l, port);
            if (!port)
                classifyTriangle(v, fore, aft);
            else
                classifyTriangle(v, aft, fore);
            if (strip.entry(l) & AftBit)
                aft = v;
            else
                fore = v;
        }
    }

    void sweep() {
        closeOutline(hull.sternContour, false);
        closeOutline(hull.stemContour, true);
        for (int s = 0; s < static_cast<int>(hull.shell.size()); ++s) {
            const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
            if (strip.count() <= 2) continue;
            walkStrip(s, false);
            walkStrip(s, true);
        }
    }

    // The fan from the waterline's centre that closes the immersed volume at the surface.
    void waterplaneFan() {
        triangleClass = WaterplaneTriangle;
        const PointList& wl = hull.waterline;
        Point sum;
        double total = 0;
        for (int k = 0; k + 2 < wl.count(); k += 3) {
            double l = norm(wl[k + 2] - wl[k + 1]);
            sum += l * (wl[k + 1] + wl[k + 2]) / 2;
            total += l;
        }
        Point m = total > 1e-5 ? sum / total : sum;
        ShellVertex centre = vertex(m);
        // The ends keep the sea levels found when they were cut.
        auto end = [&](int segment, int which) {
            const Point& p = wl[3 * segment + 1 + which];
            double level = hull.waterlineLevel[static_cast<std::size_t>(2 * segment + which)];
            return ShellVertex{p, toGlobal(hull, p), level};
        };
        for (int m = 0; 3 * m + 2 < wl.count(); ++m) shellTriangle(end(m, 0), end(m, 1), centre);
    }

    void finish();
};

void Pass::finish() {
    Hull& h = hull;
    if (h.volume > h.peakVolume) h.peakVolume = h.volume;
    double V = h.volume, S = h.waterplaneArea;
    double V0 = h.initialVolume, S0 = h.initialWaterplaneArea;
    // No usable waterline: out of the water or sunk. In the initial pass there is nothing to fall
    // back on (and nothing afloat to divide by).
    bool lost = (S < S0 / 32 && V < V0 / 32) || (S == 0 && V > V0);
    if (initial && (lost || V <= 0 || S <= 0)) {
        alert("Ошибка инициализации\n\t(нет ватерлинии на шаге %d)", 0);
        return;
    }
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
        return;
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
    field.stepCount = 1;
    // The first samples of the motion histories.
    if (h.attitudes.empty()) h.attitudes.append({});
    if (h.courseLog.empty()) h.courseLog.append({});
    h.attitudes[0] = {0, 0, -h.course};
    Point origin = h.origin();
    h.courseLog[0] = {0, h.course, seaLevel(field, origin.x, origin.y)};
    prepareDamping(h, field.subStep);
}

}  // namespace

void moveGravityCentre(Hull& hull, double previousHeight) {
    Point before = hull.gravityCentre;
    double lowering = hull.metacentricHeight - previousHeight;
    hull.gravityHeight -= lowering;
    hull.gravityCentre.z -= lowering;
    hull.inMass = steinerMove(hull.inMass, before, hull.gravityCentre);
}

ShellVertex shellVertex(const Hull& hull, const Field& field, const Point& p, SeaCell& hint) {
    ShellVertex v;
    v.local = p;
    v.sea = toGlobal(hull, p);
    v.level = seaLevel(field, v.sea.x, v.sea.y, hint);
    return v;
}

ShellVertex shellVertex(const Hull& hull, const Field& field, const Point& p) {
    SeaCell start;
    return shellVertex(hull, field, p, start);
}

void resetHydrostatics(Hull& hull, const Field& field) {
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
    if (field.stepCount == 0) {
        h.peakVolume = 0;
        h.initialWaterplaneArea = h.initialWettedArea = h.initialVolume = 0;
        h.vD = h.gravityCentre = h.rotationCentre = Point{};
        h.initialMW = h.inMass = Matrix{};
    }
}

Hull& updateHydrostatics(Hull& hull, Field& field, HydroVisitor* visitor) {
    // The ends of the waterline segments, kept from pass to pass so that a pass allocates nothing.
    Pass pass{hull, field, visitor, field.stepCount == 0, false, 0, 1, {}};
    if (!visitor) resetHydrostatics(hull, field);
    hull.waterline.clear();
    hull.waterlineLevel.clear();
    pass.cacheFrameVertices();
    pass.sweep();
    pass.waterplaneFan();
    if (pass.initial) hull.initialWaterline = hull.waterline;
    if (visitor) {
        visitor->waterline(hull);
        pass.dry = true;
        pass.sweep();
    } else {
        pass.finish();
    }
    return hull;
}

}  // namespace zarnia
