// Messages that stop the program, or only inform.
#pragma once

#include <stdexcept>

namespace zarnia {

// Exit code of a fatal alert: an error must not report success to a shell or a script.
constexpr int AlertExitCode = 1;

// Shows the printf-formatted message. A format beginning with "~" is information and returns
// (the "~" stays in the text); any other message is fatal and ends the program with code 1.
void alert(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A condition that ends the program, found where the program cannot be ended: the experiment's
// code throws it (fail) and the driver that runs the experiment (the program with its windows, the
// batch run, a sweep) catches it and ends the program with its text (fatal), as alert does.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal(const FatalError& error);

// Something in front of the console (the GUI's message box) that sees every alert first:
// text is the formatted message, fatal tells whether the program ends after it.
using AlertHook = void (*)(const char* text, bool fatal);
void setAlertHook(AlertHook hook);

}  // namespace zarnia
