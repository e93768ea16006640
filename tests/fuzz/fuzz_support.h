// Shared pieces of the fuzz targets: a console that prints nowhere, and fatal alerts that return
// to the target instead of ending the process (a refused input is an answer, not a finding).
#pragma once

#include <cstdio>

#include "console/alert.h"
#include "console/console.h"
#include "console/memory.h"

namespace fuzzsupport {

struct FatalAlert {};

inline void throwOnFatal(const char*, bool fatal) {
    if (fatal) throw FatalAlert{};
}

// Once per process: the console into a scratch file, the alert hook, the new-handler.
inline void quietProcess() {
    static std::FILE* sink = std::tmpfile();
    zarnia::openConsole(sink ? sink : stdout, false);
    zarnia::setAlertHook(throwOnFatal);
    zarnia::installNoMemoryHandler();
}

}  // namespace fuzzsupport
