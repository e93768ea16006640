// Scenario lines against a hull of known L, B, T; the two-pass reading of the general and the
// hull-specific file; the protocol written after the scenario lines, replacing the old one.
#include "experiment/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "experiment/protocol.h"
#include "experiment_fixture.h"
#include "hull/hull_file.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

const double L = SampleLength, B = SampleBreadth, T = SampleDraught;
const double FroudeSpeed = std::sqrt(9.8106 * SampleLength);

struct Applied {
    Experiment& ex;
    TrainSetting (&trains)[3];
};

struct LineCase {
    const char* line;
    std::function<void(const Applied&)> check;
};

}  // namespace

TEST(ScenarioLines, TheTableOfLinesAgainstAKnownHull) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hullPath = writeSampleHull(folder, "Ship");
    const LineCase cases[] = {
        {"Волна: 100м, 5м, NO",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.trains[0].wavelength, 100);
             EXPECT_NEAR(a.trains[0].steepness, 8.377580409572781 * 5 / 100, 1e-12);
             EXPECT_DOUBLE_EQ(a.trains[0].direction, 45);
         }},
        {"Зыбь: 8\", 0.5, West",
         [](const Applied& a) {
             EXPECT_NEAR(a.trains[1].wavelength, 1.5614054846973486 * 64, 1e-9);
             EXPECT_DOUBLE_EQ(a.trains[1].steepness, 0.5);
             EXPECT_DOUBLE_EQ(a.trains[1].direction, 270);
         }},
        {"Волна: 2", [](const Applied& a) { EXPECT_DOUBLE_EQ(a.trains[0].wavelength, 2 * L); }},
        {"Волна: 150%",
         [](const Applied& a) { EXPECT_NEAR(a.trains[0].wavelength, 1.5 * L, 1e-12); }},
        {"Вал: 100 м, 9 м",
         [](const Applied& a) { EXPECT_NEAR(a.trains[2].steepness, 0.754, 0.0005); }},
        {"Вал: 100 м, 15 м", [](const Applied& a) { EXPECT_EQ(a.trains[2].steepness, 0.999); }},
        {"Вал: 100 м, 50%",  // a share of the draught
         [](const Applied& a) {
             EXPECT_NEAR(a.trains[2].steepness, 8.377580409572781 * (0.5 * T) / 100, 1e-12);
         }},
        {"Wave: 80 м",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.trains[0].wavelength, 80);
             EXPECT_DOUBLE_EQ(a.trains[0].steepness, 0.9);  // the rest as it was
         }},
        {"Surge: , , Su\"d, 2",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.trains[2].direction, 180);
             EXPECT_DOUBLE_EQ(a.ex.field.trains[2].lead, 2);
             EXPECT_DOUBLE_EQ(a.trains[2].wavelength, 160);
         }},
        {"Вал: 120 м, 2 м, Nord, , регулярная",
         [](const Applied& a) {
             EXPECT_TRUE(a.ex.field.trains[2].regular);
             EXPECT_FALSE(a.ex.field.trains[0].regular);
             EXPECT_NEAR(a.trains[2].steepness, 8.377580409572781 * 2 / 120, 1e-12);
         }},
        {"Wave: 120 м, , , , regular",
         [](const Applied& a) { EXPECT_TRUE(a.ex.field.trains[0].regular); }},
        {"Зыбь: , , , , 1", [](const Applied& a) { EXPECT_TRUE(a.ex.field.trains[1].regular); }},
        {"Зыбь: , , , , группы",
         [](const Applied& a) { EXPECT_FALSE(a.ex.field.trains[1].regular); }},
        {"Волна 100 м", [](const Applied& a) { EXPECT_DOUBLE_EQ(a.trains[0].wavelength, 64); }},
        {"Зыбь: , , Nxyz", [](const Applied& a) { EXPECT_DOUBLE_EQ(a.trains[1].direction, 160); }},
        {"Ship: Ost, 12 узл",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.ex.hull.course, Pi / 2);
             EXPECT_NEAR(a.ex.hull.orderedSpeed, 6.1742, 0.00005);
         }},
        {"Ship: 30°, 0.5",
         [](const Applied& a) {
             EXPECT_NEAR(a.ex.hull.course, Pi / 6, 1e-12);
             EXPECT_NEAR(a.ex.hull.orderedSpeed, 0.5 * FroudeSpeed, 1e-12);
         }},
        {"Ship: , 1.2",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.orderedSpeed, 0.8 * FroudeSpeed, 1e-12); }},
        {"Ship: , 6 м/с", [](const Applied& a) { EXPECT_DOUBLE_EQ(a.ex.hull.orderedSpeed, 6); }},
        {"Ship: , , +0.5 м",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.ex.hull.draught, T + 0.5);
             EXPECT_NEAR(a.ex.hull.fileOrigin.z, T + 0.5, 1e-12);  // the hull was read again
         }},
        {"Ship: , , 6", [](const Applied& a) { EXPECT_DOUBLE_EQ(a.ex.hull.draught, 6); }},
        {"Ship: , , , 1°", [](const Applied& a) { EXPECT_NEAR(a.ex.hull.trim, Pi / 180, 1e-12); }},
        {"Ship: , , , 20%",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.trim, std::asin(0.4 * T / L), 1e-12); }},
        {"Ship: , , , 100 м",  // beyond half the length: the trim limit, not a NaN
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.trim, std::asin(2 * T / L), 1e-12); }},
        {"Ship: , , , -8 м",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.trim, -std::asin(2 * T / L), 1e-12); }},
        {"Ship: , , , , 5%",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.metacentricHeight, 0.05 * B, 1e-12); }},
        {"Ship: , , , , 40 см",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.metacentricHeight, 0.4, 1e-12); }},
        {"Ship: , , , , , 5", [](const Applied& a) { EXPECT_EQ(a.ex.hull.hydroModel, 5); }},
        {"Ship: , , , , , 7", [](const Applied& a) { EXPECT_EQ(a.ex.hull.hydroModel, 5); }},
        {"Инерция: 0.35 26% 0.25, 0.08",
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.strips.gyration, (Point{0.35, 0.26, 0.25}));
             EXPECT_DOUBLE_EQ(a.ex.hull.strips.rollDampingRatio, 0.08);
         }},
        {"Inertia: 0.4",  // the rest as it was
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.strips.gyration, (Point{0.4, 0, 0}));
             EXPECT_EQ(a.ex.hull.strips.rollDampingRatio, 0);
         }},
        {"Инерция: 3 -1, 150%",  // shares beyond 0…1 are limited to it
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.strips.gyration, (Point{1, 0, 0}));
             EXPECT_EQ(a.ex.hull.strips.rollDampingRatio, 1);
         }},
        {"Ship: , , , , , -1", [](const Applied& a) { EXPECT_EQ(a.ex.hull.hydroModel, 0); }},
        {"Корабль: NW, , , 1°",  // and the ship is placed by the new course and trim
         [](const Applied& a) {
             const Hull& h = a.ex.hull;
             const Point& bow = h.axes.x;
             EXPECT_DOUBLE_EQ(h.course, 315 * Pi / 180);
             EXPECT_NEAR(std::fabs(std::atan2(bow.z, std::hypot(bow.x, bow.y))), Pi / 180, 1e-12);
             EXPECT_NEAR(std::atan2(bow.y, bow.x), -315 * Pi / 180 + 2 * Pi, 1e-12);
         }},
        {"Test: всё кроме кил и нос, 10'",
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.recordFlags, 111);
             EXPECT_DOUBLE_EQ(a.ex.display.sampleLength, 600);
         }},
        {"Test: больших ход мид", [](const Applied& a) { EXPECT_EQ(a.ex.hull.recordFlags, 577); }},
        {"Эксперимент: ход 5\"",
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.recordFlags, 1);
             EXPECT_DOUBLE_EQ(a.ex.display.sampleLength, 12);
         }},
        {"Sea: 2 2",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.ex.field.length, 4 * L);
             EXPECT_DOUBLE_EQ(a.ex.field.width, 3 * L);
         }},
        {"Море: 6 5",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.ex.field.length, 6 * L);
             EXPECT_DOUBLE_EQ(a.ex.field.width, 5 * L);
         }},
        {"Море: 600% 500%",  // a unit after each number, as the sample scenario's comment shows
         [](const Applied& a) {
             EXPECT_NEAR(a.ex.field.length, 6 * L, 1e-9);
             EXPECT_NEAR(a.ex.field.width, 5 * L, 1e-9);
         }},
        {"Sea: 1000 900 м, 2, 0",
         [](const Applied& a) {
             EXPECT_DOUBLE_EQ(a.ex.field.length, 1000);
             EXPECT_DOUBLE_EQ(a.ex.field.width, 900);
             EXPECT_EQ(a.ex.field.seaModel(), 2);
             EXPECT_FALSE(a.ex.field.lagrangian());
         }},
        {"Sea: , 7, 9",  // out of range: ignored
         [](const Applied& a) { EXPECT_EQ(a.ex.field.seaMode, DefaultSeaMode); }},
        {"Damp: 0.2 0.3, , 2",
         [](const Applied& a) {
             const Hull& h = a.ex.hull;
             EXPECT_EQ(h.linearDamping, (Point{0.2, 0.3, 0.6}));
             EXPECT_EQ(h.angularDamping, (Point{0.2, 0.6, 0.8}));
             EXPECT_EQ(h.Kv, 1);
             // The per-step multipliers follow the new factors: (1 − e^(−x))/x, x = μ·Δt/2.
             double x = 0.2 * a.ex.field.subStep / 2;
             EXPECT_NEAR(h.linearMultipliers.x, (1 - std::exp(-x)) / x, 1e-15);
         }},
        {"Демпфирование: , 1 2 3, -1",
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.angularDamping, (Point{1, 2, 3}));
             EXPECT_EQ(a.ex.hull.Kv, 0);
         }},
        {"; Ship: , 1.2", [](const Applied& a) { EXPECT_EQ(a.ex.hull.orderedSpeed, 0); }},
        {"// Ship: , 1.2", [](const Applied& a) { EXPECT_EQ(a.ex.hull.orderedSpeed, 0); }},
        {"   Ship: , 6 м/с", [](const Applied& a) { EXPECT_EQ(a.ex.hull.orderedSpeed, 6); }},
        {"Ships: , 6 м/с", [](const Applied& a) { EXPECT_EQ(a.ex.hull.orderedSpeed, 0); }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        Experiment ex;
        ASSERT_TRUE(readHull(ex.hull, hullPath, 0));
        ASSERT_DOUBLE_EQ(ex.hull.length, L);
        ASSERT_DOUBLE_EQ(ex.hull.draught, T);
        TrainSetting trains[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                  DefaultTrainSettings[2]};
        std::string line = c.line;
        scenarioLine(ex, line.data(), trains);
        c.check(Applied{ex, trains});
    }
}

