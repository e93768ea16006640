#include "experiment/batch.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>

#include "console/console.h"
#include "console/text.h"
#include "experiment/protocol.h"
#include "experiment/startup.h"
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

// Ctrl+C and SIGTERM end the run after the sub-step in progress; a second one ends it at once.
void catchInterrupts() {
    interruptSignal = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void releaseInterrupts() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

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

void writeCsvLine(std::FILE* file, const Experiment& ex) {
    const Hull& h = ex.hull;
    const Field& f = ex.field;
    const Point attitude = h.attitudes.empty() ? Point{} : h.attitudes[-1];
    const Point origin = h.origin();
    VerticalAccelerations a = verticalAccelerations(h, f);
    std::fprintf(file, "%.5f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.5f,%.5f,%.5f\n",
                 f.modelTime, h.position.x, h.position.y, h.position.z, attitude.x * Degrees,
                 attitude.y * Degrees, attitude.z * Degrees, h.shipSpeed * KnotsPerMetrePerSecond,
                 h.orderedSpeed * KnotsPerMetrePerSecond, h.course * Degrees,
                 seaLevel(f, origin.x, origin.y), a.stern, a.midship, a.bow);
}

int runBatch(const BatchOptions& options) {
    if (!options.hullPath.empty() && !namedHullOpens(options.hullPath)) return 1;
    std::FILE* csv = nullptr;
    if (!options.csvPath.empty()) {
        csv = std::fopen(options.csvPath.c_str(), "w");
        if (!csv) {
            std::fprintf(stderr, "zarnia: cannot write %s: %s\n", options.csvPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
        std::fputs(csvHeader(), csv);
    }

    openConsole();
    showTitleAndLegend();
    Experiment ex;
    startExperiment(ex, options.hullPath);
    // A heel to starboard (positive) lowers the starboard side: a negative turn about x.
    if (options.heelDegrees != 0) heelImpulse(ex.hull, -options.heelDegrees * Pi / 180);
    Field& field = ex.field;
    if (csv) ex.afterStep = [csv, &ex] { writeCsvLine(csv, ex); };

    catchInterrupts();
    field.hooks.processMessages = [] { return interruptSignal == 0; };
    const bool terminal = consoleIsTerminal();
    WallClock wall;
    double lastProgress = 0;
    int spinner = 0;
    // The clock handed to the sea is always the end of the run: every call catches up by about
    // one second of model time, with the sub-steps of the interactive run.
    while (field.modelTime < options.seconds && interruptSignal == 0) {
        seaStep(field, options.seconds);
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
    field.hooks.processMessages = nullptr;
    releaseInterrupts();
    const double seconds = wall.seconds();
    ex.afterStep = nullptr;
    bool csvFailed = false;
    if (csv) csvFailed = std::ferror(csv) != 0 || std::fclose(csv) != 0;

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
    } else {
        endExperiment(ex);
        setInk(7);
        printField(1, ProgressRow, 0, " batch: %.1f s of model time in %.2f s, %.0f× real time ",
                   field.modelTime, seconds, speedFactor(field.modelTime, seconds));
    }
    setInk(7);
    moveTo(1, ProgressRow + 1);
    if (csvFailed) {
        std::fprintf(stderr, "zarnia: cannot write %s\n", options.csvPath.c_str());
        if (exitCode == 0) exitCode = 1;
    }
    return exitCode;
}

}  // namespace zarnia
