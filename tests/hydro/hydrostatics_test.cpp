#include "hydro/hydrostatics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sea/field.h"
#include "support/fixtures.h"

using namespace zarnia;

namespace {

constexpr double Deg = 3.141592653589793 / 180;

// A box 20 m long, 4 m broad and 6 m deep at 2 m draught: end sections closed by the end frames.
std::unique_ptr<Hull> box() {
    return hullFromText("\x1e <Box>\n3 1\n20 4 2\n0\n0\n"
                    "4 -10 0 0 0 2 6 2 6 0\n4 0 0 0 0 2 6 2 6 0\n4 10 0 0 0 2 6 2 6 0\n0\n0\n");
}

// A prism of V sections: half-breadth 1 m at the 2 m waterline, 30 m long.
std::unique_ptr<Hull> vPrism() {
    return hullFromText("\x1e <Prism>\n3 1\n30 2 2\n0\n0\n"
                    "2 -15 0 0 4 2\n2 0 0 0 4 2\n2 15 0 0 4 2\n0\n0\n");
}

// A box barge 50 m long, 10 m broad and 6 m deep at 3 m draught, five frames 12.5 m apart, with
// the given stern profile and width and stem width and profile lines.
std::unique_ptr<Hull> barge(const std::string& sternProfile, const std::string& sternWidth,
                            const std::string& stemWidth, const std::string& stemProfile) {
    std::string text = "\x1e <Barge>\n5 2\n50 10 3\n" + sternProfile + "\n" + sternWidth + "\n";
    for (const char* x : {"0", "12.5", "25", "37.5", "50"})
        text += std::string("3 ") + x + " 0 5 6 5 6 0\n";
    return hullFromText(text + stemWidth + "\n" + stemProfile + "\n");
}

// Sets the hull's attitude turned about x by heel and about y by trim, origin at the waterplane.
void turn(Hull& hull, double heel, double trim) {
    Tensor& t = hull.axes;
    t = Tensor{};
    rotateX(t, heel);
    rotateY(t, trim);
    hull.position = {};
}

void expectNear(const Point& a, const Point& b, double eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Hydrostatics, LevelBoxInCalmWaterGivesItsExactIntegrals) {
    auto field = calmSea();
    auto hull = box();
    firstPass(*hull, *field);
    const double L = 20, B = 4, T = 2;
    EXPECT_NEAR(hull->volume, L * B * T, 1e-9);
    EXPECT_EQ(hull->initialVolume, hull->volume);
    expectNear(hull->C, {0, 0, -T / 2}, 1e-9);
    EXPECT_NEAR(hull->waterplaneArea, L * B, 1e-9);
    expectNear(hull->vF, {0, 0, 0}, 1e-9);
    expectNear(hull->vW, {0, 0, 1}, 1e-12);
    EXPECT_NEAR(hull->mW.x.x, L * B * B * B / 12, 1e-9);
    EXPECT_NEAR(hull->mW.y.y, B * L * L * L / 12, 1e-7);
    EXPECT_NEAR(hull->mW.x.y, 0, 1e-9);
    // Bottom, two sides and two ends.
    EXPECT_NEAR(hull->wettedArea, L * B + 2 * L * T + 2 * B * T, 1e-9);
    // Inertia of the immersed box about the origin at the centre of its waterplane.
    const double V = L * B * T;
    EXPECT_NEAR(hull->inMass.x.x, V * (B * B / 12 + T * T / 3), 1e-7);
    EXPECT_NEAR(hull->inMass.y.y, V * (L * L / 12 + T * T / 3), 1e-6);
    EXPECT_NEAR(hull->inMass.z.z, V * (L * L + B * B) / 12, 1e-6);
    EXPECT_NEAR(hull->inMass.x.y, 0, 1e-9);
    EXPECT_NEAR(hull->inMass.x.z, 0, 1e-9);
    // The metacentres over the origin: BM = I/V above the centre of buoyancy.
    EXPECT_NEAR(hull->metacentre.transverse, B * B / (12 * T) - T / 2, 1e-9);
    EXPECT_NEAR(hull->metacentre.longitudinal, L * L / (12 * T) - T / 2, 1e-9);
}

// The flat ends of a box are the same plates however the file gives them: closed by the end
// frames alone, or also traced by outlines on the end stations (a transom, a flat bow).
TEST(Hydrostatics, BoxEndsGivenByOutlinesOnTheEndStationsCountOnce) {
    const double L = 50, B = 10, T = 3;
    const std::string plate = "3 0 0 0 5 6 5";  // half-breadth 5 from the keel to the deck
    struct Case {
        const char* name;
        std::string sternProfile, sternWidth, stemWidth, stemProfile;
    } cases[] = {
        {"no outlines", "0", "0", "0", "0"},
        {"width lines at both ends", "0", plate, plate, "0"},
        {"width line at the stern only", "0", plate, "0", "0"},
        {"width line at the stem only", "0", "0", plate, "0"},
        {"profiles and width lines on the end stations", "2 0 0 6 0", plate, plate, "2 0 50 6 50"},
        {"profiles alone on the end stations", "2 0 0 6 0", "0", "0", "2 0 50 6 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = calmSea();
        auto hull = barge(c.sternProfile, c.sternWidth, c.stemWidth, c.stemProfile);
        firstPass(*hull, *field);
        EXPECT_NEAR(hull->volume, L * B * T, 1e-9);
        expectNear(hull->C, {0, 0, -T / 2}, 1e-9);
        EXPECT_NEAR(hull->waterplaneArea, L * B, 1e-9);
        expectNear(hull->vF, {0, 0, 0}, 1e-9);
        EXPECT_NEAR(hull->mW.x.x, L * B * B * B / 12, 1e-8);
        EXPECT_NEAR(hull->mW.y.y, B * L * L * L / 12, 1e-6);
        EXPECT_NEAR(hull->wettedArea, L * B + 2 * L * T + 2 * B * T, 1e-9);

        // Trimmed, the level cut runs across the end plates: the same volume, a longer waterplane.
        auto trimmed = barge(c.sternProfile, c.sternWidth, c.stemWidth, c.stemProfile);
        turn(*trimmed, 0, 3 * Deg);
        firstPass(*trimmed, *calmSea());
        EXPECT_NEAR(trimmed->volume, L * B * T, 1e-8);
        EXPECT_NEAR(trimmed->waterplaneArea, L * B / std::cos(3 * Deg), 1e-8);
    }
}

TEST(Hydrostatics, HeeledAndTrimmedBoxKeepsItsVolumeUnderALevelCut) {
    const double L = 20, B = 4, T = 2;
    struct Case {
        double heel, trim;
    } cases[] = {{10 * Deg, 0}, {-15 * Deg, 0}, {0, 5 * Deg}, {0, -4 * Deg}, {6 * Deg, 3 * Deg}};
    for (auto c : cases) {
        auto field = calmSea();
        auto hull = box();
        turn(*hull, c.heel, c.trim);
        firstPass(*hull, *field);
        EXPECT_NEAR(hull->volume, L * B * T, 1e-8) << c.heel << " " << c.trim;
        if (c.trim == 0) {
            // Wall-sided box: the centre of buoyancy shifts by B²·tanφ/(12T) and rises by
            // B²·tan²φ/(24T).
            double t = std::tan(c.heel);
            EXPECT_NEAR(hull->C.y, -B * B * t / (12 * T), 1e-9);
            EXPECT_NEAR(hull->C.z, -T / 2 + B * B * t * t / (24 * T), 1e-9);
            EXPECT_NEAR(hull->waterplaneArea, L * B / std::cos(c.heel), 1e-8);
        }
    }
}

// A heel or trim so small that the waterline corners' immersions are about 1e-190 m, of both
// signs (a sea computed still but for the rounding noise ahead of its front gives such levels):
// their products underflow to zero, and the cut must still take the vertex on its own side of
// the surface; the piece cut off at such a vertex is too small for a normal of its own, and the
// waterline segment must still run the right way round.
TEST(Hydrostatics, ImmersionsTooSmallToMultiplyStillCutTheirTriangles) {
    const double L = 20, B = 4, T = 2;
    struct Case {
        double heel, trim;
    } cases[] = {{1e-190, 0}, {-3e-200, 0}, {1e-300, 0}, {0, 1e-190}, {0, -2e-200}, {1e-200, 1e-200}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.heel << " " << c.trim);
        auto field = calmSea();
        auto hull = box();
        turn(*hull, c.heel, c.trim);
        firstPass(*hull, *field);
        EXPECT_NEAR(hull->volume, L * B * T, 1e-8);
        EXPECT_NEAR(hull->waterplaneArea, L * B, 1e-8);
        EXPECT_NEAR(hull->C.z, -T / 2, 1e-9);
        EXPECT_NEAR(hull->mW.x.x, L * B * B * B / 12, 1e-8);
        EXPECT_NEAR(hull->mW.y.y, B * L * L * L / 12, 1e-6);
        const PointList& wl = hull->waterline;
        for (int k = 0; k < wl.count(); ++k) {
            EXPECT_LE(std::fabs(wl[k].x), L / 2 + 1e-9) << k;
            EXPECT_LE(std::fabs(wl[k].y), B / 2 + 1e-9) << k;
        }
    }
}

TEST(Hydrostatics, PrismOfVSectionsHasItsTriangleCentroid) {
    auto field = calmSea();
    auto hull = vPrism();
    firstPass(*hull, *field);
    // Section below the waterline: a triangle 2 m broad at the top and 2 m deep.
    EXPECT_NEAR(hull->volume, 30 * 2, 1e-9);
    EXPECT_NEAR(hull->C.z, -2.0 / 3, 1e-9);
    EXPECT_NEAR(hull->waterplaneArea, 30 * 2, 1e-9);
    EXPECT_NEAR(hull->mW.x.x, 30 * 8.0 / 12, 1e-9);
    EXPECT_NEAR(hull->wettedArea, 2 * 30 * std::sqrt(5.0) + 2 * 2, 1e-9);
}

TEST(Hydrostatics, WaterlineIsOneClosedLoopRunningOneWay) {
    auto field = calmSea();
    auto hull = box();
    turn(*hull, 7 * Deg, 2 * Deg);
    firstPass(*hull, *field);
    const PointList& wl = hull->waterline;
    ASSERT_EQ(wl.count() % 3, 0);
    int segments = wl.count() / 3;
    ASSERT_GT(segments, 3);
    // Walk from segment to segment: each ends where exactly one other begins.
    std::vector<bool> used(static_cast<std::size_t>(segments), false);
    int k = 0, walked = 0;
    for (;;) {
        used[static_cast<std::size_t>(k)] = true;
        ++walked;
        Point end = wl[3 * k + 2];
        int next = -1;
        for (int m = 0; m < segments; ++m)
            if (norm(wl[3 * m + 1] - end) < 1e-9 && (next < 0 || !used[static_cast<std::size_t>(m)])) next = m;
        ASSERT_GE(next, 0) << "segment " << k << " leads nowhere";
        if (next == 0) break;
        ASSERT_FALSE(used[static_cast<std::size_t>(next)]) << "loop closes early";
        k = next;
    }
    EXPECT_EQ(walked, segments);
    // Every end lies on the surface.
    for (int m = 0; m < segments; ++m) {
        EXPECT_NEAR(toGlobal(*hull, wl[3 * m + 1]).z, 0, 1e-9);
        EXPECT_NEAR(toGlobal(*hull, wl[3 * m + 2]).z, 0, 1e-9);
    }
}

TEST(Hydrostatics, HullOutOfTheWaterFailsTheFirstPass) {
    auto field = calmSea();
    auto hull = box();
    hull->position.z = 10;  // wholly above the sea
    EXPECT_FALSE(firstPass(*hull, *field));
    hull->position.z = -10;  // wholly under it
    EXPECT_FALSE(firstPass(*hull, *field));
    hull->position.z = 0;
    EXPECT_TRUE(firstPass(*hull, *field));
}

TEST(Hydrostatics, ModelsZeroAndOneKeepPressureSumsToTheSeaLevelTerms) {
    for (int model : {0, 1, 2}) {
        auto field = calmSea();
        auto hull = box();
        hull->hydroModel = static_cast<std::uint8_t>(model);
        firstPass(*hull, *field);
        updateHydrostatics(*hull, *field);  // a later pass, in calm water
        if (model < 2) {
            // Level sea: the sea-level differences vanish.
            expectNear(hull->vS, {0, 0, 0}, 1e-9);
            expectNear(hull->vR, {0, 0, 0}, 1e-9);
        } else {
            // The pressures sum to the buoyancy, V upwards (per ρ·g).
            expectNear(hull->vS, {0, 0, 160}, 1e-8);
        }
    }
}

// ---- Triangle classification on one-triangle hulls ------------------------------------------

namespace {

struct Recorder : HydroVisitor {
    std::vector<int> classes;
    std::vector<double> areas;
    int waterlines = 0, waterlinePoints = 0;
    void triangle(int cls, int, const ShellVertex& a, const ShellVertex& b, const ShellVertex& c) override {
        if (cls == WaterplaneTriangle) return;  // the fan over the waterline, not the shell
        classes.push_back(cls);
        areas.push_back(norm(cross(b.local - a.local, c.local - a.local)) / 2);
    }
    void waterline(const Hull&, const PointList& w) override {
        ++waterlines;
        waterlinePoints = w.count();
    }
};

// A hull whose shell is the single triangle (p, q, r): p and r on the aft frame, q on the fore.
std::unique_ptr<Hull> oneTriangle(Point p, Point q, Point r) {
    auto hull = std::make_unique<Hull>();
    hull->frames.resize(2);
    hull->frames[0].append(p);
    hull->frames[0].append(r);
    hull->frames[1].append(q);
    hull->frameX = {0, 1};
    hull->shell.resize(1);
    hull->shell[0].data = {3, 0x80000000u, 0, 0x80000001u};
    return hull;
}

}  // namespace

TEST(TriangleCut, ClassesAndWaterlineSegmentsOfTheCases) {
    struct Case {
        const char* name;
        Point p, q, r;
        std::multiset<int> classes;  // per side
        int segments;                // per side
    } cases[] = {
        {"one on the surface, the others opposite", {0, 1, 0}, {1, 1, 1}, {0, 2, -1}, {-1, 1}, 1},
        {"two on the surface, the third under water", {0, 1, 0}, {1, 1, 0}, {0, 2, -1}, {-2}, 1},
        {"two on the surface, the third above", {0, 1, 0}, {1, 1, 0}, {0, 2, 1}, {2}, 0},
        {"touching from above", {0, 1, 0}, {1, 1, 1}, {0, 2, 2}, {2}, 0},
        {"touching from below", {0, 1, 0}, {1, 1, -1}, {0, 2, -2}, {-2}, 0},
        {"cut through two edges", {0, 1, 1}, {1, 1, -1}, {0, 2, -2}, {1, -1, -1}, 1},
        {"in the centre plane", {0, 0, 1}, {1, 0, -1}, {0, 0, -2}, {}, 0},
    };
    for (const auto& c : cases) {
        auto field = calmSea();
        auto hull = oneTriangle(c.p, c.q, c.r);
        Recorder rec;
        { PassWork work; visitShell(*hull, *field, rec, work); }
        std::multiset<int> both;
        for (int cls : c.classes) both.insert(cls), both.insert(cls);
        EXPECT_EQ(std::multiset<int>(rec.classes.begin(), rec.classes.end()), both) << c.name;
        EXPECT_EQ(rec.waterlinePoints, 2 * 3 * c.segments) << c.name;
        EXPECT_EQ(rec.waterlines, 1) << c.name;
        // The pieces of a cut triangle cover it.
        double whole = norm(cross(c.q - c.p, c.r - c.p)) / 2, sum = 0;
        for (double a : rec.areas) sum += a;
        if (!c.classes.empty()) {
            EXPECT_NEAR(sum, 2 * whole, 1e-12) << c.name;
        }
    }
}
