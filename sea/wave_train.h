// One trochoidal (Gerstner) wave train: its parameters, the displaced position and the orbital
// velocity of a water particle under it.
//
// The trochoid here is not a plain long-crested wave. A slowly moving pattern of wave groups
// modulates its amplitude and shifts its phase by quarter periods from group cell to group cell,
// so that the crests are short and the groups travel at half the phase speed; a wave front enters
// the sea at a given distance and ramps up over its first wavelength.
//
// A regular train has no groups: every wave alike and long-crested, a Gerstner trochoid of height
// ζ crest to trough. Its particles circle with the radius ζ/2·e^{kz₀} about their mean level z₀,
// so the surface rises exactly ζ/2 above the calm level and falls ζ/2 below it; behind the front
// the water is still and the first wavelength ramps up, as for the grouped trains. It is the wave
// of response measurements (RAOs): with groups the wave at the ship is fully amplitude-modulated
// every few wavelengths.
//
// Frames: the sea frame has x to the north, y to the west, z up from the calm-water level, metres.
// Points handed to these functions are measured from the ship's horizontal position (the sea area
// moves with the ship); the wave phase is taken at the absolute position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry/vector.h"
#include "geometry/units.h"

namespace zarnia {

constexpr double GravityPerTwoPi = 1.5614054846973486;      // g/(2π), m/s²
constexpr double HeightPerSteepness = 0.11936620731892152;  // 3/(8π): ζ = α·λ·3/(8π)
constexpr double SteepnessPerHeight = 8.377580409572781;    // 8π/3: α = ζ·(8π/3)/λ
constexpr double WindWaveAsymmetry = 0.7071067811865476;  // √2/2, crest asymmetry of the wind wave

// The group factor D stretches the group pattern along the train: 17.78 before the first sea step,
// then 17.6 on the theoretical sea (models 0 and 1) and 10 in the computational experiment.
constexpr double InitialGroupFactor = 17.78;
constexpr double TheoreticalGroupFactor = 17.6;
constexpr double ComputedGroupFactor = 10;

// The three trains, in the order the sea keeps them.
inline constexpr const char* WindWaveName = "Волна";
inline constexpr const char* SwellName = "Зыбь";
inline constexpr const char* SurgeName = "Вал";

// Bits of the sea mode byte: the sea model 0..3 (calm, theoretical, and the two computational
// experiments) and the Lagrangian flag (grid nodes are moving particles, high waves with drift).
constexpr std::uint8_t SeaModelMask = 3;
constexpr std::uint8_t LagrangianFlag = 4;
inline int seaModelOf(std::uint8_t seaMode) {
    return seaMode & SeaModelMask;
}
inline bool isLagrangian(std::uint8_t seaMode) {
    return (seaMode & LagrangianFlag) != 0;
}
inline bool isComputational(std::uint8_t seaMode) {
    return seaModelOf(seaMode) >= 2;
}

// Where and when the waves are evaluated: the model time, the ship's horizontal position (the
// origin of the ship-relative sea coordinates; its z is not used) and the group factor in force.
struct WaveInstant {
    double time = 0;  // model time T, s
    Point ship;       // m, sea frame
    double groupFactor = InitialGroupFactor;

    // The same instant at another model time.
    WaveInstant at(double t) const {
        WaveInstant w = *this;
        w.time = t;
        return w;
    }
};

// A train's grid of (x, y, z) nodes, stored as structure of arrays: each row keeps its x values,
// then its y values, then its z values, each in a run of its own, so that the scheme's row loops
// work on whole vectors of one component. The runs are padded to a multiple of eight doubles and
// column 1 of each, where those loops start, lies on a 64-byte boundary; all are in a single block
// of the program's allocator, which ends the program with its message when the heap is
// exhausted. An empty grid holds no block.
class TrainGrid {
public:
    TrainGrid() = default;
    ~TrainGrid() { clear(); }
    TrainGrid(const TrainGrid&) = delete;
    TrainGrid& operator=(const TrainGrid&) = delete;

    // Makes the grid rows × columns nodes, all zero; the block is kept when the size is the same.
    void reset(int rows, int columns);
    // Frees the block: the grid becomes empty.
    void clear();

    bool empty() const { return block_ == nullptr; }
    int rows() const { return rows_; }        // node rows
    int columns() const { return columns_; }  // nodes a row

    // Row i's runs: x(i)[j], y(i)[j], z(i)[j] are the components of node (i, j).
    double* x(int i) { return base_ + 3 * run_ * static_cast<std::size_t>(i); }
    double* y(int i) { return x(i) + run_; }
    double* z(int i) { return x(i) + 2 * run_; }
    const double* x(int i) const { return base_ + 3 * run_ * static_cast<std::size_t>(i); }
    const double* y(int i) const { return x(i) + run_; }
    const double* z(int i) const { return x(i) + 2 * run_; }

