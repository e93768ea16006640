#include "app/rao.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/batch.h"
#include "app/startup.h"
#include "console/alert.h"
#include "console/console.h"
#include "experiment/experiment.h"
#include "experiment/rao_fit.h"
#include "experiment/scenario.h"
#include "experiment/step.h"
#include "geometry/format.h"
#include "geometry/units.h"
#include "hull/hull_file.h"

namespace zarnia {

namespace fs = std::filesystem;

namespace {

const char* const RaoFile = "rao.csv";
const char* const RunsFolder = "runs";
const char* const PlotScript = "plot_rao.py";
// A run file is two short lines.
constexpr std::size_t MaxRaoRunBytes = 1 << 16;
// The train the regular waves are made of; the other two are off.
constexpr int RegularTrain = Swell;

// λ/L for people: a range's values carry rounding (0.1 + 2·0.1 is 0.30000000000000004).
std::string shownRatio(double lambdaOverL) {
    return format("%.6g", lambdaOverL);
}

std::string runFileName(double lambdaOverL) {
    return "lambda_" + numberText(lambdaOverL) + ".csv";
}

std::vector<double> rangeValues(const SweepRange& range) {
    std::vector<double> values;
    for (int i = 0; i < range.count; ++i) values.push_back(range.value(i));
    return values;
}

// The experiment of one wavelength, ready to run: the hull and its scenario files (only read),
// then the three trains replaced by the regular one of λ = λ/L·L and H = S·λ, running towards
// course + 180° (against the ship), its front starting at the ship, and the other two trains
// without height; the full restart. The off trains keep the same wavelength, so that their grids
// are no finer than the regular train's.
bool prepareRun(Experiment& ex, const std::string& hullPath, double lambdaOverL, double steepness,
                std::string& why) {
    ex.scenarioReadOnly = true;
    loadStartHull(ex.hull, hullPath);
    openSea(ex);
    const Hull& h = ex.hull;
    const double lambda = lambdaOverL * h.length;
    const double direction = h.course * DegreesPerRadian + 180;
    TrainSetting settings[3];
    for (int k = 0; k < 3; ++k) {
        settings[k] = {lambda, k == RegularTrain ? SteepnessPerHeight * steepness : 0.0, direction};
        ex.field.trains[k].regular = k == RegularTrain;
        ex.field.trains[k].lead = 0;
    }
    if (!(seaNodes(ex.field, settings) <= MaxSeaNodes) || !setupSea(ex.field, settings)) {
        why = format("the sea of waves %.4g m long cannot be built in the area %g × %g m (more "
                     "than %.0f grid nodes)",
                     lambda, ex.field.length, ex.field.width, MaxSeaNodes);
        return false;
    }
    restartExperiment(ex, true);
    return true;
}

// How far the regular train's front has run past the ship's position p (sea frame), m.
double frontPast(const Field& field, const Point& p) {
    const WaveTrain& t = field.trains[RegularTrain];
    const double travelled = field.modelTime * t.speed - t.start;
    return travelled + (Point{p.x, p.y, 0} / t.axes()).x;
}

// The record of a run, one entry per sub-step.
struct Record {
    std::vector<double> time, heave, roll, pitch, level, x, y;
    double frontPassed = -1;  // model time the front's first wavelength passed the ship, or −1
};

}  // namespace

std::string raoCsvHeader() {
    return "lambda_over_L,wavelength_m,speed_kn,encounter_freq_rad_s,heave_per_amplitude,"
           "pitch_per_slope,roll_per_slope,heave_phase_deg,pitch_phase_deg\n";
}

std::string raoCsvLine(const RaoPoint& p) {
    return shownRatio(p.lambdaOverL) +
           format(",%.4f,%.4f,%.6f,%.6f,%.6f,%.6f,%.2f,%.2f\n", p.wavelength, p.speed,
                  p.encounterFrequency, p.heave, p.pitch, p.roll, p.heavePhase, p.pitchPhase);
}

bool raoTiming(const std::string& hullPath, double lambdaOverL, double steepness,
               RaoTiming& timing, std::string& why) {
    Experiment ex;
    if (!prepareRun(ex, hullPath, lambdaOverL, steepness, why)) return false;
    const WaveTrain& t = ex.field.trains[RegularTrain];
    // The front closes on the ship at C + U, at least C; its first wavelength must have passed.
    const double ahead = t.length - frontPast(ex.field, ex.hull.position);
    timing.frontPassed = ex.field.modelTime + std::max(0.0, ahead) / t.speed;
    timing.encounterPeriod = TwoPi / t.frequency;
    return true;
}

bool raoRun(const std::string& hullPath, double lambdaOverL, double seconds, double steepness,
            RaoPoint& point, std::string& why) {
    Experiment ex;
    if (!prepareRun(ex, hullPath, lambdaOverL, steepness, why)) return false;
    const Hull& h = ex.hull;
    const Field& field = ex.field;
    const WaveTrain& train = field.trains[RegularTrain];

    // Every sub-step: heave, roll and pitch (rad), the sea level at the ship's origin, where
    // the ship is, and when the front has passed it.
    Record r;
    ex.afterStep = [&] {
        const Point attitude = h.attitudes.empty() ? Point{} : h.attitudes[-1];
        const Point origin = h.frame().origin();
        r.time.push_back(field.modelTime);
        r.heave.push_back(h.position.z);
        r.roll.push_back(attitude.x);
        r.pitch.push_back(attitude.y);
        r.level.push_back(seaLevel(field, origin.x, origin.y));
        r.x.push_back(h.position.x);
        r.y.push_back(h.position.y);
        if (r.frontPassed < 0 && frontPast(field, h.position) >= train.length)
            r.frontPassed = field.modelTime;
        return stopSignals == 0;
    };
    while (field.modelTime < seconds && stopSignals == 0) advance(ex, seconds);
    ex.afterStep = nullptr;
    if (stopSignals != 0) {
        why = "stopped";
        return false;
    }
    if (r.time.size() < 2 || r.frontPassed < 0) {
        why = format("the waves did not reach the ship in %g s of model time", seconds);
        return false;
    }

    // The first half of what follows the front is left to the start transient. The encounter
    // frequency from the speed the ship made good against the waves over the rest: ωe = ω + k·U.
    const double end = r.time.back();
    const double settled = r.frontPassed + 0.5 * (end - r.frontPassed);
    const std::size_t first = static_cast<std::size_t>(
        std::lower_bound(r.time.begin(), r.time.end(), settled) - r.time.begin());
    const double span = end - r.time[first];
    const Point against = train.axes().x;  // the train's x axis points against its travel
    const double made = span > 0 ? ((r.x.back() - r.x[first]) * against.x +
                                    (r.y.back() - r.y[first]) * against.y) /
                                       span
                                 : 0;
    const double k = train.waveNumber();
    const double omega = train.frequency + k * made;
    const double period = TwoPi / omega;
    const int periods = omega > 0 ? static_cast<int>(std::floor(span / period)) : 0;
    if (periods < RaoFitPeriods) {
        why = format("%g s of model time leave %d encounter periods of %.2f s after the start "
                     "transient (the waves passed the ship at %.1f s, the fit takes the second "
                     "half of what follows), not %d: --batch needs at least %.0f s",
                     seconds, std::max(periods, 0), period, r.frontPassed, RaoFitPeriods,
                     std::ceil(r.frontPassed + 2 * (RaoFitPeriods + 1) * period));
        return false;
    }
    const std::optional<double> from = lastPeriodsStart(r.time, omega, periods);
    const HarmonicFit wave = fitHarmonic(r.time, r.level, omega, from.value_or(settled));
    const HarmonicFit heave = fitHarmonic(r.time, r.heave, omega, from.value_or(settled));
    const HarmonicFit pitch = fitHarmonic(r.time, r.pitch, omega, from.value_or(settled));
    const HarmonicFit roll = fitHarmonic(r.time, r.roll, omega, from.value_or(settled));
    if (!from || !wave.ok() || !heave.ok() || !pitch.ok() || !roll.ok() ||
        !(wave.amplitude > 0)) {
        why = format("the record over the last %d encounter periods cannot be fitted", periods);
        return false;
    }

    // Amplitudes per the wave the ship meets: its elevation at the ship's origin, fitted over the
    // same samples (the regular train's height over 2 in the theoretical sea).
    const double slope = k * wave.amplitude;
    point.lambdaOverL = lambdaOverL;
    point.wavelength = train.length;
    point.speed = made * KnotsPerMetrePerSecond;
    point.encounterFrequency = omega;
    point.heave = heave.amplitude / wave.amplitude;
    point.pitch = pitch.amplitude / slope;
    point.roll = roll.amplitude / slope;
    point.heavePhase = relativePhaseDeg(heave, wave);
    point.pitchPhase = relativePhaseDeg(pitch, wave);
    return true;
}

int runRaoPart(const RaoOptions& options) {
    quietRunProcess();
    const fs::path dir = options.outDir.empty() ? std::string(DefaultRaoFolder) : options.outDir;
    const fs::path runs = dir / RunsFolder;
    if (!makeFolder(runs)) return 1;
    catchStopSignals();
    for (double lambdaOverL : rangeValues(options.wavelengths)) {
        RaoPoint point;
        std::string why;
        if (!raoRun(options.hullPath, lambdaOverL, options.seconds, options.steepness, point,
                    why)) {
            if (stopSignals != 0) return InterruptedExitCode;
            std::fprintf(stderr, "zarnia: λ/L %s: %s\n", shownRatio(lambdaOverL).c_str(),
                         why.c_str());
            return 1;
        }
        if (!writeOrSay(runs / runFileName(lambdaOverL), raoCsvHeader() + raoCsvLine(point)))
            return 1;
    }
    releaseStopSignals();
    return 0;
}

namespace {

// The arguments of one run as --part (after the program's name).
std::vector<std::string> runArguments(const RaoOptions& options, const std::string& hull,
                                      double lambdaOverL) {
    return {"--rao",       numberText(lambdaOverL),        "--batch",
            numberText(options.seconds), "--steepness", numberText(options.steepness),
            "--out",       options.outDir,                 "--part",
            "--",          hull};
}

// The line a run wrote, or empty after saying why it cannot be read.
std::string runLine(const fs::path& file) {
    std::string text, why;
    if (!readWhole(file, MaxRaoRunBytes, text, why)) {
        std::fprintf(stderr, "zarnia: cannot read %s: %s\n", file.c_str(), why.c_str());
        return {};
    }
    const std::string header = raoCsvHeader();
    if (text.compare(0, header.size(), header) != 0 || text.back() != '\n' ||
        text.find('\n', header.size()) != text.size() - 1) {
        std::fprintf(stderr, "zarnia: %s is not a run of the RAO tool\n", file.c_str());
        return {};
    }
    return text.substr(header.size());
}

}  // namespace

int runRao(const RaoOptions& given) {
    RaoOptions options = given;
    if (options.outDir.empty()) options.outDir = DefaultRaoFolder;
    setAlertHook(quietAlert);
    double length = 0;
    const std::string hull = runsHull(options.hullPath, length);
    if (hull.empty()) return 1;
    options.hullPath = hull;
    const std::vector<double> values = rangeValues(options.wavelengths);

    // Every run must leave RaoFitPeriods encounter periods after its start transient: refused
    // before anything runs, naming the seconds the range needs. The set-up prints nothing.
    {
        std::FILE* nowhere = std::fopen("/dev/null", "w");
        openConsole(nowhere ? nowhere : stdout, false);
        double needed = 0, worst = values.front();
        for (double v : values) {
            RaoTiming timing;
            std::string why;
            if (!raoTiming(hull, v, options.steepness, timing, why)) {
                std::fprintf(stderr, "zarnia: --rao: λ/L %s: %s\n", shownRatio(v).c_str(),
                             why.c_str());
                return 2;
            }
            if (timing.needed() > needed) needed = timing.needed(), worst = v;
        }
        if (options.seconds < needed) {
            std::fprintf(stderr,
                         "zarnia: --rao: --batch %s s is too short: at λ/L %s the fit needs %d "
                         "encounter periods after the start transient; --batch needs at least "
                         "%.0f s\n",
                         numberText(options.seconds).c_str(), shownRatio(worst).c_str(),
                         RaoFitPeriods, std::ceil(needed));
            return 2;
        }
    }

    const fs::path dir = options.outDir;
    const fs::path runsDir = dir / RunsFolder;
    if (!makeFolder(runsDir)) return 1;
    FolderLock lock;
    if (!lock.take(dir, FolderLock::Alone, "no run is started")) return 1;
    // A line left from an earlier run must not stand in for one of these that fails.
    for (double v : values) {
        std::error_code error;
        fs::remove(runsDir / runFileName(v), error);
    }
    const int jobs = std::max(
        1, std::min<int>(options.jobs > 0 ? options.jobs : processorCount(),
                         static_cast<int>(values.size())));
    const std::string program = runProgram();
    catchStopSignals();
    std::fprintf(stderr,
                 "zarnia: RAOs of %zu wavelengths (λ/L %s to %s) in regular head seas of "
                 "steepness 1/%.4g, %s s each, %d at a time, into %s\n",
                 values.size(), shownRatio(values.front()).c_str(),
                 shownRatio(values.back()).c_str(), 1 / options.steepness,
                 numberText(options.seconds).c_str(), jobs, dir.c_str());
    const auto started = std::chrono::steady_clock::now();
    std::vector<bool> finished(values.size(), false);
    bool failed = !fanOut(program, values.size(), jobs,
                          [&](std::size_t i) { return runArguments(options, hull, values[i]); },
                          [&](std::size_t i, int code, double wall, std::size_t left) {
                              finished[i] = sayRunEnded("λ/L " + shownRatio(values[i]), code,
                                                        wall, left);
                              return finished[i];
                          });
    const bool interrupted = stopSignals > 0;
    releaseStopSignals();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::size_t done = static_cast<std::size_t>(std::count(finished.begin(), finished.end(), true));
    std::fprintf(stderr, "zarnia: %zu of %zu runs in %.1f s\n", done, values.size(), wall);

    // rao.csv of the runs that finished, in the order of the range.
    std::string table = raoCsvHeader();
    std::size_t lines = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!finished[i]) continue;
        std::string line = runLine(runsDir / runFileName(values[i]));
        if (line.empty()) {
            failed = true;
            continue;
        }
        table += line;
        ++lines;
    }
    int exitCode = 0;
    if (lines > 0) {
        if (!writeOrSay(dir / RaoFile, table)) {
            exitCode = 1;
        } else {
            std::printf("%s: %zu wavelengths\n", (dir / RaoFile).c_str(), lines);
            if (std::fflush(stdout) != 0) exitCode = 1;
            const fs::path table = dir / RaoFile;
            if (drawPlots(PlotScript, {"--out", dir.string(), table.string()}, "the RAO plots",
                          table) == Plots::Failed)
                exitCode = 1;
        }
    }
    if (interrupted) return InterruptedExitCode;
    return failed ? 1 : exitCode;
}

}  // namespace zarnia
