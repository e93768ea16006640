// The console's start-up screen and the program's command line.
#pragma once

#include <string>

#include "app/sweep.h"
#include "experiment/protocol.h"
#include "experiment/step.h"

namespace zarnia {

// Sizes the console to 92 × 40, sets its title and prints the title (column 2, line 1), the two
// banner lines and the legend of the ship's state vectors (from line 26).
void showTitleAndLegend();

// What the command line asks for.
struct CommandLine {
    enum class Action { Run, Help, Version, Export, Batch, Sweep, Collect, Rao, Error } action =
        Action::Run;
    std::string hullPath;     // optional hull file
    int exportChoice = 0;     // for Action::Export: ExportObj … ExportDc3Plating
    double batchSeconds = 0;  // for Action::Batch: model time to run, s
    std::string csvPath;      // for Action::Batch: the table of every sub-step, or empty
    double heelDegrees = 0;   // for Action::Batch: the heel the ship starts from (starboard +)
    RunStart start;           // with --batch (a batch run, a sweep): warm-up, start at speed
    // For Action::Sweep: the ranges, runs at a time, output folder (the hull and the model time
    // are hullPath and batchSeconds), and whether to print the plan or make runs for one.
    SweepRange courses, speeds;
    int jobs = 0;
    std::string outDir;
    bool plan = false, part = false;
    std::string collectDir;   // for Action::Collect
    // For Action::Rao: the wavelengths in ship lengths and the waves' steepness H/λ (the hull,
    // the model time, the runs at a time and the output folder as for a sweep).
    SweepRange wavelengths;
    double steepness = 1.0 / 60;
    std::string error;        // one line, for Action::Error
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// A hull named on the command line must be there: the interactive fallback to the default hull
// would run or export another ship than the one asked for. Says why on the error stream when the
// file (".vsl" added to a name without it) does not open.
bool namedHullOpens(const std::string& hullPath);
// The usage text printed by --help and after a command-line error.
const char* usageText();

// `zarnia --export FORMAT [hull.vsl]`: reads the hull (Zarnia.vsl when none is named, written from
// the sample hull when absent), writes the export file beside it and prints its path; the OBJ
// form also puts the material library beside the OBJ file when none is there. Errors go to the
// error stream. Returns the exit code: 0, or 1 when the hull cannot be read or a file cannot be
// written.
int exportFromCommandLine(const CommandLine& line);

// Does what the command line asks for when it needs no window: help, version, export, batch run,
// sweep, plan, part, collection, or the error with the usage. True with its exit code in exitCode;
// false for the experiment with its windows (Action::Run), which only the windowed program runs.
// Both programs, zarnia and zarnia-batch, dispatch through here, so they take the same options.
bool runWithoutWindows(const CommandLine& line, int& exitCode);

}  // namespace zarnia
