#include "experiment/menu_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hull/hull.h"
#include "sea/field.h"

namespace zarnia {

namespace {

// Entries of the sea menu: the first train's row, the step to the next train's, the distance.
constexpr int FirstTrainEntry = 6;
constexpr int TrainEntryStep = 5;
constexpr int DistanceEntry = 21;

// Wavelengths from a ripple a model hull still feels to twice the longest ocean swell.
constexpr double ShortestWave = 1, LongestWave = 2000;  // m
// Steepness up to twice the steepest trochoid: the menu limits anything above 1 itself.
constexpr double SteepestTyped = 2;
// Heights up to the highest trochoid of the longest wave (3/(8π)·2000 m ≈ 239 m).
constexpr double HighestWave = 250;  // m
// Directions one turn either way.
constexpr double DirectionTurn = 360;  // degrees
// The eye of the sea window stays on its side of the look-at point (distances are negative), at
// least a metre from it and no farther than ten times the sea area's longer side.
constexpr double NearestEye = 1;          // m
constexpr double FarthestEyePerSide = 10;

// Damping factors from none to over ten times the strongest default (0.8); a negative factor
// would feed the motion instead of damping it.
constexpr double StrongestDamping = 10;  // 1/s
// The recorder shows up to two hours of the model.
constexpr double LongestSampleMinutes = 120;
// The lowest waterline a new draught may give, as a share of the hull's height above the keel:
// a waterline at the keel leaves nothing afloat.
constexpr double LowestWaterlineShare = 0.01;

// The lowest and highest z (hull axes) of every point the hull is made of.
void heightExtent(const Hull& hull, double& low, double& high) {
    bool any = false;
    auto take = [&](const PointList& list) {
        for (const Point& p : list) {
            low = any ? std::min(low, p.z) : p.z;
            high = any ? std::max(high, p.z) : p.z;
            any = true;
        }
    };
    for (const PointList& frame : hull.frames) take(frame);
    take(hull.sternContour);
    take(hull.stemContour);
    if (!any) low = high = 0;
}

// Text of a number: up to four significant digits, no trailing zeros.
std::string numberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// The typed text without its surrounding blanks.
std::string trimmed(const char* typed) {
    std::string s = typed ? typed : "";
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

MenuNumber seaMenuNumber(const Field& field, int index) {
    if (index == DistanceEntry) {
        double side = std::max(field.length, field.width);
        return {"расстояние от корабля", -FarthestEyePerSide * side, -NearestEye, "м"};
    }
    // A train's row: length, steepness, height, direction.
    static const MenuNumber Columns[4] = {
        {"длина волны", ShortestWave, LongestWave, "м"},
        {"крутизна α", 0, SteepestTyped, ""},
        {"высота ζ", 0, HighestWave, "м"},
        {"направление A", -DirectionTurn, DirectionTurn, "°"},
    };
    int k = (index - FirstTrainEntry) / TrainEntryStep;
    int column = (index - FirstTrainEntry) % TrainEntryStep;
    if (index < FirstTrainEntry || k > 2 || column > 3) return {};
    MenuNumber n = Columns[column];
    n.name += std::string(" «") + field.trains[k].name + "»";
    return n;
}

MenuNumber hullMenuNumber(const Hull& hull, int index) {
    static const char* const Damping[6] = {
        "демпфирование x",        "демпфирование y",       "демпфирование z",
        "бортовое демпфирование", "килевое демпфирование", "демпфирование рыскания",
    };
    if (index == 2) {
        // A stability beyond the breadth either way is no ship's: h is a small share of B,
        // negative for a ship that lolls.
        return {"метацентрическая высота h", -hull.breadth, hull.breadth, "м"};
    }
    if (index >= 4 && index <= 9) return {Damping[index - 4], 0, StrongestDamping, ""};
    if (index == 10) {
        // The new waterline lies between the keel and the top of the hull: the draught changes
        // by as much as the waterline rises from its present height (z = 0). 0 is the draught
        // of the hull file.
        double low = 0, high = 0;
        heightExtent(hull, low, high);
        return {"осадка", hull.draught + low + LowestWaterlineShare * (high - low),
                hull.draught + high, "м", true};
    }
    if (index == 14) return {"кинематическая выборка", 0, LongestSampleMinutes, "мин"};
    return {};
}

std::string seaMenuRefusal(const Field& field, int index, double value, const char* typed) {
    MenuNumber number = seaMenuNumber(field, index);
    std::string refusal = menuRefusal(number, value, typed);
    int column = (index - FirstTrainEntry) % TrainEntryStep;
    if (!refusal.empty() || number.name.empty() || index == DistanceEntry || column != 0)
        return refusal;
    // The wavelength of one train: the three trains' grids and the sea grid they ask for.
    TrainSetting settings[3] = {};
    for (int k = 0; k < 3; ++k) settings[k].wavelength = field.trains[k].length;
    settings[(index - FirstTrainEntry) / TrainEntryStep].wavelength = value;
    double nodes = seaNodes(field, settings);
    if (nodes <= MaxSeaNodes) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.0f узлов, предел %.0f", nodes, MaxSeaNodes);
    return "  >>> сетки моря " + std::string(text) + ", значение прежнее: " + number.name + ": «" +
           trimmed(typed) + "»";
}

std::string menuRefusal(const MenuNumber& field, double value, const char* typed) {
    std::string what = (field.name.empty() ? "" : field.name + ": ") + "«" + trimmed(typed) + "»";
    if (!std::isfinite(value)) return "  >>> не число, значение прежнее: " + what;
    if (field.name.empty() || (field.zeroTaken && value == 0)) return {};
    if (value >= field.least && value <= field.most) return {};
    std::string unit = *field.unit ? std::string(" ") + field.unit : "";
    if (std::string(field.unit) == "°") unit = field.unit;
    return "  >>> вне пределов " + numberText(field.least) + "…" + numberText(field.most) + unit +
           ", значение прежнее: " + what;
}

}  // namespace zarnia
