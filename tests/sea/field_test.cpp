// The sea field: its defaults, the grid and its look-up, the lazy filling against the full one,
// and one sub-step of the sea.
#include "sea/field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "console/clock.h"
#include "sea/wave_experiment.h"

using namespace zarnia;

namespace {

// The default sea of the experiment: 800 × 720 m, δt = 0.5 s, the three default trains.
std::unique_ptr<Field> defaultSea(std::uint8_t seaMode = DefaultSeaMode) {
    auto field = std::make_unique<Field>(800, 720, 0.5);
    field->seaMode = seaMode;
    EXPECT_TRUE(setupSea(*field, DefaultTrainSettings));
    layGrid(*field);
    resetTrains(*field);
    return field;
}

// Sets every node of a train grid from its resting position.
template <class F>
void shapeTrain(WaveTrain& t, F shape) {
    for (int i = 0; i <= t.rows; ++i)
        for (int j = 0; j <= t.columns; ++j) t.nodes.set(i, j, shape(trainRest(t, i, j)));
}

}  // namespace

TEST(Field, DefaultsOfTheSea) {
    Field field(800, 720, 0.5);
    EXPECT_EQ(field.seaMode, 5);
    EXPECT_EQ(field.seaModel(), 1);
    EXPECT_TRUE(field.lagrangian());
    EXPECT_EQ(field.timeDivisor, 4.242640687119286);
    EXPECT_NEAR(field.subStep, 0.11785, 5e-6);
    EXPECT_EQ(field.subStep, 0.5 / 4.242640687119286);
    EXPECT_EQ(field.groupFactor, 17.78);
    EXPECT_EQ(field.modelTime, 0.0);
    EXPECT_EQ(field.stepCount, 0);
    EXPECT_STREQ(field.trains[WindWave].name, "Волна");
    EXPECT_STREQ(field.trains[Swell].name, "Зыбь");
    EXPECT_STREQ(field.trains[Surge].name, "Вал");
    EXPECT_EQ(field.trains[WindWave].asymmetry, 0.7071067811865476);
    EXPECT_EQ(field.trains[Swell].asymmetry, 0.0);
    ASSERT_TRUE(setupSea(field, DefaultTrainSettings));
    // The finest train has 162 cells: Q = 324, δ = 800/323, R = ⌊720/δ + 1⌋.
    EXPECT_EQ(field.columns, 324);
    EXPECT_EQ(field.cellSize, 800.0 / 323);
    EXPECT_NEAR(field.cellSize, 2.4768, 5e-5);
    EXPECT_EQ(field.rows, 291);
    EXPECT_EQ(field.grid.rowCount(), 291);
    EXPECT_EQ(field.grid.columnCount(), 324);
    // A train that cannot be set up leaves the grid as it was.
    TrainSetting bad[3] = {{64, 0.9, -165}, {0, 0.44, 160}, {160, 0.2, -130}};
    EXPECT_FALSE(setupSea(field, bad));
    EXPECT_EQ(field.grid.columnCount(), 324);
}

