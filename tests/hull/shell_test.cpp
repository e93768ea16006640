#include "hull/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hull/hull.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"

using namespace zarnia;

namespace {

// A hull read from text and given its geometry, as readHull does after reading the file.
struct Built {
    bool ok = false;
    Hull hull;
};

Built build(const std::string& text) {
    Built b;
    b.ok = readHullText(b.hull, text);
    return b;
}

// A hull text from its parts: frames are whole frame lines ("n x z y …").
std::string hullText(const std::string& counts, const std::string& dimensions,
                     const std::string& sternProfile, const std::string& sternWidth,
                     const std::vector<std::string>& frames, const std::string& stemWidth,
                     const std::string& stemProfile) {
    std::string text = "\x1e <Fixture>\n" + counts + "\n" + dimensions + "\n" + sternProfile + "\n" +
                       sternWidth + "\n";
    for (const std::string& f : frames) text += f + "\n";
    return text + stemWidth + "\n" + stemProfile + "\n";
}

PointList list(std::initializer_list<Point> points) {
    PointList l;
    for (const Point& p : points) l.append(p);
    return l;
}

void expectList(const PointList& got, std::initializer_list<Point> want, double tolerance = 1e-12) {
    ASSERT_EQ(got.count(), static_cast<int>(want.size()));
    int i = 0;
    for (const Point& w : want) {
        EXPECT_NEAR(got[i].x, w.x, tolerance) << "point " << i;
        EXPECT_NEAR(got[i].y, w.y, tolerance) << "point " << i;
        EXPECT_NEAR(got[i].z, w.z, tolerance) << "point " << i;
        ++i;
    }
}

// One plating triangle with the entries that made it.
struct Triangle {
    Point p[3];
    int entry;  // the entry l that closed it
};

// The triangles of strip s, walked as the plating is stored; port for negative sign.
std::vector<Triangle> stripTriangles(const Hull& hull, int s, int sign = 1) {
    std::vector<Triangle> out;
    const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
    if (strip.count() < 3) return out;
    Point aft = stripVertex(hull, s, sign * 1), fore = stripVertex(hull, s, sign * 2);
    for (int l = 3; l <= strip.count(); ++l) {
        Point v = stripVertex(hull, s, sign * l);
        out.push_back({{aft, fore, v}, l});
        if (strip.entry(l) & ShellStrip::AftBit)
            aft = v;
        else
            fore = v;
    }
    return out;
}

double area(const Triangle& t) { return norm(cross(t.p[1] - t.p[0], t.p[2] - t.p[0])) / 2; }

// Structural invariants every built hull keeps, whatever its file: the strips name only points
// that exist, and every non-empty frame begins and ends on the centre plane.
void expectSoundStructure(const Hull& hull, const std::string& name) {
    const int n = hull.frameCount;
    ASSERT_EQ(hull.frames.size(), static_cast<std::size_t>(n) + 2) << name;
    ASSERT_EQ(hull.frameX.size(), static_cast<std::size_t>(n) + 2) << name;
    ASSERT_EQ(hull.shell.size(), static_cast<std::size_t>(n) + 1) << name;
    for (int j = 0; j <= n + 1; ++j) {
        const PointList& f = hull.frames[static_cast<std::size_t>(j)];
        if (f.empty()) continue;
        EXPECT_EQ(f.front().y, 0) << name << " frame " << j;
        EXPECT_EQ(f.back().y, 0) << name << " frame " << j;
    }
    for (int s = 0; s <= n; ++s) {
        const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
        ASSERT_EQ(strip.data.size(), static_cast<std::size_t>(strip.count()) + 1) << name;
        for (int l = 1; l <= strip.count(); ++l) {
            std::uint32_t e = strip.entry(l);
            int frame = (e & ShellStrip::AftBit) ? s : s + 1;
            int index = static_cast<int>(e & ~ShellStrip::AftBit);
            EXPECT_LT(index, hull.frames[static_cast<std::size_t>(frame)].count())
                << name << " strip " << s << " entry " << l;
        }
    }
}

// Geometric invariants of a sound hull: the starboard plating stays on its side, the port half is
// its mirror with the same area, and no triangle crosses the waterline. A hull whose ends are
// single apexes off the waterline has fans there that do cross it: firstStrip and lastStrip then
// leave them out of that check.
void expectSoundPlating(const Hull& hull, const std::string& name, int firstStrip, int lastStrip) {
    double starboard = 0, port = 0;
    for (int s = 0; s <= hull.frameCount; ++s) {
        const bool checkCrossing = s >= firstStrip && s <= lastStrip;
        for (const Triangle& t : stripTriangles(hull, s)) {
            starboard += area(t);
            bool below = false, above = false;
            for (const Point& p : t.p) {
                EXPECT_GE(p.y, 0) << name << " strip " << s << " entry " << t.entry;
                below |= p.z < 0;
                above |= p.z > 0;
            }
            if (checkCrossing) {
                EXPECT_FALSE(below && above) << name << " strip " << s << " entry " << t.entry;
            }
        }
        for (const Triangle& t : stripTriangles(hull, s, -1)) port += area(t);
    }
    EXPECT_GT(starboard, 0) << name;
    EXPECT_NEAR(port, starboard, 1e-9 * starboard) << name;
}

using Key = std::tuple<double, double, double>;
Key key(const Point& p) { return {p.x, p.y, p.z}; }
using Edge = std::pair<Key, Key>;
Edge edge(const Point& a, const Point& b) {
    Key ka = key(a), kb = key(b);
    return ka < kb ? Edge{ka, kb} : Edge{kb, ka};
}

// The triangles that close the hull across the centre plane at the stern and stem outlines, where
// these stand off it (a transom, a blunt stem), between each outline point and the one before.
std::vector<Triangle> closingTriangles(const Hull& hull) {
    std::vector<Triangle> out;
    for (const PointList* outline : {&hull.sternContour, &hull.stemContour})
        for (int i = 1; i < outline->count(); ++i) {
            Point u = (*outline)[i - 1], w = (*outline)[i];
            Point um{u.x, -u.y, u.z}, wm{w.x, -w.y, w.z};
            if (w.y != 0) out.push_back({{um, wm, w}, i});
            if (u.y != 0) out.push_back({{um, w, u}, i});
        }
    return out;
}

// The edges at z = 0 on the border of the plating on one side of the waterline (both halves of
// the hull and the outline closings): edges used an odd number of times by the triangles wholly
// below (or above) it.
std::set<Edge> waterlineEdges(const Hull& hull, bool below) {
    std::vector<Triangle> all = closingTriangles(hull);
    for (int s = 0; s <= hull.frameCount; ++s)
        for (int sign : {1, -1})
            for (const Triangle& t : stripTriangles(hull, s, sign)) all.push_back(t);
    std::map<Edge, int> uses;
    for (const Triangle& t : all) {
        bool flat = t.p[0].z == 0 && t.p[1].z == 0 && t.p[2].z == 0;
        bool side = true;
        for (const Point& p : t.p) side &= below ? p.z <= 0 : p.z >= 0;
        if (flat || !side) continue;
        for (int i = 0; i < 3; ++i) {
            const Point& a = t.p[i];
            const Point& b = t.p[(i + 1) % 3];
            if (a != b) ++uses[edge(a, b)];
        }
    }
    std::set<Edge> out;
    for (const auto& [e, n] : uses)
        if (n % 2 == 1 && std::get<2>(e.first) == 0 && std::get<2>(e.second) == 0) out.insert(e);
    return out;
}

// The underwater and the above-water plating meet along edges at z = 0 that form one closed loop
// around the hull (every vertex with two of them) through the waterline point of every frame.
// (At a transom the centre-plane fan of the end frame and the outline's closing overlap a little
// below the waterline, so only the edges both sides share are the waterline.)
void expectClosedWaterline(const Hull& hull, const std::string& name) {
    std::set<Edge> below = waterlineEdges(hull, true);
    std::set<Edge> above = waterlineEdges(hull, false);
    std::set<Edge> meet;
    for (const Edge& e : below)
        if (above.count(e)) meet.insert(e);
    ASSERT_FALSE(meet.empty()) << name;
    std::map<Key, std::vector<Key>> next;
    for (const Edge& e : meet) {
        next[e.first].push_back(e.second);
        next[e.second].push_back(e.first);
    }
    for (const auto& [k, around] : next)
        EXPECT_EQ(around.size(), 2u) << name << " at x " << std::get<0>(k) << " y " << std::get<1>(k);
    // One loop: walking from any vertex visits them all.
    Key start = next.begin()->first, previous = start, at = next[start][0];
    std::size_t steps = 1;
    while (at != start && steps <= next.size()) {
        const std::vector<Key>& around = next[at];
        if (around.size() != 2) break;
        Key step = around[0] == previous ? around[1] : around[0];
        previous = at;
        at = step;
        ++steps;
    }
    EXPECT_EQ(steps, next.size()) << name;
    for (int j = 1; j <= hull.frameCount; ++j)
        for (const Point& p : hull.frames[static_cast<std::size_t>(j)])
            if (p.z == 0 && p.y > 0 && p.x == hull.frameX[static_cast<std::size_t>(j)]) {
                EXPECT_TRUE(next.count(key(p))) << name << " frame " << j;
            }
}

// A box barge: L = 8 between the end frames, B = 4, depth 3, draught 1.5, five rectangular frames.
std::string boxHull() {
    std::vector<std::string> frames;
    for (int x = 0; x <= 8; x += 2) frames.push_back("4 " + std::to_string(x) + " 0 0 0 2 3 2 3 0");
    return hullText("5 2", "8 4 1.5", "0", "0", frames, "0", "0");
}

// Frames of differing shapes and point counts whose heights ascend: a V bottom aft, a round
// bilge amidships, a flat bottom forward.
std::string ascendingHull() {
    return hullText("4 1", "9 4 2", "0", "0",
                    {"4 0 0.5 0 1 0.6 2.5 1.2 4 1.5",
                     "6 3 0 0 0 1 0.3 1.6 1 1.9 2 2 4 2",
                     "5 6 0 0 0 1.5 0.5 1.8 2.2 1.9 4 2",
                     "3 9 0.2 0 1.2 0.8 4 1.2"},
                    "0", "0");
}

}  // namespace

