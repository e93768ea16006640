// Built with fast-math (see the end of CMakeLists.txt): under it the C library declares the vector
// entry points of sin, cos and exp, and `omp simd` loops call them on 2, 4 or 8 values at once,
// chosen at load time for the processor (target clones). Nothing outside this file sees fast-math.
//
// Each step of the trochoid is its own loop over small stack arrays. A sine and a cosine of the
// same angle in one loop would be fused by the compiler into one scalar sincos call, which keeps
// the whole loop scalar; so the sine and the cosine of the phase are taken in different loops.
#include "sea/trochoid_kernel.h"

#include <cmath>

namespace zarnia {

namespace {

constexpr double TwoPi = 6.283185307179586;

#if defined(__x86_64__) && !defined(ZARNIA_SANITIZE)
#define ZARNIA_TARGET_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ZARNIA_TARGET_CLONES
#endif

ZARNIA_TARGET_CLONES
void batch(const TrochoidCoefficients& c, int n, const double* __restrict x,
           const double* __restrict y, double* __restrict dx, double* __restrict dy,
           double* __restrict dz) {
    constexpr int B = TrochoidBatchSize;
    alignas(64) double front[B], phase[B], sum[B], diff[B];
    alignas(64) double sinPhase[B], cosPhase[B], cA[B], sB[B];
    alignas(64) double e[B], f[B], radius[B], amplitude[B];
    const double k = c.waveNumber, s = c.travel, r = c.radius;
    int ramp = 0;

    // Train coordinates of the absolute position, the phase and the group pattern's arguments.
#pragma omp simd reduction(| : ramp)
    for (int i = 0; i < n; ++i) {
        double gx = x[i] + c.shipX;
        double gy = y[i] + c.shipY;
        double lx = gx * c.rxx + gy * c.rxy;
        double ly = gx * c.ryx + gy * c.ryy;
        front[i] = lx + s;
        phase[i] = k * (s + lx);
        double u = k * (c.halfTravel + lx) / c.groupFactor;
        double w = ly * c.crestTerm;
        sum[i] = u + w;
        diff[i] = u - w;
        ramp |= phase[i] < TwoPi;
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
    // Quarter-period shift by the group cell, and the orbit radius decayed to the mean level.
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        bool aPositive = cA[i] >= 0, bPositive = sB[i] >= 0;
        bool same = aPositive == bPositive;
        bool flip = !aPositive && !bPositive;
        bool quarterBack = cA[i] > 0 && !bPositive;
        double ei = same ? (flip ? -cosPhase[i] : cosPhase[i]) : (quarterBack ? -sinPhase[i] : sinPhase[i]);
        double fi = same ? (flip ? -sinPhase[i] : sinPhase[i]) : (quarterBack ? cosPhase[i] : -cosPhase[i]);
        e[i] = ei;
        f[i] = fi;
        radius[i] = r * std::exp(k * ((ei - 1) * r));
    }
    if (c.asymmetry != 0) {
        const double a = c.asymmetry * k;
#pragma omp simd
        for (int i = 0; i < n; ++i) radius[i] = radius[i] * std::exp(a * radius[i] * (1 - sinPhase[i]));
    }
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        double amp = std::fabs(sB[i] * cA[i]) * std::exp(c.bulge * cosPhase[i] * radius[i]) * radius[i];
        amplitude[i] = front[i] < 0 ? 0.0 : amp;
    }
    // Only near the front: the ramp over the first wavelength.
    if (ramp) {
#pragma omp simd
        for (int i = 0; i < n; ++i) {
            double rise = 0.5 - 0.5 * std::cos(0.5 * phase[i]);
            amplitude[i] = phase[i] < TwoPi ? amplitude[i] * rise : amplitude[i];
        }
    }
    // Displacement in train axes (−F·Amp, 0, E·Amp), turned into the sea frame.
#pragma omp simd
    for (int i = 0; i < n; ++i) {
        double along = -f[i] * amplitude[i];
        dx[i] += c.axisX * along;
        dy[i] += c.axisY * along;
        dz[i] += e[i] * amplitude[i];
    }
}

}  // namespace

void addTrochoidBatch(const TrochoidCoefficients& c, int n, const double* x, const double* y,
                      double* dx, double* dy, double* dz) {
    for (int first = 0; first < n; first += TrochoidBatchSize) {
        int count = n - first < TrochoidBatchSize ? n - first : TrochoidBatchSize;
        batch(c, count, x + first, y + first, dx + first, dy + first, dz + first);
    }
}

}  // namespace zarnia
