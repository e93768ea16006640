#include "app/sweep.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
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

#include "app/batch.h"
#include "app/startup.h"
#include "console/alert.h"
#include "console/console.h"
#include "console/text.h"
#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "experiment/step.h"
#include "geometry/format.h"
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
const char* const ManifestFile = "manifest";
const char* const LockFile = "lock";
const char* const RunFilePrefix = "course_";
// The first lines of the manifest and of a run file.
const char* const ManifestTitle = "zarnia sweep manifest";
const char* const RunFileTitle = "zarnia sweep run";
// Files read whole are at most this long: a run file is about 1.5 kB, a manifest of the most runs
// about 200 kB; anything longer is not one of them (and is not read into memory).
constexpr std::size_t MaxRunFileBytes = 1 << 20;
constexpr std::size_t MaxManifestBytes = 16 << 20;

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
// The quantities whose spread (RMS and significant value) follows the extremes: the motions and
// the accelerations, from the heave on.
constexpr int FirstSpread = Heave;
// The numbers of a line: course, speed, three extremes of every quantity, two spreads of those.
constexpr std::size_t SweepCsvNumbers = 2 + 3 * MeasuredCount + 2 * (MeasuredCount - FirstSpread);

}  // namespace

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

namespace {

// A whole text that reads as a finite number.
bool finiteNumber(const std::string& text, double& number) {
    if (text.empty()) return false;
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(number);
}

}  // namespace

// The content of a regular file of at most maxBytes, or false with the reason. A FIFO or a device
// is refused without being read: it could block or never end.
bool readWhole(const fs::path& path, std::size_t maxBytes, std::string& text, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat status {};
    bool ok = false;
    if (fstat(fd, &status) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        why = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file";
    } else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        why = "too long (" + std::to_string(status.st_size) + " bytes)";
    } else {
        text.clear();
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            if (n == 0) {
                ok = true;
                break;
            }
            text.append(chunk, static_cast<std::size_t>(n));
            if (text.size() > maxBytes) {
                why = "too long";
                break;
            }
        }
    }
    ::close(fd);
    return ok;
}

// Writes a file whole or not at all: into a temporary file beside it, then renamed over it, so
// that a reader (or another host writing the same file) never sees half of it. Returns 0, or the
// errno of the write that failed (the temporary file is removed then).
int writeWhole(const fs::path& path, const std::string& text) {
    char host[256] = "host";
    gethostname(host, sizeof host - 1);
    host[sizeof host - 1] = '\0';
    fs::path temporary = path;
    temporary += std::string(".") + host + "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int failure = 0;
    for (std::size_t done = 0; done < text.size() && failure == 0;) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failure = errno;
        else done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) ::unlink(temporary.c_str());
    return failure;
}

// Writes a file as writeWhole does and says on the error stream which file failed and why.
bool writeOrSay(const fs::path& path, const std::string& text) {
    const int failure = writeWhole(path, text);
    if (failure != 0)
        std::fprintf(stderr, "zarnia: cannot write %s: %s\n", path.c_str(), std::strerror(failure));
    return failure == 0;
}

namespace {

// The standard output's lines flushed, or false after saying why.
bool flushOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "zarnia: cannot write the standard output: %s\n", std::strerror(errno));
    return false;
}

}  // namespace

// This program's own file, for the runs it starts and the lines it prints.
std::string ownProgram() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("zarnia") : self.string();
}

// The program that the runs of a sweep and the lines of a plan start: zarnia-batch beside this
// program, which needs no window library and so runs on any machine, or else this program.
std::string runProgram() {
    const fs::path self = ownProgram();
    if (self.filename() == "zarnia-batch" || !self.has_parent_path()) return self.string();
    const fs::path batch = self.parent_path() / "zarnia-batch";
    return ::access(batch.c_str(), X_OK) == 0 ? batch.string() : self.string();
}

bool sayRunEnded(const std::string& name, int code, double wall, std::size_t left) {
    if (code == 0) {
        std::fprintf(stderr, "zarnia: %s: %.1f s, %zu runs left\n", name.c_str(), wall, left);
        return true;
    }
    std::fprintf(stderr, "zarnia: %s: %s (exit code %d), %zu runs left\n", name.c_str(),
                 code == StoppedExitCode ? "stopped" : "failed", code, left);
    return false;
}