TEST(ShellMath, InterpolateAndSnapMicro) {
    struct Case {
        double t, ta, tb, va, vb, want;
    } cases[] = {
        {1, 1, 3, 10, 20, 10},     // at ta
        {3, 1, 3, 10, 20, 20},     // at tb
        {2, 1, 3, 10, 20, 15},     // between
        {5, 1, 3, 10, 20, 30},     // beyond: extrapolated
        {0, 2, 2, 10, 20, 15},     // ta = tb: the mean
        {2, 2, 2, 10, 20, 10},     // t = ta = tb: va
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(interpolate(c.t, c.ta, c.tb, c.va, c.vb), c.want) << c.t << " " << c.ta;

    EXPECT_EQ(snapMicro(0.000004), 0);
    EXPECT_DOUBLE_EQ(snapMicro(1.000016), 100002 * 0.00001);
    EXPECT_DOUBLE_EQ(snapMicro(-2.000016), -200002 * 0.00001);
    EXPECT_DOUBLE_EQ(snapMicro(0.25), 25000 * 0.00001);
    EXPECT_FALSE(std::signbit(snapMicro(-0.000001)));  // no negative zero
    EXPECT_FALSE(std::signbit(snapMicro(-0.0)));
    EXPECT_EQ(snapMicro(1e300), 1e300 * 100000 * 0.00001);  // no integer overflow
}

TEST(Outline, SingleProfileAndWidthPointMakeOnePointWithItsHalfBreadth) {
    PointList profile = list({{-0.5, 0, 1}});
    PointList width = list({{0, 0.3, 1}});
    mergeContour(profile, width, true, 0);
    expectList(profile, {{-0.5, 0, 1}, {-0.5, 0.3, 1}, {-0.5, 0, 1}});

    // At another height the width point joins it, heights ascending.
    profile = list({{-0.5, 0, 1}});
    width = list({{0, 0.3, 0.5}});
    mergeContour(profile, width, true, 0);
    expectList(profile, {{-0.5, 0, 0.5}, {-0.5, 0.3, 0.5}, {-0.5, 0.3, 1}, {-0.5, 0, 1}});
}

TEST(Outline, EmptyWidthKeepsTheProfileAndEmptyProfileTakesTheStation) {
    PointList profile = list({{1, 0, 0}, {2, 0, 1}});
    PointList width;
    mergeContour(profile, width, false, 7);
    expectList(profile, {{1, 0, 0}, {2, 0, 1}});

    PointList none;
    width = list({{0, 0.4, 1}, {0, 0.6, 2}});
    mergeContour(none, width, false, 7);
    expectList(none, {{7, 0, 1}, {7, 0.4, 1}, {7, 0.6, 2}, {7, 0, 2}});
}

TEST(Outline, ProfilePointsBetweenWidthPointsTakeTheInterpolatedHalfBreadth) {
    // A raked stern: the width table from z = 0.5 to 4 covers the profile points at 1 and 3; the
    // keel point below it is lost, the top point above it stays; the width point above the
    // profile is dropped.
    PointList profile = list({{5, 0, 0}, {4, 0, 1}, {3, 0, 3}, {2, 0, 5}});
    PointList width = list({{0, 0.2, 0.5}, {0, 0.9, 4}, {0, 1, 6}});
    mergeContour(profile, width, true, 0);
    expectList(profile,
               {{4.5, 0, 0.5}, {4.5, 0.2, 0.5}, {4, 0.3, 1}, {3, 0.7, 3}, {2.5, 0.9, 4}, {2, 0, 5}});
}

TEST(Outline, SternTakesTheAftmostCrossingAndStemTheForemost) {
    // The profile passes the height 3 three times: at x 2.25, 2.5 and 2.5.
    const PointList profile = list({{0, 0, 0}, {3, 0, 4}, {2, 0, 2}, {4, 0, 6}});
    PointList stern = profile, stem = profile;
    PointList width = list({{0, 1, 3}, {0, 2, 5}});
    mergeContour(stern, width, true, 0);
    // First segment used: 0, last: 2; the profile point at z = 4 joins the table.
    expectList(stern, {{2.25, 0, 3}, {2.25, 1, 3}, {3, 1.5, 4}, {3.5, 2, 5}, {4, 0, 6}});

    width = list({{0, 1, 3}, {0, 2, 5}});
    mergeContour(stem, width, false, 0);
    // On the tie at 2.5 the later segment wins, so the first two profile points stay in front.
    expectList(stem, {{0, 0, 0}, {3, 0, 4}, {2.5, 1, 3}, {3.5, 2, 5}, {4, 0, 6}});
}

TEST(Outline, RepeatsAreDroppedOnlyAtOrBelowTheBaseLine) {
    PointList profile = list({{1, 0, 0}, {1, 0, 2}});
    PointList width = list({{0, 0, 0}, {0, 0, 0}, {0, 0.5, 1}, {0, 0.5, 1}, {0, 0, 2}});
    mergeContour(profile, width, true, 0);
    expectList(profile, {{1, 0, 0}, {1, 0.5, 1}, {1, 0.5, 1}, {1, 0, 2}});
}

TEST(Waterline, CrossingsOfFramesAndOutlines) {
    const Point origin{10, 0, 1};
    // Heights before the shift: the origin is 1 m up.
    PointList frame = list({{12, 1, 0.5}, {12, 2, 1.5}, {12, 0, 2}, {12, 0, 0.5}, {12, 0, 1.000004}});
    splitAtWaterline(frame, origin, false);
    // (1, −0.5) → (2, 0.5) gains (1.5, 0); the centre-plane crossing from 1 to −0.5 adds nothing;
    // the last point is put on the waterline.
    expectList(frame, {{2, 1, -0.5}, {2, 1.5, 0}, {2, 2, 0.5}, {2, 0, 1}, {2, 0, -0.5}, {2, 0, 0}});
    EXPECT_EQ(frame[-1].z, 0);

    // A point at z = 0.000004 is on the waterline: no crossing next to it.
    PointList nearly = list({{0, 1, -1}, {0, 1, 0.000004}, {0, 2, 1}});
    splitAtWaterline(nearly, {}, false);
    expectList(nearly, {{0, 1, -1}, {0, 1, 0}, {0, 2, 1}});

    // An outline crosses along its straight segment, on the 0.00001 grid.
    PointList outline = list({{0, 0, -1}, {3, 0.3, 2}, {4, 0.1, 2}, {1, 0.2, -2.00003}});
    splitAtWaterline(outline, {}, true);
    ASSERT_EQ(outline.count(), 6);
    expectList(outline, {{0, 0, -1}, {1, 0.1, 0}, {3, 0.3, 2}, {4, 0.1, 2},
                         {snapMicro(4 - 3 * 2 / 4.00003), snapMicro(0.1 + 0.1 * 2 / 4.00003), 0},
                         {1, 0.2, -2.00003}});
    EXPECT_EQ(outline[4].z, 0);
    EXPECT_FALSE(std::signbit(outline[4].z));
}

TEST(HullGeometry, WithoutSternOutlineTheSternIsAnApexWithAFan) {
    Built b = build(ascendingHull());
    ASSERT_TRUE(b.ok);
    const Hull& h = b.hull;
    // The apex: on station 1, on the centre plane, at the mean height of frame 1 (in hull
    // coordinates: file heights 0.5 … 4 less the draught 2).
    ASSERT_EQ(h.frames[0].count(), 1);
    EXPECT_EQ(h.frameX[0], h.frameX[1]);
    EXPECT_DOUBLE_EQ(h.frames[0][0].z, (0.5 + 1 + 2.5 + 4) / 4 - 2);
    EXPECT_EQ(h.frames[0][0].y, 0);
    // Strip 0 begins at the apex and runs through every point of frame 1.
    const ShellStrip& fan = h.shell[0];
    ASSERT_EQ(fan.count(), 1 + h.frames[1].count());
    EXPECT_EQ(fan.entry(1), ShellStrip::AftBit);
    for (int l = 2; l <= fan.count(); ++l) EXPECT_EQ(fan.entry(l), static_cast<std::uint32_t>(l - 2));
    // Likewise at the stem.
    ASSERT_EQ(h.frames[5].count(), 1);
    EXPECT_EQ(h.shell[4].count(), 1 + h.frames[4].count());
}

TEST(HullGeometry, OriginOnTheMidshipStationAtTheDesignWaterline) {
    struct Case {
        const char* name;
        std::string counts;
        std::vector<std::string> frames;
        double originX;
    } cases[] = {
        // Two frames: midway between the end stations, whatever the midship number.
        {"N = 2, midship 0", "2 0", {"2 0 0 1 2 1", "2 4 0 1 2 1"}, 2},
        {"N = 2, midship 1", "2 1", {"2 0 0 1 2 1", "2 4 0 1 2 1"}, 2},
        {"N = 3", "3 1", {"2 0 0 1 2 1", "2 1 0 1 2 1", "2 6 0 1 2 1"}, 1},
        // A midship station outside the hull's extent is pulled to its end.
        {"crossing frames", "3 1", {"2 0 0 1 2 1", "2 9 0 1 2 1", "2 6 0 1 2 1"}, 6},
    };
    for (const Case& c : cases) {
        Built b = build(hullText(c.counts, "6 2 0.5 0.25", "0", "0", c.frames, "0", "0"));
        ASSERT_TRUE(b.ok) << c.name;
        EXPECT_EQ(b.hull.fileOrigin.x, c.originX) << c.name;
        EXPECT_EQ(b.hull.fileOrigin.z, 0.75) << c.name;  // draught + origin height
        EXPECT_EQ(b.hull.frameX[1], -c.originX) << c.name;
        EXPECT_EQ(b.hull.frames[1][0].x, -c.originX) << c.name;
        EXPECT_EQ(b.hull.frames[1][0].z, -0.75) << c.name;
    }
}

TEST(HullGeometry, LodgedOutlinePointsAreCandidatesOfOneStripOnly) {
    // Stations at 0, 2, 4, 6. The stern profile's foot lies between stations 1 and 2 and is lodged
    // into frame 1; the stem's forefoot lies between stations 3 and 4 and is lodged into frame 4.
    // Both frames begin above the keel, so the runs go in front of them.
    Built b = build(hullText("4 1", "6 2 1", "3 0 1 1 0.5 3 -1", "0",
                             {"2 0 1.5 0.5 3 1", "3 2 0 0 0 1 3 1", "3 4 0 0 0 1 3 1",
                              "2 6 1.5 0.5 3 1"},
                             "0", "3 0 5 1 5.5 3 7"));
    ASSERT_TRUE(b.ok);
    const Hull& h = b.hull;
    const double x0 = h.fileOrigin.x;
    // Frame 1: the stern foot (x 1 and 0.5) in front of the station's own points.
    ASSERT_GE(h.frames[1].count(), 4);
    EXPECT_EQ(h.frames[1][0].x, 1 - x0);
    EXPECT_EQ(h.frames[1][1].x, 0.5 - x0);
    // Frame 4: the forefoot (x 5 and 5.5) likewise.
    ASSERT_GE(h.frames[4].count(), 4);
    EXPECT_EQ(h.frames[4][0].x, 5 - x0);
    EXPECT_EQ(h.frames[4][1].x, 5.5 - x0);

    auto uses = [&](int s, bool aft, int index) {
        const ShellStrip& strip = h.shell[static_cast<std::size_t>(s)];
        std::uint32_t want = (aft ? ShellStrip::AftBit : 0) | static_cast<std::uint32_t>(index);
        for (int l = 1; l <= strip.count(); ++l)
            if (strip.entry(l) == want) return true;
        return false;
    };
    for (int index : {0, 1}) {
        // The stern points: aft candidates of strip 1, not fore candidates of strip 0.
        EXPECT_TRUE(uses(1, true, index)) << index;
        EXPECT_FALSE(uses(0, false, index)) << index;
        // The stem points: fore candidates of strip 3, not aft candidates of strip 4.
        EXPECT_TRUE(uses(3, false, index)) << index;
        EXPECT_FALSE(uses(4, true, index)) << index;
    }
    expectSoundStructure(h, "lodged");
}

TEST(HullGeometry, WaterlineEdgeSeparatesTheTwoPhasesOfEveryStrip) {
    // For frames whose heights ascend, each strip first covers the plating at or below z = 0, then
    // the plating at or above it, and the two parts meet along the edge between the topmost
    // underwater candidates of both frames.
    for (const auto& [name, text] : {std::pair{"box", boxHull()}, std::pair{"ascending", ascendingHull()}}) {
        Built b = build(text);
        ASSERT_TRUE(b.ok) << name;
        const Hull& h = b.hull;
        for (int s = 1; s < h.frameCount; ++s) {  // strips between file frames
            std::vector<Triangle> triangles = stripTriangles(h, s);
            bool above = false;
            for (const Triangle& t : triangles) {
                bool up = t.p[0].z > 0 || t.p[1].z > 0 || t.p[2].z > 0;
                bool down = t.p[0].z < 0 || t.p[1].z < 0 || t.p[2].z < 0;
                if (up && !above) {
                    // The first triangle above: its edge on the frames' current points is the
                    // waterline edge, both ends on z = 0.
                    EXPECT_EQ(t.p[0].z, 0) << name << " strip " << s;
                    EXPECT_EQ(t.p[1].z, 0) << name << " strip " << s;
                    above = true;
                }
                if (above) {
                    EXPECT_FALSE(down) << name << " strip " << s << " entry " << t.entry;
                }
            }
            EXPECT_TRUE(above) << name << " strip " << s;
        }
    }
}

// The entries of a strip as text: "a3" for point 3 of the aft frame, "f3" of the fore frame.
std::string entries(const ShellStrip& strip) {
    std::string text;
    for (int l = 1; l <= strip.count(); ++l) {
        std::uint32_t e = strip.entry(l);
        if (l > 1) text += ' ';
        text += (e & ShellStrip::AftBit) ? 'a' : 'f';
        text += std::to_string(e & ~ShellStrip::AftBit);
    }
    return text;
}

TEST(HullGeometry, LookAheadAndDiagonalsAboveTheWaterline) {
    // Two stations 1 m apart, alike below the waterline (keel at z = −1, bilge at y = 1); above it
    // the frames differ. Each strip was traced by hand through the rules of the plating.
    struct Case {
        const char* name;
        PointList aft, fore;
        const char* entries;
    } cases[] = {
        // The aft frame runs on smoothly above a2, so the look-ahead moves its target up to the
        // fore knuckle's height; then the diagonal f6 − a7 points steeply down and the aft target
        // goes back to a5, the first point not above f6.
        {"smooth run",
         list({{0, 0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 0, 4}}),
         list({{1, 0, -1}, {1, 1, -1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 2, 3}, {1, 0, 3}}),
         "a0 f0 a1 f1 a2 f2 a3 f3 a4 f4 a5 f5 f6 a6 a7"},
        // A wide, low fore deck: the aft target moves back from the tall aft top a5 to a4, so f4
        // and f5 come before a5 although the diagonal to a5 would be shorter.
        {"wide fore deck",
         list({{0, 0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2.6}, {0, 0, 2.6}}),
         list({{1, 0, -1}, {1, 1, -1}, {1, 1, 0}, {1, 1, 1}, {1, 6, 1.5}, {1, 0, 1.5}}),
         "a0 f0 a1 f1 a2 f2 a3 f3 a4 f4 f5 a5"},
        // The mirror case: the fore target moves back from f5 to f4.
        {"wide aft deck",
         list({{0, 0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 1}, {0, 6, 1.5}, {0, 0, 1.5}}),
         list({{1, 0, -1}, {1, 1, -1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2.6}, {1, 0, 2.6}}),
         "a0 f0 a1 f1 a2 f2 a3 f3 f4 a4 a5 f5"},
        // A flared aft frame: with half-breadths above the waterline halved, the diagonal f2 − a3
        // is the shorter one and a3 comes before f3 (at full breadth it would be the other way).
        {"flare",
         list({{0, 0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 2, 1}, {0, 2, 2}, {0, 2, 3}, {0, 0, 3}}),
         list({{1, 0, -1}, {1, 1, -1}, {1, 1, 0}, {1, 1, 1.2}, {1, 1, 2.2}, {1, 1, 3}, {1, 0, 3}}),
         "a0 f0 a1 f1 a2 f2 a3 f3 a4 f4 a5 f5 a6 f6"},
        // A point given twice: the look-ahead stops at the first copy, which is passed over
        // without a triangle.
        {"repeated point",
         list({{0, 0, -1}, {0, 1, -1}, {0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4},
               {0, 0, 4}}),
         list({{1, 0, -1}, {1, 1, -1}, {1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}, {1, 0, 4}}),
         "a0 f0 a1 f1 a2 f2 a3 f3 a4 f4 a6 f5 a7 f6 a8 f7"},
    };
    for (const Case& c : cases) {
        Hull h;
        h.frameCount = 1;
        h.length = 1;
        h.frameX = {0, 1, 1};
        h.frames = {c.aft, c.fore, PointList()};
        buildShell(h);
        EXPECT_EQ(entries(h.shell[0]), c.entries) << c.name;
        EXPECT_EQ(h.shell[1].count(), 0) << c.name;  // no frame beyond
    }
}

TEST(HullGeometry, BoxPlatingHasTheBoxArea) {
    Built b = build(boxHull());
    ASSERT_TRUE(b.ok);
    const Hull& h = b.hull;
    // Between the file frames: bottom, two sides and deck, both halves: 8 × (4 + 3 + 3 + 4).
    double inner = 0;
    for (int s = 1; s < h.frameCount; ++s)
        for (int sign : {1, -1})
            for (const Triangle& t : stripTriangles(h, s, sign)) inner += area(t);
    EXPECT_NEAR(inner, 8.0 * 14, 1e-9);
    // Every frame: keel, bilge, waterline point, deck edge, deck centre.
    for (int j = 1; j <= 5; ++j) {
        expectList(h.frames[static_cast<std::size_t>(j)],
                   {{j * 2.0 - 6, 0, -1.5}, {j * 2.0 - 6, 2, -1.5}, {j * 2.0 - 6, 2, 0},
                    {j * 2.0 - 6, 2, 1.5}, {j * 2.0 - 6, 0, 1.5}});
    }
}

TEST(HullGeometry, SoundShellOnTheSampleAndTheFixtures) {
    // The sample's ends are its outlines, which have their own waterline points; the fixtures end
    // in apexes at their frames' mean heights, whose fans cross the waterline.
    struct Case {
        const char* name;
        std::string text;
        bool outlinedEnds;
    } cases[] = {
        {"sample", std::string(sampleHullText()), true},
        {"box", boxHull(), false},
        {"ascending", ascendingHull(), false},
    };
    for (const Case& c : cases) {
        Built b = build(c.text);
        ASSERT_TRUE(b.ok) << c.name;
        const int n = b.hull.frameCount;
        expectSoundStructure(b.hull, c.name);
        expectSoundPlating(b.hull, c.name, c.outlinedEnds ? 0 : 1, c.outlinedEnds ? n : n - 1);
        if (c.outlinedEnds) expectClosedWaterline(b.hull, c.name);
    }
}

TEST(HullGeometry, SampleOutlinesAndEndFrames) {
    Built b = build(std::string(sampleHullText()));
    ASSERT_TRUE(b.ok);
    const Hull& h = b.hull;
    EXPECT_EQ(h.fileOrigin.x, 61.85);
    EXPECT_EQ(h.fileOrigin.z, 6.4);
    // The stern overhangs aft of frame 1 (to x = −1.2 below the deck) and the ram bow forward of
    // frame 33.
    EXPECT_DOUBLE_EQ(h.frameX[0], -1.2 - 61.85);
    EXPECT_DOUBLE_EQ(h.frameX[34], 125.1706 - 61.85);
    EXPECT_GT(h.frames[0].count(), 1);
    EXPECT_GT(h.frames[34].count(), 1);
    for (const PointList* outline : {&h.sternContour, &h.stemContour}) {
        EXPECT_EQ(outline->front().y, 0);
        EXPECT_EQ(outline->back().y, 0);
        // The waterline is explicit: no segment crosses z = 0 without a point on it.
        for (int i = 1; i < outline->count(); ++i) EXPECT_GE((*outline)[i - 1].z * (*outline)[i].z, 0);
    }
    for (int j = 0; j <= 34; ++j)
        for (int i = 1; i < h.frames[static_cast<std::size_t>(j)].count(); ++i) {
            const Point& p = h.frames[static_cast<std::size_t>(j)][i - 1];
            const Point& q = h.frames[static_cast<std::size_t>(j)][i];
            if (p.y != 0 || q.y != 0) {
                EXPECT_GE(p.z * q.z, 0) << "frame " << j << " point " << i;
            }
        }
}

TEST(HullGeometry, OddFilesGiveAShellWithoutReadingOutOfBounds) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one frame", hullText("1 0", "4 2 1", "0", "0", {"3 0 0 0.5 1 1 2 1"}, "0", "0")},
        {"two frames", hullText("2 0", "4 2 1", "0", "0", {"2 0 0 1 2 1", "2 4 0 1 2 1"}, "0", "0")},
        {"one point per frame",
         hullText("3 1", "4 2 1", "1 0 -1", "1 0 0.5", {"1 0 0 1", "1 2 0.5 1", "1 4 2 0"}, "1 1 0.3",
                  "1 1 5")},
        {"empty frames",
         hullText("4 1", "6 2 1", "2 0 0 2 -1", "0", {"0 0", "3 2 0 0 0 1 2 1", "0 4", "0 6"}, "0",
                  "2 0 6 2 7")},
        {"all frames empty", hullText("3 1", "6 2 1", "0", "2 0 .5 1 1", {"0 0", "0 2", "0 4"}, "0", "0")},
        {"crossing frames",
         hullText("4 2", "6 2 1", "2 0 3 2 2", "2 0 .2 2 .3",
                  {"3 4 0 0 0 1 2 1", "3 0 0 0 0 1 2 1", "3 6 0 0 0 1 2 1", "3 1 0 0 0 1 2 1"},
                  "2 0 .1 2 .2", "2 0 2 2 5")},
        {"frame zig-zagging across the waterline",
         hullText("2 0", "4 2 1", "0", "0", {"6 0 0 0.5 2 1 0 1.5 2 2 0 2.5 3 0",
                                             "6 2 0 0.5 2 1 0 1.5 2 2 0 2.5 3 0"},
                  "0", "0")},
        {"outline points everywhere",
         hullText("3 1", "6 2 1", "5 0 1 1 0 2 -1 0.5 3 1.5 -2", "3 0 .1 1 .5 2 .4",
                  {"3 0 0.5 0.5 1 1 2 1", "3 2 0 0 0 1 2 1", "3 4 0.5 0.5 1 1 2 1"},
                  "3 0 .1 1 .5 2 .4", "5 0 4 0.5 3 1 5 2 7 1.5 8")},
        {"nothing but counts", "\x1e <X>\n3 1\n"},
    };
    for (const Case& c : cases) {
        Built b = build(c.text);
        ASSERT_TRUE(b.ok) << c.name;
        expectSoundStructure(b.hull, c.name);
        for (int s = 0; s <= b.hull.frameCount; ++s) stripTriangles(b.hull, s, -1);
    }
    // Empty frames give strips without triangles next to them.
    Built empty = build(cases[3].text);
    EXPECT_EQ(empty.hull.shell[2].count(), 0);  // frames 2 → 3, frame 3 empty
    EXPECT_EQ(empty.hull.shell[3].count(), 0);
    Built none = build(cases[4].text);
    for (const ShellStrip& s : none.hull.shell) EXPECT_EQ(s.count(), 0);
}

