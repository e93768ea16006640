// The computational wave experiment: the split of a sub-step by the ship's motion, the ring
// forcing, and the schemes' propagation of a long wave at the train's speed.
#include "sea/wave_experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sea/field.h"

using namespace zarnia;

namespace {

constexpr double SubStep = 0.5 / 4.242640687119286;

// A train on a sea of 800 × 720 m (the default) or smaller, restarted for the computational
// experiment at time 0.
void computedTrain(WaveTrain& t, double lambda, double alpha, double direction, bool lagrangian,
                   double length = 800, double width = 720) {
    ASSERT_TRUE(setupTrain(t, lambda, alpha, direction, 0.5, length, width));
    resetTrain(t, 0, lagrangian ? 2 | LagrangianFlag : 2);
}

std::vector<Point> copyGrid(const TrainGrid& g) {
    std::vector<Point> c;
    for (int i = 0; i < g.rows(); ++i)
        for (int j = 0; j < g.columns(); ++j) c.push_back(g.at(i, j));
    return c;
}

}  // namespace

TEST(SchemeSplit, ShipMotionSplitsTheSubStep) {
    WaveTrain t{"Зыбь"};
    ASSERT_TRUE(setupTrain(t, 100, 0.44, 30, 0.5, 800, 720));
    Point e = t.axes().x;  // against the waves' travel
    double c = t.speed;
    struct Case {
        double along;  // the ship's step along e, in units of C·Δt (into the waves when positive)
        int count;
        double b;  // the stretched sub-step, in units of Δt
    };
    const Case cases[] = {
        {0, 1, 1},         // at rest: one scheme step, h = r = Δt
        {0.1, 2, 1.1},     // into the waves by 0.1·C·Δt: |b/Δt + 0.9| = 2
        {0.05, 1, 1.05},   // less: still one step
        {1.5, 3, 2.5},     // fast into the waves: three steps
        {-0.5, 1, 0.5},    // with the waves: b shorter, one step
        {-0.95, 1, 0.05},  // |b/Δt + 0.9| < 1: k raised to 1, h = Δt, r = b
        {-3, 1, -2},       // overtaking the waves: |−2 + 0.9| = 1.1
    };
    for (const Case& k : cases) {
        // The hull's track gives the last step taken backwards.
        Point back = -k.along * c * SubStep * e;
        SchemeSplit s = splitSubStep(t, SubStep, back);
        EXPECT_EQ(s.count, k.count) << k.along;
        double b = k.b * SubStep;
        EXPECT_NEAR(s.h, SubStep / k.count, 1e-15) << k.along;
        EXPECT_NEAR(s.r, b / k.count, 1e-12) << k.along;
    }
    // A step across the waves does not count.
    Point across = 5 * c * SubStep * t.axes().y;
    EXPECT_EQ(splitSubStep(t, SubStep, across).count, 1);
    EXPECT_NEAR(splitSubStep(t, SubStep, across).r, SubStep, 1e-12);
}