TEST(Field, GridRestsAtItsNodesAndTheLevelThereIsExact) {
    // 720 m gives R = 291 rows, 717.5 m an even R = 290, whose centre line lies between two rows.
    for (double width : {720.0, 717.5}) {
        SCOPED_TRACE(width);
        Field field(800, width, 0.5);
        field.seaMode = 1;
        ASSERT_TRUE(setupSea(field, DefaultTrainSettings));
        layGrid(field);
        resetTrains(field);
        const SeaGrid& g = field.grid;
        double middle = (field.rows - 1) / 2.0;
        EXPECT_EQ(g(0, 0), (Point{-400, -middle * field.cellSize, 0}));
        EXPECT_EQ(g(7, 323), (Point{323 * field.cellSize - 400, (7 - middle) * field.cellSize, 0}));
        field.modelTime = 40;
        theoreticalSea(field, {30, -20, 0});
        int wavy = 0;
        for (int i = 0; i < field.rows; i += 3)
            for (int j = 0; j < field.columns; j += 3) {
                double x = j * field.cellSize - 400, y = (i - middle) * field.cellSize;
                const Point& node = g(i, j);
                // Fixed points keep x and y; the look-up gives their z up to the rounding of the
                // column coordinate.
                ASSERT_EQ(node.x, x);
                ASSERT_EQ(node.y, y);
                ASSERT_NEAR(seaLevel(field, x, y), node.z, 1e-13) << i << " " << j;
                wavy += std::fabs(node.z) > 0.5;
            }
        EXPECT_GT(wavy, 1000);
        Point p = seaPoint(field, {g(30, 40).x + 1, g(30, 40).y, 99});
        EXPECT_EQ(p.z, seaLevel(field, g(30, 40).x + 1, g(30, 40).y));
    }
    // Particles at rest (a sampled sea of trains at rest, with elevations): the cell walk lands
    // on each node and gives its z (up to the rounding of the sampled positions).
    auto field = defaultSea(2 | LagrangianFlag);
    shapeTrain(field->trains[WindWave], [](Point p) {
        return Point{p.x, p.y, std::sin(p.x / 9) + std::cos(p.y / 7)};
    });
    sampledSea(*field);
    const SeaGrid& g = field->grid;
    for (int i = 0; i < field->rows; i += 2)
        for (int j = 0; j < field->columns; j += 2)
            ASSERT_NEAR(seaLevel(*field, g(i, j).x, g(i, j).y), g(i, j).z, 1e-12) << i << " " << j;
}

TEST(Field, LevelIsBilinearAndExtrapolatesOutsideTheGrid) {
    // A sampled sea whose wind-wave grid is a tilted plane and whose other trains are flat:
    // the bilinear samples reproduce the plane, inside the grid and beyond its edges.
    auto field = defaultSea(2);
    auto plane = [](double x, double y) { return 0.01 * x - 0.02 * y + 0.5; };
    shapeTrain(field->trains[WindWave], [&](Point p) { return Point{0, 0, plane(p.x, p.y)}; });
    sampledSea(*field);
    struct Case {
        double x, y;
    };
    const Case cases[] = {{0, 0},    {13.3, -7.1}, {399, 355}, {-399, -359},
                          {450, 10}, {-430, -30},  {20, 400},  {600, -500}};
    for (const Case& c : cases)
        EXPECT_NEAR(seaLevel(*field, c.x, c.y), plane(c.x, c.y), 1e-9) << c.x << " " << c.y;
}

TEST(Field, LagrangianSearchWalksToTheDisplacedCell) {
    // A sampled Lagrangian sea whose particles are shifted by 13.7 m along x and 5.2 m along y
    // (five and two cells) and lie on a tilted plane of their resting position: the level at a
    // point is the plane at the point's resting position, found only in the shifted cell.
    auto field = defaultSea(2 | LagrangianFlag);
    for (int k = 0; k < 3; ++k) shapeTrain(field->trains[k], [](Point p) { return p; });
    shapeTrain(field->trains[WindWave], [](Point p) {
        return Point{p.x + 13.7, p.y + 5.2, 0.01 * p.x - 0.02 * p.y};
    });
    sampledSea(*field);
    for (double x = -350; x < 350; x += 37.1)
        for (double y = -300; y < 300; y += 41.3)
            EXPECT_NEAR(seaLevel(*field, x, y), 0.01 * (x - 13.7) - 0.02 * (y - 5.2), 1e-9)
                << x << " " << y;
    // Many points at once (more than one batch of walks, some outside the grid) give exactly
    // the single look-ups, with and without the flag.
    std::vector<Point> many;
    for (double x = -420; x < 420; x += 9.3)
        for (double y = -380; y < 380; y += 61.7) many.push_back({x, y, 0});
    for (int mode : {2 | LagrangianFlag, 2}) {
        field->seaMode = static_cast<std::uint8_t>(mode);
        std::vector<double> levels(many.size());
        seaLevels(*field, static_cast<int>(many.size()), many.data(), levels.data());
        for (std::size_t k = 0; k < many.size(); ++k)
            ASSERT_EQ(levels[k], seaLevel(*field, many[k].x, many[k].y)) << mode << " " << k;
    }
    // The plain look-up of the same grid (the flag cleared) takes the resting cell and differs.
    field->seaMode = 2;
    EXPECT_GT(std::fabs(seaLevel(*field, 100, 50) - (0.01 * (100 - 13.7) - 0.02 * (50 - 5.2))),
              0.03);
}

