// The trochoid of one wave train evaluated for many surface points at once.
//
// This is the inner loop of filling the sea grid: the same formulas as trochoidDisplace, laid out
// as a structure of arrays so that the compiler turns the sines, cosines and exponentials into
// calls of the vector maths library. Its source is the only file built with fast-math; results
// agree with the scalar formulas to far below a micrometre.
//
// On the sea grid's lattice the three angles of the trochoid (the phase φ and the group pattern's
// u + w and u − w) are affine in the row and column numbers, θ = base + perRow·i + perColumn·j,
// so their sines and cosines come from one table per row and one per column:
// e^{iθ} = e^{i(base + perRow·i)} · e^{i·perColumn·j}. A node then costs a few products instead
// of four trigonometric functions.
#pragma once

#include "sea/wave_train.h"

namespace zarnia {

// Everything the batch reads of one train at one instant, prepared in IEEE arithmetic.
struct TrochoidCoefficients {
    double shipX = 0, shipY = 0;              // the ship's horizontal position, m
    double rxx = 1, rxy = 0;                  // sea → train coordinates: lx = gx·rxx + gy·rxy
    double ryx = 0, ryy = 1;                  //                          ly = gx·ryx + gy·ryy
    double axisX = 1, axisY = 0;              // the train's x axis in the sea frame
    double travel = 0;                        // s = T·C − s0, distance the front has run, m
    double halfTravel = 0;                    // s/2
    double waveNumber = 1;                    // k = 2π/λ, rad/m
    double radius = 0;                        // r = ζ/2, m
    double groupFactor = InitialGroupFactor;  // D
    double crestTerm = 0;                     // π/crestScale, rad/m (0 for long crests)
    double asymmetry = 0;                     // crest asymmetry factor
    double bulge = 0;  // −k·(8π/3)·r/λ: the exponent of the amplitude per cos φ·R
    bool regular = false;  // a regular train: amplitude r everywhere, no group pattern
};

TrochoidCoefficients trochoidCoefficients(const WaveTrain& train, const WaveInstant& at);

// Largest count of points one call of the batch works on in its own stack arrays.
constexpr int TrochoidBatchSize = 64;

// Adds the displacement of the surface points (x[i], y[i], 0), ship-relative, under the train
// to (dx[i], dy[i], dz[i]) for i < n (any n; worked through in batches of TrochoidBatchSize).
void addTrochoidBatch(const TrochoidCoefficients& c, int n, const double* x, const double* y,
                      double* dx, double* dy, double* dz);

// An angle affine on the lattice: θ(i, j) = base + perRow·i + perColumn·j, rad.
struct LatticeAngle {
    double base = 0, perRow = 0, perColumn = 0;
};
// The trochoid's three angles on a lattice of points (cellSize·j − halfLength,
// cellSize·(i − rowOrigin)): the phase φ, the group pattern's u + w and u − w.
struct TrochoidLattice {
    LatticeAngle phase, sum, difference;
};
TrochoidLattice trochoidLattice(const TrochoidCoefficients& c, double cellSize, double halfLength,
                                double rowOrigin);

// sines[q] and cosines[q] of base + step·(first + q), q < n.
void latticeSinCos(double base, double step, int first, int n, double* sines, double* cosines);

// The sines and cosines of one angle for a block of the lattice: per block row the row table's
// values (its angle with the base), per block column the column table's.
struct AngleSlice {
    const double *rowSin, *rowCos, *columnSin, *columnCos;
};

// As addTrochoidBatch for a block of rows × columns lattice points (rows · columns at most
// TrochoidBatchSize; x and y row by row), with the angles from the tables.
void addTrochoidLattice(const TrochoidCoefficients& c, int rows, int columns, const double* x,
                        const double* y, const AngleSlice& phase, const AngleSlice& sum,
                        const AngleSlice& difference, double* dx, double* dy, double* dz);

}  // namespace zarnia