// A number field that reads as NaN or infinity is refused: the line reports it, that setting keeps
// the value an earlier line gave it, and the line's other fields are still taken.
TEST(ScenarioLines, NumbersThatAreNotFiniteAreRefusedAndTheSettingsKept) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hullPath = writeSampleHull(folder, "Ship");
    struct Kept {
        const char* line;
        std::function<void(const Applied&)> check;
    };
    const char* first = "Ship: 30°, 12 узл, , 1°, 40 см";
    const Kept cases[] = {
        {"Ship: , nan",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.orderedSpeed, 12 * 0.5145128831601664, 1e-12); }},
        {"Ship: , -inf м/с",
         [](const Applied& a) { EXPECT_NEAR(a.ex.hull.orderedSpeed, 12 * 0.5145128831601664, 1e-12); }},
        {"Ship: , , , nan", [](const Applied& a) { EXPECT_NEAR(a.ex.hull.trim, Pi / 180, 1e-12); }},
        {"Ship: , , , , inf", [](const Applied& a) { EXPECT_EQ(a.ex.hull.metacentricHeight, 0.4); }},
        {"Ship: , , , , 1e999 м",
         [](const Applied& a) { EXPECT_EQ(a.ex.hull.metacentricHeight, 0.4); }},
        {"Ship: , nan, , , 50 см",  // the speed is refused, the metacentric height taken
         [](const Applied& a) {
             EXPECT_NEAR(a.ex.hull.orderedSpeed, 12 * 0.5145128831601664, 1e-12);
             EXPECT_EQ(a.ex.hull.metacentricHeight, 0.5);
         }},
        {"Волна: nan", [](const Applied& a) { EXPECT_EQ(a.trains[0].wavelength, 64); }},
        {"Волна: nan м, 0.5",
         [](const Applied& a) {
             EXPECT_EQ(a.trains[0].wavelength, 64);
             EXPECT_EQ(a.trains[0].steepness, 0.5);
         }},
        {"Зыбь: 100 м, nan", [](const Applied& a) { EXPECT_EQ(a.trains[1].steepness, 0.44); }},
        {"Вал: , , , inf", [](const Applied& a) { EXPECT_EQ(a.ex.field.trains[2].lead, 0); }},
        {"Вал: , , , , wavy", [](const Applied& a) { EXPECT_FALSE(a.ex.field.trains[2].regular); }},
        {"Sea: nan 900 м", [](const Applied& a) { EXPECT_EQ(a.ex.field.width, 720); }},
        {"Inertia: 0.3 nan 0.2, 0.05",
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.strips.gyration, (Point{0.3, 0, 0.2}));
             EXPECT_EQ(a.ex.hull.strips.rollDampingRatio, 0.05);
         }},
        {"Damp: 0.3 nan, 0.1 0.2 inf, nan",
         [](const Applied& a) {
             EXPECT_EQ(a.ex.hull.linearDamping, (Point{0.1, 0.8, 0.6}));
             EXPECT_EQ(a.ex.hull.angularDamping, (Point{0.2, 0.6, 0.8}));
             EXPECT_EQ(a.ex.hull.Kv, 0.5);
         }},
        {"Test: ход 999999999999999999999999999999999999999999999999999999999999999999999999999"
         "999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "9999999999999999999999999999999999999999999999999999999999999999999999999999\"",
         [](const Applied& a) { EXPECT_EQ(a.ex.display.sampleLength, 30); }},
    };
    for (const Kept& c : cases) {
        SCOPED_TRACE(c.line);
        Experiment ex;
        ex.field.length = 800;
        ex.field.width = 720;
        ASSERT_TRUE(readHull(ex.hull, hullPath, 0));
        TrainSetting trains[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                  DefaultTrainSettings[2]};
        std::string line = first;
        ASSERT_TRUE(scenarioLine(ex, line.data(), trains));
        line = c.line;
        EXPECT_FALSE(scenarioLine(ex, line.data(), trains));
        c.check(Applied{ex, trains});
    }
}

