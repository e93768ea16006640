#include "experiment/settings_menus.h"

#include <cmath>
#include <string>

#include "console/alert.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "experiment/menu_limits.h"
#include "experiment/protocol.h"
#include "geometry/units.h"
#include "hull/hull_drawing.h"
#include "hull/hull_file.h"
#include "hull/hull_view.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/sea_drawing.h"
#include "sea/sea_view.h"
#include "window/events.h"
#include "window/text_menu.h"

namespace zarnia {

namespace {

// The sea model line of the sea menu; the fourth model has no line of its own.
const char* const SeaModelLines[4] = {
    "Чистое штилевое и безветренное море ",
    "Математическая модель штормовых волн",
    "Трохоидальный вычислительный процесс",
    "",
};
// The Lagrangian flag clear and set.
const char* const LagrangianLines[2] = {
    "Поверхностные волны в полных потоках",
    "Высокие волны с дрейфовыми течениями",
};

// The shortest kinematic sample the hull menu takes, minutes.
constexpr double ShortestSampleMinutes = 0.5;

// Results of TextMenu::answer that end a menu: Escape, and a closed window (the first line of
// every menu here is a title, so 0 is never a chosen line).
constexpr int Cancelled = 27;
constexpr int WindowClosed = 0;
bool ends(int result) {
    return result == Cancelled || result == WindowClosed || result < 0;
}

// Whether a number typed into a menu field is taken (refusal empty); a refused one is named on
// the console's line of refusals, as the scenario's refused lines are.
bool takeMenuNumber(const std::string& refusal) {
    if (refusal.empty()) return true;
    setColor(78);
    printAt(2, RefusalRow, "%s", refusal.c_str());
    // The rest of the row, in the normal colours, loses what a longer message left there.
    setColor(7);
    printField(consoleCursorColumn(), consoleCursorRow(), 0, "%s", "");
    flushConsole();
    return false;
}

const char* hydroModelText(int model) {
    return model >= 0 && model < HydroModelCount ? HydroModelNames[model] : "";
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

void seaMenu(SeaView& view) {
    Experiment& ex = view.experiment;
    Field& field = ex.field;
    SeaMenuValues values;
    WaveTrain* t = field.trains;
    SeaMenuTrain* v = values.trains;
    MenuItem items[] = {
        {1, 0, 0, 0, "Вычислительный эксперимент", nullptr},
        {2, 0, 35, 0, "", nullptr},
        {1, 0, 34, 0, "", nullptr},
        {1, 0, 34, 0, "", nullptr},
        {1, 0, 34, 0, "", nullptr},
        {1, 0, 0, 0, "Цуги:   длина  высота    направление", nullptr},
        {1, 0, 4, 0, " Ветер:%4.0lf", &t[WindWave].length},
        {0, 0, 4, 0, " м  %4.2lf", &v[WindWave].steepness},
        {0, 0, 4, 0, "\\%-4.1lf", &t[WindWave].height},
        {0, 0, 4, 0, "м  %4.0lf", &v[WindWave].direction},
        {0, 0, 0, 0, " град°", nullptr},
        {1, 0, 4, 0, " Зыбь: %4.0lf", &t[Swell].length},
        {0, 0, 4, 0, " м  %4.2lf", &v[Swell].steepness},
        {0, 0, 4, 0, "\\%-4.1lf", &t[Swell].height},
        {0, 0, 4, 0, "м  %4.0lf", &v[Swell].direction},
        {0, 0, 0, 0, " град°", nullptr},
        {1, 0, 4, 0, " Вал:  %4.0lf", &t[Surge].length},
        {0, 0, 4, 0, " м  %4.2lf", &v[Surge].steepness},
        {0, 0, 4, 0, "\\%-4.1lf", &t[Surge].height},
        {0, 0, 4, 0, "м  %4.0lf", &v[Surge].direction},
        {0, 0, 0, 0, " град°", nullptr},
        {1, 0, 8, 0, "Расстояние от корабля: %5.0lf", &view.distance},
        {0, 0, 0, 0, " м", nullptr},
    };
    TextMenu menu(items, static_cast<int>(std::size(items)), &view, -2, -1);
    menu.accept = [&field](int index, double value, const char* typed) {
        return takeMenuNumber(seaMenuRefusal(field, index, value, typed));
    };
    int start = -1;
    for (;;) {
        std::uint8_t mode = field.seaMode;
        items[1].text = SeaModelLines[seaModelOf(mode)];
        items[2].text = LagrangianLines[isLagrangian(mode) ? 1 : 0];
        items[3].text = ColouringNames[colouringOf(mode)];
        items[4].text = WaterNames[waterOf(mode)];
        loadSeaMenuValues(field, values);
        int result = menu.answer(start);
        start = result;
        bool shift = (modifiers(&view) & ShiftKeys) != 0;
        if (!applySeaMenu(ex, values, result, shift)) return;
    }
}

// ---- The hull menu ----

void openHullMenuValues(Hull& hull, HullMenuValues& values) {
    values.draught = hull.draught;
    values.metacentricHeight = hull.metacentricHeight;
    values.minutes = hull.sampleLength / 60;
    hull.linearDampingCopy = hull.linearDamping;
    hull.angularDampingCopy = hull.angularDamping;
}

std::uint8_t drawModeAfter(std::uint8_t drawMode, int result) {
    if (result == 12) return drawMode ^ DrawEdges;
    if (result == 13) return previousPicture(drawMode);
    return drawMode;
}

bool applyHullMenu(Experiment& ex, HullMenuValues& values, int result) {
    Hull& h = ex.hull;
    Field& field = ex.field;
    h.drawMode = drawModeAfter(h.drawMode, result);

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
        if (!readHull(h, path, values.draught))
            alert("Ошибка повторного чтения корпуса %s", path.c_str());
        restartWithNewHull(ex);
        // A draught of 0 keeps the file's own: the menu shows what was read, so that the next
        // return does not read the hull again.
        values.draught = h.draught;
    }

    if (h.linearDamping != h.linearDampingCopy || h.angularDamping != h.angularDampingCopy) {
        h.linearDampingCopy = h.linearDamping;
        h.angularDampingCopy = h.angularDamping;
        logDamping(ex);
    }
    prepareDamping(h, field.subStep);

    // Written so that a value that is not a number also gives the shortest sample.
    double minutes =
        values.minutes >= ShortestSampleMinutes ? values.minutes : ShortestSampleMinutes;
    h.sampleLength = 60 * minutes;
    values.minutes = h.sampleLength / 60;
    return !ends(result);
}

void hullMenu(HullView& view) {
    Experiment& ex = view.experiment;
    Hull& h = ex.hull;
    HullMenuValues values;
    openHullMenuValues(h, values);
    MenuItem items[] = {
        {1, 0, 0, 0, "   Гидростатика и динамика корпуса", nullptr},
        {2, 0, 34, 0, "", nullptr},
        {1, 0, 5, 0, "Начальная метацентрическая высота:  h=%-4.1lf", &h.metacentricHeight},
        {0, 0, 0, 0, " м", nullptr},
        {1, 0, 4, 0, "Факторы демпфирования: x=%-4.2lf", &h.linearDamping.x},
        {0, 0, 4, 0, "  y=%-4.2lf", &h.linearDamping.y},
        {0, 0, 4, 0, "  z=%-4.2lf", &h.linearDamping.z},
        {1, 0, 4, 0, "  бортовая: %-4.2lf", &h.angularDamping.x},
        {0, 0, 4, 0, " килевая: %-4.2lf", &h.angularDamping.y},
        {0, 0, 4, 0, " рыскание: %-4.2lf", &h.angularDamping.z},
        {1, 0, 6, 0, "Практическая осадка:    %6.2lf", &values.draught},
        {0, 0, 0, 0, " м", nullptr},
        {1, 0, 34, 0, "", nullptr},
        {1, 0, 34, 0, "", nullptr},
        {1, 0, 5, 0, "Протяжённость кинематической выборки %-5.4lg", &values.minutes},
        {0, 0, 0, 0, "мин", nullptr},
    };
    TextMenu menu(items, static_cast<int>(std::size(items)), &view, 1, 1);
    menu.accept = [&h](int index, double value, const char* typed) {
        return takeMenuNumber(menuRefusal(hullMenuNumber(h, index), value, typed));
    };
    int start = -1;
    for (;;) {
        items[1].text = hydroModelText(h.hydroModel);
        items[12].text = DrawEdgesNames[(h.drawMode & DrawEdges) ? 0 : 1];
        items[13].text = DrawModeNames[h.drawMode & DrawModeMask];
        int result = menu.answer(start);
        start = result;
        if (result == 1) hydroModelMenu(ex, view);
        if (!applyHullMenu(ex, values, result)) return;
    }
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

void hydroModelMenu(Experiment& ex, Window& window) {
    MenuItem items[1 + HydroModelCount] = {
        {1, 0, 0, 0, "  Выбор модели гидромеханики корабля", nullptr},
    };
    for (int k = 0; k < HydroModelCount; ++k)
        items[1 + k] = {
            static_cast<std::uint8_t>(k == 0 ? 2 : 1), 0, 45, 0, HydroModelNames[k], nullptr};
    TextMenu menu(items, 1 + HydroModelCount, &window, 47, 1);
    chooseHydroModel(ex, menu.answer(ex.hull.hydroModel + 1));
}

}  // namespace zarnia