TEST(WaveExperiment, GridStaysAtRestBeforeTheFrontArrives) {
    for (bool lagrangian : {false, true}) {
        SCOPED_TRACE(lagrangian);
        // A 300 × 270 m sea: 62 × 56 cells of 5 m.
        WaveTrain t{"Волна"};
        computedTrain(t, 64, 0.9, 0, lagrangian, 300, 270);
        t.asymmetry = WindWaveAsymmetry;
        ASSERT_EQ(t.columns, 62);
        ASSERT_EQ(t.rows, 56);
        std::vector<Point> rest = copyGrid(t.nodes);
        SchemeSettings settings{SubStep, 4.242640687119286, lagrangian};
        // The front starts half a diagonal (41.8 cells) from the centre, 10.8 cells (54 m) before
        // the grid's edge: 40 sub-steps bring it 47 m nearer.
        double time = 0;
        for (int n = 0; n < 40; ++n) {
            time += SubStep;
            advanceTrain(t, settings, WaveInstant{time, {}, ComputedGroupFactor}, {});
        }
        // The Eulerian grid stays zero; the particles keep their places up to the rounding of
        // their resting spacing.
        std::vector<Point> now = copyGrid(t.nodes);
        double drift = 0, flow = 0;
        for (std::size_t k = 0; k < now.size(); ++k)
            drift = std::max(drift, norm(now[k] - rest[k]));
        if (lagrangian)
            for (const Point& f : copyGrid(t.flows)) flow = std::max(flow, norm(f));
        if (lagrangian) {
            EXPECT_LT(drift, 1e-9);
            EXPECT_LT(flow, 1e-9);
        } else {
            EXPECT_EQ(drift, 0.0);
        }
        // Later the wave is in.
        for (int n = 0; n < 60; ++n) {
            time += SubStep;
            advanceTrain(t, settings, WaveInstant{time, {}, ComputedGroupFactor}, {});
        }
        EXPECT_NE(copyGrid(t.nodes), rest);
    }
}

namespace {

// The ring increments computed independently: every ring node's increment from a copy of the
// grid taken before the walk, then all added.
void referenceBoundary(WaveTrain& t, const WaveInstant& at, double h, double r, bool lagrangian,
                       double timeDivisor) {
    int n = t.columns, m = t.rows;
    std::vector<std::vector<Point>> before(m + 1);
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) before[i].push_back(t.nodes.at(i, j));
    double ex = t.axes().x.x, ey = t.axes().x.y, ds = t.step;
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            if (i != 0 && i != m && j != 0 && j != n) continue;
            int fx = j < n, bx = j >= 1 ? -1 : 0, fy = i < m, by = i >= 1 ? -1 : 0;
            int sx = fx + bx, sy = fy + by;
            const auto& N = before;
            if (!lagrangian) {
                double c = 4 * (trainNode(t, at.at(at.time + h / 8), i, j).z -
                                trainNode(t, at.at(at.time - h / 8), i, j).z);
                double gx = (N[i][j + fx].z - N[i][j + bx].z) / (ds * (fx - bx));
                double gy = (N[i + fy][j].z - N[i + by][j].z) / (ds * (fy - by));
                t.nodes.z(i)[j] += c + sx * (gx - c * ex * r / h) + sy * (gy - c * ey * r / h);
            } else {
                double f = t.speed * timeDivisor * h / ((timeDivisor + 1) * ds);
                Point dx = (N[i][j + fx] - N[i][j + bx]) / (fx - bx);
                dx.x -= ds;
                dx = f * dx;
                Point dy = (N[i + fy][j] - N[i + by][j]) / (fy - by);
                dy.y -= ds;
                dy = f * dy;
                Point p = 3 * (trainNode(t, at.at(at.time + h / 6), i, j) -
                               trainNode(t, at.at(at.time - h / 6), i, j));
                dx -= p * (r * ex / h);
                dy -= p * (r * ey / h);
                p = {p.x * ex, p.x * ey, p.z};
                t.nodes.add(i, j, p + sx * dx + sy * dy);
            }
        }
}

}  // namespace

