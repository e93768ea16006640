// Scenario files (.vil): small UTF-8 texts whose keyword lines override the defaults of an
// experiment (sea area and model, the three wave trains, the ship, damping, registration).
//
// Two files are read: the general "Zarnia.vil" beside the hull file (read only), then the one with
// the hull file's own name, which stays open: the protocol of the run is written into it after its
// scenario lines, replacing the protocol of the previous run. A file's scenario ends at its first
// empty line.
//
// The line parsers get the text after their keyword and cut it at commas in place. Fields in order;
// a blank field leaves its setting unchanged, a missing one ends the line.
#pragma once

#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "hull/hull.h"
#include "sea/field.h"

namespace zarnia {

// The general scenario file's name, looked for in the hull file's directory.
constexpr const char* GeneralScenarioName = "Zarnia.vil";

// Unit readers: each starts where a unit may stand, scales v and returns the position after the
// unit, or null when there is none. "см" 0.01, "дм" 0.1, "м" 1, and the Latin "cm", "dm", "m".
char* lengthUnit(char* text, double& v);
// "‰" 0.001, "%" 0.01.
char* shareUnit(char* text, double& v);
// The 32 compass points, point k at k·11.25° (k·π/16), from "Nord" clockwise.
extern const char* const CompassNames[32];

// One of the 32 compass points ("Nord", "NtO", … "NtW", and "N", "O", "S", "W"): degrees =
// 11.25 × the point. The character after the name is cut off. Null when no point is named.
char* compassPoint(char* text, double& degrees);

// Every parser returns false when a field held a number that is not finite ("nan", "inf", or
// beyond the range of a double): that setting keeps its value, the others of the line are taken.
// A value beyond its limits (a speed above Froude number 0.8, a wave steeper than α = 1, a sea
// area smaller than 4L × 3L, a trim that lifts an end out of the water, Kv outside 0…1, a
// hydromechanics model beyond the last, a sample shorter than 12 s) is brought within them; the
// first such value of the line is described into clipped, when given and still empty.
//
// Units may be written in Cyrillic or Latin letters: lengths "м"/"m", "см"/"cm", "дм"/"dm";
// speeds "узл"/"kn" (or "kt"), "м/с"/"m/s"; a wave's period "8\"" or "8 s"; angles "12°30'" or
// "12.5 deg"; the sample "30\"", "30 s", "1'" or "1 min".

// "Море:"/"Sea:" — area (two numbers, one unit: metres, or shares of the ship's length), sea model
// 0..3, Lagrangian flag 0..4.
bool parseSeaLine(Field& field, const Hull& hull, char* text, std::string* clipped = nullptr);
// "Волна"/"Wave:" and the other two trains — text beginning with ":", then wavelength (metres,
// ship lengths or a period), height (metres, shares of the draught, or the steepness itself),
// direction (a compass point or degrees), lead, form ("регулярная"/"regular" or 1 for a regular
// train, "группы"/"groups" or 0 for wave groups). Collects λ, α, A into setting; the lead and
// the form go into the train itself.
bool parseTrainLine(WaveTrain& train, const Hull& hull, char* text, TrainSetting& setting,
                    std::string* clipped = nullptr);
// "Корабль:"/"Ship:" — course, speed, draught, trim, metacentric height, hydromechanics model;
// re-reads the hull at a new draught and places the ship.
bool parseShipLine(Hull& hull, char* text, std::string* clipped = nullptr);
// "Демпфирование:"/"Damp:" — μV (three numbers), μω (three numbers), Kv; then the per-step
// multipliers for the sub-step.
bool parseDampLine(Hull& hull, double subStep, char* text, std::string* clipped = nullptr);
// "Эксперимент:"/"Test:" — registration words (Russian or English: "ход"/"speed", "рыск"/"yaw",
// "верт"/"heave", "борт"/"roll", "кил"/"pitch", "корм"/"stern", "мид"/"midship", "нос"/"bow",
// "всё"/"all" for all but those named, "больш"/"extremes") and the length of the kinematic sample
// (the recorder's span).
bool parseTestLine(Hull& hull, DisplaySettings& display, char* text,
                   std::string* clipped = nullptr);
// "Инерция:"/"Inertia:" — the radii of gyration k_xx (a share of the breadth), k_yy and k_zz
// (shares of the length), each a number or a percentage, 0 for the displaced water's inertia;
// then the roll damping as its equivalent share of critical damping at 10° of roll, 0 for the
// estimate from the hull's form. Read by the strip-theory model (5); shares beyond 0…1 are
// limited to it.
bool parseInertiaLine(Hull& hull, char* text);

// One scenario line as read from a file (trailing blanks already cut): skips comments, compares
// the keywords and calls every parser that matches. The trains' values go to settings.
bool scenarioLine(Experiment& ex, char* line, TrainSetting (&settings)[3],
                  std::string* clipped = nullptr);

// Where a scenario's values came from, for messages: "file, line N: «text»" of the last line
// that set the sea area and each train's wavelength (empty when none did), every line with a
// field that could not be taken, and every line with a value brought within its limits.
struct ScenarioLines {
    std::string area;
    std::string wavelength[3];
    std::vector<std::string> refused;
    // Each line with a value brought within its limits: what it became, then the line.
    std::vector<std::string> clipped;
};

// The two-pass reading: the general file, then the hull-specific one, which stays open as the
// protocol file, positioned where its scenario ended. settings holds the trains' defaults on entry
// (scaled by L/36 when there is a hull-specific file but no general one) and the scenario's values
// on return. The first line with a refused field (else the first line with a value brought within
// its limits), if any, is shown on the console; lines, when given, receives where the values came
// from. A draught that cannot be had is a FatalError.
void readScenario(Experiment& ex, TrainSetting (&settings)[3], ScenarioLines* lines = nullptr);

// Why the sea of these settings cannot be set up, as the message to show, or empty when it can:
// a train without a positive wavelength or with a steepness or direction that is not finite, or
// grids beyond MaxSeaNodes in all (then naming the line that set the shortest wavelength, or the
// sea area). Allocates nothing.
std::string seaRefusal(const Field& field, const TrainSetting (&settings)[3],
                       const ScenarioLines& lines);

// The sea of the experiment after the Field's defaults: the scenario, the three trains, the sea
// grid, and the protocol header when a protocol is open. A train the scenario makes impossible
// (no positive wavelength, a grid beyond its limit) or grids beyond MaxSeaNodes in all are a
// FatalError naming the line, before anything is allocated or written.
void openSea(Experiment& ex, const TrainSetting (&defaults)[3] = DefaultTrainSettings);

}  // namespace zarnia