std::string runsHull(const std::string& hullPath, double& length) {
    if (!hullPath.empty() && !namedHullOpens(hullPath)) return {};
    Hull hull;
    std::string why;
    if (!readHullOrSay(hull, hullPath.empty() ? DefaultHullFile : hullPath, 0, &why)) {
        std::fprintf(stderr, "zarnia: cannot read hull file %s%s%s\n", hull.hullPath.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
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

namespace {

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
    std::vector<std::string> args{"--sweep", numberText(run.course), numberText(run.speed),
                                  "--batch", numberText(options.seconds), "--out", options.outDir,
                                  "--part"};
    if (options.start.warmupSeconds > 0)
        args.insert(args.end(), {"--warmup", numberText(options.start.warmupSeconds)});
    if (options.start.atOrderedSpeed) args.push_back("--at-speed");
    args.insert(args.end(), {"--", hull});
    return args;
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

}  // namespace

// A script of tools/: where the installation puts it (its data folder, reached from the folder of
// the installed programs), or beside the program (tools/), or one folder up (the program in a
// build folder of the source tree).
std::string toolScript(const char* name) {
    fs::path dir = fs::path(ownProgram()).parent_path();
    for (const fs::path& candidate :
         {dir / ZARNIA_DATA_FROM_PROGRAM / name, dir / "tools" / name,
          dir / ".." / "tools" / name}) {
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

Plots drawPlots(const char* scriptName, const std::vector<std::string>& args, const char* what,
                const fs::path& table) {
    std::string script = toolScript(scriptName);
    if (script.empty()) {
        std::fprintf(stderr,
                     "zarnia: %s are not drawn: %s is not found in %s, nor in the source tree's "
                     "tools/; %s is written\n",
                     what, scriptName,
                     (fs::path(ownProgram()).parent_path() / ZARNIA_DATA_FROM_PROGRAM)
                         .lexically_normal()
                         .c_str(),
                     table.c_str());
        return Plots::Unavailable;
    }
    std::vector<std::string> command = {script};
    command.insert(command.end(), args.begin(), args.end());
    struct Python {
        const char* program;
        bool search;
    };
    for (const Python& python : {Python{"/usr/bin/python3", false}, Python{"python3", true}}) {
        int code = runAndWait(python.program, command, python.search);
        if (code == 0) return Plots::Drawn;
        if (code == NoMatplotlibExitCode || code == -1) continue;
        std::fprintf(stderr, "zarnia: %s failed (exit code %d); %s is written\n", script.c_str(),
                     code, table.c_str());
        return Plots::Failed;
    }
    std::fprintf(stderr,
                 "zarnia: %s are not drawn: no Python 3 with matplotlib (Debian package "
                 "python3-matplotlib); %s is written\n",
                 what, table.c_str());
    return Plots::Unavailable;
}

namespace {

// ---- What decides a run's result: the settings, the manifest, the run files ----------------------

std::string hexText(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

constexpr std::uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

std::uint64_t fnvAdd(std::uint64_t hash, unsigned char byte) {
    return (hash ^ byte) * FnvPrime;
}

// What of a file a run reads: all of it (the hull), or a scenario's lines, which end at the first
// empty line as the scenario reader sees it (nothing but blanks and control characters before the
// line's end or its first NUL); the protocol after it changes the run in nothing.
enum class FilePart { Whole, Scenario };

// The checksum of what a run reads of a file, as 16 hexadecimal digits; "none" when the file is
// not there or is not a regular file (the run reads nothing then), "unreadable" when reading it
// fails.
std::string fileDigest(const std::string& path, FilePart part) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "none";
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return "none";
    }
    std::uint64_t hash = FnvOffsetBasis;
    // The checksum up to the start of the present line, and what the line showed so far: a
    // character above the blank before any NUL makes it a scenario line.
    std::uint64_t atLineStart = hash;
    bool content = false, nul = false, ended = false, failed = false;
    char chunk[65536];
    while (!ended) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const auto c = static_cast<unsigned char>(chunk[i]);
            if (part == FilePart::Scenario && c == '\n') {
                if (!content) {
                    ended = true;
                    break;
                }
                hash = fnvAdd(hash, c);
                atLineStart = hash;
                content = nul = false;
                continue;
            }
            hash = fnvAdd(hash, c);
            if (!nul && c == 0) nul = true;
            if (!nul && c > ' ') content = true;
        }
    }
    ::close(fd);
    if (failed) return "unreadable";
    // A last line without a line feed counts when it holds something.
    if (part == FilePart::Scenario && !content) hash = atLineStart;
    return hexText(hash);
}

// One setting that decides a run's result: a key, its value (one word) and, for people, a note
// (the file's path).
struct Setting {
    std::string key, value, note;
};

// The settings of a run of the hull at this absolute path for this many seconds: the program's
// version, the model time, and the checksums of the hull file and of the scenario lines of the
// general and the hull's own scenario file, the files the run reads; the warm-up and the start
// at speed only when they are asked for.
std::vector<Setting> runSettings(const std::string& hull, double seconds, const RunStart& start) {
    const std::string directory(hull.c_str(), fileNamePart(hull.c_str()));
    const std::string general = directory + GeneralScenarioName;
    std::string own = hull;
    setExtension(own, "vil");
    std::vector<Setting> settings{
        {"program", ZARNIA_VERSION, ""},
        {"seconds", numberText(seconds), ""},
        {"hull", fileDigest(hull, FilePart::Whole), hull},
        {"general-scenario", fileDigest(general, FilePart::Scenario), general},
        // A hull named like the general file has no own scenario: that one is read once.
        {"own-scenario", own == general ? "none" : fileDigest(own, FilePart::Scenario), own}};
    if (start.warmupSeconds > 0) settings.push_back({"warmup", numberText(start.warmupSeconds), ""});
    if (start.atOrderedSpeed) settings.push_back({"start", "at-ordered-speed", ""});
    return settings;
}

// "key value note": a note can hold any path, but never a line break.
std::string settingLine(const Setting& setting) {
    std::string line = setting.key + " " + setting.value;
    if (!setting.note.empty()) {
        line += ' ';
        for (char c : setting.note) line += static_cast<unsigned char>(c) < ' ' ? '?' : c;
    }
    return line + "\n";
}

bool readSettingLine(const std::string& line, Setting& setting) {
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos) return false;
    const std::size_t next = line.find(' ', space + 1);
    setting.key = line.substr(0, space);
    setting.value = line.substr(space + 1, next == std::string::npos ? next : next - space - 1);
    setting.note = next == std::string::npos ? "" : line.substr(next + 1);
    return !setting.value.empty();
}

// The settings of a run that differ from the manifest's, as "seconds 10 (the manifest: 20)",
// separated by "; ", or empty when they agree.
std::string settingDifferences(const std::vector<Setting>& run,
                               const std::vector<Setting>& manifest) {
    std::string differences;
    auto add = [&differences](const std::string& text) {
        differences += (differences.empty() ? "" : "; ") + text;
    };
    for (const Setting& m : manifest) {
        auto it = std::find_if(run.begin(), run.end(),
                               [&m](const Setting& r) { return r.key == m.key; });
        if (it == run.end())
            add("no " + m.key + " (the manifest: " + m.value + ")");
        else if (it->value != m.value)
            add(m.key + " " + it->value + " (the manifest: " + m.value + ")");
    }
    for (const Setting& r : run)
        if (std::none_of(manifest.begin(), manifest.end(),
                         [&r](const Setting& m) { return m.key == r.key; }))
            add(r.key + " " + r.value + " (not in the manifest)");
    return differences;
}

// A text with its end line: "end " and the checksum of everything before it. A file cut short
// loses it, a file changed no longer matches it.
std::string sealed(const std::string& body) {
    return body + "end " + hexText(fnv1a64(body)) + "\n";
}

bool unseal(const std::string& text, std::string& body, std::string& why) {
    const std::size_t start =
        text.size() < 2 ? 0 : (text.rfind('\n', text.size() - 2) + 1);  // npos + 1 is 0
    const std::string last = text.substr(start);
    if (text.empty() || text.back() != '\n' || last.size() != 4 + 16 + 1 ||
        last.compare(0, 4, "end ") != 0) {
        why = "cut short or damaged (no end line)";
        return false;
    }
    body = text.substr(0, start);
    if (last.compare(4, 16, hexText(fnv1a64(body))) != 0) {
        why = "damaged (its checksum does not match)";
        return false;
    }
    return true;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

struct Manifest {
    std::vector<Setting> settings;
    std::vector<RunKey> runs;
};

std::string manifestText(const Manifest& manifest) {
    std::string body = std::string(ManifestTitle) + "\n";
    for (const Setting& s : manifest.settings) body += settingLine(s);
    for (const RunKey& run : manifest.runs)
        body += "run " + numberText(run.course) + " " + numberText(run.speed) + "\n";
    return sealed(body);
}

bool readManifest(const fs::path& path, Manifest& manifest, std::string& why) {
    std::string text, body;
    if (!readWhole(path, MaxManifestBytes, text, why) || !unseal(text, body, why)) return false;
    const std::vector<std::string> lines = linesOf(body);
    if (lines.empty() || lines[0] != ManifestTitle) {
        why = "not a sweep's manifest";
        return false;
    }
    manifest = {};
    for (std::size_t k = 1; k < lines.size(); ++k) {
        Setting s;
        if (!readSettingLine(lines[k], s)) {
            why = "damaged at line " + std::to_string(k + 1);
            return false;
        }
        if (s.key != "run") {
            manifest.settings.push_back(s);
            continue;
        }
        RunKey run;
        if (s.note.find(' ') != std::string::npos || !finiteNumber(s.value, run.course) ||
            !finiteNumber(s.note, run.speed) || manifest.runs.size() >= MaxSweepRuns) {
            why = "damaged at line " + std::to_string(k + 1);
            return false;
        }
        manifest.runs.push_back(run);
    }
    if (manifest.runs.empty()) {
        why = "without runs";
        return false;
    }
    return true;
}

// A run file: its settings, the table's header, its line of the table and the trains.
struct RunFile {
    std::vector<Setting> settings;
    std::string row;     // the line of sweep.csv, with its line feed
    std::string trains;  // trains.csv as the run's sea has it
    double course = 0, speed = 0;
};

std::string runFileText(const std::vector<Setting>& settings, const std::string& row,
                        const std::string& trains) {
    std::string body = std::string(RunFileTitle) + "\n";
    for (const Setting& s : settings) body += settingLine(s);
    body += "table " + sweepCsvHeader();
    body += "row " + row;
    for (const std::string& line : linesOf(trains)) body += "trains " + line + "\n";
    return sealed(body);
}

// A run file read back; false with the reason when it cannot be read, is cut short or damaged,
// or is not a run file of this program.
bool readRunFile(const fs::path& path, RunFile& run, std::string& why) {
    std::string text, body;
    if (!readWhole(path, MaxRunFileBytes, text, why) || !unseal(text, body, why)) return false;
    const std::vector<std::string> lines = linesOf(body);
    if (lines.empty() || lines[0] != RunFileTitle) {
        why = "not a run file of a sweep";
        return false;
    }
    run = {};
    std::string table;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "table") {
            table = rest + "\n";
        } else if (key == "row") {
            run.row = rest + "\n";
        } else if (key == "trains") {
            run.trains += rest + "\n";
        } else {
            Setting s;
            if (!readSettingLine(line, s)) {
                why = "damaged at line " + std::to_string(k + 1);
                return false;
            }
            run.settings.push_back(s);
        }
    }
    if (table != sweepCsvHeader()) {
        why = "a table of other columns (another version of the program)";
        return false;
    }
    std::vector<std::string> fields;
    std::stringstream s(run.row.substr(0, run.row.empty() ? 0 : run.row.size() - 1));
    for (std::string field; std::getline(s, field, ',');) fields.push_back(field);
    double v;
    bool numbers = fields.size() == SweepCsvNumbers;
    for (std::size_t k = 0; numbers && k < fields.size(); ++k) numbers = finiteNumber(fields[k], v);
    if (!numbers) {
        why = "a line without its " + std::to_string(SweepCsvNumbers) + " numbers";
        return false;
    }
    finiteNumber(fields[0], run.course);
    finiteNumber(fields[1], run.speed);
    return true;
}

std::string runName(const RunKey& run) {
    return "course " + numberText(run.course) + "°, speed " + numberText(run.speed) + " kn";
}

// The runs' files in DIR/runs/ checked against the manifest: each one found good goes into good;
// each one missing (not there, unreadable, cut short, damaged) or made with other settings (or
// holding another run) is named on the error stream. Returns the number of faults.
std::size_t checkRuns(const fs::path& dir, const Manifest& manifest,
                      const std::vector<RunKey>& runs, std::vector<RunFile>& good,
                      std::size_t& missing) {
    std::size_t other = 0;
    missing = 0;
    for (const RunKey& key : runs) {
        const fs::path file = dir / RunsFolder / sweepRunFileName(key.course, key.speed);
        RunFile run;
        std::string why;
        if (!readRunFile(file, run, why)) {
            std::fprintf(stderr, "zarnia: missing run: %s: %s: %s\n", runName(key).c_str(),
                         file.c_str(), why.c_str());
            ++missing;
            continue;
        }
        if (run.course != key.course || run.speed != key.speed) {
            why = "holds the run of " + runName({run.course, run.speed});
        } else {
            why = settingDifferences(run.settings, manifest.settings);
        }
        if (!why.empty()) {
            std::fprintf(stderr, "zarnia: run made with other settings: %s: %s: %s\n",
                         runName(key).c_str(), file.c_str(), why.c_str());
            ++other;
            continue;
        }
        good.push_back(std::move(run));
    }
    return missing + other;
}

// sweep.csv from the good runs, ordered by course and then speed; trains.csv from the first of
// them; then the diagrams. Returns the exit code: 0, or 1 when a file could not be written (the
// file and the reason said) or the diagrams failed.
int writeTables(const fs::path& dir, std::vector<RunFile> runs) {
    std::stable_sort(runs.begin(), runs.end(), [](const RunFile& a, const RunFile& b) {
        return a.course != b.course ? a.course < b.course : a.speed < b.speed;
    });
    std::string table = sweepCsvHeader();
    for (const RunFile& run : runs) table += run.row;
    const fs::path sweepPath = dir / SweepFile;
    if (!writeOrSay(sweepPath, table)) return 1;
    if (!runs.empty() && !runs.front().trains.empty() &&
        !writeOrSay(dir / TrainsFile, runs.front().trains))
        return 1;
    std::printf("%s: %zu runs\n", sweepPath.c_str(), runs.size());
    if (!flushOutput()) return 1;
    // Without matplotlib the table is the result; a script that breaks is a failure.
    if (!runs.empty() &&
        drawPlots("plot_sweep.py", {(dir / SweepFile).string(), (dir / TrainsFile).string(),
                                    dir.string()},
                  "the polar diagrams", dir / SweepFile) == Plots::Failed)
        return 1;
    return 0;
}

// ---- DIR/lock: one sweep at a time in a folder -------------------------------------------------

// "process PID on HOST" of the one who holds the lock alone, as it wrote it into the file.
std::string lockHolder(int fd) {
    char text[512] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    text[n] = '\0';
    long pid = 0;
    char host[300] = {};
    if (std::sscanf(text, "%ld %299s", &pid, host) != 2) return {};
    return "process " + std::to_string(pid) + " on " + host;
}

std::string hostName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return "host";
    return host;
}

}  // namespace

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::take(const fs::path& dir, Mode mode, const char* notDone) {
    const fs::path path = dir / LockFile;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        std::fprintf(stderr, "zarnia: cannot open %s: %s; %s\n", path.c_str(),
                     std::strerror(errno), notDone);
        return false;
    }
    int result;
    while ((result = ::flock(fd_, (mode == Alone ? LOCK_EX : LOCK_SH) | LOCK_NB)) != 0 &&
           errno == EINTR) {
    }
    if (result == 0) {
        startedBySweep_ = false;
        if (mode == Alone) {
            // Who holds it, for another sweep's message; a failure here costs only that.
            const std::string holder = std::to_string(::getpid()) + " " + hostName() + "\n";
            if (::ftruncate(fd_, 0) == 0) {
                const ssize_t written = ::pwrite(fd_, holder.data(), holder.size(), 0);
                (void)written;
            }
        }
        return true;
    }
    if (errno != EWOULDBLOCK) {
        std::fprintf(stderr,
                     "zarnia: cannot lock %s: %s; another sweep into %s at the same time "
                     "would not be noticed\n",
                     path.c_str(), std::strerror(errno), dir.c_str());
        return true;
    }
    // Held alone by someone: for a run, the sweep that started it, or another one.
    std::string holder;
    if (mode == Shared || !shareable()) {
        holder = lockHolder(fd_);
        if (mode == Shared && holder == "process " + std::to_string(::getppid()) + " on " +
                                              hostName()) {
            startedBySweep_ = true;
            return true;
        }
        std::fprintf(stderr, "zarnia: %s is in use by another sweep%s%s (%s); %s\n",
                     dir.c_str(), holder.empty() ? "" : ", ", holder.c_str(), path.c_str(),
                     notDone);
    } else {
        std::fprintf(stderr,
                     "zarnia: runs of a plan are being made in %s (%s); %s\n",
                     dir.c_str(), path.c_str(), notDone);
    }
    ::close(fd_);
    fd_ = -1;
    return false;
}

