// Built with fast-math (see the end of CMakeLists.txt): under it the C library declares the vector
// entry points of sin, cos and exp, and `omp simd` loops call them on 2, 4 or 8 values at once,
// chosen at load time for the processor (target clones). Nothing outside this file sees fast-math.
//
// Each step of the trochoid is its own loop over small stack arrays. A sine and a cosine of the
// same angle in one loop would be fused by the compiler into one scalar sincos call, which keeps
// the whole loop scalar; so sines and cosines of one angle are always taken in different loops.
#include "sea/trochoid_kernel.h"

#include <cmath>

#include "sea/vector_clones.h"

namespace zarnia {

namespace {

constexpr int B = TrochoidBatchSize;


// e^t for |t| ≤ 0.4 from its Taylor series to t^13: the first term left out is below 3e-17 of
// the value there. Estrin's scheme keeps the chain of dependent products short. The three
// exponentials of the trochoid have arguments this small for every wave the scenario and the menu
// allow (steepness below 1), or do after one fixed shift; otherwise the library's exp serves.
inline double shortExp(double t) {
    constexpr double c2 = 1.0 / 2, c3 = 1.0 / 6, c4 = 1.0 / 24, c5 = 1.0 / 120, c6 = 1.0 / 720;
    constexpr double c7 = 1.0 / 5040, c8 = 1.0 / 40320, c9 = 1.0 / 362880, c10 = 1.0 / 3628800;
    constexpr double c11 = 1.0 / 39916800, c12 = 1.0 / 479001600, c13 = 1.0 / 6227020800;
    double t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    double a = (1 + t) + (c2 + c3 * t) * t2;
    double b = (c4 + c5 * t) + (c6 + c7 * t) * t2;
    double d = (c8 + c9 * t) + (c10 + c11 * t) * t2;
    double g = c12 + c13 * t;
    return (a + b * t4) + (d + g * t4) * t8;
}
constexpr double ShortExpRange = 0.4;
constexpr double ExpOfShortExpRange = 1.4918246976412703;  // e^0.4

// The amplitudes ramped over the first wavelength behind the front (only when some phase lies
// there), then the displacement in train axes (−F·Amp, 0, E·Amp), turned into the sea frame and
// added to dx, dy, dz.
[[gnu::always_inline]] inline void rampAndDisplace(const TrochoidCoefficients& c, int n, bool ramp,
                                                   const double* __restrict phase,
                                                   double* __restrict amplitude,
                                                   const double* __restrict e,
                                                   const double* __restrict f,
                                                   double* __restrict dx, double* __restrict dy,
                                                   double* __restrict dz) {
    if (ramp) {
#pragma omp simd
        for (int i = 0; i < n; ++i) {
            double rise = 0.5 - 0.5 * std::cos(0.5 * phase[i]);
            amplitude[i] = phase[i] < TwoPi ? amplitude[i] * rise : amplitude[i];
        }
    }
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        double along = -f[i] * amplitude[i];
        dx[i] += c.axisX * along;
        dy[i] += c.axisY * along;
        dz[i] += e[i] * amplitude[i];
    }
}

// The trochoid after its angles: from the points' positions the front and the phase (for the
// front test and the ramp), then the quarter-period shift, the radius, the amplitude and the
// displacement, added to dx, dy, dz.
ZARNIA_TARGET_CLONES
void finish(const TrochoidCoefficients& c, int n, const double* __restrict x,
            const double* __restrict y, const double* __restrict sinPhase,
            const double* __restrict cosPhase, const double* __restrict cA,
            const double* __restrict sB, double* __restrict dx, double* __restrict dy,
            double* __restrict dz) {
    alignas(64) double front[B], phase[B], e[B], f[B], radius[B], amplitude[B], power[B];
    const double k = c.waveNumber, s = c.travel, r = c.radius, kr = k * r;
    int ramp = 0;

    // A regular train: the surface particle circles with the radius r, behind the front ramped.
    if (c.regular) {
#pragma omp simd reduction(| : ramp)
        for (int i = 0; i < n; ++i) {
            double lx = (x[i] + c.shipX) * c.rxx + (y[i] + c.shipY) * c.rxy;
            phase[i] = k * (s + lx);
            amplitude[i] = lx + s < 0 ? 0.0 : r;
            ramp |= phase[i] < TwoPi;
        }
        rampAndDisplace(c, n, ramp, phase, amplitude, cosPhase, sinPhase, dx, dy, dz);
        return;
    }

    // Train coordinate along the travel: the front's position and the phase.
#pragma omp simd reduction(| : ramp)
    for (int i = 0; i < n; ++i) {
        double lx = (x[i] + c.shipX) * c.rxx + (y[i] + c.shipY) * c.rxy;
        front[i] = lx + s;
        phase[i] = k * (s + lx);
        ramp |= phase[i] < TwoPi;
    }
    // Quarter-period shift by the group cell, and the orbit radius decayed to the mean level.
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        bool aPositive = cA[i] >= 0, bPositive = sB[i] >= 0;
        bool same = aPositive == bPositive;
        bool flip = !aPositive && !bPositive;
        bool quarterBack = cA[i] > 0 && !bPositive;
        double ei =
            same ? (flip ? -cosPhase[i] : cosPhase[i]) : (quarterBack ? -sinPhase[i] : sinPhase[i]);
        double fi =
            same ? (flip ? -sinPhase[i] : sinPhase[i]) : (quarterBack ? cosPhase[i] : -cosPhase[i]);
        e[i] = ei;
        f[i] = fi;
        power[i] = k * ((ei - 1) * r);
    }
    // R = r·e^{k(E − 1)r}, the exponent in [−2kr, 0]: e^{−kr}·e^{t} with |t| ≤ kr.
    if (kr <= ShortExpRange) {
        const double base = r * std::exp(-kr);
#pragma omp simd
        for (int i = 0; i < n; ++i) radius[i] = base * shortExp(power[i] + kr);
    } else {
#pragma omp simd
        for (int i = 0; i < n; ++i) radius[i] = r * std::exp(power[i]);
    }
    // The wind wave's crests: R·e^{a·k·R·(1 − sin φ)}, the exponent not negative.
    if (c.asymmetry != 0) {
        const double a = c.asymmetry * k;
        double most = 0;
#pragma omp simd reduction(max : most)
        for (int i = 0; i < n; ++i) {
            power[i] = a * radius[i] * (1 - sinPhase[i]);
            most = most > power[i] ? most : power[i];
        }
        if (most <= 2 * ShortExpRange) {
#pragma omp simd
            for (int i = 0; i < n; ++i)
                radius[i] = radius[i] * ExpOfShortExpRange * shortExp(power[i] - ShortExpRange);
        } else {
#pragma omp simd
            for (int i = 0; i < n; ++i) radius[i] = radius[i] * std::exp(power[i]);
        }
    }
    // The amplitude's own factor e^{bulge·cos φ·R}, its exponent small.
    double most = 0;
#pragma omp simd reduction(max : most)
    for (int i = 0; i < n; ++i) {
        power[i] = c.bulge * cosPhase[i] * radius[i];
        double size = std::fabs(power[i]);
        most = most > size ? most : size;
    }
    if (most <= ShortExpRange) {
#pragma omp simd
        for (int i = 0; i < n; ++i) power[i] = shortExp(power[i]);
    } else {
#pragma omp simd
        for (int i = 0; i < n; ++i) power[i] = std::exp(power[i]);
    }
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        double amp = std::fabs(sB[i] * cA[i]) * power[i] * radius[i];
        amplitude[i] = front[i] < 0 ? 0.0 : amp;
    }
    rampAndDisplace(c, n, ramp, phase, amplitude, e, f, dx, dy, dz);
}

