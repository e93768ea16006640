#include "hull/shell.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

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

// An order of reals in which NaN comes last, so that sorting never meets an undefined comparison.
bool before(double a, double b) {
    return !std::isnan(a) && (std::isnan(b) || a < b);
}

// For every height of a set, the profile segment that offers the extreme abscissa there: the
// aftmost for the stern, the foremost for the stem, the later segment on a tie. This is the same
// choice as trying every segment at every height, found in O((P + H) log² H) instead of O(P·H):
// segments are kept in a tree over the sorted heights (each node holds the segment best at its
// middle height; the one it displaces can only be better on one side and goes down that side).
class ProfileCrossings {
public:
    ProfileCrossings(const PointList& profile, std::vector<double> heights, bool isStern)
        : profile_(profile), isStern_(isStern) {
        std::sort(heights.begin(), heights.end(), before);
        heights.erase(std::unique(heights.begin(), heights.end(),
                                  [](double a, double b) { return !before(a, b) && !before(b, a); }),
                      heights.end());
        heights_ = std::move(heights);
        const int n = static_cast<int>(heights_.size());
        if (n == 0) return;
        tree_.assign(4 * static_cast<std::size_t>(n), -1);
        for (int segment = 0; segment + 1 < profile.count(); ++segment) {
            const double a = profile[segment].z, b = profile[segment + 1].z;
            const double low = std::min(a, b), high = std::max(a, b);
            // The heights h with (h − a)(h − b) ≤ 0: those between the two ends.
            const int first = static_cast<int>(
                std::lower_bound(heights_.begin(), heights_.end(), low, before) - heights_.begin());
            const int last = static_cast<int>(
                std::upper_bound(heights_.begin(), heights_.end(), high, before) - heights_.begin()) - 1;
            if (first <= last) cover(1, 0, n - 1, first, last, segment);
        }
    }

    // The segment chosen at height z (one of the heights given), or −1 when none reaches it.
    int segmentAt(double z) const {
        const int n = static_cast<int>(heights_.size());
        const int q = static_cast<int>(
            std::lower_bound(heights_.begin(), heights_.end(), z, before) - heights_.begin());
        if (q >= n) return -1;
        int best = -1;
        for (int node = 1, l = 0, r = n - 1;;) {
            const int held = tree_[static_cast<std::size_t>(node)];
            if (held >= 0 && (best < 0 || better(held, best, heights_[static_cast<std::size_t>(q)])))
                best = held;
            if (l == r) break;
            const int m = (l + r) / 2;
            if (q <= m) {
                node = 2 * node;
                r = m;
            } else {
                node = 2 * node + 1;
                l = m + 1;
            }
        }
        return best;
    }

    // Abscissa of the segment at height z.
    double abscissa(int segment, double z) const {
        const Point& a = profile_[segment];
        const Point& b = profile_[segment + 1];
        return interpolate(z, a.z, b.z, a.x, b.x);
    }

private:
    // Whether segment s is preferred to segment t at height z.
    bool better(int s, int t, double z) const {
        const double xs = abscissa(s, z), xt = abscissa(t, z);
        if (xs == xt) return s > t;
        return isStern_ ? xs < xt : xs > xt;
    }
    // Puts the segment into the nodes that make up the height range first … last.
    void cover(int node, int l, int r, int first, int last, int segment) {
        if (last < l || r < first) return;
        if (first <= l && r <= last) {
            place(node, l, r, segment);
            return;
        }
        const int m = (l + r) / 2;
        cover(2 * node, l, m, first, last, segment);
        cover(2 * node + 1, m + 1, r, first, last, segment);
    }
    void place(int node, int l, int r, int segment) {
        for (;;) {
            int& held = tree_[static_cast<std::size_t>(node)];
            if (held < 0) {
                held = segment;
                return;
            }
            const int m = (l + r) / 2;
            const bool leftBetter = better(segment, held, heights_[static_cast<std::size_t>(l)]);
            const bool middleBetter = better(segment, held, heights_[static_cast<std::size_t>(m)]);
            if (middleBetter) std::swap(segment, held);
            if (l == r) return;
            if (leftBetter != middleBetter) {
                node = 2 * node;
                r = m;
            } else {
                node = 2 * node + 1;
                l = m + 1;
            }
        }
    }

