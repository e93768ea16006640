#include "console/alert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace zarnia {

namespace {
AlertHook alertHook = nullptr;
}

void setAlertHook(AlertHook hook) { alertHook = hook; }

void alert(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);

    bool fatal = format[0] != '~';
    if (alertHook) alertHook(text.c_str(), fatal);
    openConsole();
    consolePrint("\n%s\n", text.c_str());
    if (fatal) std::exit(AlertExitCode);
}

}  // namespace zarnia
