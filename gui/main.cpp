// Zarnia: the seakeeping of a ship in heavy seas, a computational experiment.
#include <cstdio>

#include "app/batch.h"
#include "app/rao.h"
#include "app/startup.h"
#include "app/sweep.h"
#include "console/memory.h"
#include "gui/interactive.h"
#include "window/platform.h"

using namespace zarnia;

int main(int argc, char** argv) {
    installNoMemoryHandler();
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
            return runBatch({line.batchSeconds, line.csvPath, line.hullPath, line.heelDegrees});
        case CommandLine::Action::Sweep: {
            SweepOptions sweep{line.courses, line.speeds, line.batchSeconds, line.jobs,
                               line.outDir, line.hullPath};
            if (line.plan) return planSweep(sweep);
            if (line.part) return runSweepPart(sweep);
            return runSweep(sweep);
        }
        case CommandLine::Action::Rao: {
            RaoOptions rao{line.wavelengths, line.batchSeconds, line.steepness, line.jobs,
                           line.outDir, line.hullPath};
            return line.part ? runRaoPart(rao) : runRao(rao);
        }
        case CommandLine::Action::Collect:
            return collectSweep(line.collectDir);
        case CommandLine::Action::Error:
            std::fprintf(stderr, "zarnia: %s\n%s", line.error.c_str(), usageText());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // The experiment with its windows needs a display; without one the batch run is the way.
    if (!platform::openDisplay()) {
        std::fprintf(stderr,
                     "zarnia: %s: the windows cannot open; run without them with --batch "
                     "SECONDS\n",
                     platform::lastError());
        return 2;
    }
    return runInteractive(line.hullPath);
}
