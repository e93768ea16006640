#include "experiment/menu_rules.h"

#include <cmath>
#include <string>

#include "console/alert.h"
#include "experiment/experiment.h"
#include "experiment/pictures.h"
#include "experiment/protocol.h"
#include "geometry/units.h"
#include "hull/hull_file.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"

namespace zarnia {

namespace {

// The shortest kinematic sample the hull menu takes, minutes.
constexpr double ShortestSampleMinutes = 0.5;

// Results of TextMenu::answer that end a menu: Escape, and a closed window (the first line of
// every menu here is a title, so 0 is never a chosen line).
constexpr int Cancelled = 27;
constexpr int WindowClosed = 0;
bool ends(int result) {
    return result == Cancelled || result == WindowClosed || result < 0;
}

}  // namespace

// ---- The sea menu ----

void loadSeaMenuValues(const Field& field, SeaMenuValues& values) {
    for (int k = 0; k < 3; ++k) {
        const WaveTrain& t = field.trains[k];
        SeaMenuTrain& v = values.trains[k];
        v.steepness = v.shown = SteepnessPerHeight * t.height / t.length;
        // The train's x axis points against the travel: A = π − its azimuth, in 0…360°.
        const Point& axis = t.axes().x;
        v.direction = (Pi - std::atan2(axis.y, axis.x)) * 180 / Pi;
        v.length = t.length;
        v.height = t.height;
    }
}

std::uint8_t seaModeAfter(std::uint8_t seaMode, int result, bool shift) {
    int step = shift ? -1 : 1;
    switch (result) {
        case 1: {
            int model = (seaModelOf(seaMode) + 1) % 4 % 3;
            return static_cast<std::uint8_t>((seaMode & ~SeaModelMask) | model);
        }
        case 2:
            return seaMode ^ LagrangianFlag;
        case 3:
            return stepColouring(seaMode, step);
        case 4:
            return stepWater(seaMode, step);
        default:
            return seaMode;
    }
}

bool applySeaMenu(Experiment& ex, SeaMenuValues& values, int result, bool shift) {
    Field& field = ex.field;
    field.seaMode = seaModeAfter(field.seaMode, result, shift);
    for (int k = 0; k < 3; ++k) {
        WaveTrain& t = field.trains[k];
        SeaMenuTrain& v = values.trains[k];
        // An edited steepness sets the height; an edited length keeps it (α follows).
        if (v.steepness != v.shown) t.height = v.steepness * t.length * HeightPerSteepness;
        // A trochoid is no higher than 3/(8π) of its length (α = 1).
        double highest = HeightPerSteepness * t.length;
        if (t.height > highest) {
            v.steepness = 1;
            t.height = highest;
        }
        // A length the train cannot have (zero or negative) would leave it inconsistent with its
        // grid: the train keeps the length and height it had.
        if (!setupTrain(t, t.length, SteepnessPerHeight * t.height / t.length, v.direction,
                        field.timeStep, field.length, field.width)) {
            t.length = v.length;
            t.height = v.height;
        }
    }
    if (field.seaModel() != 1) restartExperiment(ex, false);
    prepareDamping(ex.hull, field.subStep);
    if (!ends(result)) return true;
    logSea(ex);
    return false;
}

// ---- The hull menu ----

void openHullMenuValues(const Experiment& ex, HullMenuValues& values) {
    const Hull& hull = ex.hull;
    values.draught = hull.draught;
    values.metacentricHeight = hull.metacentricHeight;
    values.minutes = ex.display.sampleLength / 60;
    values.linearDamping = hull.linearDamping;
    values.angularDamping = hull.angularDamping;
}

std::uint8_t drawModeAfter(std::uint8_t drawMode, int result) {
    if (result == 12) return drawMode ^ DrawEdges;
    if (result == 13) return previousPicture(drawMode);
    return drawMode;
}

bool applyHullMenu(Experiment& ex, HullMenuValues& values, int result) {
    Hull& h = ex.hull;
    Field& field = ex.field;
    ex.display.drawMode = drawModeAfter(ex.display.drawMode, result);

    // A greater h lowers the centre of gravity by as much; the inertia follows it.
    if (h.metacentricHeight != values.metacentricHeight) {
        moveGravityCentre(h, values.metacentricHeight);
        values.metacentricHeight = h.metacentricHeight;
        logHydrostatics(ex);
    }

    // Another draught: the hull is read again and the experiment starts anew from its initial
    // hydrostatic pass, the model clock with the step counter (the protocol begins a new record).
    if (values.draught != h.draught) {
        std::string path = h.hullPath;
        if (!changeHull(ex, path, values.draught))
            fail("Ошибка повторного чтения корпуса %s", path.c_str());
        // A draught of 0 keeps the file's own: the menu shows what was read, so that the next
        // return does not read the hull again.
        values.draught = h.draught;
    }

    if (h.linearDamping != values.linearDamping || h.angularDamping != values.angularDamping) {
        values.linearDamping = h.linearDamping;
        values.angularDamping = h.angularDamping;
        logDamping(ex);
    }
    prepareDamping(h, field.subStep);

    // Written so that a value that is not a number also gives the shortest sample.
    double minutes =
        values.minutes >= ShortestSampleMinutes ? values.minutes : ShortestSampleMinutes;
    ex.display.sampleLength = 60 * minutes;
    values.minutes = ex.display.sampleLength / 60;
    return !ends(result);
}

// ---- The hydromechanics-model menu ----

bool chooseHydroModel(Experiment& ex, int result) {
    if (result < 1 || result > HydroModelCount) return false;
    auto model = static_cast<std::uint8_t>(result - 1);
    if (model == ex.hull.hydroModel) return false;
    ex.hull.hydroModel = model;
    logHydroModel(ex);
    return true;
}

// ---- The waves stopped and resumed ----

void toggleWaves(Experiment& ex) {
    Field& field = ex.field;
    std::uint8_t model = field.seaMode & SeaModelMask;
    field.seaMode = static_cast<std::uint8_t>((field.seaMode & ~SeaModelMask) | ex.savedSeaModel);
    ex.savedSeaModel = model;
    if (protocolStamp(ex, true)) {
        if (ex.savedSeaModel != 0) {
            protocolPrint(ex.protocol, "  ⇒ исключение морского волнения [%d]",
                          ex.savedSeaModel);
        } else if (field.seaModel() != 0) {
            protocolPrint(ex.protocol, "  ⇒ возобновление: «%s»", SeaModelTexts[field.seaModel()]);
        }
    }
    restartExperiment(ex, false);
}

}  // namespace zarnia
