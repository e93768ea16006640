// Hostile and huge inputs: each small file that once took the program minutes or gigabytes, run
// through the built program, ends quickly with bounded memory, read or refused with its reason.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "experiment_fixture.h"

using namespace experimenttest;

namespace {

#ifdef ZARNIA_SANITIZE
// The sanitizers slow the program several times and keep shadow memory beside the heap.
constexpr double SecondsAllowed = 20;
constexpr long KilobytesAllowed = 2000000;
#else
constexpr double SecondsAllowed = 2;
constexpr long KilobytesAllowed = 300000;
#endif

struct MeasuredRun {
    int exitCode = -1;
    std::string output;
    double seconds = 0;
    long kilobytes = 0;  // peak resident memory
};

// Runs the built program in folder with args, its output into a file; a run past a minute is
// ended, so that a regression fails the test instead of hanging the suite.
MeasuredRun runMeasured(const std::string& folder, const std::vector<std::string>& args) {
    MeasuredRun run;
    std::string outputPath = folder + "/output.txt";
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) _exit(126);
        dup2(out, 1);
        dup2(out, 2);
#ifndef ZARNIA_SANITIZE
        rlimit memory{4ul << 30, 4ul << 30};
        setrlimit(RLIMIT_AS, &memory);
#endif
        alarm(60);
        std::vector<char*> argv{const_cast<char*>(ZARNIA_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(ZARNIA_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.kilobytes = usage.ru_maxrss;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = readFile(outputPath);
    return run;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string Title = "\x1e<hostile>\n";
const std::string OneFrame = "3 0 0 0 2 1 4 2\n";

struct HostileHull {
    const char* name;
    std::string text;
    const char* refusal;  // null: the hull is read and built
};

std::vector<HostileHull> hostileHulls() {
    std::vector<HostileHull> hulls;
    // Stern profile and stern width lines of 100 000 points each (their numbers missing).
    hulls.push_back({"long outline tables", Title + "1 0\n10 2 1\n100000\n100000\n" + OneFrame + "0\n0\n",
                     nullptr});
    // A count line that asks for 100 000 points and then stops.
    hulls.push_back({"a count and nothing after it", Title + "1 0\n10 2 1\n0\n0\n100000\n", nullptr});
    // One point repeated below the base line, 100 000 times.
    hulls.push_back({"one point repeated below the base line",
                     Title + "1 0\n10 2 1\n100000 " + repeated("-1 0 ", 100000) + "\n0\n" +
                         OneFrame + "0\n0\n",
                     nullptr});
    // 10 000 frames of 99 999 points each: every line within its limit, the whole far beyond.
    {
        std::string text = Title + "10000 0\n10 2 1\n0\n0\n";
        for (int i = 0; i < 10000; ++i) text.append("99999 ").append(std::to_string(i)).append("\n");
        hulls.push_back({"10 000 frames of 99 999 points", text + "0\n0\n", "больше предела 2000000"});
    }
    // A stern profile zigzagging 100 000 times through the heights of a 100 000-point width table.
    {
        std::string profile = "100000", width = "100000";
        for (int i = 0; i < 100000; ++i) {
            profile.append(" ").append(std::to_string(i % 2)).append(" ").append(std::to_string(i * 1e-4));
            width.append(" ").append(std::to_string((i * 7919) % 100000 / 100000.0)).append(" 1");
        }
        hulls.push_back({"a zigzag stern outline",
                         Title + "1 0\n10 2 1\n" + profile + "\n" + width + "\n" + OneFrame + "0\n0\n",
                         nullptr});
    }
    // A stem outline that crosses the station of a frame back and forth 50 000 times.
    {
        std::string stem = "100000";
        for (int i = 0; i < 100000; ++i)
            stem.append(" ").append(std::to_string(0.5 + 0.0001 * (i % 3))).append(i % 2 ? " 0.5" : " 5");
        hulls.push_back({"a stem outline winding across a station",
                         Title + "2 0\n10 2 1\n0\n0\n3 0 0 0 -1 0 5 0\n" +
                             "100000 0 " + repeated("0 2 ", 50000) + "\n0\n" + stem + "\n",
                         nullptr});
    }
    // 5 000 frames on one station and a stem outline of 100 000 points along it.
    {
        std::string stem = "100000";
        for (int i = 0; i < 100000; ++i) stem.append(" ").append(std::to_string(i * 1e-5)).append(" 0");
        hulls.push_back({"5 000 frames on one station",
                         Title + "5000 0\n10 2 1\n0\n0\n" + repeated(OneFrame, 5000) + "0\n" + stem + "\n",
                         "контур: между шпангоутами легло бы больше 100000 точек"});
    }
    return hulls;
}

}  // namespace

TEST(HostileInput, HullFilesEndQuicklyReadOrRefusedWithTheirReason) {
    for (const HostileHull& h : hostileHulls()) {
        SCOPED_TRACE(h.name);
        ScratchFolder folder;
        writeFile(folder / "hostile.vsl", h.text);
        MeasuredRun run = runMeasured(folder.path().string(), {"--batch", "1", "hostile.vsl"});
        EXPECT_LT(run.seconds, SecondsAllowed);
        EXPECT_LT(run.kilobytes, KilobytesAllowed);
        std::printf("  %-42s %6.2f s %7ld KB exit %d\n", h.name, run.seconds, run.kilobytes,
                    run.exitCode);
        if (h.refusal) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.output.find(h.refusal), std::string::npos) << run.output;
        } else {
            // Read and built; a degenerate hull without a waterline then ends the run with the
            // initial hydrostatics' alert.
            EXPECT_TRUE(run.exitCode == 0 || (run.exitCode == 1 &&
                                              run.output.find("нет ватерлинии") != std::string::npos))
                << run.output;
            EXPECT_EQ(run.output.find("предела"), std::string::npos) << run.output;
        }
    }
}

// A scenario whose grids would be too large is refused before anything is allocated, naming the
// bound and its line, and the protocol of the previous run stays as it was.
TEST(HostileInput, ScenariosAskingForHugeSeasAreRefusedNamingTheLine) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"Волна: 2.5 см", "ship.vil, строка 2: «Волна: 2.5 см»"},
        {"Sea: 400 90", "ship.vil, строка 2: «Sea: 400 90»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScratchFolder folder;
        writeSampleHull(folder, "ship");
        const std::string scenario =
            std::string("; a hostile line\n") + c.line + "\n\n<< the previous run's protocol >>\n";
        writeFile(folder / "ship.vil", scenario);
        MeasuredRun run = runMeasured(folder.path().string(), {"--batch", "5", "ship.vsl"});
        EXPECT_LT(run.seconds, SecondsAllowed);
        EXPECT_LT(run.kilobytes, KilobytesAllowed);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find("больше предела 8000000"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_EQ(readFile(folder / "ship.vil"), scenario);
    }
}