TEST(HullGeometry, StripVertexOutsideTheShellIsTheOrigin) {
    Built b = build(boxHull());
    ASSERT_TRUE(b.ok);
    const Hull& h = b.hull;
    const int n = h.shell[1].count();
    EXPECT_EQ(stripVertex(h, 1, 1), h.frames[1][0]);
    Point port = stripVertex(h, 1, -3);
    Point starboard = stripVertex(h, 1, 3);
    EXPECT_EQ(port.x, starboard.x);
    EXPECT_EQ(port.y, -starboard.y);
    EXPECT_EQ(port.z, starboard.z);
    for (auto [s, k] : {std::pair{1, 0}, std::pair{1, n + 1}, std::pair{1, -(n + 1)}, std::pair{-1, 1},
                        std::pair{6, 1}, std::pair{1, std::numeric_limits<int>::min()}})
        EXPECT_EQ(stripVertex(h, s, k), (Point{0, 0, 0})) << s << " " << k;
}

TEST(HullGeometry, ReadingAgainReplacesTheGeometry) {
    Built b = build(boxHull());
    ASSERT_TRUE(b.ok);
    Hull& h = b.hull;
    const std::vector<ShellStrip> first = h.shell;
    // The same file read into the same hull gives the same geometry, not a doubled one.
    ASSERT_TRUE(readHullText(h, boxHull()));
    ASSERT_EQ(h.shell.size(), first.size());
    for (std::size_t s = 0; s < first.size(); ++s) EXPECT_EQ(h.shell[s].data, first[s].data) << s;
    EXPECT_EQ(h.frames[1].count(), 5);
}

