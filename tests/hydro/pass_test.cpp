// The hydrostatic pass in waves: the sea levels it uses, its independence of the thread count,
// and a table of the plating that follows the hull's geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "console/work_team.h"
#include "hull/plating_table.h"
#include "support/fixtures.h"

using namespace zarnia;

namespace {

// The default sea (theoretical waves, Lagrangian nodes) with its fronts well across the area.
std::unique_ptr<Field> defaultSea() {
    auto field = std::make_unique<Field>(800, 720, 0.5);
    EXPECT_TRUE(setupSea(*field, DefaultTrainSettings));
    layGrid(*field);
    resetTrains(*field);
    return field;
}

// Every vertex a drawing pass hands out, with the sea level it carries.
struct VertexRecorder : HydroVisitor {
    std::vector<ShellVertex> vertices;
    void triangle(int, int, const ShellVertex& a, const ShellVertex& b,
                  const ShellVertex& c) override {
        vertices.push_back(a), vertices.push_back(b), vertices.push_back(c);
    }
    void waterline(const Hull&, const PointList&) override {}
};

void expectSameSums(const Hull& a, const Hull& b) {
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.wettedArea, b.wettedArea);
    EXPECT_EQ(a.waterplaneArea, b.waterplaneArea);
    EXPECT_EQ(a.C, b.C);
    EXPECT_EQ(a.vF, b.vF);
    EXPECT_EQ(a.vW, b.vW);
    EXPECT_EQ(a.vS, b.vS);
    EXPECT_EQ(a.vR, b.vR);
    EXPECT_EQ(a.mW, b.mW);
    EXPECT_EQ(a.inMass, b.inMass);
    ASSERT_EQ(a.waterline.count(), b.waterline.count());
    for (int i = 0; i < a.waterline.count(); ++i) EXPECT_EQ(a.waterline[i], b.waterline[i]);
}

}  // namespace

// The level under every vertex of a pass (the shell points, the cut points, the waterline's ends
// and centre) is the sea-level search's own answer for that point, wherever the ship is: no
// look-up depends on the one before it.
TEST(HydrostaticPass, EveryLookUpGivesThePlainSeaLevel) {
    auto field = defaultSea();
    auto ship = sampleHull();
    startMotion(*ship);
    ship->orderedSpeed = ship->shipSpeed = 6;  // about 12 knots across the cells
    firstPass(*ship, *field);
    field->modelTime = 40;
    field->groupFactor = TheoreticalGroupFactor;
    int checked = 0, wrong = 0;
    double worst = 0;
    for (int step = 0; step < 120; ++step) {
        field->modelTime += field->subStep;
        theoreticalSea(*field, ship->position);
        updateHydrostatics(*ship, *field);
        const bool look = step % 8 == 0;
        // The waterline's ends, at the pose the pass cut them in.
        const PointList& wl = ship->waterline;
        for (int k = 0; look && 3 * k + 2 < wl.count(); ++k)
            for (int end = 0; end < 2; ++end) {
                Point sea = toGlobal(*ship, wl[3 * k + 1 + end]);
                double level = ship->waterlineLevel[static_cast<std::size_t>(2 * k + end)];
                wrong += !(std::fabs(level - seaLevel(*field, sea.x, sea.y)) <= 1e-9);
                ++checked;
            }
        moveShip(*ship, *field, false, DefaultSampleLength);
        if (!look) continue;
        VertexRecorder recorder;
        { PassWork work; visitShell(*ship, *field, recorder, work); }
        for (const ShellVertex& v : recorder.vertices) {
            double plain = seaLevel(*field, v.sea.x, v.sea.y);
            double off = std::fabs(v.level - plain);
            worst = std::fmax(worst, off);
            wrong += !(off <= 1e-9);
            ++checked;
        }
    }
    EXPECT_GT(checked, 100000);
    EXPECT_EQ(wrong, 0) << "worst difference " << worst << " m";
}

// The pass is cut into fixed chunks summed in a fixed order: one thread or the whole team gives
// the same sums to the last bit, for the plain buoyancy and for the pressure models.
TEST(HydrostaticPass, OneThreadAndTheTeamGiveTheSameSums) {
    for (int model : {1, 2, 4}) {
        auto field = defaultSea();
        auto ship = sampleHull();
        startMotion(*ship);
        ship->hydroModel = static_cast<std::uint8_t>(model);
        firstPass(*ship, *field);
        field->modelTime = 60;
        field->groupFactor = TheoreticalGroupFactor;
        theoreticalSea(*field, ship->position);
        Hull alone = *ship;
        limitWorkTeam(1);
        updateHydrostatics(alone, *field);
        limitWorkTeam(0);
        updateHydrostatics(*ship, *field);
        SCOPED_TRACE(model);
        expectSameSums(alone, *ship);
        EXPECT_GT(ship->waterline.count(), 0);
    }
}