// A value with a Latin unit is read as with the Cyrillic one: each pair of lines leaves the same
// settings. Without the unit "12" would be a Froude number and "800 720" ship lengths.
TEST(ScenarioLines, LatinUnitsReadAsTheCyrillicOnes) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hullPath = writeSampleHull(folder, "Ship");
    const char* const pairs[][2] = {
        {"Sea: 800 720 m", "Море: 800 720 м"},
        {"Sea: 900 m 750 m", "Море: 900 м 750 м"},
        {"Wave: 64 m, 5 m, -165 deg", "Волна: 64 м, 5 м, -165"},
        {"Swell: 8 s, 0.44, 12.5 deg", "Зыбь: 8\", 0.44, 12°30'"},
        {"Swell: 9 sec, 50%", "Зыбь: 9\", 50%"},
        {"Surge: 2500 cm, 30 cm, SSW", "Вал: 2500 см, 30 см, SSW"},
        {"Surge: 120 dm, 5 dm", "Вал: 120 дм, 5 дм"},
        {"Ship: 90, 12 kn", "Корабль: 90, 12 узл"},
        {"Ship: , 12 kt", "Корабль: , 12 узл"},
        {"Ship: , 6 m/s", "Корабль: , 6 м/с"},
        {"Ship: , , , 0.5 deg, 40 cm", "Корабль: , , , 0°30', 40 см"},
        {"Ship: , , , 0.5 m, 1.5 m", "Корабль: , , , 0.5 м, 1.5 м"},
        {"Test: extremes speed heave pitch midship, 1 min", "Эксперимент: больш ход верт кил мид, 1'"},
        {"Test: all but yaw, 45 s", "Эксперимент: всё кроме рыск, 45\""},
        {"Test: stern bow roll", "Эксперимент: корм нос борт"},
    };
    struct Settings {
        double length, width, course, speed, trim, h, sample;
        int flags;
        TrainSetting trains[3];
    };
    auto apply = [&](const char* text) {
        Experiment ex;
        EXPECT_TRUE(readHull(ex.hull, hullPath, 0));
        TrainSetting trains[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                  DefaultTrainSettings[2]};
        std::string line = text;
        EXPECT_TRUE(scenarioLine(ex, line.data(), trains));
        const Hull& h = ex.hull;
        return Settings{ex.field.length, ex.field.width, h.course, h.orderedSpeed, h.trim,
                        h.metacentricHeight, ex.display.sampleLength, h.recordFlags,
                        {trains[0], trains[1], trains[2]}};
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        const Settings latin = apply(pair[0]), cyrillic = apply(pair[1]);
        EXPECT_DOUBLE_EQ(latin.length, cyrillic.length);
        EXPECT_DOUBLE_EQ(latin.width, cyrillic.width);
        EXPECT_DOUBLE_EQ(latin.course, cyrillic.course);
        EXPECT_DOUBLE_EQ(latin.speed, cyrillic.speed);
        EXPECT_NEAR(latin.trim, cyrillic.trim, 1e-15);
        EXPECT_DOUBLE_EQ(latin.h, cyrillic.h);
        EXPECT_DOUBLE_EQ(latin.sample, cyrillic.sample);
        EXPECT_EQ(latin.flags, cyrillic.flags);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(latin.trains[k].wavelength, cyrillic.trains[k].wavelength, 1e-9) << k;
            EXPECT_DOUBLE_EQ(latin.trains[k].steepness, cyrillic.trains[k].steepness) << k;
            EXPECT_DOUBLE_EQ(latin.trains[k].direction, cyrillic.trains[k].direction) << k;
        }
    }
    // The two lines of the complaint, read as meant.
    const Settings ship = apply("Ship: 0, 12 kn");
    EXPECT_NEAR(ship.speed, 12 * 0.5145128831601664, 1e-12);
    const Settings sea = apply("Sea: 800 720 m");
    EXPECT_EQ(sea.length, 800);
    EXPECT_EQ(sea.width, 720);
    // "km" and "mph" are no units here: a number of ship lengths and a Froude number (limited).
    EXPECT_DOUBLE_EQ(apply("Wave: 2 km").trains[0].wavelength, 2 * L);
    EXPECT_DOUBLE_EQ(apply("Ship: , 0.1 mph").speed, 0.1 * FroudeSpeed);
}

