// The trochoidal wave train: parameters, the trochoid's behaviour at the front, on the calm lines
// of the group pattern, its direction and asymmetry, and the vector kernel against the formulas.
#include "sea/wave_train.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sea/field.h"
#include "sea/trochoid_kernel.h"

using namespace zarnia;

namespace {

constexpr double TrainPi = std::numbers::pi;

// A train set up for the default 800 × 720 m sea and δt = 0.5 s.
void setUp(WaveTrain& t, double lambda, double alpha, double direction) {
    ASSERT_TRUE(setupTrain(t, lambda, alpha, direction, 0.5, 800, 720));
}

// The amplitude the trochoid gives a point of the train frame: the length of its displacement.
double amplitudeAt(const WaveTrain& t, double groupFactor, double s, Point p) {
    Point v, q = p;
    trochoidDisplace(t, groupFactor, s, q, v);
    return norm(q - p);
}

}  // namespace

TEST(WaveTrain, DefaultTrainsHaveTheirParametersAndGrids) {
    struct Case {
        const char* name;
        TrainSetting setting;
        double speed, period, frequency, step, height;
        int columns, rows;
    };
    const Case cases[] = {
        {"Волна", {64, 0.9, -165}, 9.9965, 6.402, 0.9814, 4.998, 6.8755, 162, 146},
        {"Зыбь", {100, 0.44, 160}, 12.496, 8.0028, 0.7851, 6.248, 5.252, 130, 116},
        {"Вал", {160, 0.2, -130}, 15.806, 10.123, 0.6207, 7.903, 3.820, 102, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveTrain t{c.name};
        setUp(t, c.setting.wavelength, c.setting.steepness, c.setting.direction);
        EXPECT_NEAR(t.speed, c.speed, 5e-4);
        EXPECT_NEAR(t.period(), c.period, 5e-4);
        EXPECT_NEAR(t.frequency, c.frequency, 5e-5);
        EXPECT_NEAR(t.step, c.step, 5e-4);
        EXPECT_NEAR(t.height, c.height, 5e-4);
        EXPECT_DOUBLE_EQ(t.crestScale, 2 * TrainPi * c.setting.wavelength / c.setting.steepness);
        EXPECT_EQ(t.columns, c.columns);
        EXPECT_EQ(t.rows, c.rows);
        // The grid has one node more than cells in each direction.
        ASSERT_FALSE(t.nodes.empty());
        EXPECT_EQ(t.nodes.rows(), c.rows + 1);
        EXPECT_EQ(t.nodes.columns(), c.columns + 1);
        // The waves travel along (cos A, −sin A): against the train's x axis.
        double a = c.setting.direction * TrainPi / 180;
        EXPECT_NEAR(t.axes().x.x, -std::cos(a), 1e-15);
        EXPECT_NEAR(t.axes().x.y, std::sin(a), 1e-15);
        EXPECT_EQ(t.axes().z, (Point{0, 0, 1}));
    }
}

TEST(WaveTrain, NewTrainDefaultsAndRefusedSetups) {
    WaveTrain t{"Вал"};
    EXPECT_STREQ(t.name, "Вал");
    EXPECT_EQ(t.columns, 0);
    EXPECT_EQ(t.step, 1.0);
    EXPECT_EQ(t.start, 1.0);
    EXPECT_EQ(t.length, 1.0);
    EXPECT_EQ(t.height, 0.1);
    EXPECT_EQ(t.crestScale, 6.0);
    EXPECT_TRUE(t.nodes.empty());
    // Inputs that give no grid leave the train as it was.
    const double bad[][6] = {{0, 0.5, 0, 0.5, 800, 720},    {-10, 0.5, 0, 0.5, 800, 720},
                             {NAN, 0.5, 0, 0.5, 800, 720},  {64, 0.5, 0, 0, 800, 720},
                             {64, 0.5, 0, 0.5, -1, 720},    {64, 0.5, 0, 0.5, 800, 0},
                             {1e-6, 0.5, 0, 0.5, 800, 720}, {64, NAN, 0, 0.5, 800, 720}};
    for (const auto& b : bad) {
        EXPECT_FALSE(setupTrain(t, b[0], b[1], b[2], b[3], b[4], b[5])) << b[0];
        EXPECT_TRUE(t.nodes.empty());
        EXPECT_EQ(t.length, 1.0);
    }
    // A zero steepness is a sea without waves and long crests, not an error.
    EXPECT_TRUE(setupTrain(t, 64, 0, 0, 0.5, 800, 720));
    EXPECT_EQ(t.height, 0.0);
    EXPECT_TRUE(std::isinf(t.crestScale));
}

TEST(WaveTrain, ResetPlacesTheFrontAndClearsTheGrids) {
    WaveTrain t{"Зыбь"};
    setUp(t, 100, 0.44, 160);
    t.lead = 2;
    t.nodes.set(3, 4, {1, 2, 3});
    // Theoretical sea with the Lagrangian flag: the front λ·lead ahead of C·T, nodes at rest.
    resetTrain(t, 10, 5);
    EXPECT_DOUBLE_EQ(t.start, 200 + t.speed * 10);
    EXPECT_TRUE(t.flows.empty());
    EXPECT_EQ(t.nodes.at(3, 4), (Point{t.step * (4 - 65), t.step * (3 - 58), 0}));
    EXPECT_EQ(t.nodes.at(58, 65), (Point{0, 0, 0}));
    // Computational experiment, Lagrangian: half a diagonal further out, and a zero flow grid.
    resetTrain(t, 10, 6);
    EXPECT_DOUBLE_EQ(t.start,
                     200 + t.speed * 10 + 0.5 * t.step * std::sqrt(130.0 * 130 + 116 * 116));
    ASSERT_FALSE(t.flows.empty());
    EXPECT_EQ(t.flows.rows(), 117);
    EXPECT_EQ(t.flows.columns(), 131);
    EXPECT_EQ(t.flows.at(116, 130), (Point{0, 0, 0}));
    // Eulerian computational experiment: no flows, every node zero.
    resetTrain(t, 0, 2);
    EXPECT_TRUE(t.flows.empty());
    EXPECT_EQ(t.nodes.at(3, 4), (Point{0, 0, 0}));
}

// trainPoints over a lattice larger than its pieces of 16, reaching past the grid on every side
// (where the edge cells are extrapolated), stores and then adds exactly what trainPoint gives at
// each point.
TEST(WaveTrain, LatticeSamplesAreThePointSamples) {
    WaveTrain t{"Зыбь"};
    setUp(t, 100, 0.44, 160);
    for (int i = 0; i <= t.rows; ++i)
        for (int j = 0; j <= t.columns; ++j)
            t.nodes.set(i, j, {std::sin(0.7 * i + j), std::cos(1.3 * j - i), std::sin(0.1 * i * j)});
    const int rows = 21, columns = 35;
    double halfX = t.step * t.columns / 2, halfY = t.step * t.rows / 2;
    std::vector<double> xs(columns), ys(rows);
    for (int j = 0; j < columns; ++j) xs[j] = -1.2 * halfX + j * 2.4 * halfX / (columns - 1);
    for (int i = 0; i < rows; ++i) ys[i] = -1.1 * halfY + i * 2.2 * halfY / (rows - 1) + 0.37;
    std::vector<double> px(rows * columns), py(rows * columns), pz(rows * columns);
    trainPoints(t, rows, columns, xs.data(), ys.data(), true, px.data(), py.data(), pz.data());
    for (int i = 0, k = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j, ++k)
            ASSERT_EQ((Point{px[k], py[k], pz[k]}), trainPoint(t, {xs[j], ys[i], 0})) << i << " " << j;
    trainPoints(t, rows, columns, xs.data(), ys.data(), false, px.data(), py.data(), pz.data());
    for (int i = 0, k = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j, ++k) {
            Point p = trainPoint(t, {xs[j], ys[i], 0});
            ASSERT_EQ((Point{px[k], py[k], pz[k]}), p + p) << i << " " << j;
        }
}

TEST(Trochoid, NothingMovesBehindTheFront) {
    WaveTrain t{"Волна"};
    setUp(t, 64, 0.9, 0);
    t.asymmetry = WindWaveAsymmetry;
    for (double x : {-1000.0, -100.5, -50.0000001}) {
        Point p{x, 37, -2}, v{9, 9, 9};
        trochoidDisplace(t, 17.6, 50, p, v);
        EXPECT_EQ(p, (Point{x, 37, -2}));
        EXPECT_EQ(v, (Point{0, 0, 0}));
    }
    // A train whose front is far out leaves the whole sea still.
    t.start = 1e6;
    Point p{100, -50, 0};
    EXPECT_EQ(trainDisplacement(t, WaveInstant{30, {5, 5, 0}, 17.6}, p), p);
}

TEST(Trochoid, FrontRampsUpOverTheFirstWavelength) {
    WaveTrain t{"Зыбь"};
    setUp(t, 100, 0.44, 0);
    double s = 500, d = 17.6;
    // Exactly at the front (φ = 0) the ramp makes the amplitude zero.
    EXPECT_EQ(amplitudeAt(t, d, s, {-s, 3, 0}), 0.0);
    // With the group pattern frozen (D huge) a point's trochoid depends on its phase only, so the
    // same point with the front one wavelength further on shows the unramped amplitude.
    double y = t.crestScale / 8;  // a group cell away from the calm lines
    double frozen = 1e300;
    for (double phase : {0.3, 1.0, 2.5, 4.0, 6.0, 6.2831, 6.2832, 7.0, 12.0}) {
        double x = phase / t.waveNumber() - s;
        double ramped = amplitudeAt(t, frozen, s, {x, y, 0});
        double full = amplitudeAt(t, frozen, s + t.length, {x, y, 0});
        double expected = phase < 2 * TrainPi ? 0.5 - 0.5 * std::cos(phase / 2) : 1.0;
        EXPECT_NEAR(ramped / full, expected, 1e-9) << phase;
    }
}

TEST(Trochoid, CalmLinesSeparateTheGroupCells) {
    WaveTrain t{"Вал"};
    setUp(t, 160, 0.2, 0);
    double d = 17.6, s = 3000, k = t.waveNumber();
    // On cos(u + w) = 0 and on sin(u − w) = 0 the amplitude is zero, whatever the phase.
    for (double y : {0.0, 40.0, -75.0}) {
        double w = TrainPi * y / t.crestScale;
        for (int line = 0; line < 3; ++line) {
            double uCos = TrainPi / 2 + line * TrainPi - w;  // u + w = π/2 + nπ
            double uSin = line * TrainPi + w;                // u − w = nπ
            for (double u : {uCos, uSin}) {
                double x = u * d / k - 0.5 * s;
                EXPECT_NEAR(amplitudeAt(t, d, s, {x, y, 0}), 0.0, 1e-12) << y << " " << line;
            }
        }
    }
}

TEST(Trochoid, SurfacePointMovesOnlyAlongTheTrainAxis) {
    WaveTrain t{"Волна"};
    setUp(t, 64, 0.9, 35);
    t.asymmetry = WindWaveAsymmetry;
    resetTrain(t, 0, 5);
    Point along = t.axes().y;  // the crest direction in the sea frame
    WaveInstant at{40, {120, -35, 0}, 17.6};
    int moved = 0;
    for (int n = 0; n < 200; ++n) {
        Point p{-300.0 + 3.1 * n, 150.0 - 1.7 * n, 0};
        Point d = trainDisplacement(t, at, p) - p;
        // The coordinate along the crests never changes.
        EXPECT_NEAR(dot(d, along), 0.0, 1e-9);
        moved += norm(d) > 1e-3;
    }
    EXPECT_GT(moved, 100);
}

TEST(Trochoid, WindWaveCrestsAreSharper) {
    WaveTrain wind{"Волна"}, swell{"Зыбь"};
    setUp(wind, 64, 0.9, 0);
    setUp(swell, 64, 0.9, 0);
    wind.asymmetry = WindWaveAsymmetry;
    // Same λ, α, point and phase: the decay-corrected radius R = |d.z / E| is never smaller
    // with the asymmetry, and equal where sin φ = 1. Points on the ship's centre line, with the
    // group pattern frozen (D huge) at a cell where E = cos φ.
    double k = wind.waveNumber(), s = 1000;
    for (int n = 0; n < 64; ++n) {
        double phase = 2 * TrainPi * 3 + n * TrainPi / 32;
        Point p{phase / k - s, 0, 0}, q = p, v;
        trochoidDisplace(wind, 1e300, s, p, v);
        trochoidDisplace(swell, 1e300, s, q, v);
        double a = norm(p - Point{phase / k - s, 0, 0});
        double b = norm(q - Point{phase / k - s, 0, 0});
        if (std::fabs(std::sin(phase) - 1) < 1e-12)
            EXPECT_NEAR(a, b, 1e-12);
        else
            EXPECT_GE(a, b * (1 - 1e-12)) << n;
    }
}

TEST(Trochoid, ParticleRunsItsOrbitAtTheFrequency) {
    // The velocity is ω times the displacement turned by a quarter turn in the vertical plane of
    // the train: perpendicular to it, ω·|d| long, and in the sea frame.
    WaveTrain t{"Зыбь"};
    setUp(t, 100, 0.44, 70);
    resetTrain(t, 0, 1);
    WaveInstant at{60, {10, 20, 0}, 17.6};
    int checked = 0;
    for (int n = 0; n < 50; ++n) {
        Point p{-100.0 + 7.3 * n, 40.0 - 3.1 * n, n % 3 == 0 ? -2.0 : 0.0}, q = p, v;
        Point moved = trainMotion(t, at, q, v);
        EXPECT_EQ(q, moved);
        EXPECT_EQ(moved, trainDisplacement(t, at, p));
        Point d = moved - p;
        EXPECT_NEAR(dot(v, d), 0.0, 1e-9);
        EXPECT_NEAR(norm(v), t.frequency * norm(d), 1e-9);
        EXPECT_NEAR(dot(v, t.axes().y), 0.0, 1e-12);
        checked += norm(d) > 0.1;
    }
    EXPECT_GT(checked, 20);
}

// A regular train is the Gerstner trochoid of height ζ: beyond its first wavelength every surface
// particle circles with the radius ζ/2 (so the surface rises exactly ζ/2 and falls exactly ζ/2),
// a particle at the mean depth z with ζ/2·e^{kz}, and the velocity is ω times the radius, a
// quarter turn ahead; nothing moves across the train.
TEST(Trochoid, RegularTrainHasEveryWaveAlike) {
    WaveTrain t{"Вал"};
    const double height = 2, lambda = 120;
    setUp(t, lambda, SteepnessPerHeight * height / lambda, 30);
    EXPECT_NEAR(t.height, height, 1e-12);
    t.regular = true;
    resetTrain(t, 0, 1);
    // The front about 270 m on from the sea's centre: part of the sea is still calm.
    WaveInstant at{20, {35, -12, 0}, TheoreticalGroupFactor};
    const double k = t.waveNumber();
    double highest = -1, lowest = 1;
    int moving = 0;
    for (int n = 0; n < 400; ++n) {
        for (double depth : {0.0, -7.5}) {
            Point p{-380.0 + 1.9 * n, 300.0 - 1.5 * n, depth}, q = p, v;
            Point moved = trainMotion(t, at, q, v);
            Point d = moved - p;
            Point local = d / t.axes();
            // Ahead of the front and its first wavelength (the train's x of the point from the front).
            double fromFront = (Point{p.x + at.ship.x, p.y + at.ship.y, 0} / t.axes()).x +
                               at.time * t.speed - t.start;
            if (fromFront < lambda) {
                EXPECT_LE(norm(d), 0.5 * height + 1e-12);
                continue;
            }
            ++moving;
            EXPECT_NEAR(norm(d), 0.5 * height * std::exp(k * depth), 1e-12) << n;
            EXPECT_NEAR(local.y, 0.0, 1e-12);
            EXPECT_NEAR(norm(v), t.frequency * norm(d), 1e-12);
            EXPECT_NEAR(dot(v, d), 0.0, 1e-12);
            if (depth == 0) highest = std::max(highest, d.z), lowest = std::min(lowest, d.z);
        }
    }
    EXPECT_GT(moving, 300);
    EXPECT_NEAR(highest, 0.5 * height, 1e-2);
    EXPECT_NEAR(lowest, -0.5 * height, 1e-2);
    // A grouped train of the same height stays within it, and its amplitude varies.
    t.regular = false;
    double least = 1, most = 0;
    for (int n = 0; n < 400; ++n) {
        Point p{-380.0 + 1.9 * n, 300.0 - 1.5 * n, 0};
        double a = norm(trainDisplacement(t, at, p) - p);
        least = std::min(least, a), most = std::max(most, a);
    }
    EXPECT_LT(least, 0.05 * height);
    EXPECT_LE(most, 0.5 * height + 1e-12);
}

TEST(TrochoidKernel, AgreesWithTheFormulas) {
    // Many points across the default sea, near and far from the front, for all three trains
    // and a long-crested train (α = 0 gives an infinite crest scale).
    Field field(800, 720, 0.5);
    ASSERT_TRUE(setupSea(field, DefaultTrainSettings));
    WaveTrain flat{"flat"};
    ASSERT_TRUE(setupTrain(flat, 90, 0, 20, 0.5, 800, 720));
    flat.height = 4;  // long crests with a height
    // Steeper than the scenario allows: the exponentials' arguments leave the short series' range.
    WaveTrain steep{"steep"};
    ASSERT_TRUE(setupTrain(steep, 50, 1.6, -60, 0.5, 800, 720));
    steep.asymmetry = WindWaveAsymmetry;
    // A regular train, its front inside the sea.
    WaveTrain regular{"regular"};
    ASSERT_TRUE(setupTrain(regular, 80, 0.3, 140, 0.5, 800, 720));
    regular.regular = true;
    regular.asymmetry = WindWaveAsymmetry;  // no effect on a regular train
    regular.start = 300;
    std::vector<double> x, y;
    for (int i = 0; i < 37; ++i)
        for (int j = 0; j < 41; ++j) {
            x.push_back(-400 + j * 19.7 + 0.3 * i);
            y.push_back(-360 + i * 19.9 - 0.1 * j);
        }
    int n = static_cast<int>(x.size());
    for (double time : {0.0, 3.3, 47.0, 3600.5}) {
        WaveInstant at{time, {250, -80, 0}, TheoreticalGroupFactor};
        const WaveTrain* trains[] = {&field.trains[0], &field.trains[1], &field.trains[2], &flat,
                                     &steep, &regular};
        for (const WaveTrain* t : trains) {
            std::vector<double> dx(n), dy(n), dz(n);
            addTrochoidBatch(trochoidCoefficients(*t, at), n, x.data(), y.data(), dx.data(),
                             dy.data(), dz.data());
            double worst = 0;
            for (int i = 0; i < n; ++i) {
                Point p{x[i], y[i], 0};
                Point d = trainDisplacement(*t, at, p) - p;
                worst = std::max({worst, std::fabs(d.x - dx[i]), std::fabs(d.y - dy[i]),
                                  std::fabs(d.z - dz[i])});
            }
            EXPECT_LT(worst, 1e-9) << t->name << " at " << time;
        }
    }
}