bool FolderLock::shareable() {
    if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) return false;
    ::flock(fd_, LOCK_UN);
    return true;
}

namespace {

// ---- The memory of the runs ------------------------------------------------------------------

// A number of bytes from a "Key:   N kB" line of a /proc status file, or 0.
double procKilobytes(const char* file, const char* key) {
    std::ifstream in(file);
    const std::size_t n = std::strlen(key);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::strtod(line.c_str() + n + 1, nullptr) * 1024;
    return 0;
}

// A number in a cgroup file ("max" and absurd limits as none: 0).
double cgroupNumber(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    if (!(in >> word)) return 0;
    double v = 0;
    if (!finiteNumber(word, v) || v <= 0 || v >= 0x1p60) return 0;
    return v;
}

// The memory the runs may take, bytes: what the system has available, and no more than this
// process's control group (cgroup v2 or v1, a container's or a batch job's limit) still allows.
// 0 when unknown.
double availableMemory() {
    double available = procKilobytes("/proc/meminfo", "MemAvailable");
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // "0::/path" (v2) or "4:memory:/path" (v1).
        const std::size_t a = line.find(':'), b = line.find(':', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        std::string base, limitFile, usageFile;
        if (line.compare(0, a, "0") == 0 && controllers.empty()) {
            base = "/sys/fs/cgroup";
            limitFile = "memory.max";
            usageFile = "memory.current";
        } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
            base = "/sys/fs/cgroup/memory";
            limitFile = "memory.limit_in_bytes";
            usageFile = "memory.usage_in_bytes";
        } else {
            continue;
        }
        // Inside a container the group's path may not be seen: its root is then the group.
        std::string folder = base + path;
        std::error_code error;
        if (!fs::exists(folder + "/" + limitFile, error)) folder = base;
        const double limit = cgroupNumber(folder + "/" + limitFile);
        if (limit <= 0) continue;
        const double left = std::max(0.0, limit - cgroupNumber(folder + "/" + usageFile));
        available = available > 0 ? std::min(available, left) : left;
    }
    return available;
}

