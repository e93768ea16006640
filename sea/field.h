// The sea: a rectangular area attached to the ship and sampled by a grid, three wave trains, the
// model clock and the sea's settings, and the time step that paces the whole experiment.
//
// The Field is the sea model only; the sea window draws it. It is not reached through a global:
// functions take it, and the ship's horizontal position, as parameters. The experiment's step
// advances it (advanceSea) before it moves the ship.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/clock.h"
#include "geometry/vector.h"
#include "sea/sea_grid.h"
#include "sea/wave_train.h"

namespace zarnia {

// The model sub-step is δt/(3√2): 0.11785 s for the display step δt = 0.5 s.
constexpr double TimeDivisor = 4.242640687119286;
// Sea model 1 (theoretical waves) with the Lagrangian flag; colouring and water picture 0.
constexpr std::uint8_t DefaultSeaMode = 5;

// Indices of the three trains in the Field.
constexpr int WindWave = 0, Swell = 1, Surge = 2;

// A wave train as the scenario gives it: wavelength λ (m), relative steepness α, direction A
// (degrees).
struct TrainSetting {
    double wavelength, steepness, direction;
};
inline constexpr TrainSetting DefaultTrainSettings[3] = {
    {64, 0.9, -165}, {100, 0.44, 160}, {160, 0.2, -130}};

class Field {
  public:
    // The defaults for a sea area of length × width metres and the display time step δt (s):
    // three trains not yet set up, sea model 1 with the Lagrangian flag, model clock and counters
    // at 0, the experiment's start at the present clock reading.
    Field(double length, double width, double timeStep);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DayTime startClock;                // wall-clock start, shifted while the sea is held
    double timeStep;                   // display time step δt, s
    double timeDivisor = TimeDivisor;  // δt / sub-step
    double modelTime = 0;              // model time, s
    double elapsedHours = 0;           // wall-clock time of the experiment, hours
    double length, width;              // sea area L × W, m
    double cellSize = 0;               // grid step δ, m
    int columns = 0, rows = 0;         // grid size Q × R
    int stepCount = 0;                 // 0 before the ship's start, then 1 + sub-steps
    WaveTrain trains[3] = {WaveTrain{WindWaveName}, WaveTrain{SwellName}, WaveTrain{SurgeName}};
    // Bits 0–1 the sea model, 2 the Lagrangian flag, 3–4 the colouring, 5–6 the water picture.
    std::uint8_t seaMode = DefaultSeaMode;
    SeaGrid grid;  // the sea surface, rows × columns nodes

    // Values of the running experiment kept with the sea.
    double subStep;                           // model sub-step Δt, s
    double groupFactor = InitialGroupFactor;  // D of the group pattern
    int pauseFlag = 0, stopFlag = 0, reentryCount = 0;

    int seaModel() const { return seaModelOf(seaMode); }
    bool lagrangian() const { return isLagrangian(seaMode); }
    // The present model time with the given ship position and the group factor in force.
    WaveInstant instant(const Point& ship) const { return {modelTime, ship, groupFactor}; }
};

// Grid nodes the sea of these settings would have, its own grid and the three trains' together,
// found without allocating anything; infinite when a train cannot have a grid at all.
double seaNodes(const Field& field, const TrainSetting (&settings)[3]);

// Sets the three trains up with their scenario values and allocates the sea grid: Q = 2·(the
// largest train column count), δ = L/(Q − 1), R = ⌊W/δ + 1⌋, all nodes zero until laid. Returns
// false, leaving the grid unchanged, when a train cannot be set up (see setupTrain) or the nodes
// would exceed MaxSeaNodes; nothing is allocated then.
bool setupSea(Field& field, const TrainSetting (&settings)[3]);

// Lays every sea node at its resting position (j·δ − L/2, (i − (R − 1)/2)·δ, 0), ship-relative.
void layGrid(Field& field);
// Restarts the three trains' fronts at the present model time (resetTrain, in train order).
void resetTrains(Field& field);

// Sea model 1: the grid from the three trochoids at the present model time and ship position.
void theoreticalSea(Field& field, const Point& ship);
// Sea models 2 and 3: the grid sampled from the trains' own grids.
void sampledSea(Field& field);
// Sea models 2 and 3: one sub-step of the three train grids (one chunk each on the work team),
// then sampledSea. step is the ship's last step taken backwards.
void computedSea(Field& field, const Point& ship, const Point& step);

// The sea elevation at the ship-relative horizontal point (x, y), from the grid: a bilinear mix of
// the cell's four nodes, found directly for fixed nodes and by walking the displaced cells with
// the Lagrangian flag. Outside the grid the edge cell is extrapolated.
// The walk starts from the point's own resting cell, so that the level is a function of the point
// alone: the same for every caller, in every order and on every thread.
double seaLevel(const Field& field, double x, double y);
// The same for count points at once: level[k] = seaLevel (at[k].x, at[k].y).
void seaLevels(const Field& field, int count, const Point* at, double* level);
// (p.x, p.y, seaLevel (p.x, p.y)).
Point seaPoint(const Field& field, const Point& p);

// p plus the three trains' displacements (no check of the sea model).
Point seaDisplacement(const Field& field, const WaveInstant& at, const Point& p);
// The displaced position of the particle p and its orbital velocity v (sea axes) under the three
// trains; in the calm sea p itself and v = 0.
Point seaMotion(const Field& field, const WaveInstant& at, const Point& p, Point& v);

// One sub-step of the sea: the model time advanced by Δt, and the grid of the sea model at it
// around the ship at its horizontal position ship (sea model 1 from the trochoids, 2 and 3 from
// the computed trains, which also take the ship's last step taken backwards; the calm sea keeps
// its grid).
void advanceSea(Field& field, const Point& ship, const Point& stepBack);

}  // namespace zarnia