// A value beyond its limits is brought within them, and the line says what it became; the
// console shows the first such line when no line was refused.
TEST(ScenarioLines, ClippedValuesAreSaid) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hullPath = writeSampleHull(folder, "Ship");
    struct Case {
        const char* line;
        const char* clipped;  // empty: nothing clipped
    } cases[] = {
        {"Ship: 0, 12", "скорость до Fr 0.8 = 54.2 узл"},
        {"Ship: 0, 60 kn", "скорость до Fr 0.8 = 54.2 узл"},
        {"Ship: 0, 54 kn", ""},
        {"Sea: 2 2", "акватория до 494.8×371.1 м (не меньше 4L×3L)"},
        {"Sea: 100 720 m", "акватория до 494.8×720 м (не меньше 4L×3L)"},
        {"Sea: 800 720 m", ""},
        {"Wave: 100 m, 40 m", "крутизна до α=0.999 (высота 11.92 м)"},
        {"Ship: , , , 10 m", "дифферент до 5.94° (оконечность на осадку)"},
        {"Ship: , , , -10°", "дифферент до -5.94° (оконечность на осадку)"},
        {"Ship: , , , , , 7", "модель гидромеханики до 5"},
        {"Damp: , , 2", "Kv до 1"},
        {"Test: ход, 5\"", "выборка до 12\""},
        {"Test: speed, 5 s", "выборка до 12\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Experiment ex;
        ASSERT_TRUE(readHull(ex.hull, hullPath, 0));
        TrainSetting trains[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                  DefaultTrainSettings[2]};
        std::string line = c.line, clipped;
        EXPECT_TRUE(scenarioLine(ex, line.data(), trains, &clipped));
        EXPECT_EQ(clipped, c.clipped);
    }

    // From the files: the console's line of notes names the value and the line.
    writeFile(folder / "Zarnia.vil", "");
    writeFile(folder / "Ship.vil", "Sea: 800 720 m\nShip: 0, 12\nWave: 100 m, 40 m\n");
    {
        Experiment ex;
        ASSERT_TRUE(readHull(ex.hull, hullPath, 0));
        ScenarioLines lines;
        TrainSetting trains[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                  DefaultTrainSettings[2]};
        readScenario(ex, trains, &lines);
        ASSERT_EQ(lines.clipped.size(), 2u);
        EXPECT_EQ(consoleText(2, 9, 120).substr(0, 110),
                  std::string("  >>> ограничено: скорость до Fr 0.8 = 54.2 узл: Ship.vil, строка 2: "
                              "«Ship: 0, 12» (и ещё строк: 1)")
                      .substr(0, 110));
    }
    // A refused line comes first.
    writeFile(folder / "Ship.vil", "Ship: 0, 12\nShip: , nan\n");
    {
        Experiment ex;
        ASSERT_TRUE(readHull(ex.hull, hullPath, 0));
        TrainSetting trains[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                  DefaultTrainSettings[2]};
        readScenario(ex, trains);
        EXPECT_NE(consoleText(2, 9, 120).find("не число, значение прежнее: Ship.vil, строка 2"),
                  std::string::npos)
            << consoleText(2, 9, 120);
    }
}