    const PointList& profile_;
    bool isStern_;
    std::vector<double> heights_;
    std::vector<int> tree_;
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
    std::vector<double> heights;
    if (np > 2) {
        heights.reserve(static_cast<std::size_t>(width.count()));
        for (const Point& w : width) heights.push_back(w.z);
    }
    const ProfileCrossings crossings(profile, std::move(heights), isStern);
    PointList placed;
    for (Point w : width) {
        if (np == 1) {
            w.x = profile[0].x;
        } else if (np == 2) {
            w.x = interpolate(w.z, profile[0].z, profile[1].z, profile[0].x, profile[1].x);
        } else {
            // Every segment that encloses the height offers an abscissa: the stern takes the
            // aftmost, the stem the foremost; on a tie the later segment wins.
            const int used = crossings.segmentAt(w.z);
            if (used < 0) continue;
            w.x = crossings.abscissa(used, w.z);
            span.first = std::min(span.first, used);
            span.end = std::max(span.end, used + 1);
        }
        placed.append(w);
    }
    width = std::move(placed);
    return span;
}

// Drops a point equal to its predecessor at or below the base line; repeats above it stay.
void dropRepeatsBelowBase(PointList& list) {
    if (list.empty()) return;
    PointList kept;
    kept.append(list[0]);
    for (int i = 1; i < list.count(); ++i)
        if (!(list[i].z <= 0 && list[i] == kept.back())) kept.append(list[i]);
    list = std::move(kept);
}

// The profile points of the span join the width table where two width points strictly enclose
// their height, with the half-breadth interpolated between those two: profile point by profile
// point in their order, each one between the neighbours it finds among the width points and the
// points joined before it. Each width segment is refined on its own, so the work grows with the
// points joined, not with the product of the two tables. False, with why, when more points would
// join than MaxAddedPoints.
bool joinProfileToWidth(const PointList& profile, const ProfileSpan& span, PointList& width,
                        std::string* why) {
    std::vector<int> byHeight;
    for (int pi = span.first; pi < span.end; ++pi) byHeight.push_back(pi);
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](int a, int b) { return before(profile[a].z, profile[b].z); });
    std::vector<double> heights;
    heights.reserve(byHeight.size());
    for (int pi : byHeight) heights.push_back(profile[pi].z);
    // The span points strictly between two heights, as a range of byHeight.
    auto between = [&](double a, double b) {
        const double low = std::min(a, b), high = std::max(a, b);
        std::size_t first = 0, end = 0;
        if (low < high) {
            first = static_cast<std::size_t>(
                std::upper_bound(heights.begin(), heights.end(), low, before) - heights.begin());
            end = static_cast<std::size_t>(
                std::lower_bound(heights.begin(), heights.end(), high, before) - heights.begin());
        }
        return std::pair{first, std::max(first, end)};
    };

    long joining = 0;
    for (int i = 0; i + 1 < width.count(); ++i) {
        const auto [first, end] = between(width[i].z, width[i + 1].z);
        joining += static_cast<long>(end - first);
        if (joining > MaxAddedPoints) {
            if (why)
                *why = "контур: при сшивке добавилось бы больше " + std::to_string(MaxAddedPoints) +
                       " точек";
            return false;
        }
    }

    PointList joined;
    std::vector<int> members;
    std::map<double, Point> line;  // the refined segment by height
    for (int i = 0; i + 1 < width.count(); ++i) {
        const Point a = width[i];
        const Point b = width[i + 1];
        joined.append(a);
        const auto [first, end] = between(a.z, b.z);
        if (first == end) continue;
        members.assign(byHeight.begin() + static_cast<std::ptrdiff_t>(first),
                       byHeight.begin() + static_cast<std::ptrdiff_t>(end));
        std::sort(members.begin(), members.end());
        line.clear();
        line.emplace(a.z, a);
        line.emplace(b.z, b);
        const bool rising = a.z < b.z;
        for (int pi : members) {
            const Point& pp = profile[pi];
            const auto above = line.upper_bound(pp.z);
            const auto below = std::prev(above);
            // A height already on the line is enclosed by no segment strictly.
            if (below->first == pp.z) continue;
            const Point& from = rising ? below->second : above->second;
            const Point& to = rising ? above->second : below->second;
            const Point point{pp.x, interpolate(pp.z, from.z, to.z, from.y, to.y), pp.z};
            if (squared(point - from) > CoincidentSquared) line.emplace_hint(above, pp.z, point);
        }
        if (rising) {
            for (auto it = std::next(line.begin()); it != std::prev(line.end()); ++it)
                joined.append(it->second);
        } else {
            for (auto it = std::next(line.rbegin()); it != std::prev(line.rend()); ++it)
                joined.append(it->second);
        }
    }
    joined.append(width.back());
    width = std::move(joined);
    return true;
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

