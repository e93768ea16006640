#include "app/batch.h"

#include <stdio_ext.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>

#include "app/startup.h"
#include "console/console.h"
#include "console/text.h"
#include "experiment/protocol.h"
#include "experiment/step.h"
#include "geometry/units.h"
#include "hydro/motion.h"

namespace zarnia {

namespace {

constexpr double Degrees = DegreesPerRadian;
// Console row of the batch run's progress and final figures (below the legend).
constexpr int ProgressRow = 37;
// Off a terminal, a progress line goes to the error stream this often (wall-clock seconds).
constexpr double ProgressInterval = 10;

volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void onInterrupt(int signal) {
    interruptSignal = signal;
}

// Ctrl+C, SIGTERM and SIGHUP (the terminal closed) end the run after the sub-step in progress;
// a second one ends it at once.
void catchInterrupts() {
    interruptSignal = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void releaseInterrupts() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

// The table of every sub-step. The first write that fails ends it: the file is cut after its
// last whole line and the user is told which file and why.
struct Table {
    std::FILE* file = nullptr;
    std::string path;
    int error = 0;  // errno of the failed write, 0 while all went well

    // Opened for reading too where it may be, so that a failed write can be cut back to a whole
    // line; a file the user may only write is written all the same.
    bool open(const std::string& name) {
        path = name;
        file = std::fopen(name.c_str(), "w+");
        if (!file && errno == EACCES) file = std::fopen(name.c_str(), "w");
        return file != nullptr;
    }
    // The notice goes with the protocol's, to be told with them.
    void note(Protocol& protocol) const {
        const char* reason = std::strerror(error);
        protocol.notices.push_back({path, std::string("таблица не записана: ") + reason,
                                    "cannot write " + path + ": " + reason});
    }
    void failed(int why, Protocol& protocol) {
        if (error != 0) return;
        error = why != 0 ? why : EIO;
        // What still waits in the stream is dropped, so that closing writes nothing more.
        __fpurge(file);
        endOnWholeLine(fileno(file), 0);
        note(protocol);
    }
    void write(const char* text, Protocol& protocol) {
        if (error != 0) return;
        errno = 0;
        if (std::fputs(text, file) == EOF) failed(errno, protocol);
    }
    void close(Protocol& protocol) {
        if (!file) return;
        errno = 0;
        if (error == 0 && std::fflush(file) != 0) failed(errno, protocol);
        errno = 0;
        if (std::fclose(file) != 0 && error == 0) {
            error = errno != 0 ? errno : EIO;
            note(protocol);
        }
        file = nullptr;
    }
};

class WallClock {
  public:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// How much faster than real time the model ran.
double speedFactor(double modelSeconds, double wallSeconds) {
    return wallSeconds > 0 ? modelSeconds / wallSeconds : 0;
}

}  // namespace

const char* csvHeader() {
    return "time_s,x_m,y_m,z_m,heel_deg,trim_deg,yaw_deg,speed_kn,ordered_speed_kn,course_deg,"
           "sea_level_m,stern_acc_g,midship_acc_g,bow_acc_g\n";
}

bool writeCsvLine(std::FILE* file, const Experiment& ex) {
    const Hull& h = ex.hull;
    const Field& f = ex.field;
    const Point attitude = h.attitudes.empty() ? Point{} : h.attitudes[-1];
    const Point origin = h.frame().origin();
    VerticalAccelerations a = verticalAccelerations(h, f);
    const double level = seaLevel(f, origin.x, origin.y);
    errno = 0;
    return std::fprintf(file,
                        "%.5f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.5f,%.5f,%.5f\n",
                        f.modelTime, h.position.x, h.position.y, h.position.z, attitude.x * Degrees,
                 attitude.y * Degrees, attitude.z * Degrees, h.shipSpeed * KnotsPerMetrePerSecond,
                 h.orderedSpeed * KnotsPerMetrePerSecond, h.course * Degrees, level, a.stern,
                 a.midship, a.bow) >= 0;
}

int runBatch(const BatchOptions& options) {
    if (!options.hullPath.empty() && !namedHullOpens(options.hullPath)) return 1;
    Table table;
    if (!options.csvPath.empty() && !table.open(options.csvPath)) {
        std::fprintf(stderr, "zarnia: cannot write %s: %s\n", options.csvPath.c_str(),
                     std::strerror(errno));
        return 1;
    }

    openConsole();
    showTitleAndLegend();
    Experiment ex;
    Protocol& protocol = ex.protocol;
    if (table.file) table.write(csvHeader(), protocol);
    startExperiment(ex, options.hullPath);
    // A scenario file that was not read, a protocol that is not kept.
    tellFileNotices(ex, false);
    applyRunStart(ex, options.start);
    // A heel to starboard (positive) lowers the starboard side: a negative turn about x.
    if (options.heelDegrees != 0) heelImpulse(ex.hull, -options.heelDegrees * Pi / 180);
    Field& field = ex.field;
    // A file that cannot be written ends the run, as an interruption does: what it was for is
    // lost.
    auto writing = [&table, &protocol] { return table.error == 0 && !protocol.lost; };
    ex.afterStep = [&table, &ex, &writing] {
        if (table.file && table.error == 0 && !writeCsvLine(table.file, ex))
            table.failed(errno, ex.protocol);
        return interruptSignal == 0 && writing();
    };
    catchInterrupts();
    const bool terminal = consoleIsTerminal();
    WallClock wall;
    double lastProgress = 0;
    int spinner = 0;
    // The clock handed to the sea is always the end of the run: every call catches up by about
    // one second of model time, with the sub-steps of the interactive run.
    while (field.modelTime < options.seconds && interruptSignal == 0 && writing()) {
        advance(ex, options.seconds);
        if (!protocol.notices.empty()) tellFileNotices(ex, false);
        double seconds = wall.seconds();
        if (terminal) {
            refreshConsole(ex);
            spinner = (spinner + 1) % 16;
            printAt(1, 22, "%c", "0123456789ABCDEF"[spinner]);
            setInk(7);
            printField(1, ProgressRow, 0, " batch: %.0f s of %.0f s model time, %.0f× real time",
                       field.modelTime, options.seconds, speedFactor(field.modelTime, seconds));
            flushConsole();
        } else if (seconds - lastProgress >= ProgressInterval) {
            lastProgress = seconds;
            std::fprintf(stderr, "zarnia: %.0f s of %.0f s model time, %.0f× real time\n",
                         field.modelTime, options.seconds, speedFactor(field.modelTime, seconds));
        }
    }
    ex.afterStep = nullptr;
    releaseInterrupts();
    const double seconds = wall.seconds();
    table.close(protocol);

    int exitCode = 0;
    refreshConsole(ex);
    if (interruptSignal != 0) {
        // No end line and no summary for a run that did not end; the protocol keeps its records.
        abandonProtocol(ex);
        setInk(12);
        printField(1, ProgressRow, 0, " batch: interrupted at %.1f s of model time ",
                   field.modelTime);
        std::fprintf(stderr, "zarnia: interrupted at %.1f s of model time\n", field.modelTime);
        exitCode = InterruptedExitCode;
    } else if (field.modelTime < options.seconds) {
        // Stopped by a file that could not be written: no end line either.
        abandonProtocol(ex);
        setInk(12);
        printField(1, ProgressRow, 0, " batch: stopped at %.1f s of model time: a file cannot be written ",
                   field.modelTime);
        exitCode = 1;
    } else {
        endExperiment(ex);
        setInk(7);
        printField(1, ProgressRow, 0, " batch: %.1f s of model time in %.2f s, %.0f× real time ",
                   field.modelTime, seconds, speedFactor(field.modelTime, seconds));
    }
    // The end line and the summary may be what no longer fits.
    if ((protocol.lost || table.error != 0) && exitCode == 0) exitCode = 1;
    tellFileNotices(ex, false);
    setInk(7);
    moveTo(1, ProgressRow + 1);
    return exitCode;
}

}  // namespace zarnia