TEST(ScenarioLines, UnitReadersAndCompassPoints) {
    struct UnitCase {
        const char* text;
        char* (*reader)(char*, double&);
        double scale;  // 0: no unit
        const char* after;
    } units[] = {
        {" см x", lengthUnit, 0.01, " x"}, {"дм", lengthUnit, 0.1, ""},
        {"\tм", lengthUnit, 1, ""},        {"мм", lengthUnit, 1, "м"},
        {"km", lengthUnit, 0, nullptr},    {"   ", lengthUnit, 0, nullptr},
        {" cm x", lengthUnit, 0.01, " x"}, {"dm", lengthUnit, 0.1, ""},
        {"\tm", lengthUnit, 1, ""},        {"m/s", lengthUnit, 1, "/s"},
        {" ‰", shareUnit, 0.001, ""},      {"%!", shareUnit, 0.01, "!"},
        {"м", shareUnit, 0, nullptr},
    };
    for (const UnitCase& c : units) {
        std::string text = c.text;
        double v = 3;
        char* after = c.reader(text.data(), v);
        if (c.scale == 0) {
            EXPECT_EQ(after, nullptr) << c.text;
            EXPECT_EQ(v, 3) << c.text;
        } else {
            ASSERT_NE(after, nullptr) << c.text;
            EXPECT_STREQ(after, c.after) << c.text;
            EXPECT_DOUBLE_EQ(v, 3 * c.scale) << c.text;
        }
    }
    struct PointCase {
        const char* text;
        double degrees;  // negative: no point
    } points[] = {{"Nord", 0},      {" N", 0},       {"NtO", 11.25}, {"O", 90},
                  {"Su\"d", 180},   {"S", 180},      {"W", 270},     {"NtW,x", 348.75},
                  {"SSW 5", 202.5}, {"Nordost", -1}, {"", -1},       {"12", -1}};
    for (const PointCase& c : points) {
        std::string text = c.text;
        double degrees = -7;
        char* after = compassPoint(text.data(), degrees);
        if (c.degrees < 0) {
            EXPECT_EQ(after, nullptr) << c.text;
            EXPECT_EQ(degrees, -7) << c.text;
        } else {
            EXPECT_NE(after, nullptr) << c.text;
            EXPECT_DOUBLE_EQ(degrees, c.degrees) << c.text;
        }
    }
}

