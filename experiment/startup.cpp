/*
 * Draws the program's opening console screen and turns its arguments into a CommandLine. The
 * parser and the usage text print nothing: they hand back values, so acting on help, version or an
 * error is left to the caller. An error carries its message in the result instead of being thrown.
 */
#include "experiment/startup.h"

#include <cstring>

#include "console/console.h"

namespace zarnia {

const char* const ProgramTitle = "Штормовая мореходность корабля (вычислительный эксперимент)";

namespace {

const char* const Legend =
    " C  [м] - положение мгновенного центра величины (подводного объёма)\n"
    " mC (δ) - матрица ориентации корпуса (корабельные оси в морском базисе)\n"
    " vF [м] - корабельные координаты центра площади действующей ватерлинии\n"
    " vW (δ) - интегральная нормаль к действию гидростатических сил всплытия\n"
    " vD [м] - условный центр сосредоточения гидродинамических пар сил\n"
    " vS [H/ρ] - накопительный вектор сил от перепадов уровня моря\n"
    " vR [H·м/ρ] - поворотный момент от криво-наклонной ватерлинии\n"
    " mW [м4] - моменты инерции площади действующей ватерлинии\n"
    " mM [м5] - объёмные моменты инерции погруженного корпуса\n"
    " inMass  - исходные моменты инерции корпуса\n";

}  // namespace

void showTitleAndLegend() {
    setConsoleSize(ConsoleColumns, ConsoleLines, 0);
    setConsoleTitle(ProgramTitle);
    setInk(15);
    printAt(2, 1, "%s", ProgramTitle);
    setInk(11);
    // ZARNIA_VERSION has to be a string literal, since it is joined to its neighbours at compile
    // time.
    consolePrint("\n Zarnia " ZARNIA_VERSION
                 " — корабль на трохоидальном волнении: гидростатика, качка, управление");
    setInk(3);
    consolePrint("\n Корпус режется поверхностью волн на каждом шаге; движение в шести степенях свободы\n");
    setInk(10);
    // Ten lines, the first on row 26; lengthening the texts above or the legend must keep both on
    // the screen.
    printAt(1, 26, "%s", Legend);
}

const char* usageText() {
    return "usage: zarnia [hull.vsl]\n"
           "       zarnia --help | --version\n"
           "\n"
           "  hull.vsl    the hull's frames (default: Zarnia.vsl in the working directory)\n"
           "  --help      this text\n"
           "  --version   the program's version\n";
}

// Help and version do not stop the scan: the last of them wins, and a later bad argument still
// turns the result into an error. "--help --version" gives Version, "--help -x" gives Error. With
// no file named, no default is filled in here.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    auto fail = [&line](std::string why) {
        line.action = CommandLine::Action::Error;
        line.error = std::move(why);
        return line;
    };
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            line.action = CommandLine::Action::Help;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.action = CommandLine::Action::Version;
        } else if (std::strcmp(arg, "--") == 0) {
            // Everything after "--" is a file name, even when it begins with "-".
            for (++i; i < argc; ++i) {
                if (!line.hullPath.empty()) return fail(std::string("more than one hull file: ") + argv[i]);
                line.hullPath = argv[i];
            }
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return fail(std::string("unknown option ") + arg);
        } else if (!line.hullPath.empty()) {
            return fail(std::string("more than one hull file: ") + arg);
        } else {
            line.hullPath = arg;
        }
    }
    return line;
}

}  // namespace zarnia
