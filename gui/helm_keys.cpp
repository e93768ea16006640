#include "gui/helm_keys.h"

#include <cstdio>
#include <string>

#include "console/alert.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "experiment/protocol.h"
#include "gui/hull_drawing.h"
#include "gui/hull_view.h"
#include "gui/sea_drawing.h"
#include "gui/sea_view.h"
#include "gui/settings_menus.h"
#include "hull/export.h"
#include "hull/hull_file.h"
#include "window/events.h"
#include "window/platform.h"
#include "window/question_box.h"
#include "window/text_menu.h"

namespace zarnia {

namespace {

// Orders of the helm and the engine.
constexpr double CompassPoint = 0.19634954084936207;  // π/16, one point of the compass, rad
constexpr double TwoKnots = 1.0290257663203328;       // m/s
constexpr double HalfRudder = 0.05235987755982988;    // turn rate, rad/s (3°/s)
constexpr double FullRudder = 0.10471975511965977;    // turn rate, rad/s (6°/s)
constexpr double HeelImpulse = 0.5235987755982988;    // π/6, rad (30°)

// Bits of the sea mode: the sea model (0–1).

// The help screens: the keys of both windows, each pair a key and what it does; "§ " opens a
// group whose title follows.
// clang-format off
constexpr const char* HelpKeys[] = {
    "§ ",                   "« Управление ходом корабля »",
    "<8/2>",                " ± два узла вперёд/обратно",
    "<7/9>",                " ± румб влево/право полборта",
    "<4/6>",                " ± румб влево/вправо на борт",
    "<1/3>",                " ± крен 30° на левый/правый",
    "<5/Alt>",              " руль прямо/так держать",
    "<0>    ",              "   стоп машина",
    "§ ",                   "« Настройки моделирования »",
    "<Tab/Space>",          "   закраски/контуры",
    "<Ctrl/+Shift> ",       "задержка или стоп",
    "<стрелки•leftMouse>",  "ориентация",
    "<+Shift•rightMouse>",  "  смещение",
    "<+Ctrl•(roll)>",       " дальность, наклон",
    "<Del>+<Shift> ",       " исходный обзор",
    "<BkSp> ",              " остановка волнения",
    nullptr,
};
constexpr const char* SeaFunctionKeys[] = {
    "F1 -", " краткая справка",
    "F4  ", "настройка волнового режима",
    "F8  ", "штормовая гидромеханика",
    nullptr,
};
constexpr const char* HullFunctionKeys[] = {
    "F1 ", "- краткая справка",
    "F2 ", "запись модели в CAD-формате",
    "F3 ", "выбор и чтение иного корпуса",
    "F4 ", "параметры корпуса/картинки",
    "F8 ", "гидромеханика штормования",
    nullptr,
};
// The titles: the first line, the text after it on the same line, then further lines.
constexpr const char* SeaTitle[] = {
    "Sea", ":",
    "Вычислительный эксперимент",
    "штормового маневрирования",
    "корабля в открытом море",
    nullptr,
};
constexpr const char* HullTitle[] = {
    "Ship", "  Целевое проектирование,  ",
    "   теория и штормовая",
    "    мореходность корабля",
    nullptr,
};
// clang-format on

// Width of the export menu's choices, characters.
constexpr std::uint8_t ExportChoiceWidth = 47;

bool shiftHeld(Window& window) {
    return (modifiers(&window) & ShiftKeys) != 0;
}

// F2: the format chosen in a menu over the hull window, then the file beside the hull file.
void exportMenu(HullView& view) {
    MenuItem items[5] = {
        {0, 0, 0, 0, ExportMenuTitle},
        {2, 0, ExportChoiceWidth, 0, ExportMenuItems[0]},
        {1, 0, ExportChoiceWidth, 0, ExportMenuItems[1]},
        {1, 0, ExportChoiceWidth, 0, ExportMenuItems[2]},
        {1, 0, ExportChoiceWidth, 0, ExportMenuItems[3]},
    };
    // The menu leaves the window before the export runs.
    int choice;
    {
        TextMenu menu(items, 5, &view, 6, 5);
        choice = menu.answer(1);
    }
    // Escape (27) or a closed window (0) writes nothing.
    if (!exportExtension(choice)) return;
    Hull& hull = view.experiment.hull;
    // The user chose to write: a file that cannot be written is said, and the experiment goes on;
    // what was written, and where, goes on the console's line of notes.
    std::string why;
    std::string written = exportHullFiles(hull, choice, consoleWidth() - 2, &why);
    if (written.empty()) {
        const std::string path = exportFilePath(hull.hullPath, choice);
        std::fprintf(stderr, "zarnia: cannot write %s: %s\n", path.c_str(), why.c_str());
        alert("~ Модель корпуса не записана: %s: %s", path.c_str(), why.c_str());
        return;
    }
    setInk(10);
    printField(2, 9, 0, "%s", written.c_str());
    setColor(7);
    flushConsole();
}

// F3: another hull through the file dialog, the experiment restarted with it.
void readAnotherHull(HullView& view) {
    Experiment& ex = view.experiment;
    if (!changeHull(ex, "*.vsl", 0))
        alert("Ошибка повторного чтения корпуса %s", ex.hull.hullPath.c_str());
    view.aimAtHull();
}

}  // namespace

bool seaKeys(SeaView& view, int code) {
    Experiment& ex = view.experiment;
    Field& field = ex.field;
    switch (code) {
        case KeyF1:
            helpBox(&view, SeaTitle, SeaFunctionKeys, HelpKeys, -1, -1);
            break;
        case KeyF4:
            seaMenu(view);
            break;
        case KeyF8:
            hydroModelMenu(ex, view);
            break;
        case KeyEscape:
            if (confirmEnd("Завершение эксперимента", " Vorlen :: Sea", &view)) view.close();
            return true;
        case KeyDelete:
            if (shiftHeld(view)) {
                field.seaMode &= static_cast<std::uint8_t>(~SeaPictureBits);
                restartExperiment(ex, false);
            }
            view.aimAtSea();
            break;
        case KeyTab:
            field.seaMode = stepColouring(field.seaMode, shiftHeld(view) ? -1 : 1);
            break;
        case ' ':
            field.seaMode = stepWater(field.seaMode, shiftHeld(view) ? -1 : 1);
            break;
        default:
            return view.View::keyboard(code);
    }
    view.draw();
    return true;
}

bool hullKeys(HullView& view, int code) {
    Experiment& ex = view.experiment;
    Hull& hull = ex.hull;
    switch (code) {
        case KeyEnter:
        case ' ':
            ex.display.drawMode ^= DrawEdges;
            break;
        case KeyF1:
            helpBox(&view, HullTitle, HullFunctionKeys, HelpKeys, 1, 1);
            break;
        case KeyF2:
            exportMenu(view);
            break;
        case KeyF3:
            readAnotherHull(view);
            break;
        case KeyF4:
            hullMenu(view);
            break;
        case KeyF8:
            hydroModelMenu(ex, view);
            break;
        case KeyEscape:
            if (confirmEnd("Завершение вычислений", " Zarnia :: Ship", &view)) view.close();
            return true;
        case KeyDelete:
            if (shiftHeld(view)) {
                ex.display.drawMode = 3;
                placeShip(hull);
            }
            view.aimAtHull();
            break;
        case KeyTab:
            // The pictures in reverse order, with or without Shift; the edges bit stays.
            ex.display.drawMode = previousPicture(ex.display.drawMode);
            break;
        default:
            return view.View::keyboard(code);
    }
    view.draw();
    return true;
}

bool helmKeys(Experiment& ex, int code) {
    updateAltHeld(ex);
    Hull& hull = ex.hull;
    // A new course turns at the given rate, reduced to −π … π.
    auto steer = [&hull](double rate, double change) {
        hull.turnRate = rate;
        hull.course += change;
        wrapAngle(hull.course);
    };
    // A heel impulse: the ship turned by angle about its own x axis.
    auto heel = [&hull](double angle) { heelImpulse(hull, angle); };
    // The digits and what Shift gives on them in the US layout act alike.
    switch (code) {
        case KeyBackspace:
            toggleWaves(ex);
            break;
        case '1':
        case '!':
            heel(HeelImpulse);
            break;
        case '3':
        case '#':
            heel(-HeelImpulse);
            break;
        case '8':
        case '*':
            hull.orderedSpeed += TwoKnots;
            break;
        case '2':
        case '@':
            hull.orderedSpeed -= TwoKnots;
            break;
        case '0':
        case ')':
            hull.orderedSpeed = 0;
            break;
        case '7':
        case '&':
            steer(HalfRudder, -CompassPoint);
            break;
        case '4':
        case '$':
            steer(FullRudder, -CompassPoint);
            break;
        case '9':
        case '(':
            steer(HalfRudder, CompassPoint);
            break;
        case '6':
        case '^':
            steer(FullRudder, CompassPoint);
            break;
        case '5':
        case '%':
            // Steady as she goes: the present heading (the yaw is the course with its sign
            // turned) becomes the course.
            hull.course = -hull.attitudes[-1].z;
            wrapAngle(hull.course);
            break;
        default:
            break;
    }
    return true;
}

void updateAltHeld(Experiment& ex) {
    ex.altHeld = (liveModifiers() & (LeftAlt | RightAlt)) != 0;
}

bool confirmEnd(const char* text, const char* caption, Window* owner) {
    // Asked in the window with the program's own glyphs (the system's box draws with the
    // display's core fonts, which often lack Cyrillic); the system's box only without one.
    if (owner && owner->window) return askInWindow(*owner, caption, text);
    return platform::questionBox(caption, text) == platform::Answer::Ok;
}

}  // namespace zarnia
