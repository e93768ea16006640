#include "experiment/step.h"

#include <cmath>

#include "experiment/experiment.h"
#include "experiment/protocol.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/wave_train.h"

namespace zarnia {

namespace {

// The ship's horizontal position in the sea.
Point shipPosition(const Hull& hull) {
    return {hull.position.x, hull.position.y, 0};
}

// The ship's last step taken backwards: the second-last minus the last entry of its track, or
// zero while the track has one entry.
Point shipStepBack(const Hull& hull) {
    return hull.track.count() > 1 ? hull.track[-2] - hull.track[-1] : Point{};
}

}  // namespace

bool startShip(Experiment& ex) {
    Field& field = ex.field;
    if (field.rows == 0) return true;  // no sea yet
    Hull& h = ex.hull;
    h.volume = h.wettedArea = h.waterplaneArea = 0;
    h.vR = Point{};
    h.initialMW = Matrix{};
    h.inMass = Matrix{};
    h.metacentre = {};
    h.initialVF = h.initialC = h.gravityCentre = Point{};
    h.position = Point{};
    for (PointList* history : {&h.track, &h.velocities, &h.attitudes, &h.rotations, &h.courseLog}) {
        history->clear();
        history->append(Point{});
    }
    // The strip-theory model makes its strips again from this start's first pass.
    h.strips.restart();
    placeShip(h);
    if (!firstPass(h, field)) return false;
    field.stepCount = 1;
    return true;
}

void startAtOrderedSpeed(Experiment& ex) {
    Hull& h = ex.hull;
    if (h.velocities.empty() || h.attitudes.empty()) return;
    const Tensor& axes = h.axes;
    // The attitude as the motion reads it, so that its first step turns the velocity into the
    // heading's frame as every later one does.
    h.attitudes[-1] = attitudeOf(axes);
    const double yaw = h.attitudes[-1].z;
    // The ordered speed along the horizontal heading, in hull axes.
    const Point velocity{h.orderedSpeed * std::cos(yaw), h.orderedSpeed * std::sin(yaw), 0};
    h.velocities[-1] = velocity / axes;
    h.shipSpeed = h.orderedSpeed;
}

void applyRunStart(Experiment& ex, const RunStart& start) {
    ex.protocol.warmup = start.warmupSeconds;
    if (start.atOrderedSpeed) startAtOrderedSpeed(ex);
}

bool step(Experiment& ex) {
    Field& field = ex.field;
    Hull& hull = ex.hull;
    advanceSea(field, shipPosition(hull), shipStepBack(hull));
    updateHydrostatics(hull, field);
    const MotionReport report = moveShip(hull, field, ex.altHeld, ex.display.sampleLength);
    // The report line once a model second.
    if (field.modelTime > ex.lastReport + 1) {
        ex.lastReport = field.modelTime;
        showMotionReport(hull, report);
    }
    recordStep(ex);
    // The callback sees the sub-step as the protocol recorded it (the CSV's accelerations are
    // the record's), before the count moves on.
    const bool goOn = !ex.afterStep || ex.afterStep();
    ++field.stepCount;
    return goOn;
}

int advance(Experiment& ex) {
    Field& field = ex.field;
    double limit = field.elapsedHours * 3600;
    field.groupFactor = field.seaModel() >= 2 ? ComputedGroupFactor : TheoreticalGroupFactor;
    if (field.modelTime >= limit) return 0;
    field.subStep = field.timeStep / field.timeDivisor;
    double start = field.modelTime;
    int steps = 0;
    // At most a little over one second of model time per call: a model that lags the clock
    // catches up over several ticks and the window stays responsive.
    while (field.modelTime <= limit && field.modelTime - start <= 1) {
        ++steps;
        if (!step(ex)) break;
    }
    return steps;
}

int advance(Experiment& ex, double clockSeconds) {
    ex.field.elapsedHours = clockSeconds / 3600;
    return advance(ex);
}

}  // namespace zarnia