namespace {

// An experiment on the hull file at hullPath with its scenario files read and its sea set up.
void openOn(Experiment& ex, const std::string& hullPath) {
    ASSERT_TRUE(readHull(ex.hull, hullPath, 0));
    openSea(ex);
}

}  // namespace

TEST(ScenarioFiles, GeneralThenHullSpecificTheLaterWins) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Zarnia.vil", "Волна: 70 м\nКорабль: , 10 узл, , , 2 м\n");
    writeFile(folder / "Ship.vil", "Корабль: , 5 узл\n");
    Experiment ex;
    openOn(ex, hull);
    EXPECT_NEAR(ex.hull.orderedSpeed, 5 * 0.5144, 0.001);
    EXPECT_DOUBLE_EQ(ex.hull.metacentricHeight, 2);
    // A general file was read: no scaling of the defaults.
    EXPECT_DOUBLE_EQ(ex.field.trains[WindWave].length, 70);
    EXPECT_DOUBLE_EQ(ex.field.trains[Swell].length, 100);
    EXPECT_DOUBLE_EQ(ex.field.trains[Surge].length, 160);
    EXPECT_NE(ex.protocol.file, nullptr);
    EXPECT_EQ(ex.scenarioPath, folder / "Ship.vil");
    // The sea grid follows the finest train: Q = 2·max columns, δ = L/(Q − 1), R = ⌊W/δ + 1⌋.
    int most = 0;
    for (const WaveTrain& t : ex.field.trains) most = std::max(most, t.columns);
    EXPECT_EQ(ex.field.columns, 2 * most);
    EXPECT_DOUBLE_EQ(ex.field.cellSize, 800.0 / (ex.field.columns - 1));
    EXPECT_EQ(ex.field.rows, static_cast<int>(720 / ex.field.cellSize + 1));
}

