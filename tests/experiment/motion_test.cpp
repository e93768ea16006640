#include "hydro/motion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "experiment/experiment_fixture.h"
#include "hydro/hydrostatics.h"
#include "sea/field.h"
#include "support/fixtures.h"

using namespace zarnia;

namespace {

constexpr double Deg = Pi / 180;
constexpr double G = Gravity;

// A hull as the experiment's reset leaves it: one zero entry in each history, its axes turned to
// the ordered course, and the floating state of a body of volume V0 in equilibrium.
std::unique_ptr<Hull> floatingHull(double course = Pi / 2) {
    auto hull = std::make_unique<Hull>();
    hull->course = course;
    rotateZ(hull->axes, -course);
    for (PointList* h : {&hull->track, &hull->velocities, &hull->attitudes, &hull->rotations, &hull->courseLog})
        h->append({});
    hull->attitudes[0] = {0, 0, -course};
    hull->volume = hull->initialVolume = hull->peakVolume = 100;
    hull->waterplaneArea = hull->initialWaterplaneArea = 50;
    hull->vS = {0, 0, 100};  // buoyancy equal to the weight
    hull->inMass = identityMatrix() * 1000;
    hull->hydroModel = 2;
    return hull;
}

}  // namespace

TEST(Damping, MultipliersAndTheirLimitAtZero) {
    Hull hull;
    hull.linearDamping = {0, 0.8, 2};
    hull.angularDamping = {0.2, 0, 0};
    prepareDamping(hull, 0.5);
    EXPECT_EQ(hull.linearMultipliers.x, 1);
    EXPECT_DOUBLE_EQ(hull.linearMultipliers.y, (1 - std::exp(-0.2)) / 0.2);
    EXPECT_DOUBLE_EQ(hull.linearMultipliers.z, (1 - std::exp(-0.5)) / 0.5);
    EXPECT_DOUBLE_EQ(hull.angularMultipliers.x, (1 - std::exp(-0.05)) / 0.05);
    EXPECT_EQ(hull.angularMultipliers.y, 1);
}

TEST(Motion, ShipAtOrderedSpeedInEquilibriumKeepsIt) {
    auto field = calmSea();
    auto hull = floatingHull();
    prepareDamping(*hull, field->subStep);
    hull->orderedSpeed = 5;
    hull->velocities[0] = {5, 0, 0};  // hull axes: straight ahead
    for (int i = 0; i < 20; ++i) moveShip(*hull, *field, false, DefaultSampleLength);
    EXPECT_NEAR(hull->shipSpeed, 5, 1e-12);
    // It runs along its compass course (π/2: east, −y of the sea frame, whose y points west).
    Point p = hull->track[-1];
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.y, -20 * 5 * field->subStep, 1e-9);
    EXPECT_NEAR(p.z, 0, 1e-12);
}

TEST(Motion, CourseChangeTurnsAtItsRateAndSettles) {
    auto field = calmSea();
    auto hull = floatingHull();
    prepareDamping(*hull, field->subStep);
    hull->course = Pi / 2 + 10 * Deg;
    double yaw0 = hull->attitudes[-1].z;
    moveShip(*hull, *field, false, DefaultSampleLength);
    EXPECT_DOUBLE_EQ(hull->turnRate, 0.02617993877991494);  // 1.5°/s
    EXPECT_NEAR(hull->attitudes[-1].z - yaw0, -field->subStep * 0.02617993877991494, 1e-9);
    // Holding Alt stops the course keeping.
    double yaw1 = hull->attitudes[-1].z;
    moveShip(*hull, *field, true, DefaultSampleLength);
    EXPECT_NEAR(hull->attitudes[-1].z, yaw1, 1e-12);
    // Within 0.01° of the course the rate drops to 0.25°/s.
    for (int i = 0; i < 100; ++i) moveShip(*hull, *field, false, DefaultSampleLength);
    EXPECT_NEAR(-hull->attitudes[-1].z, Pi / 2 + 10 * Deg, 1e-4);
    EXPECT_DOUBLE_EQ(hull->turnRate, 0.004363323129985824);
}

TEST(Motion, LimitsOfAccelerationAndRotation) {
    auto field = calmSea();
    auto hull = floatingHull();
    hull->linearDamping = hull->angularDamping = {0, 0, 0};
    prepareDamping(*hull, field->subStep);
    hull->vS = {0, 0, 300};             // three times the weight upwards
    hull->rotations[0] = {1, 0.2, 0};   // rad/s
    hull->vR = {};
    moveShip(*hull, *field, true, DefaultSampleLength);
    EXPECT_NEAR(hull->velocities[-1].z, G * field->subStep, 1e-12);
    EXPECT_NEAR(hull->rotations[-1].x, Pi / 6, 1e-12);
    EXPECT_NEAR(hull->rotations[-1].y, Pi / 30, 1e-12);
    EXPECT_NEAR(hull->rotations[-1].z, 0, 1e-12);
}