// The memory one run of the sweep needs, bytes, as far as it is known before it runs: the peak
// resident size of this process, which has read the same program and hull, and the run's sea
// grids, SweepBytesPerSeaNode for each of their nodes (counted from the scenario, nothing
// allocated). nodes receives the count; 0 when the sea cannot be built (the runs say why).
double runMemory(const std::string& hull, double& nodes) {
    Experiment ex;
    ex.scenarioReadOnly = true;
    nodes = 0;
    if (readHullOrSay(ex.hull, hull, 0)) {
        TrainSetting settings[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                    DefaultTrainSettings[2]};
        readScenario(ex, settings);
        nodes = seaNodes(ex.field, settings);
        if (!std::isfinite(nodes) || nodes > MaxSeaNodes) nodes = 0;
    }
    return procKilobytes("/proc/self/status", "VmHWM") + nodes * SweepBytesPerSeaNode;
}

}  // namespace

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

namespace {

// A started run: its key and process.
struct Running {
    std::size_t index;
    pid_t pid;
    std::chrono::steady_clock::time_point start;
};

}  // namespace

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

bool fanOut(const std::string& program, std::size_t count, int jobs,
            const std::function<std::vector<std::string>(std::size_t)>& arguments,
            const std::function<bool(std::size_t, int, double, std::size_t)>& ended) {
    std::vector<Running> running;
    std::size_t next = 0, left = count;
    bool failed = false, announced = false, stoppedRuns = false;
    for (;;) {
        const bool stopping = stopSignals > 0;
        while (!stopping && !failed && running.size() < static_cast<std::size_t>(jobs) &&
               next < count) {
            pid_t pid = startRun(program, arguments(next));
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
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - it->start).count();
        --left;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (!ended(it->index, code, wall, left) &&
            !(stopSignals > 1 && code == InterruptedExitCode))
            failed = true;
        running.erase(it);
    }
    return !failed;
}

