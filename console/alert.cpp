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
    // A message that ends the program goes on lines of its own below everything on the console,
    // whole, not over the panel where the cursor happens to stand.
    if (fatal) {
        int row = consoleHeight();
        while (row > 1 && consoleLine(row).empty()) --row;
        moveTo(1, row + 1);
        setColor(NormalAttribute);
        // Off a terminal the plain stream may stand inside a line: the message starts a new one.
        consolePrint(consoleIsTerminal() ? "%s\n" : "\n%s\n", text.c_str());
    } else {
        consolePrint("\n%s\n", text.c_str());
    }
    if (fatal) std::exit(AlertExitCode);
}

void fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    throw FatalError(text);
}

void fatal(const FatalError& error) {
    alert("%s", error.what());
    std::exit(AlertExitCode);  // a hook may have returned
}

}  // namespace zarnia
