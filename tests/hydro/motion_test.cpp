#include "hydro/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
    rotateZ(*hull, -course);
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
    double lastReport = 0;
    for (int i = 0; i < 20; ++i) moveShip(*hull, *field, lastReport, false);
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
    double lastReport = 0;
    hull->course = Pi / 2 + 10 * Deg;
    double yaw0 = hull->attitudes[-1].z;
    moveShip(*hull, *field, lastReport, false);
    EXPECT_DOUBLE_EQ(hull->turnRate, 0.02617993877991494);  // 1.5°/s
    EXPECT_NEAR(hull->attitudes[-1].z - yaw0, -field->subStep * 0.02617993877991494, 1e-9);
    // Holding Alt stops the course keeping.
    double yaw1 = hull->attitudes[-1].z;
    moveShip(*hull, *field, lastReport, true);
    EXPECT_NEAR(hull->attitudes[-1].z, yaw1, 1e-12);
    // Within 0.01° of the course the rate drops to 0.25°/s.
    for (int i = 0; i < 100; ++i) moveShip(*hull, *field, lastReport, false);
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
    double lastReport = 0;
    moveShip(*hull, *field, lastReport, true);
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
    double lastReport = 0;
    moveShip(*hull, *field, lastReport, true);
    Point att = hull->attitudes[-1];
    EXPECT_NEAR(att.y, std::atan2(hull->vW.x, hull->vW.z), 1e-12);  // trim
    EXPECT_NEAR(att.x, std::atan2(-hull->vW.y, hull->vW.z), 1e-12);  // heel
    EXPECT_NEAR(hull->rotations[-1].x, att.x / field->subStep, 1e-9);
    EXPECT_NEAR(hull->rotations[-1].y, att.y / field->subStep, 1e-9);
}
