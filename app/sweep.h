// Sweeps: one batch run for every course and ordered speed of a grid, and the extremes of the
// motions of each run as one line of DIR/sweep.csv, drawn as polar diagrams.
//
//   zarnia --sweep COURSES SPEEDS --batch SECONDS [--jobs N] [--out DIR] [hull.vsl]
//
// Every run is a process of its own (zarnia-batch beside this program, or else this program, with
// --part) on one thread: the runs share nothing, their results do not depend on how many run at a
// time, and a run that fails or is stopped costs only its own line. Each run writes its line into
// DIR/runs/; the sweep merges the lines into DIR/sweep.csv, ordered by course and then speed, and
// DIR/trains.csv (the sea's three wave trains), and calls plot_sweep.py (installed, or in the
// source tree's tools/) for the diagrams. --plan prints the runs as command lines for other
// machines, --collect DIR merges what they wrote.
//
// A sweep (and --plan) writes DIR/manifest: the runs and every setting that decides a run's
// result (the program's version, the model time, checksums of the hull file and the scenario
// lines read). Each run file carries the settings it was made with and ends with a checksum line,
// so that --collect can name every run that is missing, cut short or made with other settings,
// and refuse to write a table from them. DIR/lock keeps two sweeps from writing into one folder at
// once: a sweep, --plan and --collect hold it alone, the runs of a plan share it.
//
// The user's scenario files are only read: a run of a sweep writes no protocol.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "experiment/protocol.h"
#include "experiment/step.h"