TEST(Motion, KinematicModelFollowsTheWaterplaneNormal) {
    auto field = calmSea();
    auto hull = floatingHull(0);
    hull->hydroModel = 0;
    hull->length = 100;
    hull->breadth = 16;
    prepareDamping(*hull, field->subStep);
    hull->vW = unit(Point{0.1, -0.05, 1});
    moveShip(*hull, *field, true, DefaultSampleLength);
    Point att = hull->attitudes[-1];
    EXPECT_NEAR(att.y, std::atan2(hull->vW.x, hull->vW.z), 1e-12);  // trim
    EXPECT_NEAR(att.x, std::atan2(-hull->vW.y, hull->vW.z), 1e-12);  // heel
    EXPECT_NEAR(hull->rotations[-1].x, att.x / field->subStep, 1e-9);
    EXPECT_NEAR(hull->rotations[-1].y, att.y / field->subStep, 1e-9);
}

namespace {

constexpr int HistoryCount = 5;
std::array<PointList*, HistoryCount> historiesOf(Hull& h) {
    return {&h.track, &h.velocities, &h.attitudes, &h.rotations, &h.courseLog};
}

// Entries of kept that differ from the entries the same history without a bound ends with.
int differingTail(const PointList& kept, const PointList& all) {
    int differing = 0;
    for (int i = 1; i <= kept.count(); ++i) differing += !(kept[-i] == all[-i]);
    return differing;
}

}  // namespace

// A long run keeps only what the histories' readers look back over (the recorder's sample, or the
// thirteen entries it needs to appear), in storage that does not grow with the run; the entries
// kept are the last ones of histories that kept everything.
TEST(MotionHistories, KeepTheRecordersSampleHoweverLongTheRun) {
    auto field = calmSea();
    auto hull = floatingHull();
    prepareDamping(*hull, field->subStep);
    hull->orderedSpeed = 5;
    hull->course = 0.3;  // a turn towards it changes every history
    double sample = 30;
    const double dt = field->subStep;
    auto histories = historiesOf(*hull);
    std::array<PointList, HistoryCount> all;
    for (int k = 0; k < HistoryCount; ++k) all[k] = *histories[k];
    auto step = [&](int steps, int expectedCount) {
        for (int i = 0; i < steps; ++i) {
            moveShip(*hull, *field, false, sample);
            for (int k = 0; k < HistoryCount; ++k) all[k].append((*histories[k])[-1]);
        }
        for (int k = 0; k < HistoryCount; ++k) {
            EXPECT_EQ(histories[k]->count(), expectedCount) << k;
            EXPECT_EQ(differingTail(*histories[k], all[k]), 0) << k;
        }
    };
    // 78 minutes of 0.11785 s: the 30 s sample and its last entry.
    const int kept = static_cast<int>(std::lround(30 / dt)) + 1;
    EXPECT_EQ(historyEntries(30, dt), kept);
    step(40000, kept);
    for (PointList* h : histories) EXPECT_LE(h->capacity(), 3 * kept);
    EXPECT_EQ(all[0].count(), 40001);
    // A shorter sample forgets at the next step; a longer one keeps the entries from then on.
    sample = 6;
    step(1, historyEntries(6, dt));
    sample = 60;
    step(10, historyEntries(6, dt) + 10);
    // Below the recorder's thirteen entries, or without a sub-step, the thirteen are kept.
    EXPECT_EQ(historyEntries(0.5, dt), RecorderEntries);
    EXPECT_EQ(historyEntries(std::numeric_limits<double>::quiet_NaN(), dt), RecorderEntries);
    EXPECT_EQ(historyEntries(30, 0), RecorderEntries);
    EXPECT_EQ(historyEntries(1e300, dt), std::numeric_limits<int>::max());
}

// The protocol, the computed sea and the ship's way are the same whether the histories keep a
// short sample or everything: nothing reads further back than the sample.
TEST(MotionHistories, AShortSampleLeavesTheExperimentAsEverythingKeptDoes) {
    ScratchFolder folder;
    QuietConsole console;
    experimenttest::FixedClock clock;
    struct Run {
        std::string protocol;
        std::array<PointList, HistoryCount> histories;
        int steps = 0;
    };
    auto run = [&](const char* name, double sample) {
        std::filesystem::path place = folder / name;
        std::filesystem::create_directories(place);
        writeFile(place / "Ship.vsl", std::string(sampleHullText()));
        writeFile(place / "Ship.vil", "Море: 800 720 м, 2\n");  // the computed sea
        Run r;
        {
            Experiment ex;
            startExperiment(ex, place / "Ship.vsl");
            ex.display.sampleLength = sample;
            experimenttest::runFor(ex, 60);
            endExperiment(ex);
            auto histories = historiesOf(ex.hull);
            for (int k = 0; k < HistoryCount; ++k) r.histories[k] = *histories[k];
            r.steps = ex.field.stepCount;
        }
        r.protocol = readFile(place / "Ship.vil");
        return r;
    };
    Run sample = run("sample", 12), everything = run("everything", 3600);
    ASSERT_GT(sample.steps, 500);
    EXPECT_EQ(sample.steps, everything.steps);
    // The reset's entry, then one a sub-step: as many as the steps counted.
    EXPECT_EQ(everything.histories[0].count(), everything.steps);
    EXPECT_EQ(sample.histories[0].count(), historyEntries(12, Experiment().field.subStep));
    for (int k = 0; k < HistoryCount; ++k)
        EXPECT_EQ(differingTail(sample.histories[k], everything.histories[k]), 0) << k;
    EXPECT_NE(sample.protocol.find("успешное завершение"), std::string::npos);
    EXPECT_EQ(sample.protocol, everything.protocol);
}
