// The computational wave experiment: each wave train propagated on its own grid by an explicit
// finite-difference scheme, with the theoretical trochoid driving only the grid's outer ring.
//
// Two schemes, chosen by the Lagrangian flag. Eulerian: node (x, y, z) = (u, v, η), the velocity
// along sea x on the node's left face, the velocity along sea y on its lower face, and the
// elevation. Lagrangian: the node is a moving water particle and the companion flow grid holds
// velocity-like values (x, y) and a compression (z). Both run long waves at the train's phase
// speed C: the product of their two coefficients is (C·r/δS)². The grids move with the ship; its
// motion along the waves is taken into account by stretching the scheme's time r.
#pragma once

#include "geometry/vector.h"
#include "sea/wave_train.h"

namespace zarnia {

// What a scheme step reads besides its own train.
struct SchemeSettings {
    double subStep = 0;                      // Δt, s
    double timeDivisor = 4.242640687119286;  // δt/Δt, enters the Lagrangian ring forcing
    bool lagrangian = false;
};

// A sub-step cut into scheme steps: count steps of length h (s) with the stretched time r (s).
struct SchemeSplit {
    int count;
    double h, r;
};

// b = Δt − (s·e)/C, the sub-step lengthened by the ship's motion s (taken backwards) along the
// train axis e; count = ⌊|b/Δt + 0.9|⌋, at least 1; with more than one step h = Δt/count and
// r = b/count, else h = Δt and r = b.
SchemeSplit splitSubStep(const WaveTrain& train, double subStep, const Point& shipStepBack);

// One sea sub-step of the train. at.time is the model time at the end of the sub-step; s is the
// ship's last step taken backwards (second-last minus last track entry) or zero. The Lagrangian
// scheme needs the flow grid (resetTrain makes it); a missing one is made zero here.
void advanceTrain(WaveTrain& train, const SchemeSettings& settings, const WaveInstant& at,
                  const Point& s);

// The ring forcing at time at.time over a scheme step h with the stretched time r. Every ring
// increment is computed from the values before the walk, then all are applied.
void eulerBoundary(WaveTrain& train, const WaveInstant& at, double h, double r);
void lagrangeBoundary(WaveTrain& train, const WaveInstant& at, double h, double r,
                      double timeDivisor);

// The interior update with the stretched time r.
void eulerInterior(WaveTrain& train, double r);
void lagrangeInterior(WaveTrain& train, double r);

}  // namespace zarnia
