// The ship's motion after each hydrostatic pass: velocities from the force and moment sums,
// limits and damping, speed towards the ordered speed, course keeping, the turn of the axes and
// the advance of the position; five histories grow by one entry per sea sub-step.
#pragma once

#include "hull/hull.h"
#include "geometry/units.h"

namespace zarnia {

class Field;


// Per-step damping multipliers from the damping factors: f (μ·Δt/2) with f (x) = (1 − e^(−x))/x,
// and 1 for a zero factor (the limit of the formula).
void prepareDamping(Hull& hull, double subStep);

// One motion step of the sea sub-step. lastReport is the model time of the last console report
// (the report line is printed once per model second); altHeld stops the course keeping.
Hull& moveShip(Hull& hull, const Field& field, double& lastReport, bool altHeld);

}  // namespace zarnia