// Whether the whole outline lies on the station and off the centre plane at more than one height:
// the edge of a flat transom (or bow plate) at the end file frame. (A breadth at a single height
// closes no area.)
bool flatEndOn(const PointList& outline, double station) {
    bool broad = false, tall = false;
    double height = 0;
    for (const Point& p : outline) {
        if (p.x != station) return false;
        if (p.y == 0) continue;
        tall = tall || (broad && p.z != height);
        if (!broad) height = p.z;
        broad = true;
    }
    return tall;
}

// The stern and stem end frames: the outline points beyond the first and last file frames, or a
// single apex on the centre plane at the neighbouring frame's mean height. An outline that is a
// flat end on the end file frame's station is itself the end frame: its closing triangles make
// the plate, which an apex's fan over the file frame would make a second time.
void buildEndFrames(HullGeometry& hull) {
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
    if (stern.empty() && flatEndOn(hull.sternContour, x[1])) stern = hull.sternContour;
    if (stern.empty() && !hull.frames[1].empty()) stern.append({x[0], 0, meanHeight(hull.frames[1])});

    x[n + 1] = x[n];
    for (const Point& p : hull.stemContour) x[n + 1] = std::max(x[n + 1], p.x);
    for (const Point& p : hull.stemContour)
        if (p.x > x[n]) stem.append(p);
    if (stem.empty() && flatEndOn(hull.stemContour, x[n])) stem = hull.stemContour;
    if (stem.empty() && !hull.frames[n].empty())
        stem.append({x[n + 1], 0, meanHeight(hull.frames[n])});
}

