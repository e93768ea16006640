// Zarnia: the seakeeping of a ship in heavy seas, a computational experiment.
#include <cstdio>

#include "app/startup.h"
#include "console/memory.h"
#include "console/work_team.h"
#include "gui/interactive.h"
#include "window/platform.h"

using namespace zarnia;

int main(int argc, char** argv) {
    passiveWaitByDefault(argv);
    installNoMemoryHandler();
    CommandLine line = parseCommandLine(argc, argv);
    int exitCode = 0;
    if (runWithoutWindows(line, exitCode)) return exitCode;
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