// Numbers that read as NaN or infinity are refused: the run goes on with the values an earlier
// line gave, says which line it refused, and its table holds no NaN.
TEST(HostileInput, NumbersThatAreNotFiniteNeverReachTheRun) {
    ScratchFolder folder;
    writeSampleHull(folder, "ship");
    writeFile(folder / "ship.vil",
              "Ship: 30°, 12 узл\n"
              "Ship: , nan\n"
              "Ship: , , , nan\n"
              "Ship: , , , , inf\n"
              "Волна: nan м\n");
    MeasuredRun run = runMeasured(folder.path().string(), {"--batch", "20", "--csv", "run.csv", "ship.vsl"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("не число, значение прежнее: ship.vil, строка 2: «Ship: , nan» (и "
                              "ещё строк: 3)"),
              std::string::npos)
        << run.output;
    std::string csv = readFile(folder / "run.csv");
    ASSERT_FALSE(csv.empty());
    for (const char* word : {"nan", "NaN", "inf"}) EXPECT_EQ(csv.find(word), std::string::npos) << word;
    // The protocol after the scenario lines (which keep their "nan").
    std::string file = readFile(folder / "ship.vil");
    ASSERT_NE(file.find("\n\n"), std::string::npos) << file;
    std::string protocol = file.substr(file.find("\n\n"));
    EXPECT_EQ(protocol.find("nan"), std::string::npos) << protocol;
    // The ordered 12 knots and the 30° course stayed in force to the last line.
    std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
    double values[14];
    ASSERT_EQ(std::sscanf(last.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf,%lf",
                          &values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                          &values[6], &values[7], &values[8], &values[9], &values[10], &values[11],
                          &values[12], &values[13]),
              14)
        << last;
    EXPECT_NEAR(values[8], 12, 1e-3);
    EXPECT_NEAR(values[9], 30, 1e-3);
}
