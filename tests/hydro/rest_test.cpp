// The sample ship at rest in calm water stays at rest, whatever the hydromechanics model.
#include <gtest/gtest.h>

#include <cmath>

#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/field.h"
#include "support/fixtures.h"

using namespace zarnia;

TEST(ShipAtRest, StaysAtRestInCalmWater) {
    for (int model = 0; model < HydroModelCount; ++model) {
        auto ship = sampleHull();
        Hull& hull = *ship;
        hull.hydroModel = static_cast<std::uint8_t>(model);
        auto sea = calmSea();
        Field& field = *sea;
        startMotion(hull);
        updateHydrostatics(hull, field);
        // The sample's displacement is that of a real ship of its dimensions.
        double cb = hull.initialVolume / (hull.length * hull.breadth * hull.draught);
        EXPECT_GT(cb, 0.5);
        EXPECT_LT(cb, 0.65);

        double lastReport = 0;
        for (int step = 0; step < 300; ++step) {
            field.modelTime += field.subStep;
            updateHydrostatics(hull, field);
            moveShip(hull, field, lastReport, false);
        }
        Point att = hull.attitudes[-1];
        EXPECT_NEAR(hull.position.z, 0, 1e-3) << "model " << model;
        EXPECT_NEAR(hull.position.x, 0, 1e-3) << "model " << model;
        EXPECT_NEAR(hull.position.y, 0, 1e-3) << "model " << model;
        EXPECT_NEAR(att.x, 0, 1e-4) << "model " << model;
        EXPECT_NEAR(att.y, 0, 1e-4) << "model " << model;
        EXPECT_NEAR(att.z, -hull.course, 1e-6) << "model " << model;
        EXPECT_NEAR(hull.volume, hull.initialVolume, 1e-3 * hull.initialVolume) << "model " << model;
    }
}
