// Response amplitude operators (RAOs) in regular head seas:
//
//   zarnia --rao FROM:TO:STEP --batch SECONDS [--steepness S] [--jobs N] [--out DIR] hull.vsl
//
// One batch run per wavelength λ/L of the range: the hull's scenario as it stands (speed, course,
// hydromechanics model, sea model, damping) but its three wave trains replaced by one regular
// train of that wavelength and the steepness H/λ = S, running against the ship's course, the other
// two trains off. From each run's record after the start transient a least-squares fit at the
// encounter frequency gives the heave, pitch and roll amplitudes and phases; DIR/rao.csv holds one
// line per λ/L, in the order of the range, and tools/plot_rao.py draws heave.png and pitch.png.
//
// The runs are processes of their own (this program with --part), N at a time, each on one thread,
// as a sweep's are: each writes its line into DIR/runs/, and the result does not depend on N.
// The tool knows nothing of the hydromechanics model: whatever the scenario picks is measured.
#pragma once

#include <string>

#include "app/sweep.h"

namespace zarnia {

// The least whole encounter periods a fit takes, after the start transient.
constexpr int RaoFitPeriods = 10;
// The steepness H/λ when none is given.
constexpr double DefaultRaoSteepness = 1.0 / 60;
// The output folder when none is named.
constexpr const char* DefaultRaoFolder = "rao";

struct RaoOptions {
    SweepRange wavelengths;                  // λ/L, ship lengths
    double seconds = 0;                      // model time of each run, s
    double steepness = DefaultRaoSteepness;  // H/λ of the regular train
    int jobs = 0;                            // runs at a time; 0 for the number of processors
    std::string outDir;                      // where rao.csv, runs/ and the plots go
    std::string hullPath;                    // the hull file
};

// One line of rao.csv.
struct RaoPoint {
    double lambdaOverL = 0;      // λ/L
    double wavelength = 0;       // λ, m
    double speed = 0;            // the ship's mean speed made good against the waves over the fit, kn
    double encounterFrequency = 0;  // ωe = ω + k·U, rad/s
    double heave = 0;            // heave amplitude over the wave amplitude ζa = H/2, m/m
    double pitch = 0;            // pitch amplitude over the wave slope k·ζa, rad/rad
    double roll = 0;             // roll amplitude over the wave slope k·ζa, rad/rad
    double heavePhase = 0;       // heave against the wave elevation at the ship's origin, degrees
    double pitchPhase = 0;       // pitch (bow down positive) against the same, degrees
};

// The header of rao.csv, with its line feed.
std::string raoCsvHeader();
// One line of rao.csv, with its line feed.
std::string raoCsvLine(const RaoPoint& point);

// What decides whether a run is long enough, foreseen for a ship without speed, which is the
// longest case: the model time at which the regular train's front (with the ramp of its first
// wavelength) has passed the ship, and the longest encounter period the run can have: the wave's own period, that of a ship
// without speed (in waves a ship loses speed, 15 % and more, and meets the waves less often).
struct RaoTiming {
    double frontPassed = 0;      // s
    double encounterPeriod = 0;  // s
    // Model time the run needs: the front, then twice the fitted periods (the first half of what
    // follows the front is left to the transient).
    double needed() const { return frontPassed + 2 * RaoFitPeriods * encounterPeriod; }
};

// The run of one wavelength λ/L in this process: hull and scenario (only read), the regular train,
// SECONDS of model time, the fit. False with the reason in why when the hull, the sea or the fit
// cannot be had (a run too short for RaoFitPeriods encounter periods after the transient), or
// when interrupted (SIGINT/SIGTERM, see stopSignals; why is then "stopped").
bool raoRun(const std::string& hullPath, double lambdaOverL, double seconds, double steepness,
            RaoPoint& point, std::string& why);

// The timing of the run of λ/L, foreseen without running it; false with the reason when the sea
// of that wavelength cannot be built.
bool raoTiming(const std::string& hullPath, double lambdaOverL, double steepness,
               RaoTiming& timing, std::string& why);

// `--rao … --part`: the runs of the range one after another in this process, on one thread, each
// line into DIR/runs/. Exit code 0, 1 for a run that fails (the reason on the error stream), 3
// when interrupted.
int runRaoPart(const RaoOptions& options);

// `--rao …`: DIR held (DIR/lock), then the runs N at a time as processes, one progress line per
// finished run on the error stream, then DIR/rao.csv of the runs that finished and the plots. A
// range whose runs SECONDS cannot fit is refused before anything runs (exit code 2, naming the
// seconds needed). Ctrl+C (or SIGTERM) stops after the runs in progress, a second one stops those
// too (exit code 3). Exit code 0, 1 when DIR is in use, a run fails or a file cannot be written.
int runRao(const RaoOptions& options);

}  // namespace zarnia
