// The two programs: zarnia-batch, built from the core alone, links no window library and gives
// what zarnia gives; the runs of sweeps and the lines of plans are its own; a run of a plan says
// when it is done; the OpenMP runtime's idle threads sleep unless the user says otherwise; the
// tools answer --help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/sweep.h"
#include "experiment/experiment_fixture.h"
#include "support/run_program.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

// A shell command's standard output (and error, when merged) and exit code.
ProgramRun runCommand(const std::string& command) {
    ProgramRun run;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string quoted(const std::string& path) {
    return quotedForShell(path);
}

// The shared libraries a program loads, one name per line.
std::string librariesOf(const std::string& program) {
    ProgramRun ldd = runCommand("ldd " + quoted(program) + " 2>&1");
    EXPECT_EQ(ldd.exitCode, 0) << ldd.output;
    return ldd.output;
}

const std::regex WindowLibrary(
    R"((libSDL2|libGL\.|libGLU|libGLX|libOpenGL|libX11|libxcb|libXext|libwayland|libpulse|libfreetype|libfontconfig|libpng|libasound|libdrm|libEGL)[^ ]*)");

}  // namespace

TEST(WindowlessProgram, LinksNoWindowLibrary) {
    const std::string batch = librariesOf(ZARNIA_BATCH_BINARY);
    std::smatch found;
    EXPECT_FALSE(std::regex_search(batch, found, WindowLibrary))
        << "zarnia-batch loads " << found.str() << ":\n" << batch;
    EXPECT_NE(batch.find("libgomp"), std::string::npos) << batch;
    // The same look at the windowed program finds its window libraries.
    const std::string windowed = librariesOf(ZARNIA_BINARY);
    EXPECT_TRUE(std::regex_search(windowed, WindowLibrary)) << windowed;
}

