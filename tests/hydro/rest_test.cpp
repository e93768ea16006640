// The sample ship at rest in calm water stays at rest, whatever the hydromechanics model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "hull/shell.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/field.h"

using namespace zarnia;

TEST(ShipAtRest, StaysAtRestInCalmWater) {
    for (int model = 0; model < HydroModelCount; ++model) {
        Hull hull;
        PointList sternWidth, stemWidth;
        std::string why, text(sampleHullText());
        std::FILE* f = fmemopen(text.data(), text.size(), "r");
        ASSERT_TRUE(parseHull(hull, f, 0, sternWidth, stemWidth, why));
        std::fclose(f);
        buildHullGeometry(hull, sternWidth, stemWidth);
        hull.hydroModel = static_cast<std::uint8_t>(model);

        Field field(800, 720, 0.5);
        field.seaMode = 0;
        ASSERT_TRUE(setupSea(field, DefaultTrainSettings));
        layGrid(field);
        // As the experiment's reset leaves the ship: one zero entry in each history, upright and
        // turned to its course.
        for (PointList* h : {&hull.track, &hull.velocities, &hull.attitudes, &hull.rotations, &hull.courseLog})
            h->append({});
        rotateZ(hull, -hull.course);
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