TEST(ScenarioFiles, WithoutGeneralFileTheDefaultWavelengthsScaleToTheShip) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", "Вал: 50 м\n");
    Experiment ex;
    openOn(ex, hull);
    EXPECT_NEAR(ex.field.trains[WindWave].length, 64 * L / 36, 1e-9);
    EXPECT_NEAR(ex.field.trains[Swell].length, 100 * L / 36, 1e-9);
    EXPECT_DOUBLE_EQ(ex.field.trains[Surge].length, 50);  // the scenario's own value
}

TEST(ScenarioFiles, WithoutAnyFileTheDefaultsStayAndThereIsNoProtocol) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    Experiment ex;
    openOn(ex, hull);
    EXPECT_EQ(ex.protocol.file, nullptr);
    EXPECT_DOUBLE_EQ(ex.field.trains[WindWave].length, 64);
    EXPECT_EQ(ex.field.columns, 324);
    EXPECT_EQ(ex.field.rows, 291);
}

TEST(ScenarioFiles, TheSampleBesideTheGeneralFileReadsItOnceAndWritesNoProtocol) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Zarnia");
    // Read twice, the wavelength would be scaled by 2 twice over.
    const std::string scenario = "Зыбь: 2\nТест\n";
    writeFile(folder / "Zarnia.vil", scenario);
    {
        Experiment ex;
        openOn(ex, hull);
        EXPECT_DOUBLE_EQ(ex.field.trains[Swell].length, 2 * L);
        EXPECT_EQ(ex.protocol.file, nullptr);
        restartExperiment(ex, true);
        runFor(ex, 2.0);
        endExperiment(ex);
    }
    EXPECT_EQ(readFile(folder / "Zarnia.vil"), scenario);
}

TEST(ScenarioFiles, AnOldProtocolAfterTheEmptyLineIsNotReadAndIsReplaced) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Zarnia.vil", "");
    const std::string scenario = "Корабль: , 5 узл\n\n";
    std::string old = " old protocol\nКорабль: , 10 узл\n";
    for (int k = 0; k < 2000; ++k) old += "   старая запись протокола, длиннее новой\n";
    writeFile(folder / "Ship.vil", scenario + old);
    {
        Experiment ex;
        openOn(ex, hull);
        EXPECT_NEAR(ex.hull.orderedSpeed, 5 * 0.5144, 0.001);
        EXPECT_TRUE(ex.protocol.stoppedAtEmptyLine);
        EXPECT_EQ(ex.protocol.scenarioEnd, static_cast<long>(scenario.size()));
        restartExperiment(ex, true);
        showShipState(ex, true);
        logSea(ex);
        runFor(ex, 3.0);
        endExperiment(ex);
        EXPECT_EQ(ex.protocol.file, nullptr);
    }
    std::string text = readFile(folder / "Ship.vil");
    ASSERT_EQ(text.substr(0, scenario.size()), scenario);
    // The header follows the empty line directly, and the file ends with the summary's line feed.
    EXPECT_EQ(text.substr(scenario.size(), 3), " Ш");
    EXPECT_EQ(text.find("old protocol"), std::string::npos);
    EXPECT_EQ(text.find("старая запись"), std::string::npos);
    std::size_t summary = text.rfind("у форштевня {f/g}");
    ASSERT_NE(summary, std::string::npos);
    EXPECT_EQ(text.find('\n', summary), text.size() - 1);
    EXPECT_LT(text.size(), scenario.size() + old.size() / 4);
}

