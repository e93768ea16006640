// The number fields of the settings menus: what each holds and which values it takes. A number
// typed into a field is stored only when it is finite and within the field's limits; otherwise
// the variable keeps its value and the console says why, as it does for a scenario line.
//
// The entries are counted as the menus count them (settings_menus.cpp): in the sea menu the
// three trains' rows (length, steepness, height, direction) from entry 6 in steps of 5 and the
// camera distance at 21; in the hull menu h at 2, the damping factors at 4…9, the draught at 10
// and the recorder's minutes at 14.
#pragma once

#include <string>

namespace zarnia {

class Field;
struct Hull;

// One number field: its name in messages and the values it takes.
struct MenuNumber {
    std::string name;              // empty: the entry holds no number of the menu
    double least = 0, most = 0;    // limits, both taken
    const char* unit = "";         // of the limits, in messages
    bool zeroTaken = false;        // 0 is taken besides the limits
};

// Entry index of the sea menu, with the sea's trains and area.
MenuNumber seaMenuNumber(const Field& field, int index);
// Entry index of the hull menu, with the hull's breadth and its extent in height.
MenuNumber hullMenuNumber(const Hull& hull, int index);

// What the console says when the number typed (its text as typed) is not taken, or empty when
// it is: a number that is not finite is never taken, whatever the field.
std::string menuRefusal(const MenuNumber& field, double value, const char* typed);

// The sea menu's refusal of the number typed into entry index: that of menuRefusal, and for a
// wavelength also a sea whose grids would exceed MaxSeaNodes in all with it, the other trains as
// they stand (the total the scenario reader refuses too). Found before anything is allocated.
std::string seaMenuRefusal(const Field& field, int index, double value, const char* typed);

// The console line of the menus' and the scenario's refusals.
constexpr int RefusalRow = 9;

}  // namespace zarnia