bool parseSweepRange(const char* text, const char* what, const char* unit, SweepRange& range,
                     std::string& error, const char* option) {
    std::string whole = text;
    auto fail = [&](const std::string& why) {
        error = std::string(option) + ": the " + what + " range \"" + whole + "\" " + why;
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
    for (int k = FirstSpread; k < MeasuredCount; ++k)
        for (const char* statistic : {"rms", "significant"})
            header += std::string(",") + Columns[k].name + "_" + statistic + "_" + Columns[k].unit;
    return header + "\n";
}

std::string sweepCsvLine(double courseDegrees, double speedKnots, const ProtocolSummary& summary) {
    std::string line = numberText(courseDegrees) + "," + numberText(speedKnots);
    for (int k = 0; k < MeasuredCount; ++k) {
        const QuantitySummary& q = summary[k];
        for (double v : {q.lowest, q.mean, q.highest}) line += format(",%.6f", v);
    }
    for (int k = FirstSpread; k < MeasuredCount; ++k)
        for (double v : {summary[k].rms, summary[k].significant}) line += format(",%.6f", v);
    return line + "\n";
}

std::string sweepRunFileName(double courseDegrees, double speedKnots) {
    return RunFilePrefix + numberText(courseDegrees) + "_speed_" + numberText(speedKnots) + ".csv";
}

bool sweepRun(const std::string& hullPath, double courseDegrees, double speedKnots, double seconds,
              ProtocolSummary& summary, std::string& trainsCsv, const RunStart& start) {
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
    applyRunStart(ex, start);

    Field& field = ex.field;
    ex.afterStep = [] { return stopSignals == 0; };
    while (field.modelTime < seconds && stopSignals == 0) advance(ex, seconds);
    ex.afterStep = nullptr;
    if (stopSignals != 0) return false;
    summary = protocolSummary(ex.protocol);
    trainsCsv = "train,wavelength_m,height_m,direction_deg\n";
    for (const WaveTrain& t : field.trains)
        trainsCsv += std::string(t.name) + format(",%.3f", t.length) + format(",%.3f", t.height) +
                     format(",%.3f", trainDirection(t)) + "\n";
    return true;
}

void quietRunProcess() {
    // Nothing on the console: a run's output is its file. Fatal errors go to the error stream.
    std::FILE* nowhere = std::fopen("/dev/null", "w");
    openConsole(nowhere ? nowhere : stdout, false);
    setAlertHook(quietAlert);
#ifdef _OPENMP
    // One thread per run: the runs themselves are the parallel work.
    omp_set_num_threads(1);
#endif
}

int runSweepPart(const SweepOptions& options) {
    quietRunProcess();
    // The hull's absolute path, as the settings name it and the runs read it.
    double length = 0;
    const std::string hull = runsHull(options.hullPath, length);
    if (hull.empty()) return 1;
    const fs::path dir = options.outDir.empty() ? std::string(DefaultSweepFolder) : options.outDir;
    const fs::path runs = dir / RunsFolder;
    if (!makeFolder(runs)) return 1;
    FolderLock lock;
    if (!lock.take(dir, FolderLock::Shared, "this run is not made")) return 1;
    catchStopSignals();
    const std::vector<RunKey> keys = sweepRuns(options);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const RunKey& run = keys[k];
        const auto started = std::chrono::steady_clock::now();
        // The settings as the run finds them: the files it is about to read.
        const std::vector<Setting> settings = runSettings(hull, options.seconds, options.start);
        ProtocolSummary summary;
        std::string trains;
        if (!sweepRun(hull, run.course, run.speed, options.seconds, summary, trains,
                      options.start)) {
            std::fprintf(stderr, "zarnia: the run of %s was stopped\n", runName(run).c_str());
            return StoppedExitCode;
        }
        const std::string row = sweepCsvLine(run.course, run.speed, summary);
        const fs::path file = runs / sweepRunFileName(run.course, run.speed);
        if (!writeOrSay(file, runFileText(settings, row, trains))) return 1;
        // One line per run for the log of a plan's line (a sweep here says it itself).
        if (!lock.startedBySweep())
            std::fprintf(stderr, "zarnia: course %s°, speed %s kn: %.1f s, run %zu of %zu: %s\n",
                         numberText(run.course).c_str(), numberText(run.speed).c_str(),
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                             .count(),
                         k + 1, keys.size(), file.c_str());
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
    std::string hull = runsHull(options.hullPath, length);
    if (!hull.empty()) warnSpeedLimit(options, length);
    return hull;
}

// A memory size for people: "240 MB", "23.4 GB".
std::string sizeText(double bytes) {
    return bytes < (1 << 30) ? format("%.0f MB", bytes / (1 << 20))
                             : format("%.1f GB", bytes / (1 << 30));
}

// Runs at a time: the number asked for (or the processors), no more than the runs, and no more
// than the memory holds, with a warning then. runBytes receives one run's estimate (0 when one
// run at a time makes it needless).
int jobsAtATime(const SweepOptions& options, const std::string& hull, std::size_t runs,
                double& runBytes) {
    int jobs = std::max(1, std::min<int>(options.jobs > 0 ? options.jobs : processorCount(),
                                         static_cast<int>(runs)));
    runBytes = 0;
    if (jobs == 1) return jobs;
    double nodes = 0;
    runBytes = runMemory(hull, nodes);
    const double available = availableMemory();
    const int fit = sweepJobsForMemory(jobs, runBytes, available);
    if (fit < jobs)
        std::fprintf(stderr,
                     "zarnia: %d runs at a time would need about %s (%s each: %.0f sea grid nodes "
                     "and the program with its hull), but %s are available; %d at a time\n",
                     jobs, sizeText(jobs * runBytes).c_str(), sizeText(runBytes).c_str(), nodes,
                     sizeText(available).c_str(), fit);
    return fit;
}

}  // namespace

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = FnvOffsetBasis;
    for (char c : bytes) hash = fnvAdd(hash, static_cast<unsigned char>(c));
    return hash;
}