TEST(WaveExperiment, RingIncrementsComeFromTheValuesBeforeTheWalk) {
    // Small grids (a 36 m sea for a 64 m wave, and a 2 × 2 cell grid) filled with noise, forced
    // after the front has passed: the walk must give what a copy of the ring gives.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-2, 2);
    for (double side : {36.0, 5.0})
        for (bool lagrangian : {false, true}) {
            SCOPED_TRACE(testing::Message() << side << " " << lagrangian);
            WaveTrain walked{"Волна"}, copied{"Волна"};
            for (WaveTrain* t : {&walked, &copied}) {
                ASSERT_TRUE(setupTrain(*t, 64, 0.9, -165, 0.5, side, side * 0.8));
                t->asymmetry = WindWaveAsymmetry;
                resetTrain(*t, 0, lagrangian ? 6 : 2);
            }
            for (int i = 0; i <= walked.rows; ++i)
                for (int j = 0; j <= walked.columns; ++j) {
                    Point p{noise(random), noise(random), noise(random)};
                    walked.nodes.set(i, j, p);
                    copied.nodes.set(i, j, p);
                }
            WaveInstant at{200, {3, -4, 0}, ComputedGroupFactor};
            double h = SubStep / 2, r = SubStep * 0.55;
            if (lagrangian) {
                lagrangeBoundary(walked, at, h, r, 4.242640687119286);
            } else {
                eulerBoundary(walked, at, h, r);
            }
            referenceBoundary(copied, at, h, r, lagrangian, 4.242640687119286);
            for (int i = 0; i <= walked.rows; ++i)
                for (int j = 0; j <= walked.columns; ++j) {
                    Point a = walked.nodes.at(i, j), b = copied.nodes.at(i, j);
                    ASSERT_NEAR(a.x, b.x, 1e-12) << i << " " << j;
                    ASSERT_NEAR(a.y, b.y, 1e-12) << i << " " << j;
                    ASSERT_NEAR(a.z, b.z, 1e-12) << i << " " << j;
                }
        }
}

namespace {

// The interior updates as two whole passes over a copy of the grids, node by node: first every
// elevation (position), then every velocity (flow) from the new values.
using Grid = std::vector<std::vector<Point>>;
void referenceInterior(const WaveTrain& t, double r, bool lagrangian, Grid& N, Grid& F) {
    int n = t.columns, m = t.rows;
    double cEta = t.speed * r / (t.frequency * t.step);
    double cu = t.frequency * t.speed * r / t.step;
    double ds2 = 2 * t.step;
    for (int i = 1; i <= m - 1; ++i)
        for (int j = 1; j <= n - 1; ++j) {
            if (!lagrangian) {
                N[i][j].z += cEta * (N[i][j].x + N[i][j].y - N[i][j + 1].x - N[i + 1][j].y);
                continue;
            }
            N[i][j].z += cEta * (F[i][j].x + F[i][j].y - F[i][j + 1].x - F[i + 1][j].y);
            N[i][j].y += cEta * (F[i][j].z - F[i + 1][j].z);
            N[i][j].x += cEta * (F[i][j].z - F[i][j + 1].z);
        }
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            Point& g = lagrangian ? F[i][j] : N[i][j];
            if (i >= 1) g.y += cu * (N[i - 1][j].z - N[i][j].z);
            if (j >= 1) g.x += cu * (N[i][j - 1].z - N[i][j].z);
            if (lagrangian && i >= 1 && j >= 1)
                g.z += cu * (ds2 + N[i][j - 1].x + N[i - 1][j].y - N[i][j].x - N[i][j].y);
        }
}

Grid copyRows(const TrainGrid& g) {
    Grid c(g.rows());
    for (int i = 0; i < g.rows(); ++i)
        for (int j = 0; j < g.columns(); ++j) c[i].push_back(g.at(i, j));
    return c;
}

}  // namespace

TEST(WaveExperiment, InteriorUpdatesGiveWhatTwoWholePassesGive) {
    // Grids of 2 × 2 cells up to rows longer than a few vectors, their lengths no multiple of the
    // vector width, filled with noise: the row-interleaved updates over the grid's row runs must
    // give every value bit for bit.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(-2, 2);
    for (double side : {5.0, 36.0, 83.0})
        for (bool lagrangian : {false, true}) {
            SCOPED_TRACE(testing::Message() << side << " " << lagrangian);
            WaveTrain t{"Волна"};
            ASSERT_TRUE(setupTrain(t, 64, 0.9, -165, 0.5, side, side * 0.8));
            resetTrain(t, 0, lagrangian ? 6 : 2);
            for (TrainGrid* g : {&t.nodes, &t.flows})
                for (int i = 0; i < g->rows(); ++i)
                    for (int j = 0; j < g->columns(); ++j)
                        g->set(i, j, {noise(random), noise(random), noise(random)});
            Grid N = copyRows(t.nodes), F = copyRows(t.flows);
            double r = SubStep * 0.55;
            for (int step = 0; step < 2; ++step) {
                if (lagrangian)
                    lagrangeInterior(t, r);
                else
                    eulerInterior(t, r);
                referenceInterior(t, r, lagrangian, N, F);
            }
            ASSERT_EQ(copyRows(t.nodes), N);
            ASSERT_EQ(copyRows(t.flows), F);
        }
}

