// Sweeps over courses and speeds: the ranges of the command line, the table a sweep writes and
// how it agrees with single batch runs, the user's scenario file left as it was, the plan run
// elsewhere and collected, and a sweep stopped by Ctrl+C.
#include "experiment/sweep.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "experiment_fixture.h"
#include "support/run_program.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

std::vector<double> numbersOf(const std::string& csvLine) {
    std::vector<double> numbers;
    std::stringstream s(csvLine);
    for (std::string field; std::getline(s, field, ',');) numbers.push_back(std::stod(field));
    return numbers;
}

// A scenario for the sample hull: a course and a speed of its own (which a sweep replaces), the
// registration of the roll alone, and below the empty line the protocol of an earlier run.
std::string scenario(const std::string& shipLine) {
    return "; a sweep reads this and leaves it as it is\n" + shipLine +
           "\nЭксперимент: больш, борт\n\n   0°00'01\"/2   ⇒ an older protocol\n";
}

// The folder with the sample hull "Ship.vsl" and its scenario "Ship.vil".
struct ShipFolder {
    ScratchFolder folder;
    std::string hull, vil;
    explicit ShipFolder(const std::string& shipLine = "Корабль: 45, 2 узл") {
        hull = writeSampleHull(folder, "Ship");
        vil = folder / "Ship.vil";
        writeFile(vil, scenario(shipLine));
    }
    std::string sweep(const std::string& args, const std::string& out, ProgramRun* run = nullptr) {
        ProgramRun r = runZarnia("--sweep " + args + " --out '" + folder / out + "' '" + hull +
                                     "' 2>'" + folder / (out + ".err") + "'",
                                 false);
        if (run) *run = r;
        EXPECT_EQ(r.exitCode, 0) << readFile(folder / (out + ".err"));
        return readFile(folder / (out + "/sweep.csv"));
    }
};

// The protocol's summary in a scenario file after a batch run: for each of the eight lines the
// three numbers as printed.
std::vector<std::vector<double>> protocolSummaryOf(const std::string& protocol) {
    std::vector<std::vector<double>> lines;
    std::size_t end = protocol.rfind("успешное завершение");
    if (end == std::string::npos) return lines;
    for (const std::string& line : linesOf(protocol.substr(end))) {
        std::size_t lt = line.find(" < "), gt = line.find(" > ");
        if (line.empty() || line[0] != '\t' || lt == std::string::npos || gt == std::string::npos)
            continue;
        std::size_t first = line.find_last_of(" ]", lt - 1) + 1;
        lines.push_back({std::stod(line.substr(first, lt - first)),
                         std::stod(line.substr(lt + 3, gt - lt - 3)), std::stod(line.substr(gt + 3))});
    }
    return lines;
}

}  // namespace