TEST(Field, CalmSeaMotionAndDisplacement) {
    auto field = defaultSea(4);  // calm sea, Lagrangian flag
    Point p{12, -7, -1.5}, v{1, 1, 1};
    WaveInstant at = field->instant({100, 50, 0});
    at.time = 80;
    EXPECT_EQ(seaMotion(*field, at, p, v), p);
    EXPECT_EQ(v, (Point{0, 0, 0}));
    // seaDisplacement does not look at the sea model.
    EXPECT_GT(norm(seaDisplacement(*field, at, p) - p), 0.1);
    // In the theoretical sea both agree, and the velocity is the sum of the three trains'.
    field->seaMode = 5;
    Point moved = seaMotion(*field, at, p, v);
    EXPECT_NEAR(norm(moved - seaDisplacement(*field, at, p)), 0.0, 1e-12);
    Point sum;
    for (const WaveTrain& t : field->trains) {
        Point q = p, o;
        trainMotion(t, at, q, o);
        sum += o;
    }
    EXPECT_EQ(v, sum);
}

// ---- One sub-step of the sea --------------------------------------------------------------------

TEST(AdvanceSea, StepsTheModelTimeAndFillsTheGridOfTheSeaModel) {
    // Calm: the grid keeps its last state.
    auto calm = defaultSea();
    calm->modelTime = 100;
    theoreticalSea(*calm, {});
    Point before = calm->grid(100, 100);
    EXPECT_NE(before.z, 0.0);
    calm->seaMode = 4;
    advanceSea(*calm, {}, {});
    EXPECT_EQ(calm->modelTime, 100 + calm->subStep);
    EXPECT_EQ(calm->grid(100, 100), before);

    // Sea model 1: the trochoids at the new time around the ship.
    auto sea = defaultSea(), twin = defaultSea();
    const Point ship{30, -12, 0};
    advanceSea(*sea, ship, {});
    twin->modelTime += twin->subStep;
    theoreticalSea(*twin, ship);
    EXPECT_EQ(sea->modelTime, twin->modelTime);
    EXPECT_EQ(sea->grid(77, 140), twin->grid(77, 140));

    // Sea models 2 and 3: the computed trains, with the ship's last step taken backwards.
    auto computed = defaultSea(6), computedTwin = defaultSea(6);
    const Point back{-3, 0, 0};
    for (int k = 0; k < 3; ++k) {
        advanceSea(*computed, ship, back);
        computedTwin->modelTime += computedTwin->subStep;
        computedSea(*computedTwin, ship, back);
    }
    EXPECT_EQ(computed->grid(120, 90), computedTwin->grid(120, 90));
    EXPECT_EQ(computed->trains[Swell].nodes.at(5, 7), computedTwin->trains[Swell].nodes.at(5, 7));
}

// ---- Lazy filling -----------------------------------------------------------------------------

