// The trochoid of one wave train evaluated for many surface points at once.
//
// This is the inner loop of filling the sea grid: the same formulas as trochoidDisplace, laid out
// as a structure of arrays so that the compiler turns the sines, cosines and exponentials into
// calls of the vector maths library. Its source is the only file built with fast-math; results
// agree with the scalar formulas to far below a micrometre.
#pragma once

#include "sea/wave_train.h"

namespace zarnia {

// Everything the batch reads of one train at one instant, prepared in IEEE arithmetic.
struct TrochoidCoefficients {
    double shipX = 0, shipY = 0;  // the ship's horizontal position, m
    double rxx = 1, rxy = 0;      // sea → train coordinates: lx = gx·rxx + gy·rxy
    double ryx = 0, ryy = 1;      //                          ly = gx·ryx + gy·ryy
    double axisX = 1, axisY = 0;  // the train's x axis in the sea frame
    double travel = 0;            // s = T·C − s0, distance the front has run, m
    double halfTravel = 0;        // s/2
    double waveNumber = 1;        // k = 2π/λ, rad/m
    double radius = 0;            // r = ζ/2, m
    double groupFactor = InitialGroupFactor;  // D
    double crestTerm = 0;         // π/crestScale, rad/m (0 for long crests)
    double asymmetry = 0;         // crest asymmetry factor
    double bulge = 0;             // −k·(8π/3)·r/λ: the exponent of the amplitude per cos φ·R
};

TrochoidCoefficients trochoidCoefficients(const WaveTrain& train, const WaveInstant& at);

// Largest count of points one call of the batch works on in its own stack arrays.
constexpr int TrochoidBatchSize = 64;

// Adds the displacement of the surface points (x[i], y[i], 0), ship-relative, under the train
// to (dx[i], dy[i], dz[i]) for i < n (any n; worked through in batches of TrochoidBatchSize).
void addTrochoidBatch(const TrochoidCoefficients& c, int n, const double* x, const double* y,
                      double* dx, double* dy, double* dz);

}  // namespace zarnia
