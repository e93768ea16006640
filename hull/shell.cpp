#include "hull/shell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hull/hull.h"

namespace zarnia {

namespace {

// Two profile or width points closer than this (squared, m²) are the same point.
constexpr double CoincidentSquared = 1e-10;
// The aftmost fifth of the hull, where the stern's knuckles need flatter diagonals.
constexpr double SternZone = 0.2;
// |cos| below which two frame directions count as nearly perpendicular.
constexpr double NearlyPerpendicular = 0.1;
// Heights of diagonals are scaled by this in the stern zone, so that the longitudinal choice wins.
constexpr double SternDiagonalHeightScale = 0.125;
// cos 12°: a polyline that turns less than this runs on smoothly.
constexpr double SmoothTurnCos = 0.9781476007;
// sin 20°: a diagonal steeper than this is out of balance.
constexpr double SteepDiagonalSin = 0.3420201433;

double squared(const Point& p) { return dot(p, p); }

double meanHeight(const PointList& list) {
    double sum = 0;
    for (const Point& p : list) sum += p.z;
    return sum / list.count();
}

double median(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// ---- Outlines ------------------------------------------------------------------------------

// The result of giving every width point an abscissa from the profile: which profile points the
// chosen segments span (first d, end e), for the points that are not merged but kept as they are.
struct ProfileSpan {
    int first = 0;
    int end = 0;
};

// Gives each width point the profile's x at its height; width points at heights the profile does
// not reach are dropped.
ProfileSpan placeWidthOnProfile(const PointList& profile, PointList& width, bool isStern) {
    const int np = profile.count();
    ProfileSpan span;
    if (np <= 2) {
        span.end = np;
    } else {
        span.first = np;  // lowered and raised by the segments used below
        span.end = 0;
    }
    for (int i = 0; i < width.count();) {
        Point& w = width[i];
        bool placed = false;
        double x = 0;
        if (np == 1) {
            x = profile[0].x;
            placed = true;
        } else if (np == 2) {
            x = interpolate(w.z, profile[0].z, profile[1].z, profile[0].x, profile[1].x);
            placed = true;
        } else {
            // Every segment that encloses the height offers an abscissa: the stern takes the
            // aftmost, the stem the foremost; on a tie the later segment wins.
            int used = -1;
            for (int s = 0; s + 1 < np; ++s) {
                const Point& a = profile[s];
                const Point& b = profile[s + 1];
                if ((w.z - a.z) * (w.z - b.z) > 0) continue;
                double xs = interpolate(w.z, a.z, b.z, a.x, b.x);
                if (used < 0 || (isStern ? xs <= x : xs >= x)) {
                    x = xs;
                    used = s;
                }
            }
            if (used >= 0) {
                placed = true;
                span.first = std::min(span.first, used);
                span.end = std::max(span.end, used + 1);
            }
        }
        if (!placed) {
            width.remove(i);
            continue;
        }
        w.x = x;
        ++i;
    }
    return span;
}

// Drops a point equal to its predecessor at or below the base line; repeats above it stay.
void dropRepeatsBelowBase(PointList& list) {
    for (int i = 1; i < list.count();) {
        if (list[i].z <= 0 && list[i] == list[i - 1])
            list.remove(i);
        else
            ++i;
    }
}

// Gives a non-empty polyline a centre-plane copy of its first and last points when they lie off it.
void closeEndsOnCentrePlane(PointList& list) {
    if (list.empty()) return;
    if (list.front().y != 0) {
        Point p = list.front();
        p.y = 0;
        list.prepend(p);
    }
    if (list.back().y != 0) {
        Point p = list.back();
        p.y = 0;
        list.append(p);
    }
}

// ---- End frames and origin ------------------------------------------------------------------------

// The stern and stem end frames: the outline points beyond the first and last file frames, or a
// single apex on the centre plane at the neighbouring frame's mean height.
void buildEndFrames(Hull& hull) {
    const int n = hull.frameCount;
    std::vector<double>& x = hull.frameX;
    PointList& stern = hull.frames[0];
    PointList& stem = hull.frames[static_cast<std::size_t>(n) + 1];
    stern.clear();
    stem.clear();

    x[0] = x[1];
    for (const Point& p : hull.sternContour) x[0] = std::min(x[0], p.x);
    for (const Point& p : hull.sternContour)
        if (p.x < x[1]) stern.append(p);
    if (stern.empty() && !hull.frames[1].empty()) stern.append({x[0], 0, meanHeight(hull.frames[1])});

    x[n + 1] = x[n];
    for (const Point& p : hull.stemContour) x[n + 1] = std::max(x[n + 1], p.x);
    for (const Point& p : hull.stemContour)
        if (p.x > x[n]) stem.append(p);
    if (stem.empty() && !hull.frames[n].empty())
        stem.append({x[n + 1], 0, meanHeight(hull.frames[n])});
}

// The hull origin: the midship station (pulled inside the hull's extent) on the design waterline,
// raised by the file's origin height. Every list then moves to hull coordinates.
void placeOrigin(Hull& hull) {
    const int n = hull.frameCount;
    std::vector<double>& x = hull.frameX;
    hull.fileOrigin.z += hull.draught;
    hull.fileOrigin.y = 0;
    if (n <= 2) {
        hull.fileOrigin.x = (x[0] + x[n + 1]) / 2;
    } else {
        int mid = std::clamp(hull.midFrame, 1, n);
        hull.fileOrigin.x = median(x[0], x[mid], x[n + 1]);
    }
    splitAtWaterline(hull.sternContour, hull.fileOrigin, true);
    for (int j = 0; j <= n + 1; ++j) {
        x[j] -= hull.fileOrigin.x;
        splitAtWaterline(hull.frames[j], hull.fileOrigin, false);
    }
    splitAtWaterline(hull.stemContour, hull.fileOrigin, true);
}

// ---- Outline runs ---------------------------------------------------------------------------------

// Puts the outline points first … last into the target frame: after it when the run ends at or
// above the frame's top, before it when the run begins below the frame's bottom, otherwise on the
// centre plane between the two centre-plane points of the frame that enclose the run's mean height.
void lodgeRun(PointList& target, const PointList& outline, int first, int last) {
    const Point& p = outline[first];
    const Point& q = outline[last];
    // An empty frame takes the run as it is.
    if (target.empty() || q.z >= target.back().z) {
        for (int m = first; m <= last; ++m) target.append(outline[m]);
        return;
    }
    if (p.z < target.front().z) {
        for (int m = last; m >= first; --m)
            if (outline[m] != target.front()) target.prepend(outline[m]);
        return;
    }
    const double mean = (p.z + q.z) / 2;
    for (int k = 1; k < target.count(); ++k) {
        const Point& below = target[k - 1];
        const Point& above = target[k];
        if (below.y != 0 || above.y != 0 || (mean - above.z) * (mean - below.z) > 0) continue;
        for (int m = first; m <= last; ++m) {
            Point point = outline[m];
            point.y = 0;
            target.insert(k + (m - first), point);
        }
        return;
    }
}

// Lodges every run of the outline between file frames i and i + 1 (i = 1 … N − 1).
void lodgeOutline(Hull& hull, const PointList& outline, bool isStem) {
    const int n = hull.frameCount;
    for (int i = 1; i <= n - 1; ++i) {
        const double aft = hull.frameX[i];
        const double fore = hull.frameX[i + 1];
        PointList& target = hull.frames[static_cast<std::size_t>(isStem ? i + 1 : i)];
        auto inside = [&](int m) { return aft <= outline[m].x && outline[m].x <= fore; };
        for (int m = 0; m < outline.count();) {
            if (!inside(m)) {
                ++m;
                continue;
            }
            int first = m;
            while (m < outline.count() && inside(m)) ++m;
            lodgeRun(target, outline, first, m - 1);
        }
    }
}

// ---- Plating ------------------------------------------------------------------------------------

// The candidate points of one frame for one strip: working copies for the decisions and the real
// indices for the entries. Reading past the last candidate reads the last one.
class Candidates {
public:
    Candidates(const PointList& frame, double station, bool aft) {
        for (int i = 0; i < frame.count(); ++i) {
            const Point& p = frame[i];
            if (aft ? !(p.x >= station) : !(p.x <= station)) continue;
            Point work = p;
            if (p.x != station) {
                // An outline point lodged from between the frames counts as on the station's
                // centre line.
                work = {station, 0, p.z};
            } else if (p.z > 0) {
                // Above the waterline the frames flare out; halving the breadth keeps the
                // diagonals there from being chosen by breadth alone.
                work.y /= 2;
            }
            points_.push_back(work);
            indices_.push_back(i);
        }
    }
    int size() const { return static_cast<int>(points_.size()); }
    int last() const { return size() - 1; }
    const Point& operator()(int i) const { return points_[static_cast<std::size_t>(std::clamp(i, 0, last()))]; }
    int index(int i) const { return indices_[static_cast<std::size_t>(i)]; }
    // Highest candidate above from that lies at or below the waterline; from itself when none.
    int lastAtOrBelowWaterline(int from) const {
        for (int i = last(); i > from; --i)
            if (points_[static_cast<std::size_t>(i)].z <= 0) return i;
        return from;
    }
    // Whether the polyline runs on smoothly at candidate i + 1 towards a distinct i + 2.
    bool smoothAfter(int i) const {
        const Point& p = (*this)(i);
        const Point& q = (*this)(i + 1);
        const Point& r = (*this)(i + 2);
        return dot(unit(q - p), unit(r - q)) >= SmoothTurnCos && r != q;
    }

private:
    std::vector<Point> points_;
    std::vector<int> indices_;
};

// Chooses the next targets P (aft) and R (fore) of the advance from the current points M, N: both
// sides move on together along smooth stretches, a knuckle stops its side and gives the other
// side two more steps, and at the end the diagonal f_R − a_P is kept from standing steeply.
void lookAhead(const Candidates& a, const Candidates& f, int m, int n, int o, int q, int& p, int& r) {
    int aftBudget = o - m + 1;
    int foreBudget = q - n + 1;
    while (aftBudget > 0 || foreBudget > 0) {
        if (p >= o - 2 || r >= q - 2) {
            p = o;
            r = q;
            break;
        }
        bool aftPreferred = squared(f(r + 1) - a(p)) >= squared(f(r) - a(p + 1));
        bool moveAft;
        if (aftPreferred)
            moveAft = aftBudget > 0;
        else
            moveAft = foreBudget <= 0;
        if (moveAft) {
            if (p + 1 >= o - 1) {
                p = o;
                aftBudget = 0;
            } else if (a.smoothAfter(p)) {
                ++p;
                --aftBudget;
            } else {
                ++p;
                aftBudget = 0;
                if (foreBudget > 0) foreBudget = 2;
            }
        } else {
            if (r + 1 >= q - 1) {
                r = q;
                foreBudget = 0;
            } else if (f.smoothAfter(r)) {
                ++r;
                --foreBudget;
            } else {
                ++r;
                foreBudget = 0;
                if (aftBudget > 0) aftBudget = 2;
            }
        }
    }
    Point w = unit(f(r) - a(p));
    if ((w.z > SteepDiagonalSin) != (f(r + 1).z < f(r).z)) {
        for (int j = r - 1; j >= n + 1 && f(j).z >= a(p).z; --j) r = j;
    } else if ((w.z < -SteepDiagonalSin) != (a(p + 1).z > a(p).z)) {
        for (int j = p - 1; j >= m + 1 && a(j).z >= f(r).z; --j) p = j;
    }
}

// Strip k − 1 between frames[k − 1] (aft, A) and frames[k] (fore, F).
void buildStrip(const Hull& hull, int k, ShellStrip& strip) {
    const Candidates a(hull.frames[static_cast<std::size_t>(k - 1)], hull.frameX[k - 1], true);
    const Candidates f(hull.frames[static_cast<std::size_t>(k)], hull.frameX[k], false);
    strip.clear();
    // A frame without candidates leaves the strip without triangles.
    if (a.size() == 0 || f.size() == 0) return;

    int m = 0;  // current aft candidate (M)
    int n = 0;  // current fore candidate (N′)
    auto advanceAft = [&]() { strip.appendAft(a.index(++m)); };
    auto advanceFore = [&]() { strip.appendFore(f.index(++n)); };
    strip.appendAft(a.index(0));
    strip.appendFore(f.index(0));

    // A side of a single point makes a fan.
    if (a.size() < 2 || f.size() < 2) {
        while (m < a.last()) advanceAft();
        while (n < f.last()) advanceFore();
        return;
    }

    // First quadrilateral on its shorter diagonal, then on along the side that comes nearer.
    if (squared(f(1) - a(0)) >= squared(f(0) - a(1))) {
        advanceAft();
        advanceFore();
        while (m < a.last() && squared(f(1) - a(m + 1)) < squared(f(1) - a(m))) advanceAft();
    } else {
        advanceFore();
        advanceAft();
        while (n < f.last() && squared(a(1) - f(n + 1)) < squared(a(1) - f(n))) advanceFore();
    }

    // Below the waterline first (targets O, Q), then up to the last candidates.
    int p = a.lastAtOrBelowWaterline(m);
    int r = f.lastAtOrBelowWaterline(n);
    int o = p;
    int q = r;
    const double sternZoneEnd = hull.frameX[0] + SternZone * hull.length;
    for (;;) {
        if (m == p && n == r) lookAhead(a, f, m, n, o, q, p, r);
        while (m < p || n < r) {
            if (m < p && n < r) {
                // The more longitudinal of the two possible diagonals wins.
                Point advanceForeDiagonal = f(n + 1) - a(m);
                Point advanceAftDiagonal = f(n) - a(m + 1);
                if (a(m).x < sternZoneEnd && a(m).z < 0 &&
                    std::fabs(dot(unit(a(m + 1) - a(m)), unit(f(n + 1) - f(n)))) < NearlyPerpendicular) {
                    advanceForeDiagonal.z *= SternDiagonalHeightScale;
                    advanceAftDiagonal.z *= SternDiagonalHeightScale;
                }
                if (unit(advanceForeDiagonal).x <= unit(advanceAftDiagonal).x)
                    advanceAft();
                else
                    advanceFore();
            } else if (m < p) {
                advanceAft();
            } else {
                advanceFore();
            }
        }
        // Repeated points are passed over without a triangle.
        while (m < o - 1 && a(m + 1) == a(m)) {
            ++m;
            ++p;
        }
        while (n < q - 1 && f(n + 1) == f(n)) {
            ++n;
            ++r;
        }
        if (p < o || r < q) continue;
        if (o == a.last() && q == f.last()) return;
        o = a.last();
        q = f.last();
    }
}

}  // namespace

void ShellStrip::append(std::uint32_t value) {
    if (data.empty()) data.push_back(0);
    if (data.size() == data.capacity()) data.reserve(data.size() + Growth);
    data.push_back(value);
    data[0] = static_cast<std::uint32_t>(data.size() - 1);
}

double interpolate(double t, double ta, double tb, double va, double vb) {
    if (t == ta) return va;
    if (t == tb) return vb;
    if (ta == tb) return (va + vb) / 2;
    return va + (vb - va) * (t - ta) / (tb - ta);
}

double snapMicro(double v) {
    // Adding +0 turns a rounded −0 into 0, as an integer in between would.
    return (std::round(v * 100000) + 0.0) * 0.00001;
}

void mergeContour(PointList& profile, PointList& width, bool isStern, double stationX) {
    if (width.empty()) return;
    if (profile.empty()) {
        Point only = width[0];
        only.x = stationX;
        profile.append(only);
    }
    const ProfileSpan span = placeWidthOnProfile(profile, width, isStern);

    if (width.count() == 1) {
        // A single width point gives its half-breadth to a single profile point and, at another
        // height, joins it in ascending order; against a longer profile it is not used.
        if (profile.count() == 1) {
            const Point w = width[0];
            profile[0].y = w.y;
            if (w.z < profile[0].z)
                profile.prepend(w);
            else if (w.z > profile[0].z)
                profile.append(w);
        }
    } else if (width.count() >= 2) {
        // The profile points spanned by the segments used join the width table where two width
        // points strictly enclose their height, with the interpolated half-breadth.
        for (int pi = span.first; pi < span.end; ++pi) {
            const Point pp = profile[pi];
            for (int i = 0; i + 1 < width.count(); ++i) {
                const Point a = width[i];
                const Point b = width[i + 1];
                if ((pp.z - a.z) * (pp.z - b.z) >= 0) continue;
                Point joined{pp.x, interpolate(pp.z, a.z, b.z, a.y, b.y), pp.z};
                if (squared(joined - a) > CoincidentSquared) {
                    width.insert(i + 1, joined);
                    ++i;
                }
            }
        }
        // The profile beyond the span stays at both ends.
        PointList merged;
        for (int pi = 0; pi < span.first; ++pi) merged.append(profile[pi]);
        for (const Point& w : width) merged.append(w);
        for (int pi = span.end; pi < profile.count(); ++pi) merged.append(profile[pi]);
        profile = merged;
    }
    dropRepeatsBelowBase(profile);
    closeEndsOnCentrePlane(profile);
}

void splitAtWaterline(PointList& list, const Point& origin, bool isOutline) {
    for (int i = list.count() - 1; i >= 0; --i) {
        list[i] -= origin;
        const Point p = list[i];
        if (std::fabs(p.z) < WaterlineTolerance) {
            list[i].z = 0;
            continue;
        }
        if (i + 1 >= list.count()) continue;
        const Point s = list[i + 1];
        if (!(p.z * s.z < 0)) continue;
        Point crossing;
        if (isOutline) {
            crossing = {snapMicro(interpolate(0, p.z, s.z, p.x, s.x)),
                        snapMicro(interpolate(0, p.z, s.z, p.y, s.y)),
                        snapMicro(interpolate(0, p.z, s.z, p.z, s.z))};
        } else {
            // A crossing on the centre plane is the keel or deck line itself: no new point.
            if (p.y == 0 && s.y == 0) continue;
            crossing = {s.x, snapMicro(interpolate(0, p.z, s.z, p.y, s.y)), 0};
        }
        list.insert(i + 1, crossing);
    }
}

void lodgeContourRuns(Hull& hull) {
    lodgeOutline(hull, hull.stemContour, true);
    lodgeOutline(hull, hull.sternContour, false);
}

void closeToCentreline(Hull& hull) {
    for (PointList& frame : hull.frames) closeEndsOnCentrePlane(frame);
}

void buildShell(Hull& hull) {
    const int n = hull.frameCount;
    hull.shell.assign(static_cast<std::size_t>(n) + 1, ShellStrip{});
    for (int k = 1; k <= n + 1; ++k) buildStrip(hull, k, hull.shell[static_cast<std::size_t>(k - 1)]);
}

void buildHullGeometry(Hull& hull, PointList& sternWidth, PointList& stemWidth) {
    const int n = hull.frameCount;
    if (n < 1) {
        hull.shell.clear();
        return;
    }
    hull.frameX.resize(static_cast<std::size_t>(n) + 2, 0.0);
    hull.frames.resize(static_cast<std::size_t>(n) + 2);

    mergeContour(hull.sternContour, sternWidth, true, hull.frameX[1]);
    mergeContour(hull.stemContour, stemWidth, false, hull.frameX[n]);
    buildEndFrames(hull);
    placeOrigin(hull);
    lodgeContourRuns(hull);
    closeToCentreline(hull);
    buildShell(hull);
}

Point stripVertex(const Hull& hull, int s, int k) {
    if (s < 0 || static_cast<std::size_t>(s) >= hull.shell.size() || k == 0) return {};
    const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
    const long long l = std::llabs(static_cast<long long>(k));
    if (l > strip.count()) return {};
    const std::uint32_t e = strip.entry(static_cast<int>(l));
    const std::size_t frame = static_cast<std::size_t>(s) + ((e & ShellStrip::AftBit) ? 0 : 1);
    const long long index = e & ~ShellStrip::AftBit;
    if (frame >= hull.frames.size() || index >= hull.frames[frame].count()) return {};
    Point p = hull.frames[frame][static_cast<int>(index)];
    if (k < 0) p.y = -p.y;
    return p;
}

}  // namespace zarnia