TEST(ScenarioFiles, TheScenarioLinesSurviveByteForByte) {
    // Scenarios as users leave them; the protocol goes after them whatever their ending.
    struct Case {
        const char* name;
        std::string scenario;  // the part that must survive
        std::string rest;      // what follows it in the file before the run
        bool atEmptyLine;
    } cases[] = {
        {"no final line break", "Корабль: Ost, 10 узл", "", false},
        {"no empty line", "; a storm\nКорабль: Ost, 10 узл\nЭксперимент: всё\n", "", false},
        {"blank last line without line feed", "Корабль: Ost, 10 узл\n  \t", "", false},
        {"carriage returns", "Корабль: Ost, 10 узл\r\n\r\n", "old\r\nprotocol\r\n", true},
        {"blanks on the empty line", "Корабль: Ost, 10 узл\n   \n", "x\n", true},
        {"empty file", "", "", false},
        {"empty first line", "\n", "Корабль: Ost, 10 узл\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        writeFile(folder / "Zarnia.vil", "");
        writeFile(folder / "Ship.vil", c.scenario + c.rest);
        for (int run = 0; run < 2; ++run) {
            Experiment ex;
            openOn(ex, hull);
            ASSERT_NE(ex.protocol.file, nullptr);
            if (run == 0) {
                EXPECT_EQ(ex.protocol.stoppedAtEmptyLine, c.atEmptyLine);
            }
            restartExperiment(ex, true);
            showShipState(ex, true);
            logSea(ex);
            runFor(ex, 2.0);
            endExperiment(ex);
            std::string text = readFile(folder / "Ship.vil");
            ASSERT_EQ(text.substr(0, c.scenario.size()), c.scenario) << "run " << run;
            EXPECT_NE(text.find(" Штормовая мореходность корабля", c.scenario.size()),
                      std::string::npos);
            EXPECT_EQ(text.back(), '\n');
            EXPECT_EQ(text.find("old"), std::string::npos);
        }
    }
}

// The older protocol goes when the run begins, not only when it ends: a run killed after its
// header leaves the scenario lines and its own records only. Nothing of the scenario is cut,
// whatever its ending.
TEST(ScenarioFiles, AnOlderProtocolIsCutWhenTheRunBegins) {
    struct Case {
        const char* name;
        std::string scenario;  // the part that must survive
        std::string rest;      // an older protocol after it
    } cases[] = {
        {"after an empty line", "Корабль: Ost, 10 узл\n\n", "old protocol\n"},
        {"carriage returns", "Корабль: Ost, 10 узл\r\n\r\n", "old\r\nprotocol\r\n"},
        {"empty first line", "\n", "Корабль: Ost, 10 узл\nold protocol\n"},
        {"no final line break", "Корабль: Ost, 10 узл", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        std::string rest = c.rest;
        for (int k = 0; k < 300 && !rest.empty(); ++k) rest += "   << успешное завершение >> \n";
        writeFile(folder / "Ship.vil", c.scenario + rest);
        Experiment ex;
        openOn(ex, hull);
        ASSERT_NE(ex.protocol.file, nullptr);
        std::fflush(ex.protocol.file);
        // What the file holds at this moment is what a kill would leave.
        std::string text = readFile(folder / "Ship.vil");
        ASSERT_EQ(text.substr(0, c.scenario.size()), c.scenario);
        EXPECT_EQ(text.find("old"), std::string::npos);
        EXPECT_EQ(text.find("успешное завершение"), std::string::npos);
        EXPECT_NE(text.find(" Штормовая мореходность корабля", c.scenario.size()),
                  std::string::npos);
    }
}

// Two runs on one hull at once interleaved their protocols in one file: the second one reads the
// scenario, says that the file is in use, and writes nothing into it.
TEST(ScenarioFiles, ASecondRunOnTheSameHullWritesNoProtocol) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Zarnia.vil", "");
    const std::string scenario = "Корабль: Nord, 14 узл\n\n";
    writeFile(folder / "Ship.vil", scenario);
    {
        Experiment first;
        openOn(first, hull);
        ASSERT_NE(first.protocol.file, nullptr);
        EXPECT_TRUE(first.protocol.notices.empty());
        {
            Experiment second;
            openOn(second, hull);
            EXPECT_EQ(second.protocol.file, nullptr);
            EXPECT_NEAR(second.hull.orderedSpeed, 14 * 0.5145128831601664, 1e-9);
            EXPECT_DOUBLE_EQ(second.hull.course, 0);
            ASSERT_EQ(second.protocol.notices.size(), 1u);
            EXPECT_EQ(noticeText(second.protocol.notices[0], 0),
                      folder / "Ship.vil" + ": занят другим запуском на этом корпусе: без протокола");
            EXPECT_EQ(second.protocol.notices[0].stream,
                      folder / "Ship.vil" + " is in use by another run on this hull: no protocol written");
            restartExperiment(second, true);
            runFor(second, 2.0);
            endExperiment(second);
        }
        restartExperiment(first, true);
        runFor(first, 2.0);
        endExperiment(first);
    }
    std::string text = readFile(folder / "Ship.vil");
    EXPECT_EQ(text.substr(0, scenario.size()), scenario);
    std::size_t header = text.find(" Штормовая мореходность");
    EXPECT_EQ(text.find(" Штормовая мореходность", header + 1), std::string::npos);
    std::size_t end = text.find("успешное завершение");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.find("успешное завершение", end + 1), std::string::npos);
    // The lock goes with the first run's file: the next run has its protocol again.
    Experiment next;
    openOn(next, hull);
    EXPECT_NE(next.protocol.file, nullptr);
    EXPECT_TRUE(next.protocol.notices.empty());
}
