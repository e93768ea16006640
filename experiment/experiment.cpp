#include "experiment/experiment.h"

#include <cstdio>

#include "console/alert.h"
#include "console/clock.h"
#include "console/console.h"
#include "experiment/protocol.h"
#include "experiment/scenario.h"
#include "experiment/step.h"
#include "hull/hull_file.h"

namespace zarnia {

Experiment::Experiment(double seaLength, double seaWidth, double timeStep)
    : field(seaLength, seaWidth, timeStep) {}

Experiment::~Experiment() {
    // An experiment that did not end in order leaves its protocol as written so far, like a run
    // that was stopped at once.
    if (protocol.file) std::fclose(protocol.file);
}

void placeShip(Hull& hull) {
    hull.position.z = 0;
    Tensor& axes = hull.axes;
    axes = Tensor();
    setRotationY(axes, hull.trim);
    rotateZ(axes, -hull.course);
}

void heelImpulse(Hull& hull, double angle) {
    Tensor& axes = hull.axes;
    // The ship's own x axis, in sea axes, as the rotation vector.
    Point a = static_cast<const Matrix&>(axes) * Point{angle, 0, 0};
    rotate(axes, rotationAngles(a.x, a.y, a.z));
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
        if (!startShip(ex)) fail("Ошибка инициализации\n\t(нет ватерлинии на шаге %d)", 0);
    }
    resetTrains(field);
    showSeaOnConsole(field);
}

void restartWithNewHull(Experiment& ex) {
    // Another hull has its own displacement, waterplane and inertia, fixed by the ship's start;
    // in any sea the model clock starts again with the counter, so that the protocol's stamps,
    // its new record and the console's time all count from here.
    restartExperiment(ex, true);
    showShipState(ex, true);
}

bool readHullOrSay(Hull& hull, const std::string& name, double draughtOverride,
                   std::string* why) {
    std::string reason;
    if (readHull(hull, name, draughtOverride, &reason)) return true;
    setColor(78);
    printAt(2, 7, "  >>> отмена или ошибка в цифровой модели: %s", hull.hullPath.c_str());
    if (!reason.empty()) printAt(2, 8, "  >>> %s", reason.c_str());
    setColor(7);
    if (why) *why = reason;
    return false;
}

void loadStartHull(Hull& hull, const std::string& argument) {
    std::string name = argument.empty() ? DefaultHullFile : argument;
    if (!readHullOrSay(hull, name, 0))
        fail("Ошибка считывания корпуса %s -> %s", name.c_str(), hull.hullPath.c_str());
}

bool changeHull(Experiment& ex, const std::string& name, double draught) {
    if (!readHullOrSay(ex.hull, name, draught)) return false;
    restartWithNewHull(ex);
    return true;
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
