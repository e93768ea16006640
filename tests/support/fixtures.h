// Fixtures shared by the physics tests: a calm sea and hulls read from text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "hull/shell.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/field.h"

// The default sea area with every node at rest: the calm sea, level 0 everywhere.
inline std::unique_ptr<zarnia::Field> calmSea() {
    auto field = std::make_unique<zarnia::Field>(800, 720, 0.5);
    field->seaMode = 0;
    EXPECT_TRUE(zarnia::setupSea(*field, zarnia::DefaultTrainSettings));
    zarnia::layGrid(*field);
    return field;
}

// A hull read from .vsl text, with its geometry built.
inline std::unique_ptr<zarnia::Hull> hullFromText(const std::string& text) {
    auto hull = std::make_unique<zarnia::Hull>();
    std::string why;
    EXPECT_TRUE(zarnia::readHullText(*hull, text, 0, &why)) << why;
    return hull;
}

// The built-in sample hull.
inline std::unique_ptr<zarnia::Hull> sampleHull() {
    return hullFromText(std::string(zarnia::sampleHullText()));
}

// The experiment reset's starting state of the motion: one zero entry in each history and the
// hull's axes turned to its ordered course.
inline void startMotion(zarnia::Hull& hull) {
    for (zarnia::PointList* h :
         {&hull.track, &hull.velocities, &hull.attitudes, &hull.rotations, &hull.courseLog})
        h->append({});
    zarnia::rotateZ(hull.axes, -hull.course);
}

// Sub-steps of a ship in a sea that stands still: the hydrostatic pass, then the motion.
inline void stepShip(zarnia::Hull& hull, zarnia::Field& field, int steps) {
    for (int step = 0; step < steps; ++step) {
        field.modelTime += field.subStep;
        zarnia::updateHydrostatics(hull, field);
        zarnia::moveShip(hull, field, false, zarnia::DefaultSampleLength);
    }
}
