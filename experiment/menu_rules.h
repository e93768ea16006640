// What the settings menus and the helm's wave stop do to the experiment, apart from the menus
// and keys that ask for them: the working values a menu edits, and what a return from the sea
// menu, the hull menu or the model menu (its line chosen) applies. No window is needed: the
// windows' menus call these with the line chosen, and the tests call them directly.
#pragma once

#include <cstdint>

#include "geometry/vector.h"

namespace zarnia {

class Experiment;
class Field;
struct Hull;

// ---- The sea menu ----

// Working values of one wave train in the sea menu. The length λ and the height ζ are edited in
// the train itself; these are what the menu shows besides them.
struct SeaMenuTrain {
    double steepness = 0;  // α = (8π/3)·ζ/λ, as edited
    double shown = 0;      // α as shown, to see whether it was edited
    double direction = 0;  // A, degrees 0…360: the waves travel along (cos A, −sin A)
    double length = 0;     // λ and ζ as shown, m: a train that cannot be set up with the typed
    double height = 0;     // values goes back to these
};
struct SeaMenuValues {
    SeaMenuTrain trains[3];
};

// The working values of the three trains, computed before every run of the menu.
void loadSeaMenuValues(const Field& field, SeaMenuValues& values);

// The sea mode after the choice line chosen (result of the menu): the sea model cycles
// 0 → 1 → 2 → 0 (3 goes to 0), the Lagrangian flag toggles, the colouring and the water picture
// step forward (with shift back) modulo 4. Other results keep the mode.
std::uint8_t seaModeAfter(std::uint8_t seaMode, int result, bool shift);

// What a return from the sea menu does: the sea mode, the edited steepness into the height, the
// height limited to 3/(8π) of the wavelength, the trains set up again, the experiment restarted
// unless the sea model is 1, the damping prepared; after Escape (27) or a closed window (0) the
// sea is written to the protocol. True while the menu is to be shown again.
bool applySeaMenu(Experiment& ex, SeaMenuValues& values, int result, bool shift);

// ---- The hull menu ----

// Working values of the hull menu, set when it opens.
struct HullMenuValues {
    double draught = 0;            // the draught asked for, m
    double metacentricHeight = 0;  // h as last applied, m
    double minutes = 0;            // the kinematic sample, minutes
    // The damping factors as the menu opened or last wrote them to the protocol (the menu's
    // lines change the hull's own).
    Point linearDamping, angularDamping;
};

// The working values from the experiment's hull and display settings.
void openHullMenuValues(const Experiment& ex, HullMenuValues& values);

// The drawing mode after the picture lines: 12 toggles the plating's edges (bit 2), 13 steps the
// hull picture (bits 0–1) back modulo 4. Other results keep the mode.
std::uint8_t drawModeAfter(std::uint8_t drawMode, int result);

// What a return from the hull menu does (the model line's own menu aside): the drawing mode; a
// changed h moves the centre of gravity and is written to the protocol; a changed draught reads
// the hull again and starts the experiment anew; changed damping factors are written to the
// protocol; the damping prepared; the sample length at least half a minute. A hull that cannot
// be read again is a FatalError. True while the menu is to be shown again.
bool applyHullMenu(Experiment& ex, HullMenuValues& values, int result);

// ---- The hydromechanics-model menu ----

// The model chosen on line result (1…6 for the models 0…5): when it differs from the present one
// it becomes the model and is written to the protocol. Escape (27) and a closed window (0) change
// nothing. True when the model changed.
bool chooseHydroModel(Experiment& ex, int result);

// Backspace: stops the waves (the sea model set aside) or brings them back, with a protocol
// line, and restarts the experiment.
void toggleWaves(Experiment& ex);
}  // namespace zarnia
