// Real files for tests: a fresh folder per test, reading and writing whole files, and the console
// printing into a scratch stream.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "console/console.h"

// A fresh, empty folder for the running test, removed afterwards. With enter, the test also works
// inside it (the previous working directory comes back at the end).
class ScratchFolder {
public:
    explicit ScratchFolder(bool enter = false) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zarnia-") + std::to_string(::getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScratchFolder() {
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& file) const { return (path_ / file).string(); }
    const std::filesystem::path& path() const { return path_; }
    // The names of the files in the folder.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_, previous_;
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

// Console output into a scratch stream for the test's duration, read back through the cell model.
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
