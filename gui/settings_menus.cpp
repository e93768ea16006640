#include "gui/settings_menus.h"

#include <cmath>
#include <string>

#include "console/alert.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "experiment/menu_limits.h"
#include "experiment/protocol.h"
#include "geometry/units.h"
#include "gui/hull_drawing.h"
#include "gui/hull_view.h"
#include "gui/sea_drawing.h"
#include "gui/sea_view.h"
#include "hull/hull_file.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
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

void hullMenu(HullView& view) {
    Experiment& ex = view.experiment;
    Hull& h = ex.hull;
    HullMenuValues values;
    openHullMenuValues(ex, values);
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
        items[12].text = DrawEdgesNames[(ex.display.drawMode & DrawEdges) ? 0 : 1];
        items[13].text = DrawModeNames[ex.display.drawMode & DrawModeMask];
        int result = menu.answer(start);
        start = result;
        if (result == 1) hydroModelMenu(ex, view);
        if (!applyHullMenu(ex, values, result)) return;
    }
}

// ---- The hydromechanics-model menu ----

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
