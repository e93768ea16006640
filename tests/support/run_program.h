// Runs the zarnia binary with arguments and collects its exit code and output.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // standard output, and standard error when merged
};

// args is a shell fragment appended to the program's path (quote file names yourself);
// "2>&1" is added unless mergeErrors is false.
inline ProgramRun runZarnia(const std::string& args, bool mergeErrors = true) {
    std::string command = std::string(ZARNIA_BINARY) + " " + args + (mergeErrors ? " 2>&1" : "");
    ProgramRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) run.output.append(chunk.data(), n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
