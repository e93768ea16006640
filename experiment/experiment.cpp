#include "experiment/experiment.h"

#include <cstdio>

#include "console/clock.h"
#include "console/console.h"
#include "experiment/protocol.h"
#include "experiment/scenario.h"
#include "hull/hull_file.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"

namespace zarnia {

Experiment::Experiment(double seaLength, double seaWidth, double timeStep)
    : field(seaLength, seaWidth, timeStep) {
    // What a sea sub-step needs of the ship, and what it does to it after the sea is updated.
    SeaHooks& hooks = field.hooks;
    hooks.shipPosition = [this] { return Point{hull.position.x, hull.position.y, 0}; };
    hooks.shipStepBack = [this] {
        return hull.track.count() > 1 ? hull.track[-2] - hull.track[-1] : Point{};
    };
    hooks.hydrostatics = [this] { updateHydrostatics(hull, field); };
    hooks.motion = [this] { moveShip(hull, field, lastReport, altHeld); };
    hooks.protocol = [this] {
        recordStep(*this);
        if (afterStep) afterStep();
    };
}

Experiment::~Experiment() {
    // An experiment that did not end in order leaves its protocol as written so far, like a run
    // that was stopped at once.
    if (protocol.file) std::fclose(protocol.file);
}

void placeShip(Hull& hull) {
    hull.origin() = Point{};
    Tensor& axes = hull;
    axes = Tensor();
    setRotationY(axes, hull.trim);
    rotateZ(axes, -hull.course);
}

void heelImpulse(Hull& hull, double angle) {
    Tensor& axes = hull.axes();
    // The ship's own x axis, in sea axes, as the rotation vector.
    Point a = static_cast<const Matrix&>(axes) * Point{angle, 0, 0};
    rotate(axes, rotationAngles(a.x, a.y, a.z));
}

void resetShipState(Experiment& ex) {
    Field& field = ex.field;
    if (field.rows == 0) return;  // no sea yet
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
    placeShip(h);
    // With the step counter at 0 this is the initial pass, which fixes the reference values.
    updateHydrostatics(h, field);
}

void restartExperiment(Experiment& ex, bool full) {
    Field& field = ex.field;
    layGrid(field);
    if (full || isComputational(field.seaMode)) {
        if (protocolStamp(ex, true)) protocolWrite(ex.protocol, " ⇒ возобновление ⇒ 0\"[0]\n");
        field.modelTime = 0;
        field.elapsedHours = 0;
        field.stepCount = 0;
        field.startClock = now();
        // The motion's console report comes once a model second after the last one: with the
        // clock back at 0 the next one is due at 1 s, not after the former time.
        ex.lastReport = 0;
        resetShipState(ex);
    }
    resetTrains(field);
    showSeaOnConsole(field);
}

void restartWithNewHull(Experiment& ex) {
    // Another hull has its own displacement, waterplane and inertia, fixed by the initial pass
    // with the step counter at 0; in any sea the model clock starts again with the counter, so
    // that the protocol's stamps, its new record and the console's time all count from here.
    restartExperiment(ex, true);
    showShipState(ex, true);
}

void refreshConsole(Experiment& ex) {
    showShipState(ex, false);
}

void startExperiment(Experiment& ex, const std::string& hullArgument) {
    loadStartHull(ex.hull, hullArgument);
    openSea(ex);
    restartExperiment(ex, true);
    showShipState(ex, true);
    logSea(ex);
}

void endExperiment(Experiment& ex) {
    setInk(13);
    printAt(1, 24, "\n << успешное завершение >> ");
    finishProtocol(ex);
}

}  // namespace zarnia
