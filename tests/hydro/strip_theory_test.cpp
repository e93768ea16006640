// Strip theory (hydromechanics model 5): the added mass of the frames sets the heave period, the
// wave pressure fades with depth, the damping given as a ratio is the damping the roll shows, the
// engine holds the ordered speed in head seas.
#include "hydro/strip_theory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/field.h"
#include "support/fixtures.h"

using namespace zarnia;

namespace {

// A box barge 40 m long, 10 m broad and 6 m deep at 3 m draught, a frame every 2 m.
std::unique_ptr<Hull> boxBarge() {
    std::string text = "\x1e <Barge>\n21 10\n40 10 3\n0\n0\n";
    for (int j = 0; j <= 20; ++j)
        text += "4 " + std::to_string(-20 + 2 * j) + " 0 0 0 5 6 5 6 0\n";
    return hullFromText(text + "0\n0\n");
}

// Upward zero crossings of a record sampled every dt, linearly interpolated.
std::vector<double> upCrossings(const std::vector<double>& x, double dt) {
    std::vector<double> t;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) t.push_back(dt * (i - 1 + x[i - 1] / (x[i - 1] - x[i])));
    return t;
}

// The ship started in the model in calm water, as the experiment's start leaves it.
void startStrips(Hull& hull, Field& field) {
    hull.hydroModel = StripTheoryModel;
    startMotion(hull);
    ASSERT_TRUE(firstPass(hull, field));
    prepareDamping(hull, field.subStep);
}

}  // namespace

// Dropped 0.3 m below its waterline in calm water, the barge heaves with the natural period of
// its mass and the added mass of its sections, 2π√((m + A33)/(ρg·Awp)), damped by the waves it
// radiates; the period without the added mass would be 2π√(T/g) = 3.48 s.
TEST(StripTheory, BoxBargeHeavesWithTheAddedMassOfItsSections) {
    auto ship = boxBarge();
    Hull& hull = *ship;
    auto sea = calmSea();
    Field& field = *sea;
    startStrips(hull, field);
    hull.position.z = -0.3;

    std::vector<double> heave;
    for (int step = 0; step * field.subStep < 30; ++step) {
        stepShip(hull, field, 1);
        heave.push_back(hull.position.z);
    }
    const StripModel& s = hull.strips;
    ASSERT_TRUE(s.ready);
    // The barge's added mass, section by section a rectangle of b/T = 3.3 near its natural
    // frequency: of the order of its displacement (ρ = 1 in these sums).
    EXPECT_GT(s.A33, 0.5 * hull.initialVolume);
    EXPECT_LT(s.A33, 2 * hull.initialVolume);
    EXPECT_NEAR(s.A35, 0, 1e-6 * s.A33 * hull.length);  // fore and aft alike

    std::vector<double> up = upCrossings(heave, field.subStep);
    ASSERT_GE(up.size(), 2u);
    double damped = up[1] - up[0];
    // The damping ratio from the decay of the first swings (peaks a period apart).
    double first = 0, second = 0;
    for (std::size_t i = 0; i < heave.size(); ++i) {
        double t = i * field.subStep;
        if (t > up[0] && t < up[1]) first = std::max(first, heave[i]);
        if (t > up[1] && up.size() > 2 && t < up[2]) second = std::max(second, heave[i]);
    }
    double zeta = 0;
    if (second > 0) {
        double delta = std::log(first / second);
        zeta = delta / std::sqrt(4 * Pi * Pi + delta * delta);
    }
    EXPECT_GT(zeta, 0.05);  // radiation damping
    EXPECT_LT(zeta, 0.5);
    double natural = damped * std::sqrt(1 - zeta * zeta);
    double expected =
        2 * Pi * std::sqrt((hull.initialVolume + s.A33) / (Gravity * hull.initialWaterplaneArea));
    EXPECT_NEAR(natural, expected, 0.03 * expected);
    EXPECT_GT(natural, 1.2 * 2 * Pi * std::sqrt(3 / Gravity));
}