TEST(WindowlessProgram, GivesWhatZarniaGivesAndRefusesTheWindows) {
    ScratchFolder folder;
    const std::string hull = writeSampleHull(folder, "Ship");
    auto batchRun = [&](const std::string& program, const std::string& name) {
        writeFile(folder / "Ship.vil", "Корабль: 30, 10 узл\n");
        ProgramRun run = runCommand(quoted(program) + " --batch 15 --heel 10 --csv " +
                                    quoted(folder / (name + ".csv")) + " " + quoted(hull) +
                                    " >/dev/null 2>&1");
        EXPECT_EQ(run.exitCode, 0) << program;
        const std::string vil = readFile(folder / "Ship.vil");
        // The protocol without its header's date and time.
        return vil.substr(vil.find("\n\n"));
    };
    const std::string withWindows = batchRun(ZARNIA_BINARY, "zarnia");
    const std::string without = batchRun(ZARNIA_BATCH_BINARY, "batch");
    EXPECT_EQ(readFile(folder / "batch.csv"), readFile(folder / "zarnia.csv"));
    EXPECT_GT(readFile(folder / "batch.csv").size(), 10000u);
    // The protocols without their header's line of the date and time.
    auto stamped = [](std::string protocol) {
        return std::regex_replace(protocol, std::regex("\n [0-9]{4} [^\n]*\n"), "\n#\n");
    };
    EXPECT_EQ(stamped(without), stamped(withWindows));

    struct Case {
        std::string args;
        int exitCode;
        std::string says;
    } cases[] = {
        {"", 2, "zarnia-batch: the experiment with its windows is the program zarnia"},
        {quoted(hull), 2, "the experiment with its windows is the program zarnia"},
        {"--help", 0, "zarnia --sweep COURSES SPEEDS"},
        {"--version", 0, "zarnia " ZARNIA_VERSION},
        {"--batch", 2, "--batch needs the model time"},
        {"--collect " + quoted(folder / "none"), 1, "cannot collect"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runCommand(quoted(ZARNIA_BATCH_BINARY) + " " + c.args + " 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args << ": " << run.output;
    }
}

// A sweep's runs are zarnia-batch processes, and so are the plan's lines; run by hand, a line
// says when its run is done, while the runs a sweep starts leave the saying to the sweep.
TEST(WindowlessProgram, RunsTheSweepsAndPlansAndEachRunOfAPlanReports) {
    ScratchFolder folder;
    const std::string hull = writeSampleHull(folder, "Ship");
    ProgramRun plan = runZarnia("--sweep 0:90:90 4 --batch 5 --plan --out " +
                                    quoted(folder / "plan") + " " + quoted(hull),
                                false);
    ASSERT_EQ(plan.exitCode, 0);
    std::vector<std::string> lines;
    std::stringstream s(plan.output);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << plan.output;
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind(quoted(ZARNIA_BATCH_BINARY) + " ", 0), 0u) << line;
    ProgramRun part = runCommand(lines[1] + " 2>&1");
    ASSERT_EQ(part.exitCode, 0) << part.output;
    EXPECT_TRUE(std::regex_search(
        part.output, std::regex("course 90°, speed 4 kn: [0-9.]+ s, run 1 of 1: .*/plan/runs/"
                                "course_90_speed_4\\.csv\n$")))
        << part.output;

    ProgramRun sweep = runZarnia("--sweep 0:90:90 4 --batch 5 --jobs 2 --out " +
                                 quoted(folder / "sweep") + " " + quoted(hull) + " 2>&1");
    ASSERT_EQ(sweep.exitCode, 0) << sweep.output;
    EXPECT_EQ(sweep.output.find("run 1 of 1"), std::string::npos) << sweep.output;
    EXPECT_NE(sweep.output.find("0 runs left"), std::string::npos) << sweep.output;
    // The sweep's runs were zarnia-batch: a sweep without it beside the program runs itself.
    std::filesystem::copy_file(ZARNIA_BINARY, folder / "zarnia");
    ProgramRun alone = runCommand(quoted(folder / "zarnia") + " --sweep 0:90:90 4 --batch 5 --out " +
                                  quoted(folder / "alone") + " --plan " + quoted(hull));
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    EXPECT_EQ(alone.output.rfind(quoted(folder / "zarnia") + " ", 0), 0u) << alone.output;
}

// The runtime's idle threads sleep (a spin count of 0) unless the user chose a wait policy or a
// spin count.
TEST(Programs, OpenMpThreadsSleepUnlessTheUserSaysOtherwise) {
    struct Case {
        const char* environment;
        const char* spinCount;
    } cases[] = {
        {"", "GOMP_SPINCOUNT = '0'"},
        {"OMP_WAIT_POLICY=active", "GOMP_SPINCOUNT = '30000000000'"},
        {"GOMP_SPINCOUNT=1234", "GOMP_SPINCOUNT = '1234'"},
    };
    for (const char* program : {ZARNIA_BINARY, ZARNIA_BATCH_BINARY})
        for (const Case& c : cases) {
            ProgramRun run = runCommand(
                std::string("env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT OMP_DISPLAY_ENV=verbose ") +
                c.environment + " " + quoted(program) + " --version 2>&1");
            EXPECT_EQ(run.exitCode, 0) << run.output;
            // The setting in force is the last shown (the program, started again with the
            // setting, shows it once more).
            const std::size_t last = run.output.rfind("GOMP_SPINCOUNT = '");
            ASSERT_NE(last, std::string::npos) << run.output;
            EXPECT_EQ(run.output.compare(last, std::strlen(c.spinCount), c.spinCount), 0)
                << program << " " << c.environment << ":\n" << run.output;
            EXPECT_NE(run.output.find("zarnia " ZARNIA_VERSION), std::string::npos);
            // Started again only when it had to be.
            EXPECT_EQ(run.output.find("GOMP_SPINCOUNT") == last, *c.environment != '\0')
                << run.output;
        }
}

// The Python tools run by their own name and answer --help with their usage, not their work.
TEST(Tools, RunByTheirNameAndAnswerHelp) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(ZARNIA_SOURCE_DIR) + "/tools")) {
        if (entry.path().extension() != ".py") continue;
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_TRUE(info.st_mode & S_IXUSR) << entry.path() << " has no run bit";
        ProgramRun help = runCommand(quoted(entry.path().string()) + " --help 2>&1");
        EXPECT_EQ(help.exitCode, 0) << entry.path() << ": " << help.output;
        EXPECT_NE(help.output.find(entry.path().filename().string()), std::string::npos)
            << entry.path() << ": " << help.output.substr(0, 300);
        EXPECT_EQ(help.output.find('\x1e'), std::string::npos)
            << entry.path() << " --help wrote a hull";
        EXPECT_LT(help.output.size(), 4000u) << entry.path();
    }
}