int sweepJobsForMemory(int jobs, double runBytes, double availableBytes) {
    if (!(runBytes > 0) || !(availableBytes > 0)) return jobs;
    const double fit = std::floor(availableBytes / runBytes);
    return fit >= jobs ? jobs : std::max(1, static_cast<int>(fit));
}

int runSweep(const SweepOptions& given) {
    SweepOptions options = given;
    setAlertHook(quietAlert);
    const std::string hull = prepareSweep(options);
    if (hull.empty()) return 1;
    const fs::path dir = options.outDir;
    const fs::path runsDir = dir / RunsFolder;
    if (!makeFolder(runsDir)) return 1;
    FolderLock lock;
    if (!lock.take(dir, FolderLock::Alone, "no run is started")) return 1;

    const std::vector<RunKey> runs = sweepRuns(options);
    const Manifest manifest{runSettings(hull, options.seconds, options.start), runs};
    if (!writeOrSay(dir / ManifestFile, manifestText(manifest))) return 1;
    // A line left from an earlier sweep must not stand in for a run of this one that fails.
    std::vector<fs::path> files;
    for (const RunKey& run : runs) {
        files.push_back(runsDir / sweepRunFileName(run.course, run.speed));
        std::error_code error;
        fs::remove(files.back(), error);
    }
    double runBytes = 0;
    const int jobs = jobsAtATime(options, hull, runs.size(), runBytes);
    const std::string program = runProgram();
    catchStopSignals();
    const std::string each = runBytes > 0 ? " (about " + sizeText(runBytes) + " each)" : "";
    std::fprintf(stderr, "zarnia: sweep of %zu runs (%d courses × %d speeds) of %s s, %d at a "
                 "time%s, into %s\n",
                 runs.size(), options.courses.count, options.speeds.count,
                 numberText(options.seconds).c_str(), jobs, each.c_str(), dir.c_str());
    const auto started = std::chrono::steady_clock::now();
    std::vector<RunKey> finished;
    bool failed = !fanOut(program, runs.size(), jobs,
                          [&](std::size_t i) { return runArguments(options, hull, runs[i]); },
                          [&](std::size_t i, int code, double wall, std::size_t left) {
                              const RunKey& run = runs[i];
                              const std::string name = "course " + numberText(run.course) +
                                                       "°, speed " + numberText(run.speed) +
                                                       " kn";
                              if (!sayRunEnded(name, code, wall, left)) return false;
                              finished.push_back(run);
                              return true;
                          });
    const bool interrupted = stopSignals > 0;
    releaseStopSignals();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "zarnia: %zu of %zu runs in %.1f s\n", finished.size(), runs.size(), wall);
    // The finished runs, each checked as --collect checks it, make the tables.
    std::vector<RunFile> good;
    std::size_t missing = 0;
    if (checkRuns(dir, manifest, finished, good, missing) > 0) failed = true;
    int exitCode = writeTables(dir, std::move(good));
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
    const std::string program = quotedForShell(runProgram());
    // One run per line: a path with a line feed would break a line in two.
    for (const std::string& path : {runProgram(), hull, options.outDir})
        if (path.find('\n') != std::string::npos) {
            std::fprintf(stderr, "zarnia: --plan cannot name a path with a line feed: %s\n",
                         quotedForShell(path).c_str());
            return 1;
        }
    // The manifest that --collect checks the runs against, written while no run of an earlier
    // plan is being made.
    if (!makeFolder(options.outDir)) return 1;
    FolderLock lock;
    if (!lock.take(options.outDir, FolderLock::Alone, "no plan is made")) return 1;
    const std::vector<RunKey> runs = sweepRuns(options);
    if (!writeOrSay(fs::path(options.outDir) / ManifestFile,
                    manifestText({runSettings(hull, options.seconds, options.start), runs})))
        return 1;
    for (const RunKey& run : runs) {
        std::string line = program;
        for (const std::string& a : runArguments(options, hull, run)) {
            line += ' ';
            line += quotedForShell(a);
        }
        std::printf("%s\n", line.c_str());
    }
    return flushOutput() ? 0 : 1;
}