namespace zarnia {

// Upper bound of the runs of one sweep (courses × speeds).
constexpr int MaxSweepRuns = 10000;

// FROM:TO:STEP, both ends included, or a single value.
struct SweepRange {
    double from = 0, to = 0, step = 1;
    int count = 1;
    double value(int i) const { return from + i * step; }
};

// Reads a range ("0:345:15", "0:16:4", or "30" alone). what names the range in the one-line
// error ("course", "speed"), unit its unit ("degrees", "knots"), option the option it belongs to.
// Refuses anything but three finite numbers (or one), a step of 0, a step whose sign leads away
// from TO, and more than MaxSweepRuns values.
bool parseSweepRange(const char* text, const char* what, const char* unit, SweepRange& range,
                     std::string& error, const char* option = "--sweep");

struct SweepOptions {
    SweepRange courses, speeds;  // degrees, knots
    double seconds = 0;          // model time of each run, s
    int jobs = 0;                // runs at a time; 0 for the number of cores
    std::string outDir;          // where sweep.csv, trains.csv, runs/ and the diagrams go
    std::string hullPath;        // the hull file, or empty for Zarnia.vsl
    RunStart start;              // each run's warm-up and start at speed
};

// The output folder when none is named.
constexpr const char* DefaultSweepFolder = "sweep";

// A number as the shortest text that reads back as the same double ("30", "0.1", "-7.5").
std::string numberText(double v);
// A text for a POSIX shell that stands for itself, whatever it holds.
std::string quotedForShell(const std::string& text);

// The header of sweep.csv: course and speed, then lowest, mean and highest of the eight
// quantities of the protocol's summary with their units, then the RMS and the significant value
// of the heave, roll, pitch and the three accelerations. Ends with a line feed.
std::string sweepCsvHeader();
// One line of sweep.csv (with its line feed).
std::string sweepCsvLine(double courseDegrees, double speedKnots, const ProtocolSummary& summary);
// The name of a run's file in DIR/runs/.
std::string sweepRunFileName(double courseDegrees, double speedKnots);

// FNV-1a, 64 bits: the checksum of the manifest, the run files and the files a run reads.
std::uint64_t fnv1a64(const std::string& bytes);

// The memory one run of a sweep is taken to need beyond the program and its hull, per node of its
// sea grids (the sea's own grid and the three trains' together, see seaNodes): a node is three
// doubles, and the computed sea models keep a second grid for their trains; measured peak resident
// sizes of runs grow by 24 (theoretical sea) to 29 (computed sea) bytes a node.
constexpr double SweepBytesPerSeaNode = 32;

// Runs at a time that the memory holds: jobs, or fewer so that jobs × runBytes stays within
// availableBytes, and at least one. An unknown size (0) leaves jobs as they are.
int sweepJobsForMemory(int jobs, double runBytes, double availableBytes);

// One run in this process: the hull with its scenarios (read only), then the course and the
// ordered speed (limited like the scenario's), the start (warm-up, start at speed), SECONDS of
// model time, and the summary of all eight quantities. trainsCsv receives the sea's trains as
// trains.csv holds them. False when interrupted (SIGINT/SIGTERM, see sweepInterrupted).
bool sweepRun(const std::string& hullPath, double courseDegrees, double speedKnots, double seconds,
              ProtocolSummary& summary, std::string& trainsCsv, const RunStart& start = {});

// `--sweep … --part`: the runs of the ranges one after another in this process, on one thread,
// each written with its settings into DIR/runs/. Refused while another sweep holds DIR (unless it
// is the sweep that started this process). Exit code 0, 1 for a hull or a file that fails (the
// file and the reason on the error stream), 3 when interrupted.
int runSweepPart(const SweepOptions& options);

// `--sweep …`: DIR held and its manifest written, then the runs N at a time as processes (fewer
// when the memory does not hold N, with a warning), one progress line per finished run on the
// error stream, then sweep.csv, trains.csv and the diagrams. Ctrl+C (or SIGTERM) stops after the
// runs in progress and writes what finished; a second one stops those too. Exit code 0, 1 when
// DIR is in use, a run failed or a file could not be written, 3 when interrupted.
int runSweep(const SweepOptions& options);

// `--sweep … --plan`: DIR/manifest, then one command line per run on the standard output, every
// path quoted.
int planSweep(const SweepOptions& options);

// `--collect DIR`: the runs of DIR/manifest, each checked against it, merged into sweep.csv,
// trains.csv and the diagrams. A run that is missing, cut short, unreadable or made with other
// settings is named on the error stream; then no table is written and the exit code is 1.
int collectSweep(const std::string& outDir);

// ---- What the sweep shares with the other tools that fan out runs (the RAOs) ----------------------

// SIGINT and SIGTERM received since catchStopSignals: they are counted instead of ending the
// process (a waiting call returns with EINTR); releaseStopSignals sets their defaults again.
extern volatile std::sig_atomic_t stopSignals;
void catchStopSignals();
void releaseStopSignals();

// The content of a regular file of at most maxBytes, or false with the reason. A FIFO or a device
// is refused without being read.
bool readWhole(const std::filesystem::path& path, std::size_t maxBytes, std::string& text,
               std::string& why);
// Writes a file whole or not at all (a temporary file beside it, renamed over it); says on the
// error stream which file failed and why.
bool writeOrSay(const std::filesystem::path& path, const std::string& text);
// The folder and its parents made, or false after saying why.
bool makeFolder(const std::filesystem::path& dir);

// This program's own file, for the runs it starts.
std::string ownProgram();
// The program the runs of a sweep (or of the RAO tool) start: zarnia-batch beside this one, or
// this one.
std::string runProgram();
// The number of processors this process may run on.
int processorCount();
// A script of tools/ (beside the program, one folder up, or where an installation puts it), or
// empty when there is none.
std::string toolScript(const char* name);
// Runs a program with arguments (no shell) and waits for it: its exit code, or -1 when it could
// not be started or did not end normally. search looks the program up on the PATH.
int runAndWait(const std::string& program, const std::vector<std::string>& args, bool search);
// Starts this program (or another) as a run of its own: no terminal input or console output, its
// own process group, SIGINT and SIGTERM at their defaults, the error stream shared. Its process
// id, or −1 after saying why it could not start.
pid_t startRun(const std::string& program, const std::vector<std::string>& args);
// Starts program once for each run i < count, with arguments(i), at most jobs at a time, and
// waits for them; ended(i, code, seconds, left) is told of each run that ends (its exit code, or
// 128 + the signal that ended it; its wall time; the runs not yet ended) and answers whether it
// went well. No run is started after one failed or could not be started, nor after a stop signal
// (the first is said once and lets the runs in progress end; a second stops them, and a run
// stopped by it with InterruptedExitCode has not failed). False when any run failed or could
// not be started.
bool fanOut(const std::string& program, std::size_t count, int jobs,
            const std::function<std::vector<std::string>(std::size_t)>& arguments,
            const std::function<bool(std::size_t, int, double, std::size_t)>& ended);
// Says on the error stream how the run called name ended (its wall time, or "stopped"/"failed"
// with its exit code) and how many runs are left, as fanOut's ended does; true when it went well.
bool sayRunEnded(const std::string& name, int code, double wall, std::size_t left);
// The hull the runs of a sweep or of the RAO tool read, read once before they start: the file
// named (".vsl" added to a name without it), or Zarnia.vsl, written from the sample hull when
// absent. Its absolute path, so that every run (here or on another host) reads the same file, and
// its length; empty after an error message.
std::string runsHull(const std::string& hullPath, double& length);

// The lock of a folder of runs (DIR/lock): a sweep, --plan, --collect and the RAO tool hold it
// alone while they write the manifest, the runs or the tables; the runs of a plan share it, so
// that many can run at once but no other sweep, plan or collection begins meanwhile. The runs a
// sweep starts itself are covered by its lock. A file system that cannot lock is said and does
// not stop the work. Released when the object goes or the process ends.
class FolderLock {
  public:
    enum Mode { Alone, Shared };
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    // False after a message on the error stream that ends with what is not done then.
    bool take(const std::filesystem::path& dir, Mode mode, const char* notDone);
    // Whether this run's process was started by the sweep that holds the folder.
    bool startedBySweep() const { return startedBySweep_; }

  private:
    // Whether the holders share the lock (the runs of a plan), tried and let go at once.
    bool shareable();
    int fd_ = -1;
    bool startedBySweep_ = false;
};

// Pictures of a table drawn by a script of tools/ (scriptName) with arguments (after the
// script's path), by the system's Python first (the one the set-up gives matplotlib), then the one
// on the PATH. When they are not drawn the reason is said, naming what they are ("the polar
// diagrams") and the table, which stands as the result; Failed when the script itself failed.
enum class Plots { Drawn, Unavailable, Failed };
Plots drawPlots(const char* scriptName, const std::vector<std::string>& args, const char* what,
                const std::filesystem::path& table);
// A process that makes runs of a fan-out (--part): nothing on the console, for a run's output is
// its file; fatal errors on the error stream; one thread, for the runs are the parallel work.
void quietRunProcess();
// An alert hook for runs without a console: the text on the error stream.
void quietAlert(const char* text, bool fatal);

}  // namespace zarnia
