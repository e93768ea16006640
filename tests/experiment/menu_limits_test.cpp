// The numbers the settings menus take: not-a-number and infinities never, values beyond a
// field's limits neither, each refusal named as the console shows it.
#include "experiment/menu_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"

using namespace zarnia;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Case {
    int index;
    double value;
    bool taken;
};

TEST(MenuLimits, SeaMenuTakesFiniteNumbersWithinEachFieldsLimits) {
    Experiment ex;  // the sea area 800 × 720 m
    const Case cases[] = {
        // λ of each train (entries 6, 11, 16)
        {6, 128, true}, {6, 1, true}, {6, 2000, true}, {6, 0, false}, {6, -64, false},
        {6, 9e99, false}, {6, NaN, false}, {11, Inf, false}, {16, -Inf, false}, {16, 160, true},
        // α: above 1 is limited by the menu itself, so 1.2 is taken
        {7, 1.2, true}, {7, 0, true}, {7, -0.1, false}, {17, 3, false},
        // ζ
        {8, 0, true}, {8, 7.6, true}, {8, -1, false}, {13, 1e6, false},
        // A, degrees
        {9, -165, true}, {9, 360, true}, {19, 361, false}, {14, NaN, false},
        // the eye's distance: negative, up to ten times the longer side
        {21, -640, true}, {21, -8000, true}, {21, -8001, false}, {21, 0, false},
        {21, 640, false}, {21, NaN, false},
        // no number of the menu: only finiteness
        {0, 5, true}, {10, 1e300, true}, {22, NaN, false},
    };
    for (const Case& c : cases) {
        std::string why = menuRefusal(seaMenuNumber(ex.field, c.index), c.value, "x");
        EXPECT_EQ(why.empty(), c.taken) << c.index << " " << c.value << ": " << why;
    }
    EXPECT_EQ(menuRefusal(seaMenuNumber(ex.field, 6), NaN, "nan "),
              "  >>> не число, значение прежнее: длина волны «Волна»: «nan»");
    EXPECT_EQ(menuRefusal(seaMenuNumber(ex.field, 16), 9e99, "9e99"),
              "  >>> вне пределов 1…2000 м, значение прежнее: длина волны «Вал»: «9e99»");
    EXPECT_EQ(menuRefusal(seaMenuNumber(ex.field, 14), 400, " 400"),
              "  >>> вне пределов -360…360°, значение прежнее: направление A «Зыбь»: «400»");
}

// Wavelengths each within the field's limits whose grids together exceed the sea's bound: the
// menu refuses the one that would take the sea beyond it, as the scenario reader refuses the
// same sea, before a train is set up.
TEST(MenuLimits, SeaMenuRefusesAWavelengthWhoseSeaExceedsTheNodeBound) {
    Experiment ex;  // the sea area 800 × 720 m; the trains 64, 100 and 160 m
    WaveTrain* t = ex.field.trains;
    struct Typed {
        double lengths[3];  // the trains as they stand (the menu stores a taken λ in its train)
        int index;
        double value;
        bool taken;
    };
    const Typed cases[] = {
        // one train of 1 m: 7.4 million nodes with its sea grid twice as fine
        {{64, 100, 160}, 6, 1, true},
        // a second one: 8.9 million
        {{1, 100, 160}, 11, 1, false},
        {{1, 100, 160}, 11, 3, true},
        {{1, 100, 160}, 16, 1, false},
        // the train typed into replaces its own wavelength, not another's
        {{1, 100, 160}, 6, 1, true},
        {{100, 1, 160}, 11, 2000, true},
        // the other numbers of a train, and the eye's distance after the trains, are no
        // wavelengths
        {{1, 100, 160}, 12, 0.5, true},
        {{1, 100, 160}, 18, 2, true},
        {{1, 100, 160}, 21, -640, true},
    };
    for (const Typed& c : cases) {
        for (int k = 0; k < 3; ++k) t[k].length = c.lengths[k];
        std::string why = seaMenuRefusal(ex.field, c.index, c.value, "x");
        EXPECT_EQ(why.empty(), c.taken) << c.index << " " << c.value << ": " << why;
        // The scenario reader refuses the same sea.
        TrainSetting sea[3];
        for (int k = 0; k < 3; ++k) sea[k] = {t[k].length, 0.5, 0};
        if (c.index == 6 || c.index == 11 || c.index == 16)
            sea[(c.index - 6) / 5].wavelength = c.value;
        EXPECT_EQ(seaRefusal(ex.field, sea, ScenarioLines{}).empty(), c.taken) << c.index;
    }
    EXPECT_EQ(seaMenuRefusal(ex.field, 16, 1, " 1 "),
              "  >>> сетки моря 8894205 узлов, предел 8000000, значение прежнее: длина волны "
              "«Вал»: «1»");
    // The fields' own limits come first.
    EXPECT_EQ(seaMenuRefusal(ex.field, 16, 0.2, "0.2"),
              "  >>> вне пределов 1…2000 м, значение прежнее: длина волны «Вал»: «0.2»");
}

TEST(MenuLimits, HullMenuTakesStabilityDampingDraughtAndMinutesWithinLimits) {
    Experiment ex;
    Hull& hull = ex.hull;
    ASSERT_TRUE(readHullText(hull, sampleHullText()));  // B 16.8 m, T 6.4 m
    const Case cases[] = {
        // h: a small share of the breadth, negative for a lolling ship
        {2, 1.5, true}, {2, -1, true}, {2, 16.8, true}, {2, 17, false}, {2, NaN, false},
        // the six damping factors: none to ten
        {4, 0, true}, {5, 0.8, true}, {6, 10, true}, {7, -0.1, false}, {8, 11, false},
        {9, Inf, false}, {5, NaN, false},
        // the draught: 0 keeps the file's own; the waterline between the keel and the top
        {10, 6.4, true}, {10, 0, true}, {10, 0.001, false}, {10, -6.4, false},
        {10, 100, false}, {10, NaN, false},
        // the recorder's minutes: less than half a minute is raised to it, not refused
        {14, 0.2, true}, {14, 120, true}, {14, 121, false}, {14, -1, false}, {14, Inf, false},
    };
    for (const Case& c : cases) {
        std::string why = menuRefusal(hullMenuNumber(hull, c.index), c.value, "x");
        EXPECT_EQ(why.empty(), c.taken) << c.index << " " << c.value << ": " << why;
    }
    // The draught's limits follow the hull: the keel is T below the waterline.
    MenuNumber draught = hullMenuNumber(hull, 10);
    EXPECT_GT(draught.least, 0);
    EXPECT_LT(draught.least, 0.5);
    EXPECT_GT(draught.most, hull.draught);
    EXPECT_EQ(menuRefusal(hullMenuNumber(hull, 5), NaN, "nan"),
              "  >>> не число, значение прежнее: демпфирование y: «nan»");
}

}  // namespace