    Point at(int i, int j) const { return {x(i)[j], y(i)[j], z(i)[j]}; }
    void set(int i, int j, const Point& p) { x(i)[j] = p.x, y(i)[j] = p.y, z(i)[j] = p.z; }
    void add(int i, int j, const Point& p) { x(i)[j] += p.x, y(i)[j] += p.y, z(i)[j] += p.z; }

private:
    void* block_ = nullptr;   // the allocator's block
    double* base_ = nullptr;  // row 0's x run within the block, its column 1 64-byte aligned
    std::size_t run_ = 0;     // columns rounded up to a multiple of eight
    int rows_ = 0, columns_ = 0;
};

// One wave train. The axes of the Base are the train's frame: x points against the direction of
// travel (the waves run towards −x), z is vertical; the origin is not used.
struct WaveTrain : Base {
    const char* name;  // "Волна", "Зыбь" or "Вал"; also the train's scenario keyword
    int columns = 0;   // grid cells along the sea's x axis (even); columns + 1 nodes a row
    int rows = 0;      // grid cells along the sea's y axis (even); rows + 1 node rows
    double speed = 0;  // phase speed C, m/s
    double frequency = 0;     // circular frequency ω, rad/s
    double step = 1;          // grid step δS = C·δt, m
    double asymmetry = 0;     // crest asymmetry factor
    double start = 1;         // front start distance s0, m
    double lead = 0;          // distance of the front ahead of the ship at a reset, wavelengths
    double length = 1;        // wavelength λ, m
    double height = 0.1;      // wave height ζ, crest to trough, m
    double crestScale = 6;    // 2πλ/α, m: transverse scale of the group pattern
    bool regular = false;     // every wave alike, no group pattern (see the top of this file)
    TrainGrid nodes;          // own grid, rows + 1 rows of columns + 1 nodes
    TrainGrid flows;          // companion grid of the Lagrangian computational scheme, or empty

    explicit WaveTrain(const char* trainName = "") : name(trainName) {}
    WaveTrain(const WaveTrain&) = delete;
    WaveTrain& operator=(const WaveTrain&) = delete;

    double waveNumber() const { return 6.283185307179586 / length; }  // k = 2π/λ, rad/m
    double period() const { return length / speed; }                  // τ, s
};

// The most grid nodes of a sea: its own grid and its three trains' grids together (each train's
// flow grid, in the computed sea, is the size of its node grid again). The default sea has about
// 150 000; a sea of 4 × 4 km under 64 m waves has about 3.5 million.
constexpr double MaxSeaNodes = 8e6;

// Half the columns and rows of the grid of a train of wavelength λ for the time step δt and the
// sea area L × W, before they are rounded down to a and b (the grid has 2a + 1 × 2b + 1 nodes):
// reals, as a grid asked for may be far beyond an int. False when λ, δt, L or W is not positive.
bool trainHalfCells(double wavelength, double timeStep, double seaLength, double seaWidth,
                    double& halfColumns, double& halfRows);

// Derives the train from its wavelength λ (m), relative steepness α and direction A (degrees, the
// waves travel along (cos A, −sin A) in the sea frame), for the display time step δt (s) and the
// sea area L × W (m); reallocates the node grid (zeroed) and a present flow grid to the new size.
// Returns false and leaves the train unchanged when λ, δt, L or W is not positive, α or A is not
// finite, or the grid would exceed 8193 nodes along a side or MaxSeaNodes in all.
bool setupTrain(WaveTrain& train, double wavelength, double steepness, double direction,
                double timeStep, double seaLength, double seaWidth);

// Restarts the front at model time T and clears the grids for the sea mode in force: the front
// starts λ·lead ahead (and outside the grid in a computational experiment); the flow grid exists
// only in the Lagrangian computational experiment; nodes rest at their grid positions with the
// Lagrangian flag and are zero without it.
void resetTrain(WaveTrain& train, double modelTime, std::uint8_t seaMode);

// The core: s is the distance the front has travelled (m); p, in train axes, becomes its displaced
// position; v receives the orbital velocity in train axes. groupFactor is D.
void trochoidDisplace(const WaveTrain& train, double groupFactor, double s, Point& p, Point& v);

// The displaced position of the sea point p (ship-relative) under the train at the given instant.
// The depth p.z enters the decay with the factor 2 (the point and the ship offset both carry it);
// a regular train decays with the depth itself, e^{k·p.z}.
Point trainDisplacement(const WaveTrain& train, const WaveInstant& at, const Point& p);

// The same, storing the displaced position back into p and the particle velocity (sea axes,
// m/s) into v; returns the displaced position.
Point trainMotion(const WaveTrain& train, const WaveInstant& at, Point& p, Point& v);

// The resting position of the train grid's node (row i, column j), ship-relative.
inline Point trainRest(const WaveTrain& train, int i, int j) {
    return {train.step * (j - train.columns / 2), train.step * (i - train.rows / 2), 0};
}

// trainDisplacement of the train grid's node (row i, column j) at rest.
inline Point trainNode(const WaveTrain& train, const WaveInstant& at, int i, int j) {
    return trainDisplacement(train, at, trainRest(train, i, j));
}

// Bilinear samples of the train's own grid at the ship-relative horizontal point p: the elevation
// (the nodes' z) and the whole node. Points outside the grid take the edge cell's extrapolation.
double trainLevel(const WaveTrain& train, const Point& p);
// The elevation as trainLevel, from another grid of the train's size (a picture's copy).
double trainLevel(const WaveTrain& train, const TrainGrid& nodes, const Point& p);
Point trainPoint(const WaveTrain& train, const Point& p);
// trainPoint at every point (xs[j], ys[i], 0) of a lattice, i < rows, j < columns, each value the
// same to the bit: the cells and fractions are found once per column and once per row. With set
// the samples are stored into (px, py, pz)[i·columns + j], else added to them.
void trainPoints(const WaveTrain& train, int rows, int columns, const double* xs, const double* ys,
                 bool set, double* px, double* py, double* pz);

}  // namespace zarnia