namespace {

// Runs two equal seas side by side for many sub-steps with a moving ship: one filled in full at
// every sub-step, the other only read where a small "hull" touches it, at a later moment when the
// ship has moved on; every read must equal the full fill, and so must the whole grid at the end.
void compareLazyAndFull(std::uint8_t seaMode, bool toggleFlag) {
    auto full = defaultSea(seaMode), lazy = defaultSea(seaMode);
    Point ship{0, 0, 0};
    // The sub-steps up to the clock, as the experiment's catch-up takes them; the full sea is
    // completed after each.
    auto stepTo = [&ship](Field& f, double clock, bool complete) {
        f.groupFactor = f.seaModel() >= 2 ? ComputedGroupFactor : TheoreticalGroupFactor;
        while (f.modelTime <= clock) {
            advanceSea(f, ship, Point{-0.9, 0.4, 0});
            if (complete) f.grid.complete();
        }
    };
    double clock = 0;
    for (int n = 0; n < 60; ++n) {
        clock += 0.13;
        stepTo(*full, clock, true);
        stepTo(*lazy, clock, false);
        // The ship moves after the sea step; the lazy read comes later.
        ship += Point{0.9, -0.4, 0};
        int i0 = 140 + n % 5, j0 = 150 + n % 7;
        for (int i = i0; i < i0 + 12; ++i)
            for (int j = j0; j < j0 + 30; j += 3)
                ASSERT_EQ(lazy->grid(i, j), full->grid(i, j)) << n;
        double x = full->grid(i0, j0).x + 0.37, y = full->grid(i0, j0).y + 0.61;
        ASSERT_EQ(seaLevel(*lazy, x, y), seaLevel(*full, x, y)) << n;
        // Reading near the hull computes a few blocks, not the sea.
        EXPECT_LT(lazy->grid.currentBlocks(), 40) << n;
        if (toggleFlag && n == 30) {
            full->seaMode ^= LagrangianFlag;
            lazy->seaMode ^= LagrangianFlag;
        }
    }
    const Point* const* a = full->grid.complete();
    const Point* const* b = lazy->grid.complete();
    for (int i = 0; i < full->rows; ++i)
        for (int j = 0; j < full->columns; ++j) ASSERT_EQ(a[i][j], b[i][j]) << i << " " << j;
}

}  // namespace

TEST(LazySea, TheoreticalAgreesWithTheFullFill) {
    compareLazyAndFull(5, false);
    compareLazyAndFull(1, false);
    // A change of the Lagrangian flag without a restart: fixed points then keep the positions the
    // particles had.
    compareLazyAndFull(5, true);
}

TEST(LazySea, SampledAgreesWithTheFullFill) {
    compareLazyAndFull(2 | LagrangianFlag, false);
    compareLazyAndFull(3, false);
}

// The particle grid sampled from the trains, block by block, is at every node what the three
// trains' bilinear samples at its resting point give, to the bit, the partial blocks at the far
// edges included.
TEST(LazySea, SampledParticlesAreTheTrainsSamplesAtTheRestingPoints) {
    auto field = defaultSea(2 | LagrangianFlag);
    ASSERT_NE(field->rows % SeaGrid::BlockSide, 0);
    ASSERT_NE(field->columns % SeaGrid::BlockSide, 0);
    for (int n = 0; n < 5; ++n) {
        field->modelTime += field->subStep;
        computedSea(*field, {3.5, -2.25, 0}, {-0.9, 0.4, 0});
    }
    const Point* const* nodes = field->grid.complete();
    const WaveTrain* t = field->trains;
    for (int i = 0; i < field->rows; ++i)
        for (int j = 0; j < field->columns; ++j) {
            Point s{field->cellSize * j - field->length / 2,
                    field->cellSize * (i - (field->rows - 1) / 2.0), 0};
            Point expected = trainPoint(t[0], s) + trainPoint(t[1], s) + trainPoint(t[2], s) - 2 * s;
            ASSERT_EQ(nodes[i][j], expected) << i << " " << j;
        }
}