namespace {

// The merge of an outline as first defined: every width point tries every profile segment, and
// every joined point is inserted where it belongs, moving the later ones. Quadratic, but plainly
// right: the reference the merging in n log n must match point for point.
PointList referenceMerge(PointList profile, PointList width, bool isStern) {
    const int np = profile.count();
    int first = np <= 2 ? 0 : np, end = np <= 2 ? np : 0;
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
                first = std::min(first, used);
                end = std::max(end, used + 1);
            }
        }
        if (!placed) {
            width.remove(i);
            continue;
        }
        w.x = x;
        ++i;
    }
    if (width.count() == 1 && profile.count() == 1) {
        const Point w = width[0];
        profile[0].y = w.y;
        if (w.z < profile[0].z)
            profile.prepend(w);
        else if (w.z > profile[0].z)
            profile.append(w);
    } else if (width.count() >= 2) {
        for (int pi = first; pi < end; ++pi) {
            const Point pp = profile[pi];
            for (int i = 0; i + 1 < width.count(); ++i) {
                const Point a = width[i];
                const Point b = width[i + 1];
                if ((pp.z - a.z) * (pp.z - b.z) >= 0) continue;
                Point joined{pp.x, interpolate(pp.z, a.z, b.z, a.y, b.y), pp.z};
                Point d = joined - a;
                if (dot(d, d) > 1e-10) {
                    width.insert(i + 1, joined);
                    ++i;
                }
            }
        }
        PointList merged;
        for (int pi = 0; pi < first; ++pi) merged.append(profile[pi]);
        for (const Point& w : width) merged.append(w);
        for (int pi = end; pi < profile.count(); ++pi) merged.append(profile[pi]);
        profile = merged;
    }
    for (int i = 1; i < profile.count();) {
        if (profile[i].z <= 0 && profile[i] == profile[i - 1])
            profile.remove(i);
        else
            ++i;
    }
    if (!profile.empty() && profile.front().y != 0) {
        Point p = profile.front();
        p.y = 0;
        profile.prepend(p);
    }
    if (!profile.empty() && profile.back().y != 0) {
        Point p = profile.back();
        p.y = 0;
        profile.append(p);
    }
    return profile;
}

}  // namespace