// The pass keeps a table of the plating; a hull whose frames change (another draught, another
// file) is walked as it now is, also in a pass that is not the initial one.
TEST(HydrostaticPass, WalksThePlatingTableMadeWithTheGeometry) {
    auto field = calmSea();
    auto hull = hullFromText("\x1e <Box>\n3 1\n20 4 2\n0\n0\n"
                             "4 -10 0 0 0 2 6 2 6 0\n4 0 0 0 0 2 6 2 6 0\n4 10 0 0 0 2 6 2 6 0\n0\n0\n");
    ASSERT_TRUE(hull->plating);  // made when the hull was read
    firstPass(*hull, *field);
    EXPECT_NEAR(hull->volume, 20 * 4 * 2, 1e-9);
    // Twice the breadth, the same number of points, and the table made again: twice the volume.
    for (PointList& frame : hull->frames)
        for (Point& p : frame) p.y *= 2;
    for (PointList* outline : {&hull->sternContour, &hull->stemContour})
        for (Point& p : *outline) p.y *= 2;
    hull->plating = makePlatingTable(*hull);
    updateHydrostatics(*hull, *field);
    EXPECT_NEAR(hull->volume, 20 * 8 * 2, 1e-9);
    EXPECT_NEAR(hull->waterplaneArea, 20 * 8, 1e-9);
}

// The chunks of the walk: consecutive, together every triangle and every vertex; a chunk's
// triangles use only its own vertices and the next chunk's first frame, where every port image
// follows its twin (a chunk that finds that frame for itself finds it whole).
TEST(HydrostaticPass, ChunksUseTheirVerticesAndTheNextChunksFirstFrame) {
    // The sample, and a box of two strips, whose four chunks include empty ones.
    auto box = hullFromText("\x1e <Box>\n3 1\n20 4 2\n0\n0\n"
                            "4 -10 0 0 0 2 6 2 6 0\n4 0 0 0 0 2 6 2 6 0\n4 10 0 0 0 2 6 2 6 0\n0\n0\n");
    auto sample = sampleHull();
    for (const Hull* hull : {sample.get(), box.get()}) {
        const PlatingTable& t = *hull->plating;
        ASSERT_GT(t.chunks.size(), 1u);
        int triangle = 0, vertex = 0;
        for (std::size_t k = 0; k < t.chunks.size(); ++k) {
            SCOPED_TRACE(k);
            const PlatingTable::Chunk& c = t.chunks[k];
            EXPECT_EQ(c.firstTriangle, triangle);
            EXPECT_EQ(c.firstVertex, vertex);
            triangle = c.endTriangle, vertex = c.endVertex;
            // The next chunk that has vertices (a hull of few strips has chunks without any).
            std::size_t next = k + 1;
            while (next < t.chunks.size() && t.chunks[next].endVertex <= c.endVertex) ++next;
            const int sharedEnd = next < t.chunks.size() ? t.chunks[next].endVertex : c.endVertex;
            EXPECT_GE(c.endSharedVertex, c.endVertex);
            EXPECT_LE(c.endSharedVertex, sharedEnd);
            for (int i = c.firstTriangle; i < c.endTriangle; ++i) {
                const PlatingTable::Triangle& T = t.triangles[static_cast<std::size_t>(i)];
                for (int v : {T.a, T.b, T.c}) {
                    EXPECT_GE(v, c.firstVertex);
                    EXPECT_LT(v, c.endSharedVertex);
                }
            }
            for (int v = c.endVertex; v < c.endSharedVertex; ++v) {
                int twin = t.twin[static_cast<std::size_t>(v)];
                if (twin >= 0) {
                    EXPECT_GE(twin, c.endVertex) << "vertex " << v;
                }
            }
        }
        EXPECT_EQ(triangle, static_cast<int>(t.triangles.size()));
        EXPECT_EQ(vertex, static_cast<int>(t.local.size()));
        // The chunks do share a frame: the test above is not empty.
        EXPECT_GT(t.chunks[0].endSharedVertex, t.chunks[0].endVertex);
    }
}

// A strip entry that names no point of its frames stands for the origin, as stripVertex gives it;
// a strip whose fore frame is missing is walked without reading past the frames.
TEST(HydrostaticPass, StripEntriesWithoutAPointStandForTheOrigin) {
    auto field = calmSea();
    field->stepCount = 5;
    auto hull = std::make_unique<Hull>();
    hull->frames.resize(2);
    hull->frames[0].append({0, 1, -1});
    hull->frames[0].append({0, 2, -1});
    hull->frames[1].append({1, 1, -1});
    hull->frameX = {0, 1};
    hull->shell.resize(2);
    // Entry 7 of the aft frame does not exist: the triangle's third vertex is the origin.
    hull->shell[0].data = {3, 0x80000000u, 0, 0x80000007u};
    // Strip 1's fore frame (frame 2) does not exist.
    hull->shell[1].data = {3, 0x80000000u, 0, 1};
    struct Areas : HydroVisitor {
        double wetted = 0;
        void triangle(int cls, int, const ShellVertex& a, const ShellVertex& b,
                      const ShellVertex& c) override {
            if (cls < 0) wetted += norm(cross(b.local - a.local, c.local - a.local)) / 2;
        }
        void waterline(const Hull&, const PointList&) override {}
    } areas;
    { PassWork work; visitShell(*hull, *field, areas, work); }
    // Each side: (origin, (1, 1, −1), (0, 1, −1)), wetted with the origin on the surface, and
    // strip 1's triangle of (0, 1, −1) and the origin twice, which has no area.
    Point o{}, f{1, 1, -1}, a{0, 1, -1};
    double whole = norm(cross(f - o, a - o)) / 2;
    EXPECT_NEAR(areas.wetted, 2 * whole, 1e-12);
}