TEST(WaveExperiment, SplitSubStepRunsItsSchemeSteps) {
    // A ship running into the waves: advanceTrain makes two scheme steps of half the sub-step,
    // each forced at its own time with the stretched r.
    for (bool lagrangian : {false, true}) {
        WaveTrain a{"Вал"}, b{"Вал"};
        computedTrain(a, 160, 0.2, -130, lagrangian);
        computedTrain(b, 160, 0.2, -130, lagrangian);
        a.start = b.start = -500;  // the wave is already in
        Point back = -0.4 * a.speed * SubStep * a.axes().x;
        SchemeSplit split = splitSubStep(a, SubStep, back);
        ASSERT_EQ(split.count, 2);
        WaveInstant at{10, {20, 5, 0}, ComputedGroupFactor};
        advanceTrain(a, SchemeSettings{SubStep, 4.242640687119286, lagrangian}, at, back);
        for (int q = 1; q <= 2; ++q) {
            WaveInstant t = at.at(10 + q * split.h);
            if (lagrangian) {
                lagrangeBoundary(b, t, split.h, split.r, 4.242640687119286);
                lagrangeInterior(b, split.r);
            } else {
                eulerBoundary(b, t, split.h, split.r);
                eulerInterior(b, split.r);
            }
        }
        EXPECT_EQ(copyGrid(a.nodes), copyGrid(b.nodes));
    }
}

namespace {

// Position (m from the grid's left edge) of the crest of the centre row nearest to x: a local
// maximum of the elevation, refined by a parabola through its neighbours.
double crestNear(const WaveTrain& t, double x) {
    const double* row = t.nodes.z(t.rows / 2);
    double best = -1e300;
    for (int j = 1; j < t.columns; ++j) {
        double a = row[j - 1], b = row[j], c = row[j + 1];
        if (!(b > a && b >= c)) continue;
        double at = (j + 0.5 * (a - c) / (a - 2 * b + c)) * t.step;
        if (std::fabs(at - x) < std::fabs(best - x)) best = at;
    }
    return best;
}

}  // namespace

TEST(WaveExperiment, LongWaveCrossesTheGridAtTheTrainSpeed) {
    // A 400 m wave travelling along sea x (32 cells a wavelength) forced on the ring: once it is
    // in, a crest followed sub-step by sub-step runs across the centre row at C.
    for (bool lagrangian : {false, true}) {
        SCOPED_TRACE(lagrangian);
        WaveTrain t{"Вал"};
        computedTrain(t, 400, 0.2, 0, lagrangian);
        SchemeSettings settings{SubStep, 4.242640687119286, lagrangian};
        double time = 0;
        auto step = [&] {
            time += SubStep;
            advanceTrain(t, settings, WaveInstant{time, {}, ComputedGroupFactor}, {});
        };
        for (int n = 0; n < 320; ++n) step();  // 38 s: the front has crossed the grid
        double first = crestNear(t, 8 * t.step), x = first;
        int steps = 100;  // 11.8 s, about 295 m
        for (int n = 0; n < steps; ++n) {
            step();
            double next = crestNear(t, x);
            ASSERT_LT(std::fabs(next - x), 0.5 * t.step) << n;  // one crest, followed
            x = next;
        }
        double speed = (x - first) / (steps * SubStep);
        EXPECT_NEAR(speed / t.speed, 1.0, 0.03) << speed << " against " << t.speed;
    }
}
