// Fixtures shared by the physics tests: a calm sea and hulls read from text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "hull/shell.h"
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
inline std::unique_ptr<zarnia::Hull> hullFromText(std::string text) {
    auto hull = std::make_unique<zarnia::Hull>();
    zarnia::PointList sternWidth, stemWidth;
    std::string why;
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    bool ok = zarnia::parseHull(*hull, f, 0, sternWidth, stemWidth, why);
    std::fclose(f);
    EXPECT_TRUE(ok) << why;
    zarnia::buildHullGeometry(*hull, sternWidth, stemWidth);
    return hull;
}

// The built-in sample hull.
inline std::unique_ptr<zarnia::Hull> sampleHull() {
    return hullFromText(std::string(zarnia::sampleHullText()));
}

// The experiment reset's starting state of the motion: one zero entry in each history and the
// hull's axes turned to its ordered course.
inline void startMotion(zarnia::Hull& hull) {
    for (zarnia::PointList* h : {&hull.track, &hull.velocities, &hull.attitudes, &hull.rotations,
                                 &hull.courseLog})
        h->append({});
    zarnia::rotateZ(hull, -hull.course);
}