// The angles of arbitrary points, each from the vector maths library.
ZARNIA_TARGET_CLONES
void batch(const TrochoidCoefficients& c, int n, const double* __restrict x,
           const double* __restrict y, double* __restrict dx, double* __restrict dy,
           double* __restrict dz) {
    alignas(64) double phase[B], sum[B], diff[B];
    alignas(64) double sinPhase[B], cosPhase[B], cA[B], sB[B];
    const double k = c.waveNumber, s = c.travel;
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        double gx = x[i] + c.shipX;
        double gy = y[i] + c.shipY;
        double lx = gx * c.rxx + gy * c.rxy;
        double ly = gx * c.ryx + gy * c.ryy;
        phase[i] = k * (s + lx);
        // The group pattern moves with half the front's speed.
        double u = k * (c.halfTravel + lx) / c.groupFactor;
        double w = ly * c.crestTerm;
        sum[i] = u + w;
        diff[i] = u - w;
    }
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        sinPhase[i] = std::sin(phase[i]);
        cA[i] = std::cos(sum[i]);
    }
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        cosPhase[i] = std::cos(phase[i]);
        sB[i] = std::sin(diff[i]);
    }
    finish(c, n, x, y, sinPhase, cosPhase, cA, sB, dx, dy, dz);
}

// One row of a lattice block: e^{i(ρ + γ)} = e^{iρ}·e^{iγ}, the row's angle ρ with each column's γ.
// Columns is a constant for the full-width blocks, so that the row is one or two vectors.
template <int Columns>
inline void latticeRow(int columns, int i, const AngleSlice& phase, const AngleSlice& sum,
                       const AngleSlice& difference, double* __restrict sinPhase,
                       double* __restrict cosPhase, double* __restrict cA, double* __restrict sB) {
    const int n = Columns > 0 ? Columns : columns;
    double ps = phase.rowSin[i], pc = phase.rowCos[i];
    double as = sum.rowSin[i], ac = sum.rowCos[i];
    double bs = difference.rowSin[i], bc = difference.rowCos[i];
    const double* __restrict pcs = phase.columnSin;
    const double* __restrict pcc = phase.columnCos;
    const double* __restrict acs = sum.columnSin;
    const double* __restrict acc = sum.columnCos;
    const double* __restrict bcs = difference.columnSin;
    const double* __restrict bcc = difference.columnCos;
    double* __restrict sp = sinPhase + i * n;
    double* __restrict cp = cosPhase + i * n;
    double* __restrict ca = cA + i * n;
    double* __restrict sb = sB + i * n;
#pragma omp simd
    for (int j = 0; j < n; ++j) {
        sp[j] = ps * pcc[j] + pc * pcs[j];
        cp[j] = pc * pcc[j] - ps * pcs[j];
        ca[j] = ac * acc[j] - as * acs[j];
        sb[j] = bs * bcc[j] + bc * bcs[j];
    }
}

