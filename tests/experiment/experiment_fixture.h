// Shared pieces of the experiment tests: a scratch folder with real files, the sample hull written
// into it, a console that prints into a scratch stream, and a clock that stands still.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "hull/sample_hull.h"

namespace experimenttest {

namespace fs = std::filesystem;

// A fresh folder for the running test, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zarnia-experiment-") + std::to_string(::getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& file) const { return (path_ / file).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The sample hull (L 123.7, B 16.8, T 6.4 m) as a file of its own; returns its path.
inline std::string writeSampleHull(const ScratchFolder& folder, const std::string& name) {
    std::string path = folder / (name + ".vsl");
    writeFile(path, std::string(zarnia::sampleHullText()));
    return path;
}

// Runs the experiment's sub-steps until the model time reaches seconds (each call of the sea's
// step catches up by about one second at most).
inline void runFor(zarnia::Experiment& ex, double seconds) {
    while (ex.field.modelTime < seconds) zarnia::seaStep(ex.field, seconds);
}

constexpr double SampleLength = 123.7, SampleBreadth = 16.8, SampleDraught = 6.4;

// Console output into a scratch stream, read back through the cell model.
class QuietConsole {
  public:
    QuietConsole() : sink_(std::tmpfile()) { zarnia::openConsole(sink_, false); }
    ~QuietConsole() {
        zarnia::openConsole(stdout, false);
        std::fclose(sink_);
    }
    QuietConsole(const QuietConsole&) = delete;
    QuietConsole& operator=(const QuietConsole&) = delete;

  private:
    std::FILE* sink_;
};

// Text of n cells of a console row from column on, as UTF-8.
inline std::string consoleText(int column, int row, int n) {
    std::string text;
    for (int c = column; c < column + n; ++c) {
        char32_t ch = zarnia::consoleCell(c, row).ch;
        if (ch < 0x80) {
            text += static_cast<char>(ch);
        } else if (ch < 0x800) {
            text += static_cast<char>(0xC0 | (ch >> 6));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            text += static_cast<char>(0xE0 | (ch >> 12));
            text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (ch >> 18));
            text += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return text;
}

// The clock stands at 14:30:15 on Tuesday, 5 March 2024, for the test's duration.
class FixedClock {
  public:
    FixedClock() {
        zarnia::ClockSource source;
        source.localTime = [] { return zarnia::LocalTime{2024, 3, 5, 14, 30, 15.0}; };
        source.processorMs = [] { return 1000.0; };
        zarnia::setClockSource(source);
    }
    ~FixedClock() { zarnia::setClockSource(zarnia::systemClock()); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

}  // namespace experimenttest
