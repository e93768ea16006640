// The ship's motion after each hydrostatic pass: velocities from the force and moment sums,
// limits and damping, speed towards the ordered speed, course keeping, the turn of the axes and
// the advance of the position; five histories grow by one entry per sea sub-step and keep what
// their readers look back over.
#pragma once

#include "hull/hull.h"
#include "geometry/units.h"

namespace zarnia {

class Field;

// The recorder appears once the histories hold this many entries.
constexpr int RecorderEntries = 13;
// The recorder's sample length a new experiment starts with, s.
constexpr double DefaultSampleLength = 30;

// The intervals of Δt (subStep, s) the recorder shows for its sample length (s): the nearest whole
// number, at least one; one for a sub-step that is not positive.
int sampleIntervals(double sampleLength, double subStep);
// The entries each motion history keeps: the recorder's sample and its last entry, and at least
// the entries the recorder needs to appear. The motion step and the protocol look back three
// entries, the sea's computed trains two, the CSV and the console one.
int historyEntries(double sampleLength, double subStep);

// The attitude of hull axes as the motion keeps it: (heel, trim, yaw), rad — the heel and trim
// about the hull's own axes, the yaw of the horizontal bow.
Point attitudeOf(const Tensor& axes);

// Per-step damping multipliers from the damping factors: f (μ·Δt/2) with f (x) = (1 − e^(−x))/x,
// and 1 for a zero factor (the limit of the formula).
void prepareDamping(Hull& hull, double subStep);

// What a motion step reports of the ship, as the console's report line shows it (radians): the
// heading's angle yaw, the course keeping's correction, the heel and the trim, before they are
// wrapped into the histories.
struct MotionReport {
    double yaw = 0, steering = 0, heel = 0, trim = 0;
};

// One motion step of the sea sub-step; altHeld stops the course keeping. The histories keep
// historyEntries of the recorder's sample length (s).
MotionReport moveShip(Hull& hull, const Field& field, bool altHeld, double sampleLength);

}  // namespace zarnia