// The hull origin: the midship station (pulled inside the hull's extent) on the design waterline,
// raised by the file's origin height. Every list then moves to hull coordinates.
void placeOrigin(HullGeometry& hull) {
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

// Work allowed for finding where outline runs go between the centre-plane points of their frames
// (points looked at). Real outlines cross a frame's station once or twice; only an outline that
// winds back and forth across stations thousands of times comes near it.
constexpr long MaxLodgingWork = 200000000;

// An outline point this close to a station (m) lies on it: the outline's waterline crossings are
// rounded to the 0.00001 grid, and one on a segment that lies on a station may miss it by the
// rounding.
constexpr double OnStationTolerance = 0.00001;

// Whether the outline points first … last all lie on the target frame's station at heights its
// points already span. The frame is the hull's section there, and such a run only traces it again
// (the edge of a transom or of a flat bow given by the outline on the end station): lodged, it
// would run the frame round its section a second time. Adds the points of the frame looked at to
// work.
bool retracesSection(const PointList& target, double station, const PointList& outline, int first,
                     int last, long& work) {
    for (int m = first; m <= last; ++m)
        if (!(std::fabs(outline[m].x - station) <= OnStationTolerance)) return false;
    if (target.empty()) return false;
    work += target.count();
    double low = target.front().z, high = low;
    for (const Point& point : target) {
        low = std::min(low, point.z);
        high = std::max(high, point.z);
    }
    for (int m = first; m <= last; ++m)
        if (!(outline[m].z >= low && outline[m].z <= high)) return false;
    return true;
}

// Puts the outline points first … last into the target frame: after it when the run ends at or
// above the frame's top, before it when the run begins below the frame's bottom, otherwise on the
// centre plane between the two centre-plane points of the frame that enclose the run's mean height.
// Adds the points of the frame looked at to work.
void lodgeRun(PointList& target, const PointList& outline, int first, int last, long& work) {
    const Point& p = outline[first];
    const Point& q = outline[last];
    // An empty frame takes the run as it is.
    if (target.empty() || q.z >= target.back().z) {
        for (int m = first; m <= last; ++m) target.append(outline[m]);
        return;
    }
    if (p.z < target.front().z) {
        // Last point first, each one skipped when it repeats the point that will follow it.
        std::vector<Point> run;
        Point next = target.front();
        for (int m = last; m >= first; --m)
            if (outline[m] != next) {
                run.push_back(outline[m]);
                next = outline[m];
            }
        target.insert(0, run.rbegin(), run.rend());
        return;
    }
    const double mean = (p.z + q.z) / 2;
    for (int k = 1; k < target.count(); ++k) {
        const Point& below = target[k - 1];
        const Point& above = target[k];
        if (below.y != 0 || above.y != 0 || (mean - above.z) * (mean - below.z) > 0) continue;
        work += k;
        std::vector<Point> run;
        for (int m = first; m <= last; ++m) {
            Point point = outline[m];
            point.y = 0;
            run.push_back(point);
        }
        target.insert(k, run.begin(), run.end());
        return;
    }
    work += target.count();
}

// The outline points each pair of neighbouring file frames i, i + 1 (i = 1 … N − 1) holds between
// their stations (aft ≤ x ≤ fore), in outline order, indexed by i. Found in one sweep along x, so
// the work grows with the points found, not with frames × outline points. False, with why, when
// they would be more than a hull may have (frames that share a station each take the points there).
bool outlineRunsByPair(const HullGeometry& hull, const PointList& outline,
                       std::vector<std::vector<int>>& byPair, std::string* why) {
    const int n = hull.frameCount;
    std::vector<int> pairs, points;
    for (int i = 1; i <= n - 1; ++i)
        if (hull.frameX[i] <= hull.frameX[i + 1]) pairs.push_back(i);
    for (int m = 0; m < outline.count(); ++m)
        if (!std::isnan(outline[m].x)) points.push_back(m);
    std::sort(pairs.begin(), pairs.end(),
              [&](int a, int b) { return hull.frameX[a] < hull.frameX[b]; });
    std::sort(points.begin(), points.end(),
              [&](int a, int b) { return outline[a].x < outline[b].x; });
    // The pairs whose stations enclose each point, in order of x: a pair joins when x reaches
    // its aft station and leaves when x passes its fore station.
    auto sweep = [&](auto&& take) {
        auto leavesLater = [&](int a, int b) { return hull.frameX[a + 1] > hull.frameX[b + 1]; };
        std::vector<int> open;  // a heap, earliest fore station on top
        std::size_t next = 0;
        for (int m : points) {
            const double x = outline[m].x;
            for (; next < pairs.size() && hull.frameX[pairs[next]] <= x; ++next) {
                open.push_back(pairs[next]);
                std::push_heap(open.begin(), open.end(), leavesLater);
            }
            while (!open.empty() && hull.frameX[open.front() + 1] < x) {
                std::pop_heap(open.begin(), open.end(), leavesLater);
                open.pop_back();
            }
            take(m, open);
        }
    };
    long found = 0;
    sweep([&](int, const std::vector<int>& open) { found += static_cast<long>(open.size()); });
    if (found > MaxAddedPoints) {
        if (why)
            *why = "контур: между шпангоутами легло бы больше " + std::to_string(MaxAddedPoints) +
                   " точек";
        return false;
    }
    byPair.assign(static_cast<std::size_t>(std::max(n, 1)), {});
    sweep([&](int m, const std::vector<int>& open) {
        for (int i : open) byPair[static_cast<std::size_t>(i)].push_back(m);
    });
    for (std::vector<int>& list : byPair) std::sort(list.begin(), list.end());
    return true;
}

// Lodges every run of the outline between file frames i and i + 1 (i = 1 … N − 1): the outline's
// consecutive points between the two stations.
bool lodgeOutline(HullGeometry& hull, const PointList& outline, bool isStem, long& work,
                  std::string* why) {
    std::vector<std::vector<int>> byPair;
    if (!outlineRunsByPair(hull, outline, byPair, why)) return false;
    for (int i = 1; i <= hull.frameCount - 1; ++i) {
        const std::vector<int>& inside = byPair[static_cast<std::size_t>(i)];
        const int t = isStem ? i + 1 : i;
        PointList& target = hull.frames[static_cast<std::size_t>(t)];
        for (std::size_t r = 0; r < inside.size();) {
            std::size_t e = r + 1;
            while (e < inside.size() && inside[e] == inside[e - 1] + 1) ++e;
            if (!retracesSection(target, hull.frameX[t], outline, inside[r], inside[e - 1], work))
                lodgeRun(target, outline, inside[r], inside[e - 1], work);
            if (work > MaxLodgingWork) {
                if (why) *why = "контур слишком много раз пересекает шпангоуты";
                return false;
            }
            r = e;
        }
    }
    return true;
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
void buildStrip(const HullGeometry& hull, int k, ShellStrip& strip) {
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
    if (data.size() == data.capacity()) data.reserve(data.size() + std::max(Growth, data.size() / 2));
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

bool mergeContour(PointList& profile, PointList& width, bool isStern, double stationX,
                  std::string* why) {
    if (width.empty()) return true;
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
        if (!joinProfileToWidth(profile, span, width, why)) return false;
        // The profile beyond the span stays at both ends.
        PointList merged;
        for (int pi = 0; pi < span.first; ++pi) merged.append(profile[pi]);
        for (const Point& w : width) merged.append(w);
        for (int pi = span.end; pi < profile.count(); ++pi) merged.append(profile[pi]);
        profile = std::move(merged);
    }
    dropRepeatsBelowBase(profile);
    closeEndsOnCentrePlane(profile);
    return true;
}

void splitAtWaterline(PointList& list, const Point& origin, bool isOutline) {
    for (Point& p : list) {
        p -= origin;
        if (std::fabs(p.z) < WaterlineTolerance) p.z = 0;
    }
    PointList split;
    for (int i = 0; i < list.count(); ++i) {
        const Point p = list[i];
        split.append(p);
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
        split.append(crossing);
    }
    list = std::move(split);
}

bool lodgeContourRuns(HullGeometry& hull, std::string* why) {
    long work = 0;
    return lodgeOutline(hull, hull.stemContour, true, work, why) &&
           lodgeOutline(hull, hull.sternContour, false, work, why);
}

void closeToCentreline(HullGeometry& hull) {
    for (PointList& frame : hull.frames) closeEndsOnCentrePlane(frame);
}

void buildShell(HullGeometry& hull) {
    const int n = hull.frameCount;
    hull.shell.assign(static_cast<std::size_t>(n) + 1, ShellStrip{});
    for (int k = 1; k <= n + 1; ++k) {
        // An end frame that is a flat end's outline on its file frame's station, and the same
        // polyline as that frame, encloses no plating with it: the outline's closing triangles
        // make the plate, and triangles between the two would only fold over each other.
        const PointList& aft = hull.frames[static_cast<std::size_t>(k - 1)];
        const PointList& fore = hull.frames[static_cast<std::size_t>(k)];
        if ((k == 1 || k == n + 1) && aft.count() > 1 && aft.count() == fore.count() &&
            std::equal(aft.begin(), aft.end(), fore.begin()))
            continue;
        buildStrip(hull, k, hull.shell[static_cast<std::size_t>(k - 1)]);
    }
}

bool buildHullGeometry(HullGeometry& hull, PointList& sternWidth, PointList& stemWidth,
                       std::string* why) {
    const int n = hull.frameCount;
    if (n < 1) {
        hull.shell.clear();
        hull.plating = makePlatingTable(hull);
        return true;
    }
    hull.frameX.resize(static_cast<std::size_t>(n) + 2, 0.0);
    hull.frames.resize(static_cast<std::size_t>(n) + 2);

    if (!mergeContour(hull.sternContour, sternWidth, true, hull.frameX[1], why) ||
        !mergeContour(hull.stemContour, stemWidth, false, hull.frameX[n], why))
        return false;
    buildEndFrames(hull);
    placeOrigin(hull);
    if (!lodgeContourRuns(hull, why)) return false;
    closeToCentreline(hull);
    buildShell(hull);
    hull.plating = makePlatingTable(hull);
    return true;
}

Point stripVertex(const HullGeometry& hull, int s, int k) {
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