// The pressure's depth function: at the wave surface the pressure is zero, deep down it is the
// still water's, and in between the wave's part fades as e^(−k·depth below the surface).
TEST(StripTheory, WavePressureFadesWithDepth) {
    const double k = 2 * Pi / 100;
    struct Case {
        double z, eta, F;
    } cases[] = {
        {1.5, 1.5, 0},                               // on a crest
        {-2, -2, 0},                                 // in a trough
        {-10, 0, -10},                               // still water
        {-10, 2, -10 - 2 * std::exp(-k * 12)},       // under a crest: less than 12 m of head
        {-10, -2, -10 + 2 * std::exp(-k * 8)},       // under a trough: more than 8 m
        {-1000, 3, -1000},                           // deep
        {2, 1, 2 - 1},                               // above the surface: the surface's value
    };
    for (const Case& c : cases) EXPECT_NEAR(smithDepth(c.z, c.eta, k), c.F, 1e-9) << c.z << " " << c.eta;
}

// A roll damping given as an equivalent ratio of 0.1 at 10° decays the free roll as that damping
// does: half of it linear, half quadratic in the rate, so that at the amplitude φ the ratio is
// 0.05·(1 + φ/10°) and the amplitude falls by e^(−2πζ) a period.
TEST(StripTheory, RollDecaysWithTheEquivalentRatioGiven) {
    auto ship = boxBarge();
    Hull& hull = *ship;
    auto sea = calmSea();
    Field& field = *sea;
    hull.metacentricHeight = 1.0;
    hull.strips.rollDampingRatio = 0.1;
    startStrips(hull, field);
    // A heel about the ship's own x axis.
    Tensor& axes = hull.axes;
    Point a = static_cast<const Matrix&>(axes) * Point{10.5 * Pi / 180, 0, 0};
    rotate(axes, rotationAngles(a.x, a.y, a.z));
    std::vector<double> heel;
    for (int step = 0; step * field.subStep < 60; ++step) {
        stepShip(hull, field, 1);
        heel.push_back(hull.attitudes[-1].x);
    }
    // Successive peaks of one sign.
    std::vector<double> peaks;
    for (std::size_t i = 1; i + 1 < heel.size(); ++i)
        if (heel[i] > heel[i - 1] && heel[i] >= heel[i + 1] && heel[i] > 0) peaks.push_back(heel[i]);
    ASSERT_GE(peaks.size(), 3u);
    for (std::size_t k = 0; k + 1 < 3; ++k) {
        double mean = (peaks[k] + peaks[k + 1]) / 2;
        double zeta = 0.05 * (1 + mean / RollReferenceAmplitude);
        EXPECT_NEAR(peaks[k + 1] / peaks[k], std::exp(-2 * Pi * zeta), 0.02) << "swing " << k;
    }
}

// In head seas the engine holds the ordered speed: the mean speed over ground over two minutes
// is within 1 % of the ordered 12 knots, and the ship heaves and pitches meanwhile.
TEST(StripTheory, EngineHoldsTheOrderedSpeedInHeadSeas) {
    auto ship = sampleHull();
    Hull& hull = *ship;
    Field field(800, 720, 0.5);
    field.seaMode = 1;
    // All three trains running west, against the ship's course east.
    const TrainSetting head[3] = {{100, 0.4, -90}, {150, 0.3, -90}, {60, 0.3, -90}};
    ASSERT_TRUE(setupSea(field, head));
    layGrid(field);
    resetTrains(field);
    field.subStep = field.timeStep / field.timeDivisor;
    field.groupFactor = TheoreticalGroupFactor;
    hull.orderedSpeed = 12 * 1852.0 / 3600;
    startStrips(hull, field);

    double heaveLow = 0, heaveHigh = 0, start = 0, end = 0;
    for (int step = 0; step * field.subStep < 180; ++step) {
        Point back = hull.track.count() > 1 ? hull.track[-2] - hull.track[-1] : Point{};
        advanceSea(field, {hull.position.x, hull.position.y, 0}, back);
        updateHydrostatics(hull, field);
        moveShip(hull, field, false, DefaultSampleLength);
        double t = field.modelTime;
        if (t >= 60 && start == 0) start = -hull.position.y;  // east is −y
        if (t >= 60) {
            heaveLow = std::min(heaveLow, hull.position.z);
            heaveHigh = std::max(heaveHigh, hull.position.z);
        }
        end = -hull.position.y;
    }
    double mean = (end - start) / (field.modelTime - 60);
    EXPECT_NEAR(mean, hull.orderedSpeed, 0.01 * hull.orderedSpeed);
    EXPECT_GT(heaveHigh - heaveLow, 0.5);
}
