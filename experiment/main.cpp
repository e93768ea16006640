// Zarnia: the seakeeping of a ship in heavy seas, a computational experiment.
#include <cstdio>

#include "console/console.h"
#include "experiment/batch.h"
#include "experiment/startup.h"
#include "hull/hull.h"
#include "hull/hull_file.h"

using namespace zarnia;

int main(int argc, char** argv) {
    CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(usageText(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("zarnia %s\n", ZARNIA_VERSION);
            return 0;
        case CommandLine::Action::Export:
            return exportFromCommandLine(line);
        case CommandLine::Action::Batch:
            return runBatch({line.batchSeconds, line.csvPath, line.hullPath});
        case CommandLine::Action::Error:
            std::fprintf(stderr, "zarnia: %s\n%s", line.error.c_str(), usageText());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    openConsole();
    showTitleAndLegend();
    Hull hull;
    loadStartHull(hull, line.hullPath);
    return 0;
}