TEST(SweepRange, ReadsRangesAndRefusesWhatCannotBeSwept) {
    struct Good {
        const char* text;
        int count;
        double last;
    };
    for (const Good& c : {Good{"0:345:15", 24, 345}, Good{"0:16:4", 5, 16}, Good{"0:15:4", 4, 12},
                          Good{"30", 1, 30}, Good{"345:0:-15", 24, 0}, Good{"0:1:0.1", 11, 1},
                          Good{"-90:90:45", 5, 90}, Good{"5:5:1", 1, 5}}) {
        SweepRange r;
        std::string why;
        ASSERT_TRUE(parseSweepRange(c.text, "course", "degrees", r, why)) << c.text << ": " << why;
        EXPECT_EQ(r.count, c.count) << c.text;
        EXPECT_NEAR(r.value(r.count - 1), c.last, 1e-12) << c.text;
    }
    struct Bad {
        const char* text;
        const char* why;
    };
    for (const Bad& c : {Bad{"0:360:0", "step of 0"}, Bad{"a:b:c", "three finite numbers"},
                         Bad{"0:360:-15", "wrong sign"}, Bad{"360:0:15", "wrong sign"},
                         Bad{"nan:360:15", "finite"}, Bad{"0:inf:15", "finite"},
                         Bad{"0:360:nan", "finite"}, Bad{"0:1e9:1e-3", "more than 10000"},
                         Bad{"0:360", "FROM:TO:STEP"}, Bad{"", "finite"}, Bad{"0:1:2:3", "FROM:TO"},
                         Bad{"0:360:15x", "finite"}}) {
        SweepRange r;
        std::string why;
        EXPECT_FALSE(parseSweepRange(c.text, "course", "degrees", r, why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}

TEST(SweepRange, NumbersAndPathsWrittenForOtherProgramsReadBackExactly) {
    for (double v : {0.0, 30.0, -7.5, 0.1, 0.1 + 0.2, 1e-7, 345.0, 1e300})
        EXPECT_EQ(std::strtod(numberText(v).c_str(), nullptr), v) << numberText(v);
    EXPECT_EQ(numberText(90), "90");
    EXPECT_EQ(quotedForShell("/tmp/sweep/Ship.vsl"), "/tmp/sweep/Ship.vsl");
    // What a shell would read back: the text itself, whatever it holds.
    for (const std::string text : {"it's $(rm -rf ~) `x` \"y\" \\ z", "", "a b;c|d&e>f"}) {
        std::string quoted = quotedForShell(text);
        FILE* pipe = popen(("printf %s " + quoted).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string back;
        for (int c; (c = std::fgetc(pipe)) != EOF;) back += static_cast<char>(c);
        pclose(pipe);
        EXPECT_EQ(back, text) << quoted;
    }
}

TEST(SweepCommandLine, BadRangesAreRefusedWithAOneLineErrorAndExitCode2) {
    ScratchFolder folder;
    for (const char* args :
         {"--sweep 0:360:0 0:16:4 --batch 20", "--sweep a:b:c 0:16:4 --batch 20",
          "--sweep 0:360:-15 0:16:4 --batch 20", "--sweep 0:345:15 16:0:4 --batch 20",
          "--sweep 0:345:15 0:nan:4 --batch 20", "--sweep 0:345:15 0:inf:4 --batch 20",
          "--sweep 0:359:1 0:40:1 --batch 20"}) {
        ProgramRun run = runZarnia(std::string(args) + " --out '" + folder / "out" + "'");
        // The error in one line, then the usage.
        EXPECT_EQ(run.exitCode, 2) << args;
        std::vector<std::string> lines = linesOf(run.output);
        ASSERT_GE(lines.size(), 2u) << args;
        EXPECT_EQ(lines[0].rfind("zarnia: --sweep", 0), 0u) << run.output;
        EXPECT_EQ(lines[1].rfind("usage: zarnia", 0), 0u) << run.output;
    }
    EXPECT_NE(runZarnia("--sweep 0:359:1 0:40:1 --batch 20").output.find("more than 10000 runs"),
              std::string::npos);
    // Nothing was made for a sweep that was refused.
    EXPECT_TRUE(folder.files().empty());
    for (const char* args : {"--sweep 0:90:90 0:4:4", "--sweep 0:90:90 0:4:4 --batch 20 --csv x",
                             "--sweep 0:90:90 0:4:4 --batch 20 --jobs 0", "--batch 20 --jobs 2",
                             "--collect"})
        EXPECT_EQ(runZarnia(args).exitCode, 2) << args;
}

// Two courses × two speeds × 20 s: four lines in a fixed order whatever runs at a time, each the
// summary of the batch run with that course and speed made on its own; the user's scenario file
// stays byte for byte as it was.
TEST(Sweep, LinesAreTheSummariesOfSingleBatchRunsWhateverRunsAtATime) {
    ShipFolder ship;
    const std::string before = readFile(ship.vil);
    ProgramRun run;
    const std::string one = ship.sweep("90:0:-90 0:4:4 --batch 20 --jobs 1", "one", &run);
    const std::string two = ship.sweep("90:0:-90 0:4:4 --batch 20 --jobs 2", "two");
    EXPECT_EQ(readFile(ship.vil), before);
    EXPECT_EQ(one, two);
    EXPECT_NE(run.output.find("one/sweep.csv: 4 runs"), std::string::npos) << run.output;

    std::vector<std::string> lines = linesOf(one);
    ASSERT_EQ(lines.size(), 5u) << one;
    EXPECT_EQ(lines[0] + "\n", sweepCsvHeader());
    const double keys[4][2] = {{0, 0}, {0, 4}, {90, 0}, {90, 4}};
    // One progress line per run, with the runs left.
    const std::string progress = readFile(ship.folder / "one.err");
    for (const char* left : {"3 runs left", "2 runs left", "1 runs left", "0 runs left"})
        EXPECT_NE(progress.find(left), std::string::npos) << progress;

    for (int k = 0; k < 4; ++k) {
        std::vector<double> v = numbersOf(lines[k + 1]);
        ASSERT_EQ(v.size(), 26u);
        EXPECT_EQ(v[0], keys[k][0]);
        EXPECT_EQ(v[1], keys[k][1]);
        // The same run as a batch run with the course and speed in its scenario.
        ShipFolder single("Корабль: " + numberText(keys[k][0]) + ", " + numberText(keys[k][1]) +
                          " узл");
        ProgramRun batch = runZarnia("--batch 20 '" + single.hull + "'");
        ASSERT_EQ(batch.exitCode, 0) << batch.output;
        std::vector<std::vector<double>> summary = protocolSummaryOf(readFile(single.vil));
        ASSERT_EQ(summary.size(), 8u) << readFile(single.vil);
        for (int q = 0; q < MeasuredCount; ++q) {
            // The protocol's lines and the table's columns alike: lowest, mean, highest.
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(v[2 + 3 * q + s], summary[q][s], 0.005 + 1e-9)
                    << "course " << keys[k][0] << ", speed " << keys[k][1] << ", column "
                    << 2 + 3 * q + s;
        }
        // A ship that goes finds some speed loss at its start; the roll goes both ways.
        if (keys[k][1] > 0) {
            EXPECT_GT(v[2 + 3 * SpeedLoss + 2], 1);
        }
        EXPECT_LT(v[2 + 3 * Roll], 0);
        EXPECT_GT(v[2 + 3 * Roll + 2], 0);
    }
}

// The plan's command lines, run by a shell one by one, then collected: the same table as the
// sweep made here, and the trains' directions beside it.
TEST(Sweep, PlanRunElsewhereAndCollectedGivesTheSameTable) {
    ShipFolder ship;
    const std::string local = ship.sweep("0:90:90 0:4:4 --batch 20", "local");
    ProgramRun plan = runZarnia("--sweep 0:90:90 0:4:4 --batch 20 --plan --out '" +
                                    ship.folder / "far away" + "' '" + ship.hull + "'",
                                false);
    ASSERT_EQ(plan.exitCode, 0);
    std::vector<std::string> commands = linesOf(plan.output);
    ASSERT_EQ(commands.size(), 4u) << plan.output;
    const std::string quotedFolder = quotedForShell(ship.folder / "far away");
    for (const std::string& command : commands) {
        EXPECT_NE(command.find(quotedFolder), std::string::npos) << command;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    EXPECT_FALSE(fs::exists(ship.folder / "far away/sweep.csv"));
    ProgramRun collect = runZarnia("--collect '" + ship.folder / "far away" + "'");
    ASSERT_EQ(collect.exitCode, 0) << collect.output;
    EXPECT_EQ(readFile(ship.folder / "far away/sweep.csv"), local);
    const std::string trains = readFile(ship.folder / "far away/trains.csv");
    EXPECT_EQ(trains, readFile(ship.folder / "local/trains.csv"));
    // The default trains: "Волна" runs towards −165°, that is 195°.
    EXPECT_NE(trains.find("Волна,"), std::string::npos) << trains;
    EXPECT_NE(trains.find(",195.000\n"), std::string::npos) << trains;

    // The diagrams, when this machine has matplotlib; otherwise the program says so.
    const std::string errors = readFile(ship.folder / "local.err");
    if (errors.find("not drawn") == std::string::npos) {
        for (const char* png : {"roll", "pitch", "heave", "bow_acceleration",
                                "midship_acceleration", "speed_loss"})
            EXPECT_GT(fs::file_size(ship.folder / ("local/" + std::string(png) + ".png")), 1000u)
                << png;
    } else {
        EXPECT_NE(errors.find("sweep.csv is written"), std::string::npos) << errors;
    }
    EXPECT_NE(runZarnia("--collect '" + ship.folder / "nothing" + "'").exitCode, 0);
}

// Ctrl+C while the first run goes: that run ends and its line is written, no other starts.
TEST(Sweep, CtrlCStopsAfterTheRunsInProgressAndWritesWhatFinished) {
    ShipFolder ship;
    const std::string err = ship.folder / "err";
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen(err.c_str(), "w", stderr);
        std::string out = ship.folder / "out";
        execl(ZARNIA_BINARY, ZARNIA_BINARY, "--sweep", "0:90:90", "0", "--batch", "400", "--jobs",
              "1", "--out", out.c_str(), ship.hull.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Once the sweep has said what it does, the first run is started.
    for (int i = 0; i < 600 && readFile(err).find("sweep of 2 runs") == std::string::npos; ++i)
        usleep(10000);
    usleep(100000);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string errors = readFile(err);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 3) << errors;
    EXPECT_NE(errors.find("stopping after the 1 runs in progress"), std::string::npos) << errors;
    std::vector<std::string> lines = linesOf(readFile(ship.folder / "out/sweep.csv"));
    ASSERT_EQ(lines.size(), 2u) << errors;
    EXPECT_EQ(lines[1].rfind("0,0,", 0), 0u) << lines[1];
}
