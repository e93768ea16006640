// The picture of the sea: the surface in one of four colourings and four water pictures, the
// three wave trains as layers below it, the ship, the overlay and three lines of text.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "experiment/pictures.h"

namespace zarnia {

class Field;
class SeaView;
struct WaveInstant;
struct WaveTrain;
class TrainGrid;

// The three trains' grids as the picture shows them: the trains' own in the computed seas, where
// the step keeps them; in the theoretical sea, where the step computes none, the sea window's
// copies filled at the picture's instant.
using ShownGrids = std::array<const TrainGrid*, 3>;

// Names of the colourings and water pictures, as the sea menu shows them.
extern const char* const ColouringNames[4];
extern const char* const WaterNames[4];

// The sea window's picture; false (nothing drawn) while a drawing runs or before the initial
// hydrostatics.
bool drawSea(SeaView& view);

// Palette level 0…255 of the elevation z in a train of wavelength λ: −0.0902λ → 0, 0 → 127,
// +0.0902λ → 255.
int colourLevel(const WaveTrain& train, double z);
// Colour index of a node in the light water pictures: light cyan above the calm level, light
// green at and below it, so that the waterline shows as the border of the two.
int lightWaterColour(double z);
// The row and column step of the surface: every s-th row and column is drawn, s = rows/100 in
// the sparse grid (colouring 2) of at least 200 rows, otherwise 1.
int surfaceStep(int rows, int colouring);
// A grid of the train's size filled from its trochoid at the instant (the theoretical sea's
// trains, drawn as layers): with the Lagrangian flag each node becomes the displaced particle,
// otherwise only its elevation is set. A train without a grid of its own empties nodes.
void fillTrainGrid(const WaveTrain& train, const WaveInstant& at, bool lagrangian,
                   TrainGrid& nodes);
// Palette indices of every sea node: 27 + the highest level of the three trains at the node.
void seaColours(const Field& field, const ShownGrids& grids);
// The palette indices of seaColours, row by row (rows × columns of the sea grid).
const std::vector<int>& colourBuffer();
// One train's grid as a layer lifted by offset (negative: below the sea), every s-th row and
// column, in the palette or in two colours by the sign of z.
void drawTrainGrid(const Field& field, const WaveTrain& train, const TrainGrid& nodes,
                   double offset, int s, bool palette);

}  // namespace zarnia
