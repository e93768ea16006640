// The sea window's timer: each tick holds, stops or advances the sea to the wall clock, and the
// status strip at the bottom of the sea window says where the model stands against the clock.
#pragma once

#include <string>
#include <vector>

#include "console/clock.h"

namespace zarnia {

class Experiment;
class Field;
class PictureKey;

// Modifier bits of the sea window's keyboard state: a Ctrl key holds the sea, with a Shift key
// it stops it.
constexpr int ShiftModifiers = 1 | 2;  // right and left Shift
constexpr int CtrlModifiers = 4 | 8;   // left and right Ctrl

// The status strip of a tick, as coloured pieces (colour table indices): the clock and the step
// counter, the pause or stop mark, the lag of the model behind the clock, the jam count.
struct SeaStatus {
    struct Piece {
        int colour;
        std::string text;
    };
    std::vector<Piece> pieces;
    // All pieces joined.
    std::string text() const;
};
SeaStatus seaStatus(const Field& field, const DayTime& clock);

// One tick of the sea after its status strip: holds the sea while a Ctrl key is down (the start
// shifts so that the elapsed time does not grow), stops it with Ctrl+Shift until a tick sees Ctrl
// alone (the start follows the model time), and otherwise advances the model to the clock with
// the experiment's catch-up loop (advance). A tick that arrives while one is inside it only counts
// itself in reentryCount.
void seaTimer(Experiment& ex, const DayTime& clock, int modifiers);

// What the windows' pictures show of the experiment, for their keys: the step count and model
// time, the sea's modes, pause and trains, the ship's orders, place, attitude and model, the
// drawing settings. A sea that stands still leaves it unchanged, so the pictures are not drawn
// again until something moves or is changed.
void addExperimentKey(const Experiment& ex, PictureKey& key);

}  // namespace zarnia