int collectSweep(const std::string& outDir) {
    const fs::path dir = outDir;
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        std::fprintf(stderr, "zarnia: cannot collect %s: %s\n", dir.c_str(),
                     error ? error.message().c_str() : "not a folder");
        return 1;
    }
    FolderLock lock;
    if (!lock.take(dir, FolderLock::Alone, "nothing is collected")) return 1;
    Manifest manifest;
    std::string why;
    if (!readManifest(dir / ManifestFile, manifest, why)) {
        std::fprintf(stderr,
                     "zarnia: cannot collect %s: %s: %s (--plan and a sweep write it); nothing "
                     "is collected\n",
                     dir.c_str(), (dir / ManifestFile).c_str(), why.c_str());
        return 1;
    }
    std::vector<RunFile> good;
    std::size_t missing = 0;
    const std::size_t faults = checkRuns(dir, manifest, manifest.runs, good, missing);
    // Run files the manifest does not name (copies, leftovers of other sweeps) are left out.
    const fs::path runsDir = dir / RunsFolder;
    std::vector<std::string> names;
    for (const RunKey& run : manifest.runs) names.push_back(sweepRunFileName(run.course, run.speed));
    std::sort(names.begin(), names.end());
    std::vector<std::string> others;
    for (fs::directory_iterator it(runsDir, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(RunFilePrefix, 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".csv") == 0 &&
            !std::binary_search(names.begin(), names.end(), name))
            others.push_back(it->path().string());
    }
    std::sort(others.begin(), others.end());
    for (const std::string& other : others)
        std::fprintf(stderr, "zarnia: %s is not a run of %s; left out\n", other.c_str(),
                     (dir / ManifestFile).c_str());
    if (faults > 0) {
        const bool older = fs::exists(dir / SweepFile, error);
        std::fprintf(stderr,
                     "zarnia: %s is not written: of the %zu runs of %s, %zu missing and %zu made "
                     "with other settings%s\n",
                     (dir / SweepFile).c_str(), manifest.runs.size(), (dir / ManifestFile).c_str(),
                     missing, faults - missing,
                     older ? " (the one there is from an earlier collection)" : "");
        return 1;
    }
    return writeTables(dir, std::move(good));
}

}  // namespace zarnia
