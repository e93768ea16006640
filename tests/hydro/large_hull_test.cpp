// A hull at the size of the largest real hull files: 1 000 frames of 1 000 points. It must read,
// build its plating and float with the exact integrals of its shape.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "hydro/strip_theory.h"
#include "support/fixtures.h"

using namespace zarnia;

namespace {

// A box 100 m long, 16 m broad and 12 m deep at 6 m draught: each frame runs from the keel along
// the flat bottom (400 points) and up the side (600 points).
std::string boxOfManyPoints(int frames, int points) {
    const int bottom = points * 2 / 5;
    std::string text = "\x1e <Many points>\n" + std::to_string(frames) + " " +
                       std::to_string(frames / 2) + "\n100 16 6\n0\n0\n";
    char number[64];
    for (int j = 0; j < frames; ++j) {
        std::snprintf(number, sizeof number, "%d %.6f", points, -50 + 100.0 * j / (frames - 1));
        text += number;
        for (int i = 0; i < points; ++i) {
            double z = i < bottom ? 0 : 12.0 * (i - bottom + 1) / (points - bottom);
            double y = i < bottom ? 8.0 * (i + 1) / bottom : 8;
            std::snprintf(number, sizeof number, " %.6f %.6f", z, y);
            text += number;
        }
        text += "\n";
    }
    return text + "0\n0\n";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(LargeHull, AThousandFramesOfAThousandPointsReadBuildAndFloat) {
    const std::string text = boxOfManyPoints(1000, 1000);
    auto start = std::chrono::steady_clock::now();
    auto hull = hullFromText(text);
    const double reading = secondsSince(start);
    ASSERT_EQ(hull->frameCount, 1000);
    ASSERT_EQ(hull->shell.size(), 1001u);
    auto field = calmSea();
    start = std::chrono::steady_clock::now();
    firstPass(*hull, *field);
    const double pass = secondsSince(start);
    std::printf("  1000 frames × 1000 points: read and built in %.2f s, one hydrostatic pass %.3f s\n",
                reading, pass);
    const double L = 100, B = 16, T = 6;
    EXPECT_NEAR(hull->volume, L * B * T, 1e-6 * L * B * T);
    EXPECT_NEAR(hull->C.z, -T / 2, 1e-6);
    EXPECT_NEAR(hull->waterplaneArea, L * B, 1e-6 * L * B);
}

// Strip theory on such a hull makes its strips from a hundred of the frames, each contour cut
// down to a few dozen pieces, in well under a second, and its added mass is that of the same box
// given by few frames of few points (a rectangle's a33 does not care how its sides are cut).
TEST(LargeHull, StripTheoryOnAThousandFramesOfAThousandPoints) {
    auto added = [](int frames, int points, double& seconds) {
        auto hull = hullFromText(boxOfManyPoints(frames, points));
        auto field = calmSea();
        hull->hydroModel = StripTheoryModel;
        startMotion(*hull);
        EXPECT_TRUE(firstPass(*hull, *field));
        auto start = std::chrono::steady_clock::now();
        prepareStrips(*hull);
        seconds = secondsSince(start);
        EXPECT_LE(hull->strips.sections.size(), 101u);
        return hull->strips.A33;
    };
    double large = 0, small = 0;
    double many = added(1000, 1000, large), few = added(51, 5, small);
    std::printf("  strips of 1000 frames × 1000 points made in %.3f s (A33 %.1f against %.1f)\n", large, many, few);
    EXPECT_LT(large, 2.0);
    EXPECT_NEAR(many, few, 0.01 * few);
}
