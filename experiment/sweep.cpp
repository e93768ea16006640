#include "experiment/sweep.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/alert.h"
#include "console/console.h"
#include "experiment/batch.h"
#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "experiment/startup.h"
#include "geometry/units.h"
#include "hull/hull_file.h"

extern char** environ;

namespace zarnia {

namespace fs = std::filesystem;

namespace {

// The ordered speed's limit of the scenario file, as a Froude number.
constexpr double FroudeLimit = 0.8;
// Exit code of a run that was stopped (as a batch run's), and of a plotting script that finds no
// matplotlib.
constexpr int StoppedExitCode = InterruptedExitCode;
constexpr int NoMatplotlibExitCode = 3;

const char* const RunsFolder = "runs";
const char* const SweepFile = "sweep.csv";
const char* const TrainsFile = "trains.csv";
const char* const RunFilePrefix = "course_";

// The quantities in the order of the summary, with their column names and units.
struct Column {
    const char* name;
    const char* unit;
};
constexpr Column Columns[MeasuredCount] = {
    {"speed_loss", "kn"},  {"yaw", "deg"},          {"heave", "m"},
    {"roll", "deg"},       {"pitch", "deg"},        {"stern_acc", "g"},
    {"midship_acc", "g"},  {"bow_acc", "g"},
};

volatile std::sig_atomic_t stopSignals = 0;

extern "C" void onStopSignal(int) {
    stopSignals = stopSignals + 1;
}

// SIGINT and SIGTERM counted instead of ending the process; a waiting call returns with EINTR.
void catchStopSignals() {
    stopSignals = 0;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void releaseStopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// A whole text that reads as a finite number.
bool finiteNumber(const std::string& text, double& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(number);
}

std::string format(const char* pattern, double v) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, v);
    return text;
}

// The file's content, or false when it cannot be read.
bool readWhole(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// Writes a file whole or not at all: into a temporary file beside it, then renamed over it, so
// that a reader (or another host writing the same file) never sees half of it.
bool writeWhole(const fs::path& path, const std::string& text) {
    char host[256] = "host";
    gethostname(host, sizeof host - 1);
    host[sizeof host - 1] = '\0';
    fs::path temporary = path;
    temporary += std::string(".") + host + "." + std::to_string(::getpid()) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    if (ok) fs::rename(temporary, path, error);
    if (!ok || error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// This program's own file, for the runs it starts and the lines it prints.
std::string ownProgram() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("zarnia") : self.string();
}

// The hull of a sweep, read once before the runs start: the file named (".vsl" added to a name
// without it), or Zarnia.vsl, written from the sample hull when absent. Its absolute path, so
// that every run (here or on another host) reads the same file; empty after an error message.
std::string sweepHull(const std::string& hullPath, double& length) {
    if (!hullPath.empty() && !namedHullOpens(hullPath)) return {};
    Hull hull;
    if (!readHull(hull, hullPath.empty() ? DefaultHullFile : hullPath, 0)) {
        std::fprintf(stderr, "zarnia: cannot read hull file %s\n", hull.hullPath.c_str());
        return {};
    }
    length = hull.length;
    std::error_code error;
    fs::path absolute = fs::absolute(hull.hullPath, error);
    return error ? hull.hullPath : absolute.lexically_normal().string();
}

// The number of processors this process may run on.
int processorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

struct RunKey {
    double course, speed;
};

std::vector<RunKey> sweepRuns(const SweepOptions& options) {
    std::vector<RunKey> runs;
    for (int i = 0; i < options.courses.count; ++i)
        for (int j = 0; j < options.speeds.count; ++j)
            runs.push_back({options.courses.value(i), options.speeds.value(j)});
    return runs;
}

// The arguments of one run as --part (after the program's name).
std::vector<std::string> runArguments(const SweepOptions& options, const std::string& hull,
                                      const RunKey& run) {
    return {"--sweep", numberText(run.course), numberText(run.speed), "--batch",
            numberText(options.seconds), "--out", options.outDir, "--part", "--", hull};
}

// Warns once when some of the speeds asked for are beyond what a scenario may order.
void warnSpeedLimit(const SweepOptions& options, double length) {
    double limit = FroudeLimit * std::sqrt(Gravity * length) * KnotsPerMetrePerSecond;
    for (int j = 0; j < options.speeds.count; ++j)
        if (options.speeds.value(j) > limit) {
            std::fprintf(stderr,
                         "zarnia: speeds above %.1f kn (Froude number %.1f for this hull) run at "
                         "%.1f kn\n",
                         limit, FroudeLimit, limit);
            return;
        }
}

// The plotting script: beside the program (tools/), one folder up (the program in a build folder
// of the source tree), or where an installation puts it.
std::string plotScript() {
    fs::path dir = fs::path(ownProgram()).parent_path();
    for (const fs::path& candidate :
         {dir / "tools" / "plot_sweep.py", dir / ".." / "tools" / "plot_sweep.py",
          dir / ".." / "share" / "zarnia" / "plot_sweep.py"}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}

// Runs a program with arguments (no shell) and waits for it; its exit code, or -1 when it could
// not be started or did not end normally.
int runAndWait(const std::string& program, const std::vector<std::string>& args, bool search) {
    std::vector<char*> argv;
    std::vector<std::string> copies;
    copies.push_back(program);
    copies.insert(copies.end(), args.begin(), args.end());
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int failed = search ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The polar diagrams of DIR/sweep.csv by tools/plot_sweep.py, with the system's Python first (the
// one the set-up gives matplotlib), then the one on the PATH. When they are not drawn the reason
// is said.
enum class Diagrams { Drawn, Unavailable, Failed };
Diagrams drawDiagrams(const fs::path& dir) {
    std::string script = plotScript();
    if (script.empty()) {
        std::fprintf(stderr,
                     "zarnia: the polar diagrams are not drawn: tools/plot_sweep.py is not found "
                     "beside the program; %s is written\n",
                     (dir / SweepFile).c_str());
        return Diagrams::Unavailable;
    }
    std::vector<std::string> args = {script, (dir / SweepFile).string(),
                                     (dir / TrainsFile).string(), dir.string()};
    struct Python {
        const char* program;
        bool search;
    };
    for (const Python& python : {Python{"/usr/bin/python3", false}, Python{"python3", true}}) {
        int code = runAndWait(python.program, args, python.search);
        if (code == 0) return Diagrams::Drawn;
        if (code == NoMatplotlibExitCode || code == -1) continue;
        std::fprintf(stderr, "zarnia: %s failed (exit code %d); %s is written\n", script.c_str(),
                     code, (dir / SweepFile).c_str());
        return Diagrams::Failed;
    }
    std::fprintf(stderr,
                 "zarnia: the polar diagrams are not drawn: no Python 3 with matplotlib (Debian "
                 "package python3-matplotlib); %s is written\n",
                 (dir / SweepFile).c_str());
    return Diagrams::Unavailable;
}

// One run's line read back from its file: the header must be this program's, then one line.
struct RunLine {
    double course = 0, speed = 0;
    std::string line;  // with its line feed
};

bool readRunFile(const fs::path& path, RunLine& run, std::string& why) {
    std::string text;
    if (!readWhole(path, text)) {
        why = std::strerror(errno);
        return false;
    }
    const std::string header = sweepCsvHeader();
    if (text.compare(0, header.size(), header) != 0) {
        why = "not a line of a sweep (or of another version of the program)";
        return false;
    }
    std::string line = text.substr(header.size());
    if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1) {
        why = "not one whole line after the header";
        return false;
    }
    std::vector<std::string> fields;
    std::stringstream s(line.substr(0, line.size() - 1));
    for (std::string field; std::getline(s, field, ',');) fields.push_back(field);
    double v;
    bool numbers = fields.size() == 2 + 3 * MeasuredCount;
    for (std::size_t k = 0; numbers && k < fields.size(); ++k)
        numbers = finiteNumber(fields[k], v);
    if (!numbers) {
        why = "a line without its 26 numbers";
        return false;
    }
    finiteNumber(fields[0], run.course);
    finiteNumber(fields[1], run.speed);
    run.line = line;
    return true;
}

// sweep.csv from the run files, ordered by course and then speed; trains.csv from the runs'
// copy; then the diagrams. Returns the exit code: 0, or 1 when a file could not be read or
// written (the lines that could be read are written all the same).
int mergeRuns(const fs::path& dir, const std::vector<fs::path>& files) {
    int exitCode = 0;
    std::vector<RunLine> lines;
    for (const fs::path& file : files) {
        RunLine run;
        std::string why;
        if (readRunFile(file, run, why)) {
            lines.push_back(run);
        } else {
            std::fprintf(stderr, "zarnia: %s left out: %s\n", file.c_str(), why.c_str());
            exitCode = 1;
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const RunLine& a, const RunLine& b) {
        return a.course != b.course ? a.course < b.course : a.speed < b.speed;
    });
    std::string table = sweepCsvHeader();
    for (const RunLine& run : lines) table += run.line;
    const fs::path sweepPath = dir / SweepFile;
    if (!writeWhole(sweepPath, table)) {
        std::fprintf(stderr, "zarnia: cannot write %s: %s\n", sweepPath.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::string trains;
    bool haveTrains = readWhole(dir / RunsFolder / TrainsFile, trains) && !trains.empty();
    if (haveTrains && !writeWhole(dir / TrainsFile, trains)) {
        std::fprintf(stderr, "zarnia: cannot write %s\n", (dir / TrainsFile).c_str());
        exitCode = 1;
    }
    std::printf("%s: %zu runs\n", sweepPath.c_str(), lines.size());
    std::fflush(stdout);
    // Without matplotlib the table is the result; a script that breaks is a failure.
    if (!lines.empty() && drawDiagrams(dir) == Diagrams::Failed) exitCode = 1;
    return exitCode;
}

void quietAlert(const char* text, bool) {
    std::fprintf(stderr, "zarnia: %s\n", text);
}

bool makeFolder(const fs::path& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "zarnia: cannot make the folder %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    return true;
}

// A started run: its key and process.
struct Running {
    std::size_t index;
    pid_t pid;
    std::chrono::steady_clock::time_point start;
};

// Starts one run as a process of its own: no terminal input or console output, its own process
// group (Ctrl+C at the terminal reaches the sweep, which lets the run finish), SIGINT and SIGTERM
// at their defaults. The error stream stays the sweep's, so a run's errors are seen.
pid_t startRun(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> copies;
    copies.push_back(program);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        std::fprintf(stderr, "zarnia: cannot start %s: %s\n", program.c_str(),
                     std::strerror(failed));
        return -1;
    }
    return pid;
}

}  // namespace

bool parseSweepRange(const char* text, const char* what, const char* unit, SweepRange& range,
                     std::string& error) {
    std::string whole = text;
    auto fail = [&](const std::string& why) {
        error = std::string("--sweep: the ") + what + " range \"" + whole + "\" " + why;
        return false;
    };
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t colon; (colon = whole.find(':', start)) != std::string::npos;
         start = colon + 1)
        parts.push_back(whole.substr(start, colon - start));
    parts.push_back(whole.substr(start));
    if (parts.size() != 1 && parts.size() != 3)
        return fail(std::string("is not FROM:TO:STEP in ") + unit);
    double v[3] = {0, 0, 1};
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (!finiteNumber(parts[k], v[k]))
            return fail(std::string("is not FROM:TO:STEP with three finite numbers in ") + unit);
    if (parts.size() == 1) {
        range = {v[0], v[0], 1, 1};
        return true;
    }
    const double from = v[0], to = v[1], step = v[2];
    if (step == 0) return fail("has a step of 0");
    if ((to - from) * step < 0)
        return fail(std::string("has a step of the wrong sign: from ") + numberText(from) +
                    " to " + numberText(to) + " the step must be " +
                    (to > from ? "positive" : "negative"));
    // Both ends count when the steps reach TO to within rounding.
    double steps = (to - from) / step;
    if (!(steps + 1 <= MaxSweepRuns))
        return fail("has more than " + std::to_string(MaxSweepRuns) + " values");
    range = {from, to, step, static_cast<int>(std::floor(steps + 1e-9)) + 1};
    return true;
}

std::string numberText(double v) {
    if (v == 0) return "0";
    char text[400];
    // Plain decimals for the numbers a sweep is made of, the shortest exact form for the rest.
    if (std::fabs(v) < 1e15)
        for (int decimals = 0; decimals <= 6; ++decimals) {
            std::snprintf(text, sizeof text, "%.*f", decimals, v);
            if (std::strtod(text, nullptr) == v) return text;
        }
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

std::string quotedForShell(const std::string& text) {
    // Letters, digits and a few marks stand for themselves; anything else goes in single quotes.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               (c != '\0' && std::strchr("_@%+=:,./-", c));
    });
    if (plain) return text;
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string sweepCsvHeader() {
    std::string header = "course_deg,speed_kn";
    for (const Column& c : Columns)
        for (const char* statistic : {"low", "mean", "high"})
            header += std::string(",") + c.name + "_" + statistic + "_" + c.unit;
    return header + "\n";
}

std::string sweepCsvLine(double courseDegrees, double speedKnots, const ProtocolSummary& summary) {
    std::string line = numberText(courseDegrees) + "," + numberText(speedKnots);
    for (int k = 0; k < MeasuredCount; ++k) {
        const QuantitySummary& q = summary[k];
        for (double v : {q.lowest, q.mean, q.highest}) line += format(",%.6f", v);
    }
    return line + "\n";
}

std::string sweepRunFileName(double courseDegrees, double speedKnots) {
    return RunFilePrefix + numberText(courseDegrees) + "_speed_" + numberText(speedKnots) + ".csv";
}

bool sweepRun(const std::string& hullPath, double courseDegrees, double speedKnots, double seconds,
              ProtocolSummary& summary, std::string& trainsCsv) {
    Experiment ex;
    ex.scenarioReadOnly = true;
    ex.protocol.trackAlways = true;
    loadStartHull(ex.hull, hullPath);
    openSea(ex);
    // The course and the ordered speed after the scenario, as a "Корабль:" line would set them.
    Hull& h = ex.hull;
    const double froudeSpeed = std::sqrt(Gravity * h.length);
    h.course = courseDegrees * Pi / 180;
    h.orderedSpeed = speedKnots * MetresPerSecondPerKnot;
    if (h.orderedSpeed / froudeSpeed > FroudeLimit) h.orderedSpeed = FroudeLimit * froudeSpeed;
    placeShip(h);
    restartExperiment(ex, true);

    Field& field = ex.field;
    field.hooks.processMessages = [] { return stopSignals == 0; };
    while (field.modelTime < seconds && stopSignals == 0) seaStep(field, seconds);
    field.hooks.processMessages = nullptr;
    if (stopSignals != 0) return false;
    summary = protocolSummary(ex.protocol);
    trainsCsv = "train,wavelength_m,height_m,direction_deg\n";
    for (const WaveTrain& t : field.trains)
        trainsCsv += std::string(t.name) + format(",%.3f", t.length) + format(",%.3f", t.height) +
                     format(",%.3f", trainDirection(t)) + "\n";
    return true;
}

int runSweepPart(const SweepOptions& options) {
    // Nothing on the console: a run's output is its line. Fatal errors go to the error stream.
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    openConsole(nowhere ? nowhere : stdout, false);
    setAlertHook(quietAlert);
#ifdef _OPENMP
    // One thread per run: the runs themselves are the parallel work.
    omp_set_num_threads(1);
#endif
    if (!options.hullPath.empty() && !namedHullOpens(options.hullPath)) return 1;
    const fs::path runs = fs::path(options.outDir) / RunsFolder;
    if (!makeFolder(runs)) return 1;
    catchStopSignals();
    for (const RunKey& run : sweepRuns(options)) {
        ProtocolSummary summary;
        std::string trains;
        if (!sweepRun(options.hullPath, run.course, run.speed, options.seconds, summary, trains)) {
            std::fprintf(stderr, "zarnia: the run of course %s°, speed %s kn was stopped\n",
                         numberText(run.course).c_str(), numberText(run.speed).c_str());
            return StoppedExitCode;
        }
        const fs::path file = runs / sweepRunFileName(run.course, run.speed);
        if (!writeWhole(file, sweepCsvHeader() + sweepCsvLine(run.course, run.speed, summary)) ||
            !writeWhole(runs / TrainsFile, trains)) {
            std::fprintf(stderr, "zarnia: cannot write %s: %s\n", file.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    releaseStopSignals();
    return 0;
}

namespace {

// The options' default folder, and the sweep's hull read once, with the warning about speeds
// beyond its limit: the hull's absolute path, empty after an error message.
std::string prepareSweep(SweepOptions& options) {
    if (options.outDir.empty()) options.outDir = DefaultSweepFolder;
    double length = 0;
    std::string hull = sweepHull(options.hullPath, length);
    if (!hull.empty()) warnSpeedLimit(options, length);
    return hull;
}

}  // namespace

int runSweep(const SweepOptions& given) {
    SweepOptions options = given;
    const std::string hull = prepareSweep(options);
    if (hull.empty()) return 1;
    const fs::path dir = options.outDir;
    const fs::path runsDir = dir / RunsFolder;
    if (!makeFolder(runsDir)) return 1;

    const std::vector<RunKey> runs = sweepRuns(options);
    // A line left from an earlier sweep must not stand in for a run of this one that fails.
    std::vector<fs::path> files;
    for (const RunKey& run : runs) {
        files.push_back(runsDir / sweepRunFileName(run.course, run.speed));
        std::error_code error;
        fs::remove(files.back(), error);
    }
    const int jobs = std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : processorCount(),
                                               static_cast<int>(runs.size())));
    const std::string program = ownProgram();
    catchStopSignals();
    std::fprintf(stderr, "zarnia: sweep of %zu runs (%d courses × %d speeds) of %s s, %d at a time, "
                 "into %s\n",
                 runs.size(), options.courses.count, options.speeds.count,
                 numberText(options.seconds).c_str(), jobs, dir.c_str());
    const auto started = std::chrono::steady_clock::now();
    std::vector<Running> running;
    std::vector<fs::path> finished;
    std::size_t next = 0, left = runs.size();
    bool failed = false, announced = false, stoppedRuns = false;
    for (;;) {
        const bool stopping = stopSignals > 0;
        while (!stopping && !failed && running.size() < static_cast<std::size_t>(jobs) &&
               next < runs.size()) {
            pid_t pid = startRun(program, runArguments(options, hull, runs[next]));
            if (pid < 0) {
                failed = true;
                break;
            }
            running.push_back({next++, pid, std::chrono::steady_clock::now()});
        }
        if (running.empty()) break;
        if (stopping && !announced) {
            announced = true;
            std::fprintf(stderr,
                         "zarnia: stopping after the %zu runs in progress (Ctrl+C again stops "
                         "them too)\n",
                         running.size());
        }
        if (stopSignals > 1 && !stoppedRuns) {
            stoppedRuns = true;
            for (const Running& r : running) kill(r.pid, SIGTERM);
        }
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto it = std::find_if(running.begin(), running.end(),
                               [pid](const Running& r) { return r.pid == pid; });
        if (it == running.end()) continue;
        const RunKey& run = runs[it->index];
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - it->start).count();
        --left;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code == 0) {
            finished.push_back(files[it->index]);
            std::fprintf(stderr, "zarnia: course %s°, speed %s kn: %.1f s, %zu runs left\n",
                         numberText(run.course).c_str(), numberText(run.speed).c_str(), wall,
                         left);
        } else {
            if (!(stopSignals > 1 && code == StoppedExitCode)) failed = true;
            std::fprintf(stderr,
                         "zarnia: course %s°, speed %s kn: %s (exit code %d), %zu runs left\n",
                         numberText(run.course).c_str(), numberText(run.speed).c_str(),
                         code == StoppedExitCode ? "stopped" : "failed", code, left);
        }
        running.erase(it);
    }
    const bool interrupted = stopSignals > 0;
    releaseStopSignals();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "zarnia: %zu of %zu runs in %.1f s\n", finished.size(), runs.size(), wall);
    int exitCode = mergeRuns(dir, finished);
    if (interrupted) return StoppedExitCode;
    return failed ? 1 : exitCode;
}

int planSweep(const SweepOptions& given) {
    SweepOptions options = given;
    const std::string hull = prepareSweep(options);
    if (hull.empty()) return 1;
    std::error_code error;
    fs::path dir = fs::absolute(options.outDir, error);
    options.outDir = (error ? fs::path(options.outDir) : dir).lexically_normal().string();
    const std::string program = quotedForShell(ownProgram());
    // One run per line: a path with a line feed would break a line in two.
    for (const std::string& path : {ownProgram(), hull, options.outDir})
        if (path.find('\n') != std::string::npos) {
            std::fprintf(stderr, "zarnia: --plan cannot name a path with a line feed: %s\n",
                         quotedForShell(path).c_str());
            return 1;
        }
    for (const RunKey& run : sweepRuns(options)) {
        std::string line = program;
        for (const std::string& a : runArguments(options, hull, run)) {
            line += ' ';
            line += quotedForShell(a);
        }
        std::printf("%s\n", line.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int collectSweep(const std::string& outDir) {
    const fs::path dir = outDir;
    const fs::path runsDir = dir / RunsFolder;
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(runsDir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(RunFilePrefix, 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".csv") == 0)
            files.push_back(it->path());
    }
    if (error) {
        std::fprintf(stderr, "zarnia: cannot read the folder %s: %s\n", runsDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    if (files.empty()) {
        std::fprintf(stderr, "zarnia: no runs in %s\n", runsDir.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    return mergeRuns(dir, files);
}

}  // namespace zarnia
