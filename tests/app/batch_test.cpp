// The windowless batch run as a program: its command line, the protocol it writes into the user's
// scenario file (and what survives an interruption, a kill or a full disk), and its table.
#include "app/batch.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "experiment/experiment_fixture.h"
#include "support/run_program.h"
#include "support/small_file_system.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

std::string shellQuoted(const std::string& path) {
    return "'" + path + "'";
}

// A shell command's exit code and its output and errors together.
ProgramRun runCommand(const std::string& command) {
    ProgramRun run;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.output.append(chunk, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Starts the program with its output thrown away; returns the child's id.
pid_t startZarnia(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ZARNIA_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The exit code, or 128 + the signal that ended the child.
int waitForExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Waits until the file holds what at offset (the program has written that far), at most a minute.
bool waitForText(const std::string& path, std::size_t offset, const std::string& what) {
    for (int k = 0; k < 600; ++k) {
        std::string text = readFile(path);
        if (text.size() >= offset + what.size() && text.compare(offset, what.size(), what) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

const std::string Scenario =
    "; a storm for the batch tests\nКорабль: 30°, 12 узл\nЭксперимент: больш ход верт кил мид\n";

}  // namespace

TEST(BatchCommandLine, OptionsValuesAndErrors) {
    struct Case {
        std::vector<const char*> args;
        CommandLine::Action action;
        double seconds;
        std::string csv, hull;
    } cases[] = {
        {{"zarnia", "--batch", "60"}, CommandLine::Action::Batch, 60, "", ""},
        {{"zarnia", "--batch=1e3", "ship.vsl"}, CommandLine::Action::Batch, 1000, "", "ship.vsl"},
        {{"zarnia", "--batch", "0.5", "--csv", "t.csv"},
         CommandLine::Action::Batch,
         0.5,
         "t.csv",
         ""},
        {{"zarnia", "--csv=t.csv", "s.vsl", "--batch", "5"},
         CommandLine::Action::Batch,
         5,
         "t.csv",
         "s.vsl"},
        {{"zarnia", "--batch", "5", "--help"}, CommandLine::Action::Help, 5, "", ""},
        {{"zarnia", "--batch"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", ""}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "abc"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5x"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "-5"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "0"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "inf"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "nan"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--batch", "6"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--csv"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--csv", "t.csv"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--export", "obj"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--fast"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--heel", "10"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--heel"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--heel", "90"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--heel", "nan"}, CommandLine::Action::Error, 0, "", ""},
        {{"zarnia", "--batch", "5", "--heel", "1", "--heel", "2"},
         CommandLine::Action::Error,
         0,
         "",
         ""},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const char* a : c.args) (trace += a) += ' ';
        SCOPED_TRACE(trace);
        CommandLine line = parseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(line.action, c.action);
        if (c.action == CommandLine::Action::Error) {
            EXPECT_FALSE(line.error.empty());
            EXPECT_EQ(line.error.find('\n'), std::string::npos);
        } else if (c.action == CommandLine::Action::Batch) {
            EXPECT_EQ(line.batchSeconds, c.seconds);
            EXPECT_EQ(line.csvPath, c.csv);
            EXPECT_EQ(line.hullPath, c.hull);
            EXPECT_EQ(line.heelDegrees, 0);
        }
    }
    // The warm-up and the start at speed: with --batch only, and some time must be left after the
    // warm-up.
    struct StartCase {
        std::vector<const char*> args;
        bool taken;
        RunStart start;
    } starts[] = {
        {{"zarnia", "--batch", "60", "--warmup", "30"}, true, {30, false}},
        {{"zarnia", "--batch", "60", "--warmup=0", "--at-speed"}, true, {0, true}},
        {{"zarnia", "--at-speed", "--batch", "60"}, true, {0, true}},
        {{"zarnia", "--sweep", "0", "4", "--batch", "60", "--warmup", "20"}, true, {20, false}},
        {{"zarnia", "--batch", "60", "--warmup", "60"}, false, {}},
        {{"zarnia", "--batch", "60", "--warmup", "-1"}, false, {}},
        {{"zarnia", "--batch", "60", "--warmup", "nan"}, false, {}},
        {{"zarnia", "--batch", "60", "--warmup"}, false, {}},
        {{"zarnia", "--batch", "60", "--warmup", "1", "--warmup", "2"}, false, {}},
        {{"zarnia", "--warmup", "10"}, false, {}},
        {{"zarnia", "--at-speed"}, false, {}},
    };
    for (const StartCase& c : starts) {
        std::string trace;
        for (const char* a : c.args) (trace += a) += ' ';
        SCOPED_TRACE(trace);
        CommandLine line = parseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(line.action != CommandLine::Action::Error, c.taken) << line.error;
        if (!c.taken) continue;
        EXPECT_EQ(line.start.warmupSeconds, c.start.warmupSeconds);
        EXPECT_EQ(line.start.atOrderedSpeed, c.start.atOrderedSpeed);
    }
    // A heel to starboard or, negative, to port.
    for (double heel : {12.5, -30.0}) {
        std::string value = std::to_string(heel);
        const char* args[] = {"zarnia", "--batch", "5", "--heel", value.c_str()};
        CommandLine line = parseCommandLine(5, args);
        EXPECT_EQ(line.action, CommandLine::Action::Batch);
        EXPECT_EQ(line.heelDegrees, heel);
    }
}

TEST(BatchProgram, ErrorsAndTheirExitCodes) {
    ScratchFolder folder;
    ProgramRun missingValue = runZarnia("--batch");
    EXPECT_EQ(missingValue.exitCode, 2);
    EXPECT_EQ(missingValue.output.substr(0, missingValue.output.find('\n')),
              "zarnia: --batch needs the model time in seconds");
    EXPECT_NE(missingValue.output.find("--batch SECONDS [--csv FILE] [--heel DEGREES] [--warmup"),
              std::string::npos);

    ProgramRun missingHull = runZarnia("--batch 5 " + shellQuoted(folder / "missing.vsl"));
    EXPECT_EQ(missingHull.exitCode, 1);
    EXPECT_NE(missingHull.output.find("cannot open hull file"), std::string::npos);

    std::string hull = writeSampleHull(folder, "Ship");
    ProgramRun badTable =
        runZarnia("--batch 1 --csv " + shellQuoted(folder / "no/such/folder/t.csv") + " " +
                  shellQuoted(hull));
    EXPECT_EQ(badTable.exitCode, 1);
    EXPECT_NE(badTable.output.find("cannot write"), std::string::npos);
}

TEST(BatchProgram, WritesACompleteProtocolAndASecondRunReplacesIt) {
    ScratchFolder folder;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", Scenario);

    ProgramRun first = runZarnia("--batch 30 " + shellQuoted(hull));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // The final screen: the end line on line 25, the speed on line 37.
    EXPECT_NE(first.output.find("\n << успешное завершение >>\n"), std::string::npos);
    EXPECT_NE(first.output.find("\n batch: 30.1 s of model time in "), std::string::npos);
    std::string text = readFile(folder / "Ship.vil");
    ASSERT_EQ(text.substr(0, Scenario.size()), Scenario);
    // Header, hull description, settings, sea, records, end line and summary, in this order.
    const char* parts[] = {
        "\n\n Штормовая мореходность корабля (вычислительный эксперимент)\n ≈",
        " эксперимент, в записях регистрация только экстремальных событий:",
        " акватория: { 800×720 м }",
        "\n\n  ⇒ Zarnia ~ учебный корабль",
        "\n  ⇒ { L=123.7, B=16.8, T=6.4,",
        "\n  ⇒ Демпфирование: μV{",
        "\n  ⇒ Гидромеханика[1]: ",
        "\n Волна: λ=220 м",
        "  ⇒  моделирование гидродинамики на теоретическом волнении (трохоидальный процесс)\n",
        "\n  ⇒ Время Kt    ⇒ скорость,узл.",
        "\n    00\"24/2     ⇒ ",
        "  ⇒ << успешное завершение >>\n\tскорость хода      ±ξ[уз] ",
        "\n\t  — —  у форштевня {f/g} ",
        "\n\tСКЗ σ и значительные ⅓ (средние трети наибольших пиков):",
        "\n\t  — —  у форштевня {f/g} σ ",
    };
    std::size_t at = Scenario.size();
    for (const char* part : parts) {
        std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    EXPECT_EQ(text.find('\n', at + 1), text.size() - 1);
    EXPECT_GT(countOf(text, "  ⇒ •±ξ") + countOf(text, "  ⇒ ·±ξ"), 5u);

    ProgramRun second = runZarnia("--batch 5 " + shellQuoted(hull));
    ASSERT_EQ(second.exitCode, 0);
    std::string again = readFile(folder / "Ship.vil");
    ASSERT_EQ(again.substr(0, Scenario.size() + 1), Scenario + "\n");
    EXPECT_EQ(again.substr(Scenario.size() + 1, 3), " Ш");
    EXPECT_EQ(countOf(again, "Штормовая мореходность"), 1u);
    EXPECT_EQ(countOf(again, "успешное завершение"), 1u);
    EXPECT_LT(again.size(), text.size());
    EXPECT_EQ(again.back(), '\n');
}

TEST(BatchProgram, TheSameInputsWriteTheSameTable) {
    ScratchFolder folder;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", Scenario);
    // One run on one thread, one on two: the sea's parallel loops must not change a digit.
    setenv("OMP_NUM_THREADS", "1", 1);
    ProgramRun a =
        runZarnia("--batch 20 --csv " + shellQuoted(folder / "a.csv") + " " + shellQuoted(hull));
    setenv("OMP_NUM_THREADS", "2", 1);
    ProgramRun b =
        runZarnia("--batch 20 --csv " + shellQuoted(folder / "b.csv") + " " + shellQuoted(hull));
    unsetenv("OMP_NUM_THREADS");
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    std::string tableA = readFile(folder / "a.csv"), tableB = readFile(folder / "b.csv");
    EXPECT_EQ(tableA, tableB);
    ASSERT_EQ(tableA.substr(0, tableA.find('\n') + 1), csvHeader());
    // One line per sub-step: 20 s of model time in steps of 0.5/(3√2) s.
    EXPECT_EQ(countOf(tableA, "\n"), 1u + 170);
    std::string last = tableA.substr(tableA.rfind('\n', tableA.size() - 2) + 1);
    EXPECT_EQ(last.substr(0, 9), "20.03469,");
    EXPECT_EQ(countOf(last, ","), 13u);
}

// A run that starts at its ordered speed and leaves its first minute out: the table's first
// sub-step is at the ordered speed, the protocol says where its summary begins and ends with the
// spread of the motions; tools/plot_run.py draws the table as one sheet and as six pictures.
TEST(BatchProgram, WarmupStartAtSpeedAndThePicturesOfTheTable) {
    ScratchFolder folder;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", "Ship: 90, 12 kn\nTest: all\n");
    const std::string table = folder / "run.csv";
    ProgramRun run = runZarnia("--batch 90 --warmup 60 --at-speed --csv " + shellQuoted(table) +
                               " " + shellQuoted(hull));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string csv = readFile(table);
    const std::string first = csv.substr(csv.find('\n') + 1, csv.find('\n', csv.find('\n') + 1));
    // time, x, y, z, heel, trim, yaw, speed, ordered speed: the speed is the ordered one.
    std::vector<std::string> fields;
    for (std::size_t at = 0, comma; fields.size() < 9; at = comma + 1) {
        comma = first.find(',', at);
        fields.push_back(first.substr(at, comma - at));
    }
    EXPECT_EQ(fields[7], "12.0000") << first;
    EXPECT_EQ(fields[8], "12.0000") << first;
    EXPECT_EQ(fields[6], "-90.0000") << first;  // course 90°: the yaw is the heading turned
    const std::string protocol = readFile(folder / "Ship.vil");
    EXPECT_NE(protocol.find("  ⇒ разгон 60\" позади: итоги с этого шага"), std::string::npos);
    EXPECT_NE(protocol.find("\n\tбортовая качка      ϑ[°] σ "), std::string::npos) << protocol;

    const std::string script = std::string(ZARNIA_SOURCE_DIR) + "/tools/plot_run.py";
    ASSERT_EQ(access(script.c_str(), X_OK), 0) << script << " is not executable";
    const std::string each = folder / "each";
    ProgramRun plot =
        runCommand(shellQuoted(script) + " " + shellQuoted(table) + " --each " + shellQuoted(each));
    if (plot.exitCode == 3) GTEST_SKIP() << "no matplotlib: " << plot.output;
    ASSERT_EQ(plot.exitCode, 0) << plot.output;
    // A PNG of the sheet's size (10 × 12 inches at 100 dpi), beside the table.
    const std::string sheet = readFile(folder / "run.png");
    ASSERT_GT(sheet.size(), 24u);
    EXPECT_EQ(sheet.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto bigEndian = [&sheet](std::size_t at) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(sheet[at + k]);
        return v;
    };
    EXPECT_EQ(bigEndian(16), 1000u);
    EXPECT_EQ(bigEndian(20), 1200u);
    EXPECT_GT(sheet.size(), 50000u);  // six panels of curves, not an empty frame
    for (const char* name : {"heave", "roll", "pitch", "accelerations", "speed", "course"})
        EXPECT_GT(readFile(each + "/" + name + ".png").size(), 10000u) << name;
    // A file that is not a run's table is named, and nothing is drawn.
    writeFile(folder / "other.csv", "a,b\n1,2\n");
    ProgramRun bad = runCommand(shellQuoted(script) + " " + shellQuoted(folder / "other.csv"));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find("cannot read"), std::string::npos) << bad.output;
    EXPECT_FALSE(std::filesystem::exists(folder / "other.png"));
}

// The same in the computational experiment (both schemes), whose trains run on the work team:
// one thread or two give the same table, digit for digit. The run lasts until the computed waves
// have reached the ship: the table holds numbers only (before, a waterline cut in the rounding
// noise ahead of the wave front turned the whole motion into NaN).
TEST(BatchProgram, TheComputedSeaWritesTheSameTableOnOneAndTwoThreads) {
    // The sample's own scenario (the ship at rest in the default waves), in the computed sea.
    std::string general = readFile(std::filesystem::path(ZARNIA_SOURCE_DIR) / "data" / "Zarnia.vil");
    const std::string seaLine = "Море: 800 720 м, 1, 1\n";
    ASSERT_NE(general.find(seaLine), std::string::npos);
    for (const char* sea : {"Море: 800 720 м, 2, 1\n", "Море: 800 720 м, 2, 0\n"}) {
        SCOPED_TRACE(sea);
        ScratchFolder folder;
        std::string hull = writeSampleHull(folder, "Zarnia");
        std::string scenario = general;
        scenario.replace(scenario.find(seaLine), seaLine.size(), sea);
        writeFile(folder / "Zarnia.vil", scenario);
        setenv("OMP_NUM_THREADS", "1", 1);
        ProgramRun a = runZarnia("--batch 40 --csv " + shellQuoted(folder / "a.csv") + " " +
                                 shellQuoted(hull));
        setenv("OMP_NUM_THREADS", "2", 1);
        ProgramRun b = runZarnia("--batch 40 --csv " + shellQuoted(folder / "b.csv") + " " +
                                 shellQuoted(hull));
        unsetenv("OMP_NUM_THREADS");
        ASSERT_EQ(a.exitCode, 0);
        ASSERT_EQ(b.exitCode, 0);
        std::string tableA = readFile(folder / "a.csv"), tableB = readFile(folder / "b.csv");
        EXPECT_EQ(countOf(tableA, "\n"), 1u + 340);
        EXPECT_EQ(tableA, tableB);
        EXPECT_EQ(countOf(tableA, "nan"), 0u);
        EXPECT_EQ(countOf(tableA, "inf"), 0u);
        // The waves have arrived: over the last 50 sub-steps the sea level under the ship (the
        // eleventh column) has moved.
        double highest = 0;
        std::size_t end = tableA.size() - 1;
        for (int line = 0; line < 50; ++line) {
            std::size_t start = tableA.rfind('\n', end - 1) + 1;
            std::size_t at = start;
            for (int column = 0; column < 10; ++column) at = tableA.find(',', at) + 1;
            highest = std::max(highest, std::fabs(std::stod(tableA.substr(at, end - at))));
            end = start - 1;
        }
        EXPECT_GT(highest, 1e-3);
    }
}

TEST(BatchProgram, CtrlCKeepsTheScenarioAndCutsTheOldProtocol) {
    ScratchFolder folder;
    std::string hull = writeSampleHull(folder, "Ship");
    std::string old;
    for (int k = 0; k < 20000; ++k)
        old += "  старый протокол прошлого запуска, строка за строкой\n";
    writeFile(folder / "Ship.vil", Scenario + "\n" + old);

    pid_t pid = startZarnia({"--batch", "100000", hull});
    ASSERT_GT(pid, 0);
    // The new header over the old protocol: the run is under way.
    bool started = waitForText(folder / "Ship.vil", Scenario.size() + 1, " Штормовая");
    kill(pid, SIGINT);
    ASSERT_TRUE(started);
    EXPECT_EQ(waitForExit(pid), InterruptedExitCode);

    std::string text = readFile(folder / "Ship.vil");
    ASSERT_EQ(text.substr(0, Scenario.size() + 1), Scenario + "\n");
    EXPECT_EQ(text.find("старый протокол"), std::string::npos);
    EXPECT_EQ(text.find("успешное завершение"), std::string::npos);
    EXPECT_NE(text.find("Время Kt"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

TEST(BatchProgram, AKilledRunLeavesTheScenarioWhole) {
    ScratchFolder folder;
    std::string hull = writeSampleHull(folder, "Ship");
    std::string old(300000, 'x');
    writeFile(folder / "Ship.vil", Scenario + "\n" + old);
    pid_t pid = startZarnia({"--batch", "100000", hull});
    ASSERT_GT(pid, 0);
    bool started = waitForText(folder / "Ship.vil", Scenario.size() + 1, " Штормовая");
    kill(pid, SIGKILL);
    ASSERT_TRUE(started);
    EXPECT_EQ(waitForExit(pid), 128 + SIGKILL);
    EXPECT_EQ(readFile(folder / "Ship.vil").substr(0, Scenario.size() + 1), Scenario + "\n");
}

// The run is stopped by a full disk: which file and why on the error stream and the console, the
// protocol cut after its last whole record, the scenario lines whole, and the exit code 1 (once
// the protocol was cut at 8 KiB inside a line and the run ended with its usual pace line and 0).
TEST(BatchProgram, AFullDiskIsReportedAndTheFileEndsOnAWholeLine) {
    ScratchFolder folder;
    SmallFileSystem small(folder / "small");
    std::string hull = small / "Ship.vsl";
    writeFile(hull, std::string(sampleHullText()));
    // Every quantity, every maximum: far more protocol than the room there is.
    const std::string scenario = Scenario + "Эксперимент: ход рыск верт борт кил корм мид нос\n";
    writeFile(small / "Ship.vil", scenario);
    const std::string reason = std::strerror(small.writeError());
    std::string out = folder / "out.txt", err = folder / "err.txt";

    EXPECT_EQ(small.run("--batch 2000 " + shellQuoted(hull), out, err), 1) << readFile(err);
    std::string text = readFile(small / "Ship.vil");
    ASSERT_EQ(text.substr(0, scenario.size()), scenario);
    EXPECT_GT(text.size(), scenario.size() + 4000);
    // Its last line is a whole record; no end line was written.
    EXPECT_EQ(text.substr(text.size() - 3), "»\n") << text.substr(text.size() - 300);
    EXPECT_EQ(text.find("успешное завершение"), std::string::npos);
    EXPECT_NE(readFile(err).find("zarnia: cannot write " + small / "Ship.vil" + ": " + reason),
              std::string::npos)
        << readFile(err);
    std::string screen = readFile(out);
    EXPECT_NE(screen.find("/Ship.vil: протокол не записан: " + reason), std::string::npos) << screen;
    EXPECT_NE(screen.find(" batch: stopped at "), std::string::npos) << screen;

    // The table alike, in a run without a protocol: whole lines up to where the room ended.
    std::filesystem::remove(small / "Ship.vil");
    std::string table = small / "t.csv";
    EXPECT_EQ(small.run("--batch 2000 --csv " + shellQuoted(table) + " " + shellQuoted(hull), out,
                        err),
              1);
    EXPECT_NE(readFile(err).find("zarnia: cannot write " + table + ": " + reason),
              std::string::npos)
        << readFile(err);
    std::string lines = readFile(table);
    ASSERT_GT(countOf(lines, "\n"), 100u);
    EXPECT_EQ(lines.back(), '\n');
    EXPECT_EQ(countOf(lines, ","), 13 * countOf(lines, "\n"));
}

// A run killed while an older, longer protocol follows the scenario lines: the file holds the
// scenario lines and this run's own records only, never the older protocol's rest with its end
// line (which once made a killed run look finished). SIGHUP ends a run in order, as SIGTERM does.
TEST(BatchProgram, AKilledRunLeavesNothingOfAnOlderProtocol) {
    struct Case {
        int signal;
        int exitCode;
    } cases[] = {{SIGKILL, 128 + SIGKILL}, {SIGHUP, InterruptedExitCode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        ScratchFolder folder;
        std::string hull = writeSampleHull(folder, "Ship");
        const std::string scenario = Scenario + "Эксперимент: всё\n";
        writeFile(folder / "Ship.vil", scenario);
        // A long protocol of a finished run, with a heel to make its records differ.
        ASSERT_EQ(runZarnia("--batch 600 --heel 25 " + shellQuoted(hull)).exitCode, 0);
        const std::string older = readFile(folder / "Ship.vil");
        ASSERT_EQ(countOf(older, "успешное завершение"), 1u);

        pid_t pid = startZarnia({"--batch", "100000", hull});
        ASSERT_GT(pid, 0);
        // The run is under way once the file is no longer the older one and holds a record
        // header.
        bool started = false;
        for (int k = 0; k < 600 && !started; ++k) {
            std::string now = readFile(folder / "Ship.vil");
            started = now.size() != older.size() &&
                      now.find("Время Kt", scenario.size()) != std::string::npos;
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, c.signal);
        EXPECT_EQ(waitForExit(pid), c.exitCode);
        ASSERT_TRUE(started);
        std::string text = readFile(folder / "Ship.vil");
        ASSERT_EQ(text.substr(0, scenario.size() + 1), scenario + "\n");
        EXPECT_EQ(countOf(text, " Штормовая мореходность"), 1u);
        EXPECT_EQ(text.find("успешное завершение"), std::string::npos);
        EXPECT_LT(text.size(), older.size());
        if (c.signal != SIGKILL) {
            EXPECT_EQ(text.back(), '\n');
        }
    }
}

namespace {

// The program run in folder with a time-out and a bound on its memory, so that a run that would
// wait on a FIFO forever or read /dev/zero without end fails the test instead of the machine.
// (The address sanitizer reserves more address space than any such bound.)
ProgramRun runBounded(const std::string& folder, const std::string& args) {
#if defined(__SANITIZE_ADDRESS__) || defined(ZARNIA_SANITIZE)
    const std::string bound;
#else
    const std::string bound = "ulimit -v 4000000 && ";
#endif
    std::string command = "bash -c \"cd " + shellQuoted(folder) + " && " + bound +
                          "exec timeout -s KILL 60 " + std::string(ZARNIA_BINARY) + " " + args +
                          "\" 2>&1";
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

}  // namespace

// A FIFO hung every run without a word, a link to /dev/zero read one endless line: a hull or a
// scenario file that is not a regular file is named for what it is. A hull is refused (exit 1);
// a scenario file is passed over and the run goes on without it.
TEST(BatchProgram, FilesThatAreNotRegularFilesAreNamedAndNotWaitedOn) {
    struct Case {
        const char* name;
        const char* odd;       // the file made a FIFO ("fifo") or a link to /dev/zero ("zero")
        const char* kind;
        const char* hullArg;   // the hull named on the command line, or none
        int exitCode;
        const char* said;      // on the error stream or the console
    } cases[] = {
        {"hull a FIFO", "Ship.vsl", "fifo", "Ship.vsl", 1,
         "zarnia: cannot open hull file Ship.vsl: not a regular file (a FIFO)"},
        {"hull a link to /dev/zero", "Ship.vsl", "zero", "Ship.vsl", 1,
         "zarnia: cannot open hull file Ship.vsl: not a regular file (a device)"},
        {"the default hull a FIFO", "Zarnia.vsl", "fifo", "", 1,
         ">>> не обычный файл (именованный канал)"},
        {"own scenario a FIFO", "Ship.vil", "fifo", "Ship.vsl", 0,
         "zarnia: Ship.vil not read: not a regular file (a FIFO)"},
        {"general scenario a link to /dev/zero", "Zarnia.vil", "zero", "Ship.vsl", 0,
         "zarnia: Zarnia.vil not read: not a regular file (a device)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        writeSampleHull(folder, "Ship");
        writeFile(folder / "Ship.vil", Scenario);
        std::filesystem::remove(folder / c.odd);
        if (std::string(c.kind) == "fifo") {
            ASSERT_EQ(mkfifo((folder / c.odd).c_str(), 0644), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", folder / c.odd);
        }
        ProgramRun run = runBounded(folder.path().string(), std::string("--batch 5 ") + c.hullArg);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    // The general file passed over, the hull's own scenario still gets its protocol.
    ScratchFolder folder;
    writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", Scenario);
    ASSERT_EQ(mkfifo((folder / "Zarnia.vil").c_str(), 0644), 0);
    ProgramRun run = runBounded(folder.path().string(), "--batch 5 Ship.vsl");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(readFile(folder / "Ship.vil").find("успешное завершение"), std::string::npos);
}

// A scenario the user may only read was not read at all (the defaults ran, 0 kn and 90°, and
// nothing was said): it is read, the run has no protocol, and that is said once.
TEST(BatchProgram, AReadOnlyScenarioIsReadAndGetsNoProtocol) {
    ScratchFolder folder;
    std::string hull = writeSampleHull(folder, "Ship");
    const std::string scenario = "Корабль: Nord, 14 узл\n";
    writeFile(folder / "Ship.vil", scenario);
    chmod((folder / "Ship.vil").c_str(), 0444);
    // The table is written by whoever runs the program.
    std::string table = folder / "t.csv";
    writeFile(table, "");
    chmod(table.c_str(), 0666);
    std::string out = folder / "out.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(o, 2);
        // Root may write any file: the program runs as nobody, for whom the file is read-only.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                               setuid(65534) != 0))
            _exit(126);
        execl(ZARNIA_BINARY, ZARNIA_BINARY, "--batch", "2", "--csv", table.c_str(), hull.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(waitForExit(pid), 0) << readFile(out);
    EXPECT_EQ(readFile(folder / "Ship.vil"), scenario);
    // The scenario's course and speed: ordered speed 14 kn on course 0° (north).
    std::string lines = readFile(table);
    std::string first = lines.substr(lines.find('\n') + 1);
    first = first.substr(0, first.find('\n'));
    std::vector<std::string> fields;
    for (std::size_t at = 0; at <= first.size();) {
        std::size_t comma = std::min(first.find(',', at), first.size());
        fields.push_back(first.substr(at, comma - at));
        at = comma + 1;
    }
    ASSERT_EQ(fields.size(), 14u) << first;
    EXPECT_EQ(fields[8], "14.0000");
    EXPECT_EQ(fields[9], "0.0000");
    std::string said = readFile(out);
    EXPECT_EQ(countOf(said, "zarnia: " + folder / "Ship.vil" + " is read-only"), 1u) << said;
    EXPECT_NE(said.find("/Ship.vil: только для чтения ("), std::string::npos) << said;
    EXPECT_EQ(countOf(said, "только для чтения"), 1u) << said;
    EXPECT_NE(said.find(" <= без протокола"), std::string::npos) << said;
}
