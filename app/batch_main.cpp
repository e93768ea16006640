// zarnia-batch: the program without its windows, for machines that have no display and none of
// the window libraries (the compute nodes of a cluster). It takes every option of zarnia; only
// the experiment with its windows is not here.
#include <cstdio>

#include "app/startup.h"
#include "console/memory.h"
#include "console/work_team.h"

using namespace zarnia;

int main(int argc, char** argv) {
    passiveWaitByDefault(argv);
    installNoMemoryHandler();
    CommandLine line = parseCommandLine(argc, argv);
    if (line.action == CommandLine::Action::Help)
        std::fputs("zarnia-batch is zarnia without its windows: it takes every form below but the "
                   "first.\n\n",
                   stdout);
    int exitCode = 0;
    if (runWithoutWindows(line, exitCode)) return exitCode;
    std::fprintf(stderr,
                 "zarnia-batch: the experiment with its windows is the program zarnia; this one "
                 "runs without windows (--batch SECONDS, --sweep, --export, --collect, --help)\n");
    return 2;
}
