// What every return from the sea, hull and model menus does to the experiment, without a window
// (on a hull with its own scenario file, so that the protocol is written).
#include "experiment/menu_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "console/alert.h"
#include "experiment/experiment.h"
#include "experiment/step.h"
#include "experiment/experiment_fixture.h"
#include "experiment/pictures.h"
#include "geometry/units.h"
#include "hydro/hydrostatics.h"
#include "sea/wave_train.h"
#include "support/scratch.h"

using namespace zarnia;

namespace {

using experimenttest::FixedClock;
using experimenttest::runFor;

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// ---- The sea mode and drawing mode after a return ----

TEST(SettingsMenusModes, SeaModeStepsByTheLineChosen) {
    struct Case {
        std::uint8_t mode;
        int result;
        bool shift;
        std::uint8_t expected;
    };
    // Bits 0–1 the model, 2 the Lagrangian flag, 3–4 the colouring, 5–6 the water picture.
    const Case cases[] = {
        {0x00, 1, false, 0x01},  // model 0 → 1
        {0x01, 1, false, 0x02},  // 1 → 2
        {0x02, 1, false, 0x00},  // 2 → 0
        {0x7f, 1, false, 0x7c},  // 3 → 0, the other fields kept
        {0x01, 2, false, 0x05},  // the Lagrangian flag on
        {0x05, 2, true, 0x01},   // and off (Shift does not matter)
        {0x05, 3, false, 0x0d},  // colouring 0 → 1
        {0x1d, 3, false, 0x05},  // colouring 3 → 0
        {0x05, 3, true, 0x1d},   // Shift: colouring 0 → 3
        {0x05, 4, false, 0x25},  // water 0 → 1
        {0x65, 4, false, 0x05},  // water 3 → 0
        {0x25, 4, true, 0x05},   // Shift: water 1 → 0
        {0x65, 7, false, 0x65},  // a value line
        {0x65, 27, false, 0x65},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seaModeAfter(c.mode, c.result, c.shift), c.expected)
            << "mode " << int(c.mode) << " result " << c.result << " shift " << c.shift;
}

TEST(SettingsMenusModes, DrawModeStepsByTheLineChosen) {
    struct Case {
        std::uint8_t mode;
        int result;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {3, 12, 3 | DrawEdges},
        {3 | DrawEdges, 12, 3},
        {3, 13, 2},
        {0, 13, 3},
        {DrawEdges, 13, 3 | DrawEdges},
        {2, 14, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawModeAfter(c.mode, c.result), c.expected)
            << "mode " << int(c.mode) << " result " << c.result;
}

// ---- Returns from the menus on a running experiment ----

// The sample hull as Ship.vsl with an empty Ship.vil beside it, so that the protocol goes there.
class SettingsMenusRules : public ::testing::Test {
  protected:
    SettingsMenusRules() {
        experimenttest::writeSampleHull(folder, "Ship");
        writeFile(folder / "Ship.vil", "");
        startExperiment(ex, "Ship.vsl");
    }

    std::string protocol() {
        std::fflush(ex.protocol.file);
        return readFile(folder / "Ship.vil");
    }
    // The wind wave set up with wavelength λ and height ζ, and the sea menu's values read.
    void windWave(double length, double height) {
        Field& f = ex.field;
        ASSERT_TRUE(setupTrain(f.trains[WindWave], length, SteepnessPerHeight * height / length,
                               -165, f.timeStep, f.length, f.width));
        loadSeaMenuValues(f, sea);
    }

    ScratchFolder folder{true};
    QuietConsole console;
    FixedClock clock;
    Experiment ex;
    SeaMenuValues sea;
};

TEST_F(SettingsMenusRules, SteepnessLengthAndDirectionOfATrain) {
    enum Edit { Steepness, Length, Direction };
    struct Case {
        double length, height;  // the train before the menu
        Edit edit;
        double value;
        double newLength, newHeight, newSteepness, newDirection;
    };
    const Case cases[] = {
        // An edited α sets ζ = α·λ·3/(8π).
        {64, 7.0, Steepness, 0.5, 64, 3.820, 0.50, 195},
        // Beyond α = 1 the height is limited to 3/(8π) of the length.
        {64, 7.0, Steepness, 1.2, 64, 7.639, 1.00, 195},
        // An edited length keeps the height; α follows.
        {64, 6.876, Length, 128, 128, 6.876, 0.45, 195},
        // An edited direction turns the train.
        {64, 3.0, Direction, 90, 64, 3.0, 0.39, 90},
        // A length no train can have leaves the train as it was.
        {64, 3.0, Length, 0, 64, 3.0, 0.39, 195},
        {64, 3.0, Length, -50, 64, 3.0, 0.39, 195},
    };
    for (const Case& c : cases) {
        windWave(c.length, c.height);
        WaveTrain& t = ex.field.trains[WindWave];
        switch (c.edit) {
            case Steepness:
                sea.trains[WindWave].steepness = c.value;
                break;
            case Length:
                t.length = c.value;
                break;
            case Direction:
                sea.trains[WindWave].direction = c.value;
                break;
        }
        EXPECT_TRUE(applySeaMenu(ex, sea, 7, false));
        loadSeaMenuValues(ex.field, sea);
        const SeaMenuTrain& v = sea.trains[WindWave];
        SCOPED_TRACE(testing::Message() << "edit " << c.edit << " to " << c.value);
        EXPECT_DOUBLE_EQ(t.length, c.newLength);
        EXPECT_NEAR(t.height, c.newHeight, 5e-4);
        EXPECT_NEAR(v.steepness, c.newSteepness, 5e-3);
        EXPECT_NEAR(v.direction, c.newDirection, 1e-9);
        // The train is set up for what it shows: its phase speed belongs to its length.
        EXPECT_NEAR(t.speed, std::sqrt(t.length * GravityPerTwoPi), 1e-12);
    }
    // A height typed beyond the limit is cut as well.
    windWave(64, 3.0);
    ex.field.trains[WindWave].height = 20;
    applySeaMenu(ex, sea, 8, false);
    EXPECT_NEAR(ex.field.trains[WindWave].height, 64 * HeightPerSteepness, 1e-12);
}

TEST_F(SettingsMenusRules, OnlyTheComputationalExperimentRestartsOnAReturn) {
    runFor(ex, 2);
    double time = ex.field.modelTime;
    int steps = ex.field.stepCount;
    int tracked = ex.hull.track.count();
    ASSERT_GT(steps, 10);
    // Sea model 1: the trains are set up again, the run goes on.
    loadSeaMenuValues(ex.field, sea);
    EXPECT_TRUE(applySeaMenu(ex, sea, 6, false));
    EXPECT_EQ(ex.field.modelTime, time);
    EXPECT_EQ(ex.field.stepCount, steps);
    EXPECT_EQ(ex.hull.track.count(), tracked);
    // Enter on the model line: 1 → 2, a new start of time and ship.
    EXPECT_TRUE(applySeaMenu(ex, sea, 1, false));
    EXPECT_EQ(ex.field.seaModel(), 2);
    EXPECT_EQ(ex.field.modelTime, 0);
    EXPECT_EQ(ex.field.stepCount, 1);
    EXPECT_EQ(ex.hull.track.count(), 1);
}

TEST_F(SettingsMenusRules, TheSeaIsWrittenToTheProtocolWhenTheMenuCloses) {
    loadSeaMenuValues(ex.field, sea);
    int before = occurrences(protocol(), "λ=");
    EXPECT_TRUE(applySeaMenu(ex, sea, 3, false));
    EXPECT_EQ(occurrences(protocol(), "λ="), before);
    EXPECT_FALSE(applySeaMenu(ex, sea, 27, false));
    EXPECT_EQ(occurrences(protocol(), "λ="), before + 1);
    // A closed window ends the menu too.
    EXPECT_FALSE(applySeaMenu(ex, sea, 0, false));
    EXPECT_EQ(occurrences(protocol(), "λ="), before + 2);
}

TEST_F(SettingsMenusRules, ARaisedMetacentricHeightLowersTheCentreOfGravity) {
    Hull& h = ex.hull;
    h.metacentricHeight = 1.0;
    HullMenuValues values;
    openHullMenuValues(ex, values);
    const std::string hydrostatics = "Гидростатика:";
    int before = occurrences(protocol(), hydrostatics);

    // Unchanged: nothing moves and nothing is written.
    Point G0 = h.gravityCentre;
    double zG0 = h.gravityHeight;
    Matrix inertia0 = h.inMass;
    EXPECT_TRUE(applyHullMenu(ex, values, 2));
    EXPECT_EQ(h.gravityCentre, G0);
    EXPECT_EQ(h.gravityHeight, zG0);
    EXPECT_EQ(occurrences(protocol(), hydrostatics), before);

    h.metacentricHeight = 1.5;
    EXPECT_TRUE(applyHullMenu(ex, values, 2));
    EXPECT_DOUBLE_EQ(h.gravityHeight, zG0 - 0.5);
    EXPECT_DOUBLE_EQ(h.gravityCentre.z, G0.z - 0.5);
    EXPECT_EQ(h.gravityCentre.x, G0.x);
    EXPECT_EQ(h.inMass, steinerMove(inertia0, G0, h.gravityCentre));
    EXPECT_EQ(values.metacentricHeight, 1.5);
    EXPECT_EQ(occurrences(protocol(), hydrostatics), before + 1);
    EXPECT_NE(protocol().find("h=1.50"), std::string::npos);
    // The next return finds h as applied.
    EXPECT_FALSE(applyHullMenu(ex, values, 27));
    EXPECT_DOUBLE_EQ(h.gravityHeight, zG0 - 0.5);
    EXPECT_EQ(occurrences(protocol(), hydrostatics), before + 1);
}

TEST_F(SettingsMenusRules, ChangedDampingIsWrittenAndPrepared) {
    Hull& h = ex.hull;
    HullMenuValues values;
    openHullMenuValues(ex, values);
    const std::string damping = "Демпфирование:";
    int before = occurrences(protocol(), damping);
    applyHullMenu(ex, values, 4);
    EXPECT_EQ(occurrences(protocol(), damping), before);

    Point multipliers = h.angularMultipliers;
    h.angularDamping.y = 0.0;
    applyHullMenu(ex, values, 8);
    EXPECT_EQ(occurrences(protocol(), damping), before + 1);
    EXPECT_EQ(values.angularDamping, h.angularDamping);
    EXPECT_EQ(h.angularMultipliers.y, 1);  // no damping: the multiplier is 1
    EXPECT_NE(multipliers.y, 1);
    applyHullMenu(ex, values, 8);
    EXPECT_EQ(occurrences(protocol(), damping), before + 1);
}

TEST_F(SettingsMenusRules, TheSampleIsAtLeastHalfAMinute) {
    struct Case {
        double minutes, seconds, shown;
    };
    const Case cases[] = {
        {0.2, 30, 0.5}, {0.5, 30, 0.5}, {2, 120, 2}, {-1, 30, 0.5}, {std::nan(""), 30, 0.5}};
    HullMenuValues values;
    openHullMenuValues(ex, values);
    for (const Case& c : cases) {
        values.minutes = c.minutes;
        applyHullMenu(ex, values, 14);
        EXPECT_DOUBLE_EQ(ex.display.sampleLength, c.seconds) << c.minutes;
        EXPECT_DOUBLE_EQ(values.minutes, c.shown) << c.minutes;
    }
}

TEST_F(SettingsMenusRules, AnotherDraughtReadsTheHullAgainAndStartsAnew) {
    runFor(ex, 1);
    Hull& h = ex.hull;
    double volume = h.initialVolume;
    HullMenuValues values;
    openHullMenuValues(ex, values);
    EXPECT_EQ(values.draught, experimenttest::SampleDraught);
    const std::string header = "Время Kt";
    int headers = occurrences(protocol(), header);

    values.draught = 5.0;
    EXPECT_TRUE(applyHullMenu(ex, values, 10));
    EXPECT_EQ(h.draught, 5.0);
    EXPECT_LT(h.initialVolume, volume);  // less of the hull is below the new waterline
    EXPECT_EQ(ex.field.stepCount, 1);    // the initial pass only
    EXPECT_EQ(h.position, Point{});
    // The full description of the hull, then a new record header with the next sub-step.
    EXPECT_NE(protocol().find("T=5,"), std::string::npos);
    advance(ex, ex.field.modelTime + 1e-9);
    EXPECT_EQ(occurrences(protocol(), header), headers + 1);

    // 0 keeps the file's draught; the menu then shows it, and a later return reads nothing.
    values.draught = 0;
    applyHullMenu(ex, values, 10);
    EXPECT_EQ(h.draught, experimenttest::SampleDraught);
    EXPECT_EQ(values.draught, experimenttest::SampleDraught);
    runFor(ex, 0.5);
    int steps = ex.field.stepCount;
    applyHullMenu(ex, values, 10);
    EXPECT_EQ(ex.field.stepCount, steps);
}

TEST_F(SettingsMenusRules, AHullThatCannotBeReadAgainIsAFatalError) {
    HullMenuValues values;
    openHullMenuValues(ex, values);
    writeFile(folder / "Ship.vsl", "no title line\n");
    values.draught = 5.0;
    try {
        applyHullMenu(ex, values, 10);
        ADD_FAILURE() << "the menu went on with a hull it could not read";
    } catch (const FatalError& error) {
        EXPECT_STREQ(error.what(), "Ошибка повторного чтения корпуса Ship.vsl");
    }
}

TEST_F(SettingsMenusRules, OnlyAnotherModelIsWrittenToTheProtocol) {
    const std::string line = "Гидромеханика[";
    ex.hull.hydroModel = 1;
    struct Case {
        int result;
        bool changes;
        int model;
    };
    const Case cases[] = {
        {2, false, 1},   // the present model
        {27, false, 1},  // Escape
        {0, false, 1},   // the window closed
        {4, true, 3},   {1, true, 0}, {5, true, 4}, {5, false, 4},
        {6, true, 5},    // strip theory
        {7, false, 5},   // past the last model

    };
    for (const Case& c : cases) {
        int before = occurrences(protocol(), line);
        EXPECT_EQ(chooseHydroModel(ex, c.result), c.changes) << c.result;
        EXPECT_EQ(ex.hull.hydroModel, c.model) << c.result;
        EXPECT_EQ(occurrences(protocol(), line), before + (c.changes ? 1 : 0)) << c.result;
    }
}

}  // namespace
