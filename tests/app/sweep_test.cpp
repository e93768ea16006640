// Sweeps over courses and speeds: the ranges of the command line, the table a sweep writes and
// how it agrees with single batch runs, the user's scenario file left as it was, the plan run
// elsewhere and collected, a sweep stopped by Ctrl+C; the collection checked against the
// manifest, two sweeps into one folder, files that cannot be written, and the runs at a time the
// memory holds.
#include "app/sweep.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "experiment/experiment_fixture.h"
#include "support/run_program.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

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

// The spread lines of the protocol's summary: the RMS after "σ" and the significant value after
// "⅓", for the heave, roll, pitch and the three accelerations.
std::vector<std::vector<double>> protocolSpreadsOf(const std::string& protocol) {
    std::vector<std::vector<double>> lines;
    std::size_t end = protocol.rfind("успешное завершение");
    if (end == std::string::npos) return lines;
    for (const std::string& line : linesOf(protocol.substr(end))) {
        std::size_t sigma = line.find("} σ "), third = line.find(" ⅓ ");
        if (sigma == std::string::npos) sigma = line.find("] σ ");
        if (line.empty() || line[0] != '\t' || sigma == std::string::npos ||
            third == std::string::npos)
            continue;
        lines.push_back({std::stod(line.substr(sigma + std::strlen("} σ "))),
                         std::stod(line.substr(third + std::strlen(" ⅓ ")))});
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
        // Course and speed, three extremes of eight quantities, two spreads of six.
        ASSERT_EQ(v.size(), 2u + 3 * 8 + 2 * 6);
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
        // The spreads as the protocol gives them: RMS and significant value of the heave, roll,
        // pitch and the accelerations. Each lies within the record's extremes.
        std::vector<std::vector<double>> spreads = protocolSpreadsOf(readFile(single.vil));
        ASSERT_EQ(spreads.size(), 6u) << readFile(single.vil);
        for (int q = Heave; q < MeasuredCount; ++q) {
            const std::size_t column = 2 + 3 * MeasuredCount + 2 * (q - Heave);
            EXPECT_NEAR(v[column], spreads[q - Heave][0], 0.005 + 1e-9) << "column " << column;
            EXPECT_NEAR(v[column + 1], spreads[q - Heave][1], 0.005 + 1e-9)
                << "column " << column + 1;
            const double low = v[2 + 3 * q], mean = v[3 + 3 * q], high = v[4 + 3 * q];
            EXPECT_GT(v[column], 0) << "column " << column;
            EXPECT_LE(v[column], std::max(high - mean, mean - low)) << "column " << column;
            EXPECT_LE(v[column + 1], std::max(high - mean, mean - low) + 1e-6)
                << "column " << column + 1;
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

namespace {

// A process of the program with its arguments (no shell), the standard output and error into
// files. fileLimit > 0 limits the size of every file it (and what it starts) writes, SIGXFSZ
// ignored, so that a write beyond the limit fails with EFBIG as on a full disk.
pid_t startZarnia(const std::vector<std::string>& args, const std::string& out,
                  const std::string& err, rlim_t fileLimit = 0) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
        _exit(126);
    if (fileLimit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {fileLimit, fileLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<char*> argv = {const_cast<char*>(ZARNIA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZARNIA_BINARY, argv.data());
    _exit(127);
}

// The exit code of a process started above (128 + the signal that ended it), and its resources.
int exitCodeOf(pid_t pid, struct rusage* usage = nullptr) {
    int status = 0;
    struct rusage ignored {};
    if (wait4(pid, &status, 0, usage ? usage : &ignored) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Finished {
    int exitCode;
    std::string out, err;
};

Finished runWith(const ScratchFolder& folder, const std::vector<std::string>& args,
                 rlim_t fileLimit = 0) {
    const std::string out = folder / "run.out", err = folder / "run.err";
    Finished f;
    f.exitCode = exitCodeOf(startZarnia(args, out, err, fileLimit));
    f.out = readFile(out);
    f.err = readFile(err);
    return f;
}

// Waits (at most about 60 s) until the file holds the text.
bool waitFor(const std::string& file, const std::string& text) {
    for (int i = 0; i < 6000; ++i) {
        if (readFile(file).find(text) != std::string::npos) return true;
        usleep(10000);
    }
    return false;
}

// Every file below a folder whose name ends with ".tmp".
std::vector<std::string> temporaryFiles(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.path().extension() == ".tmp") found.push_back(entry.path().string());
    return found;
}

std::string runFile(const std::string& dir, double course, double speed) {
    return dir + "/runs/" + sweepRunFileName(course, speed);
}

}  // namespace

TEST(SweepManifest, ChecksumIsFnv1a64) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}

// A plan of four runs made elsewhere, then a fault in its folder: --collect names each run that is
// missing, cut short, unreadable or made with other settings, writes no table and ends with 1.
// What changes no run's result (a copy under another name, the protocol below the scenario lines)
// gives the table of the complete sweep.
TEST(SweepCollect, NamesEveryMissingOrStaleRunAndWritesNoTable) {
    ShipFolder ship;
    const std::string pristine = ship.folder / "pristine";
    const std::string planArgs = "0:90:90 0:4:4 --batch 5 --plan '" + ship.hull + "' --out ";
    ProgramRun plan = runZarnia("--sweep " + planArgs + "'" + pristine + "'", false);
    ASSERT_EQ(plan.exitCode, 0);
    for (const std::string& command : linesOf(plan.output))
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string reference = ship.sweep("0:90:90 0:4:4 --batch 5", "local");
    const std::string vilBefore = readFile(ship.vil), hullBefore = readFile(ship.hull);

    // One run made again in dir with other seconds, as a plan line of another sweep would.
    auto part = [&ship](const std::string& dir, const char* course, const char* speed,
                        const char* seconds) {
        ProgramRun run = runZarnia(std::string("--sweep ") + course + " " + speed + " --batch " +
                                   seconds + " --out '" + dir + "' --part '" + ship.hull + "'");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> fault;
        std::vector<std::string> said;  // empty: the complete table, exit code 0
    };
    const std::vector<Case> cases = {
        {"a leftover run of other seconds",
         [&](const std::string& dir) { part(dir, "90", "4", "3"); },
         {"run made with other settings: course 90°, speed 4 kn",
          "seconds 3 (the manifest: 5)", "0 missing and 1 made with other settings"}},
        {"planned again with other seconds and one line lost",
         [&](const std::string& dir) {
             ProgramRun again =
                 runZarnia("--sweep 0:90:90 0:4:4 --batch 6 --plan '" + ship.hull + "' --out '" +
                               dir + "'",
                           false);
             std::vector<std::string> lines = linesOf(again.output);
             ASSERT_EQ(lines.size(), 4u);
             for (std::size_t k = 0; k + 1 < lines.size(); ++k)
                 ASSERT_EQ(std::system(lines[k].c_str()), 0);
         },
         {"run made with other settings: course 90°, speed 4 kn",
          "seconds 5 (the manifest: 6)", "0 missing and 1 made with other settings"}},
        {"two runs deleted",
         [](const std::string& dir) {
             fs::remove(runFile(dir, 0, 4));
             fs::remove(runFile(dir, 90, 0));
         },
         {"missing run: course 0°, speed 4 kn", "missing run: course 90°, speed 0 kn",
          "No such file or directory", "2 missing and 0 made"}},
        {"a run file cut short",
         [](const std::string& dir) {
             const std::string text = readFile(runFile(dir, 90, 0));
             writeFile(runFile(dir, 90, 0), text.substr(0, text.size() / 2));
         },
         {"missing run: course 90°, speed 0 kn", "cut short"}},
        {"a number changed in a run file",
         [](const std::string& dir) {
             std::string text = readFile(runFile(dir, 0, 0));
             std::size_t row = text.find("\nrow 0,0,");
             ASSERT_NE(row, std::string::npos) << text;
             text[row + 9] = text[row + 9] == '1' ? '2' : '1';
             writeFile(runFile(dir, 0, 0), text);
         },
         {"missing run: course 0°, speed 0 kn", "checksum does not match"}},
        {"a FIFO in place of a run file",
         [](const std::string& dir) {
             fs::remove(runFile(dir, 0, 4));
             ASSERT_EQ(mkfifo(runFile(dir, 0, 4).c_str(), 0644), 0);
         },
         {"missing run: course 0°, speed 4 kn", "not a regular file"}},
        {"a run under another run's name",
         [](const std::string& dir) {
             fs::copy_file(runFile(dir, 0, 0), runFile(dir, 90, 4),
                           fs::copy_options::overwrite_existing);
         },
         {"course 90°, speed 4 kn", "holds the run of course 0°, speed 0 kn"}},
        {"the hull changed after the plan",
         [&](const std::string& dir) {
             std::string hull = hullBefore;
             hull.replace(hull.find("sample hull"), 11, "a hull     ");
             writeFile(ship.hull, hull);
             part(dir, "0", "0", "5");
         },
         {"run made with other settings: course 0°, speed 0 kn", "hull "}},
        {"the scenario changed after the plan",
         [&](const std::string& dir) {
             writeFile(ship.vil, "; another line\n" + vilBefore);
             part(dir, "0", "4", "5");
         },
         {"run made with other settings: course 0°, speed 4 kn", "own-scenario "}},
        {"no manifest", [](const std::string& dir) { fs::remove(dir + "/manifest"); },
         {"manifest: No such file or directory", "nothing is collected"}},
        {"the manifest cut short",
         [](const std::string& dir) {
             const std::string text = readFile(dir + "/manifest");
             writeFile(dir + "/manifest", text.substr(0, text.size() - 10));
         },
         {"manifest: cut short", "nothing is collected"}},
        {"a copy of a run under another name",
         [](const std::string& dir) {
             fs::copy_file(runFile(dir, 0, 0), dir + "/runs/course_0_speed_0 (copy).csv");
         },
         {}},
        {"a new protocol below the scenario lines",
         [&](const std::string& dir) {
             writeFile(ship.vil, vilBefore + "   0°00'02\"/2   ⇒ a newer protocol\n");
             part(dir, "90", "0", "5");
         },
         {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = ship.folder / ("case" + std::to_string(n++));
        fs::copy(pristine, dir, fs::copy_options::recursive);
        c.fault(dir);
        ProgramRun collect = runZarnia("--collect '" + dir + "'");
        writeFile(ship.vil, vilBefore);
        writeFile(ship.hull, hullBefore);
        if (c.said.empty()) {
            EXPECT_EQ(collect.exitCode, 0) << collect.output;
            EXPECT_EQ(readFile(dir + "/sweep.csv"), reference);
            continue;
        }
        EXPECT_EQ(collect.exitCode, 1) << collect.output;
        for (const std::string& text : c.said)
            EXPECT_NE(collect.output.find(text), std::string::npos) << text << "\n"
                                                                   << collect.output;
        EXPECT_FALSE(fs::exists(dir + "/sweep.csv")) << collect.output;
    }
    // The copy under another name is named as left out.
    ProgramRun copy = runZarnia("--collect '" + ship.folder / "case11" + "'");
    EXPECT_NE(copy.output.find("course_0_speed_0 (copy).csv is not a run of"), std::string::npos)
        << copy.output;
}

// A sweep holds its folder: another sweep, a plan, a collection and a run of a plan into it are
// refused while it runs and leave its files alone; the runs of a plan share the folder, but keep
// a sweep and a collection out until they end.
TEST(SweepLock, TwoSweepsIntoOneFolderAtOnceDoNotMix) {
    ShipFolder ship;
    const std::string dir = ship.folder / "out", err = ship.folder / "first.err";
    const pid_t first = startZarnia({"--sweep", "0:90:90", "0", "--batch", "100000", "--jobs", "1",
                                     "--out", dir, ship.hull},
                                    ship.folder / "first.out", err);
    ASSERT_TRUE(waitFor(err, "sweep of 2 runs")) << readFile(err);
    const std::string manifest = readFile(dir + "/manifest");
    struct Refused {
        std::vector<std::string> args;
        const char* notDone;
    };
    const std::string holder = "in use by another sweep, process " + std::to_string(first);
    for (const Refused& r :
         {Refused{{"--sweep", "0:90:90", "0:4:4", "--batch", "5", "--out", dir, ship.hull},
                  "no run is started"},
          Refused{{"--sweep", "0", "4", "--batch", "5", "--out", dir, "--plan", ship.hull},
                  "no plan is made"},
          Refused{{"--collect", dir}, "nothing is collected"},
          Refused{{"--sweep", "0", "4", "--batch", "5", "--out", dir, "--part", ship.hull},
                  "this run is not made"}}) {
        Finished f = runWith(ship.folder, r.args);
        EXPECT_EQ(f.exitCode, 1) << r.notDone << "\n" << f.err;
        EXPECT_NE(f.err.find(holder), std::string::npos) << f.err;
        EXPECT_NE(f.err.find(r.notDone), std::string::npos) << f.err;
    }
    EXPECT_EQ(readFile(dir + "/manifest"), manifest);
    EXPECT_FALSE(fs::exists(runFile(dir, 0, 4)));
    kill(first, SIGINT);
    usleep(100000);
    kill(first, SIGINT);
    EXPECT_EQ(exitCodeOf(first), 3) << readFile(err);

    // A run of a plan in progress keeps a sweep and a collection out, not another run.
    const pid_t run = startZarnia({"--sweep", "0", "0", "--batch", "100000", "--out", dir,
                                   "--part", ship.hull},
                                  ship.folder / "part.out", ship.folder / "part.err");
    // A collection that took the folder before the run did would turn the run away: the
    // collections begin once the run holds its shared lock (as /proc/locks shows it).
    auto holdsSharedLock = [](pid_t pid) {
        std::ifstream locks("/proc/locks");
        std::string line;
        const std::string who = " " + std::to_string(pid) + " ";
        while (std::getline(locks, line))
            if (line.find("FLOCK") != std::string::npos &&
                line.find(" READ ") != std::string::npos && line.find(who) != std::string::npos)
                return true;
        return false;
    };
    for (int i = 0; i < 3000 && fs::exists("/proc/locks") && !holdsSharedLock(run); ++i)
        usleep(10000);
    Finished collect;
    for (int i = 0; i < 3000; ++i) {
        collect = runWith(ship.folder, {"--collect", dir});
        if (collect.err.find("runs of a plan are being made") != std::string::npos) break;
        usleep(10000);
    }
    EXPECT_EQ(collect.exitCode, 1);
    EXPECT_NE(collect.err.find("runs of a plan are being made in " + dir), std::string::npos)
        << collect.err;
    Finished sweep = runWith(ship.folder, {"--sweep", "0", "4", "--batch", "5", "--out", dir,
                                           ship.hull});
    EXPECT_EQ(sweep.exitCode, 1);
    EXPECT_NE(sweep.err.find("runs of a plan are being made"), std::string::npos) << sweep.err;
    Finished other = runWith(ship.folder, {"--sweep", "90", "4", "--batch", "5", "--out", dir,
                                           "--part", ship.hull});
    EXPECT_EQ(other.exitCode, 0) << other.err;
    kill(run, SIGTERM);
    EXPECT_EQ(exitCodeOf(run), 3) << readFile(ship.folder / "part.err");

    // Once they are done the folder is free.
    EXPECT_NE(ship.sweep("0:90:90 0 --batch 5", "out").find("\n90,0,"), std::string::npos);
}

// With every file limited in size (as on a full disk), the first file that cannot be written is
// named with its reason, the exit code is 1, and no half-written file or temporary file is left.
TEST(SweepWrites, AFileThatCannotBeWrittenIsNamedWithItsReason) {
    ShipFolder ship;
    const std::string vil = readFile(ship.vil);
    const std::string full = ship.folder / "full";
    ProgramRun complete;
    ship.sweep("0:90:45 0:4:4 --batch 5", "full", &complete);
    const std::string fullErrors = readFile(ship.folder / "full.err");
    const auto manifestSize = fs::file_size(full + "/manifest");
    const auto runSize = fs::file_size(runFile(full, 90, 4));
    const auto tableSize = fs::file_size(full + "/sweep.csv");
    // The limits below fall between the files' sizes.
    ASSERT_LT(manifestSize, runSize);
    ASSERT_LT(runSize + 20, tableSize);
    ASSERT_LT(fs::file_size(full + "/trains.csv"), tableSize);
    const std::string tooLarge = std::strerror(EFBIG);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        rlim_t limit;
        std::string file;  // named in the message
        bool drawn;        // needs matplotlib
    };
    const std::string dir = ship.folder / "out";
    const std::vector<std::string> sweep = {"--sweep", "0:90:45", "0:4:4", "--batch", "5",
                                            "--out", dir, ship.hull};
    std::vector<std::string> plan = sweep;
    plan.push_back("--plan");
    const std::vector<Case> cases = {
        {"the manifest", sweep, manifestSize - 1, dir + "/manifest", false},
        {"the manifest of a plan", plan, manifestSize - 1, dir + "/manifest", false},
        {"a run file", sweep, (manifestSize + runSize) / 2, dir + "/runs/course_", false},
        {"the table", sweep, runSize + 10, dir + "/sweep.csv", false},
        {"the table of a collection", {"--collect", dir}, runSize + 10, dir + "/sweep.csv", false},
        {"a diagram", sweep, tableSize + 100, dir + "/roll.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.drawn && fullErrors.find("not drawn") != std::string::npos) continue;
        fs::remove_all(dir);
        if (c.args[0] == "--collect") {
            fs::create_directories(dir);
            fs::copy(full + "/runs", dir + "/runs");
            fs::copy(full + "/manifest", dir + "/manifest");
        }
        Finished f = runWith(ship.folder, c.args, c.limit);
        EXPECT_EQ(f.exitCode, 1) << f.err;
        EXPECT_NE(f.err.find("cannot write " + c.file), std::string::npos) << f.err;
        EXPECT_NE(f.err.find(tooLarge), std::string::npos) << f.err;
        EXPECT_EQ(f.err.find("Traceback"), std::string::npos) << f.err;
        EXPECT_TRUE(temporaryFiles(dir).empty()) << temporaryFiles(dir)[0];
        // A file is whole or not there.
        if (c.file.find("/runs/") == std::string::npos) {
            if (fs::exists(c.file))
                ADD_FAILURE() << c.file << " is there, " << fs::file_size(c.file) << " bytes";
        } else {
            for (const auto& entry : fs::directory_iterator(dir + "/runs"))
                EXPECT_EQ(fs::file_size(entry.path()), runSize) << entry.path();
        }
        if (c.args.back() == "--plan") {
            EXPECT_EQ(f.out, "");
        }
        EXPECT_EQ(readFile(ship.vil), vil);
    }
}

TEST(SweepMemory, RunsAtATimeAreCappedByTheMemory) {
    constexpr double MB = 1 << 20, GB = 1 << 30;
    struct Case {
        int jobs;
        double run, available;
        int expected;
    };
    for (const Case& c : {Case{8, 100 * MB, 8 * GB, 8}, Case{1024, 200 * MB, 8 * GB, 40},
                          Case{128, 237 * MB, 23 * GB, 99},
                          Case{4, 3 * GB, 2 * GB, 1}, Case{1, 3 * GB, 2 * GB, 1},
                          Case{16, 1 * GB, 0, 16}, Case{16, 0, 8 * GB, 16}})
        EXPECT_EQ(sweepJobsForMemory(c.jobs, c.run, c.available), c.expected)
            << c.jobs << " jobs of " << c.run / MB << " MB in " << c.available / GB << " GB";
}

// With 40 MB available (a private /proc/meminfo, where this machine lets the test mount one),
// four runs at a time of about 12 MB each are too many: fewer, with a warning, and all runs made.
TEST(SweepMemory, RunsAtATimeBeyondTheMemoryAreCappedWithAWarning) {
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    ShipFolder ship;
    writeFile(ship.folder / "meminfo", "MemTotal: 1000000 kB\nMemAvailable: 40960 kB\n");
    const std::string err = ship.folder / "err";
    const std::string inner = "mount --bind " + quotedForShell(ship.folder / "meminfo") +
                              " /proc/meminfo && exec " + ZARNIA_BINARY +
                              " --sweep 0:90:90 0:4:4 --batch 5 --jobs 4 --out " +
                              quotedForShell(ship.folder / "out") + " " + quotedForShell(ship.hull);
    const int status =
        std::system(("unshare -m sh -c " + quotedForShell(inner) + " 2>" + err).c_str());
    const std::string errors = readFile(err);
    if (errors.find("mount:") != std::string::npos) GTEST_SKIP() << errors;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errors;
    EXPECT_NE(errors.find("4 runs at a time would need about"), std::string::npos) << errors;
    EXPECT_NE(errors.find("but 40 MB are available"), std::string::npos) << errors;
    // The number the warning names is the number that runs at a time.
    const std::size_t warned = errors.find("are available; ");
    ASSERT_NE(warned, std::string::npos) << errors;
    const int fit = std::atoi(errors.c_str() + warned + 15);
    EXPECT_GE(fit, 1);
    EXPECT_LE(fit, 3);
    EXPECT_NE(errors.find(", " + std::to_string(fit) + " at a time (about"), std::string::npos)
        << errors;
    EXPECT_EQ(linesOf(readFile(ship.folder / "out/sweep.csv")).size(), 5u);
}

// The memory a sweep takes a run to need, against the peak resident size of a run of that sea:
// the sample's sea, and one of some 1.9 million nodes (a wind wave of 4 m).
TEST(SweepMemory, TheEstimateOfARunCoversWhatItTakes) {
    for (const char* wave : {"", "Волна: 4 м, 0.5, -165\n"}) {
        SCOPED_TRACE(wave);
        ScratchFolder folder;
        const std::string hull = writeSampleHull(folder, "Ship");
        writeFile(folder / "Zarnia.vil", std::string("Море: 800 720 м, 3, 1\n") + wave + "\n");
        Finished sweep = runWith(folder, {"--sweep", "0", "0:1:1", "--batch", "1", "--jobs", "2",
                                          "--out", folder / "out", hull});
        ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
        const std::size_t about = sweep.err.find("(about ");
        ASSERT_NE(about, std::string::npos) << sweep.err;
        const double estimate = std::stod(sweep.err.substr(about + 7)) * (1 << 20);
        struct rusage usage {};
        pid_t run = startZarnia({"--sweep", "0", "0", "--batch", "1", "--out", folder / "out",
                                 "--part", hull},
                                folder / "run.out", folder / "run.err");
        ASSERT_EQ(exitCodeOf(run, &usage), 0) << readFile(folder / "run.err");
        const double measured = usage.ru_maxrss * 1024.0;
#ifndef ZARNIA_SANITIZE
        // Under the sanitizers every allocation carries red zones and freed blocks wait in a
        // quarantine: a run takes more than the release program the estimate is made for.
        EXPECT_GT(estimate, 0.8 * measured) << estimate << " " << measured;
#endif
        EXPECT_LT(estimate, 2.0 * measured) << estimate << " " << measured;
    }
}
