// The experiment's time step in one place: the ship's start, one sub-step in its order, and the
// catch-up loop that paces the sub-steps to a clock.
#pragma once

namespace zarnia {

class Experiment;

// The ship at its start: its hydrostatic sums cleared, at the origin of the sea, one zero entry
// in every history, placed by its trim and course, and the first hydrostatic pass, which fixes
// the reference values (displacement, waterplane, metacentre, the centre of gravity, the inertia);
// the step counter is 1 after it. False when the hull has no waterline: the ship cannot float and
// the program must end. Nothing is done before the sea is set up (true).
bool startShip(Experiment& ex);

// The ship under way from its start (after startShip): its speed is the ordered speed, along its
// heading, in the velocity the motion carries on, instead of the rest it starts from otherwise
// (where the engine needs about a minute to bring it up to speed).
void startAtOrderedSpeed(Experiment& ex);

// How a windowless run begins (--warmup, --running-start): the model seconds of the start-up
// that the protocol's summary leaves out, and whether the ship starts at its ordered speed.
struct RunStart {
    double warmupSeconds = 0;
    bool atOrderedSpeed = false;
};
// Both, on an experiment just started (startShip done).
void applyRunStart(Experiment& ex, const RunStart& start);

// One sub-step Δt, in this order: the sea advanced to the new model time around the ship; the
// hydrostatic pass of the hull cut by it; the ship's motion (its report line on the console once
// a model second); the protocol record, and with it the experiment's afterStep (the batch run's
// table row); then the step count. Returns afterStep's answer (true without one): false asks the
// catch-up loop to stop.
bool step(Experiment& ex);

// The catch-up loop of one clock reading: sub-steps until the model time has passed the elapsed
// time (Field::elapsedHours), or by a little over one second of model time at most, or until
// afterStep answers false. Returns the number of sub-steps taken.
int advance(Experiment& ex);
// The same against a clock handed in: elapsedHours becomes clockSeconds/3600 first.
int advance(Experiment& ex, double clockSeconds);

}  // namespace zarnia
