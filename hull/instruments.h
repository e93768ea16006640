// The instrument overlay of both windows: the compass card with the ordered course, the wave
// trains as arrows, the ship's icon with its rudder, own wave and waterlines, the block of the
// experiment's state and, in the hull window, the two-panel recorder of the last motions.
#pragma once

namespace zarnia {

class Experiment;
class Place;
class View;
struct WaveTrain;

// The overlay in window, drawn in its child area (placed and activated here); hullWindow selects
// the hull window's layout (card on the left, recorder) over the sea window's (card top right,
// compass point names).
void drawInstruments(Experiment& ex, View& window, Place& area, bool hullWindow);
// One wave-train arrow of the card in colour, with its text line written into area.
void drawTrainArrow(const Experiment& ex, const WaveTrain& train, int colour, Place& area);

}  // namespace zarnia
