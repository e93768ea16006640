// Runs the zarnia binary with arguments and collects its exit code and output.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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

// The lines of a program's output (or of a file read whole).
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// The numbers of one line of a CSV table.
inline std::vector<double> numbersOf(const std::string& csvLine) {
    std::vector<double> numbers;
    std::stringstream s(csvLine);
    for (std::string field; std::getline(s, field, ',');) numbers.push_back(std::stod(field));
    return numbers;
}
