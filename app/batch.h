// The experiment without windows: `zarnia --batch SECONDS [--csv FILE] [hull.vsl]` runs SECONDS of
// model time with exactly the sub-steps of the interactive run, as fast as the machine allows,
// and ends in order with the protocol's summary.
#pragma once

#include <cstdio>
#include <string>

#include "experiment/experiment.h"
#include "experiment/step.h"

namespace zarnia {

// Exit code of a run ended by Ctrl+C (SIGINT), SIGTERM or SIGHUP.
constexpr int InterruptedExitCode = 3;

struct BatchOptions {
    double seconds = 0;    // model time to run, s
    std::string csvPath;   // the table of every sub-step, or empty for none
    std::string hullPath;  // the hull file, or empty for Zarnia.vsl
    double heelDegrees = 0;  // the heel the ship starts from, degrees, starboard positive
    RunStart start;          // the warm-up left out of the summary, a start at speed
};

// The table's header line and one line of the sub-step just taken (after the motion step);
// false when the write failed (errno tells why).
const char* csvHeader();
bool writeCsvLine(std::FILE* file, const Experiment& ex);

// The whole run: console, hull, sea and scenario, the sub-steps up to the model time asked for,
// the end line and the protocol's summary. Returns the exit code: 0, 1 when the hull named cannot
// be opened or the protocol or the table cannot be written (the run ends at the first failed
// write), 3 when interrupted.
int runBatch(const BatchOptions& options);

}  // namespace zarnia
