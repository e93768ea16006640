// Hydromechanics model 5: strip theory in the time domain. The hull's own frames give the
// sectional heave added mass and wave damping (the close-fit source method), taken at one
// frequency; every sub-step the strips' forces in the relative vertical motion of hull and waves
// are summed into a heave force and a pitch moment, the body-acceleration part of the added mass
// sits on the mass side of the equations, and the Froude–Krylov pressure of the hydrostatic pass
// decays with depth as in the linear wave. The derivations are in strip_theory.cpp.
#pragma once

#include <cmath>

#include "geometry/vector.h"
#include "hull/hull.h"

namespace zarnia {

class Field;

// Hull::hydroModel of the strip-theory model.
constexpr int StripTheoryModel = 5;

// The roll amplitude at which an equivalent damping ratio is given and the estimate is quoted.
constexpr double RollReferenceAmplitude = 0.17453292519943295;  // 10°, rad

// The depth function F (negative under water, per ρg) of the pressure at the height z under the
// sea level eta, with the wave's dynamic part decaying as in the linear wave of wave number k
// (Smith's correction): p/ρg = −z + η·e^(−k(η − z)). The static part −z is the still water's;
// the dynamic part η is whole at the surface (p = 0 there) and fades with the depth below it. A
// point above the surface (a cut piece's centroid) takes the surface value.
inline double smithDepth(double z, double eta, double k) {
    double below = eta - z;
    return z - eta * std::exp(-k * (below > 0 ? below : 0));
}

// The wave number of that decay for the sea's trains: each train's k weighted by its height
// squared (its share of the wave energy); 0 without waves.
double pressureDecayWaveNumber(const Field& field);

// Makes the hull's strips (Hull::strips) from its frames cut at the initial waterline (z = 0 in
// hull axes) and the values of the ship's first pass (volume, waterplane, gravity centre,
// inertia): each frame's a33 and b33 by the close-fit method at the frequency chosen, the sums
// A33, A35, A55, the moments of inertia and the roll damping. Called by the model's motion step
// when the strips are not ready (after a start, a new hull or a new draught), never per step.
void prepareStrips(Hull& hull);

// The roll damping coefficients (per ρ) the model uses at the forward speed U (m/s):
// the scenario's equivalent ratio at 10°, or the estimate from the hull's form.
struct RollDamping {
    double linear = 0, quadratic = 0;
};
RollDamping rollDamping(const Hull& hull, double speed);

// One motion step of the model: the velocity of the gravity centre in the heading's horizontal
// frame (surge, sway, heave: x along the horizontal bow, z up) and the rotation rates (roll about
// the hull's x axis, pitch about the horizontal transverse axis, yaw about the vertical) after
// the sub-step, from those before it and the hydrostatic pass's sums. yaw is the heading's angle.
struct StripMotion {
    Point velocity;
    Point rotation;
};
StripMotion stripMotion(Hull& hull, const Field& field, const Point& velocity,
                        const Point& rotation, double yaw);

}  // namespace zarnia