TEST(LazySea, ReadsFromManyThreadsAgree) {
    auto full = defaultSea(), lazy = defaultSea();
    full->modelTime = lazy->modelTime = 77;
    theoreticalSea(*full, {5, 6, 0});
    theoreticalSea(*lazy, {5, 6, 0});
    const Point* const* a = full->grid.complete();
    std::vector<int> wrong(lazy->rows, 0);
    // Threads read overlapping columns of all rows in different orders.
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < lazy->rows; ++i)
        for (int j = 0; j < lazy->columns; ++j) {
            int jj = (i % 2) ? j : lazy->columns - 1 - j;
            wrong[i] += !(lazy->grid(i, jj) == a[i][jj]);
        }
    for (int i = 0; i < lazy->rows; ++i) EXPECT_EQ(wrong[i], 0) << i;
    EXPECT_EQ(lazy->grid.currentBlocks(), lazy->grid.blockCount());
}

TEST(LazySea, FillKeepsTheTrainsOfItsStep) {
    // The sea menu may set a train up again between sub-steps without a restart; the grid keeps
    // the waves of its last update until the next one.
    auto full = defaultSea(), lazy = defaultSea();
    for (Field* f : {full.get(), lazy.get()}) {
        f->modelTime = 30;
        theoreticalSea(*f, {});
    }
    full->grid.complete();
    for (Field* f : {full.get(), lazy.get()})
        setupTrain(f->trains[Swell], 150, 0.6, 10, f->timeStep, f->length, f->width);
    EXPECT_EQ(lazy->grid(150, 150), full->grid(150, 150));
    EXPECT_EQ(seaLevel(*lazy, 3, 4), seaLevel(*full, 3, 4));
}

// ---- The theoretical fill against the formulas
// ---------------------------------------------------

TEST(TheoreticalSea, GridEqualsTheTrochoidFormulas) {
    // The grid's fast fill (vector maths, angles from row and column tables) against the plain
    // formulas at every node, for particles and for fixed points, near and long after the start.
    for (std::uint8_t mode : {5, 1}) {
        auto field = defaultSea(mode);
        const double middle = (field->rows - 1) / 2.0;
        for (double time : {2.0, 95.3, 3600.7}) {
            field->modelTime = time;
            field->groupFactor = TheoreticalGroupFactor;
            Point ship{time * 1.3, -time * 0.4, 0};
            theoreticalSea(*field, ship);
            const Point* const* g = field->grid.complete();
            WaveInstant at = field->instant(ship);
            double worst = 0;
            for (int i = 0; i < field->rows; ++i)
                for (int j = 0; j < field->columns; ++j) {
                    Point s{field->cellSize * j - 400, field->cellSize * (i - middle), 0};
                    Point d1 = trainDisplacement(field->trains[0], at, s);
                    Point d2 = trainDisplacement(field->trains[1], at, s);
                    Point d3 = trainDisplacement(field->trains[2], at, s);
                    Point expected = d1 + (d2 - s) + (d3 - s);
                    if (mode == 1) expected = {s.x, s.y, d1.z + d2.z + d3.z};
                    worst = std::max(worst, norm(g[i][j] - expected));
                }
            EXPECT_LT(worst, 1e-9) << int(mode) << " at " << time;
        }
    }
    // Fixed points off the resting lattice (the flag cleared without a restart after a particle
    // fill) are evaluated where they are.
    auto field = defaultSea(5);
    field->modelTime = 50;
    theoreticalSea(*field, {});
    field->seaMode = 1;
    field->modelTime = 51;
    theoreticalSea(*field, {});
    const Point* const* g = field->grid.complete();
    WaveInstant at = field->instant({});
    double worst = 0;
    for (int i = 0; i < field->rows; i += 5)
        for (int j = 0; j < field->columns; j += 5) {
            Point p{g[i][j].x, g[i][j].y, 0};
            double z = 0;
            for (const WaveTrain& t : field->trains) z += trainDisplacement(t, at, p).z;
            worst = std::max(worst, std::fabs(g[i][j].z - z));
        }
    EXPECT_LT(worst, 1e-9);
}
