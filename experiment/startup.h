// The console's start-up screen and the program's command line.
#pragma once

#include <string>

namespace zarnia {

// The program's title, shown in the terminal's title bar and on the first console line.
extern const char* const ProgramTitle;

// Sizes the console to 92 × 40, sets its title and prints the title (column 2, line 1), the two
// banner lines and the legend of the ship's state vectors (from line 26).
void showTitleAndLegend();

// What the command line asks for.
struct CommandLine {
    enum class Action { Run, Help, Version, Error } action = Action::Run;
    std::string hullPath;  // optional hull file
    std::string error;     // one line, for Action::Error
};

CommandLine parseCommandLine(int argc, const char* const* argv);
// The usage text printed by --help and after a command-line error.
const char* usageText();

}  // namespace zarnia