// The angles of a lattice block from the row and column tables.
ZARNIA_TARGET_CLONES
void latticeAngles(int rows, int columns, const AngleSlice& phase, const AngleSlice& sum,
                   const AngleSlice& difference, double* __restrict sinPhase,
                   double* __restrict cosPhase, double* __restrict cA, double* __restrict sB) {
    if (columns == 8) {
        for (int i = 0; i < rows; ++i)
            latticeRow<8>(8, i, phase, sum, difference, sinPhase, cosPhase, cA, sB);
    } else {
        for (int i = 0; i < rows; ++i)
            latticeRow<0>(columns, i, phase, sum, difference, sinPhase, cosPhase, cA, sB);
    }
}

ZARNIA_TARGET_CLONES
void sinCosRange(double base, double step, int first, int n, double* __restrict sines,
                 double* __restrict cosines) {
#pragma omp simd
    for (int q = 0; q < n; ++q) sines[q] = std::sin(base + step * (first + q));
#pragma omp simd
    for (int q = 0; q < n; ++q) cosines[q] = std::cos(base + step * (first + q));
}

}  // namespace

void addTrochoidBatch(const TrochoidCoefficients& c, int n, const double* x, const double* y,
                      double* dx, double* dy, double* dz) {
    for (int first = 0; first < n; first += B) {
        int count = n - first < B ? n - first : B;
        batch(c, count, x + first, y + first, dx + first, dy + first, dz + first);
    }
}

void latticeSinCos(double base, double step, int first, int n, double* sines, double* cosines) {
    sinCosRange(base, step, first, n, sines, cosines);
}

void addTrochoidLattice(const TrochoidCoefficients& c, int rows, int columns, const double* x,
                        const double* y, const AngleSlice& phase, const AngleSlice& sum,
                        const AngleSlice& difference, double* dx, double* dy, double* dz) {
    alignas(64) double sinPhase[B], cosPhase[B], cA[B], sB[B];
    latticeAngles(rows, columns, phase, sum, difference, sinPhase, cosPhase, cA, sB);
    finish(c, rows * columns, x, y, sinPhase, cosPhase, cA, sB, dx, dy, dz);
}

}  // namespace zarnia