// Profiles that wind up and down through the heights of their width tables, with repeated heights,
// flat runs and ties, merged both ways: the same points as the reference merge.
TEST(Outline, MergingMatchesTheReferenceOnWindingProfiles) {
    std::srand(12345);
    auto pick = [](int n) { return std::rand() % n; };
    for (int round = 0; round < 3000; ++round) {
        PointList profile, width;
        const int np = 1 + pick(12), nw = pick(10);
        for (int i = 0; i < np; ++i) profile.append({double(pick(11) - 5), 0, double(pick(7)) - 1});
        for (int i = 0; i < nw; ++i)
            width.append({0, pick(9) * 0.5, pick(15) * 0.5 - 1 + (pick(4) == 0 ? 0.25 : 0)});
        const bool isStern = round % 2 == 0;
        PointList expected = referenceMerge(profile, width, isStern);
        PointList merged = profile, table = width;
        if (width.empty()) expected = profile;  // an empty table leaves the profile as it is
        ASSERT_TRUE(mergeContour(merged, table, isStern, 0));
        ASSERT_EQ(merged.count(), expected.count()) << "round " << round;
        for (int i = 0; i < merged.count(); ++i)
            ASSERT_EQ(merged[i], expected[i]) << "round " << round << " point " << i;
    }
}
