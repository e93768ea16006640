// What the scenario targets share: the hull the lines act on, written to a file of its own (a
// draught change reads the hull file again), and an input read as the lines of a scenario file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "hull/hull_file.h"

namespace fuzzsupport {

// At most this many lines of an input are read: enough for every keyword several times over.
constexpr int MostLines = 64;

inline std::string& hullPath() {
    static std::string path;
    return path;
}

inline std::filesystem::path& hullFolder() {
    static std::filesystem::path folder;
    return folder;
}

// Once per process: the hull's text written to a file in a folder of this process, removed again
// when the process ends normally.
inline void writeHullFile(std::string_view text) {
    hullFolder() = std::filesystem::temp_directory_path() /
                   ("zarnia-fuzz-scenario-" + std::to_string(::getpid()));
    std::filesystem::create_directories(hullFolder());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(hullFolder(), ignored);
    });
    hullPath() = (hullFolder() / "hull.vsl").string();
    if (std::FILE* file = std::fopen(hullPath().c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
}

// The hull as read from that file, read once. A hull that cannot be read would leave every input
// acting on an empty ship: the target stops at once instead.
inline const zarnia::Hull& fileHull() {
    static zarnia::Hull hull = [] {
        zarnia::Hull h;
        if (!zarnia::readHull(h, hullPath(), 0)) {
            std::fprintf(stderr, "fuzz: the hull %s cannot be read\n", hullPath().c_str());
            std::abort();
        }
        return h;
    }();
    return hull;
}

// Lines as the scenario file gives them: up to a line feed, trailing blanks cut, up to the first
// empty line; each one read into the experiment, the trains' values into settings.
inline void readScenarioInput(zarnia::Experiment& ex, const std::uint8_t* data, std::size_t size,
                              zarnia::TrainSetting (&settings)[3]) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int n = 0; n < MostLines && start < text.size(); ++n) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
        if (line.empty()) break;
        zarnia::scenarioLine(ex, line.data(), settings);
    }
}

}  // namespace fuzzsupport
