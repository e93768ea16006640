// The experiment: the ship, the sea, the protocol file and the values that live as long as the
// run, in one object. Nothing here is reached through a global, so a test or a batch script may
// build several experiments in one process.
//
// The experiment's time step (experiment/step.h) advances the sea, then the ship: its
// hydrostatics, its motion, the protocol record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "experiment/pictures.h"
#include "hull/hull.h"
#include "sea/field.h"

namespace zarnia {

// The sea area and display step the experiment starts from: 800 × 720 m, δt = 0.5 s.
constexpr double DefaultSeaLength = 800;
constexpr double DefaultSeaWidth = 720;
constexpr double DefaultTimeStep = 0.5;

// Extremes and sum of one measured quantity, fed one sample per sub-step.
struct PeakTracker {
    double older = 0;     // the sample before the previous one
    double previous = 0;  // the previous sample
    double lowest = 0;    // lowest local minimum so far
    double highest = 0;   // highest local maximum so far
    double sum = 0;       // sum of all samples
    // The spread about the mean: the samples' count, their running mean and the sum of their
    // squared deviations from it (Welford's update, which loses no digits to a large mean).
    double count = 0, runningMean = 0, squares = 0;
    // The half cycles about the running mean: the side the present one is on (+1 above, −1
    // below, 0 before the first sample off the mean), its extreme sample so far, and the extreme
    // of every half cycle that has ended, in their order.
    int side = 0;
    double crest = 0;
    std::vector<double> crests;
};

// The eight quantities the protocol measures, in the order of the recordFlags bits.
enum Measured : int {
    SpeedLoss,
    Yaw,
    Heave,
    Roll,
    Pitch,
    SternAcceleration,
    MidshipAcceleration,
    BowAcceleration,
    MeasuredCount
};

// What the user is to be told once about the experiment's files: a scenario file that was not
// read, a protocol that is not kept or could not be written, a table that could not be written.
struct FileNotice {
    std::string path;    // the file
    std::string text;    // what is wrong with it and what the run does, after the path
    std::string stream;  // the whole line for the error stream, after "zarnia: "
};

// The protocol: the hull's own scenario file, open for the whole run, into which the record of
// the experiment is written after the scenario lines.
struct Protocol {
    std::FILE* file = nullptr;
    std::string path;  // the file's path, for messages
    // A write failed: the file was cut after its last whole line and closed, and the run goes on
    // without a protocol.
    bool lost = false;
    // Not yet told (see tellFileNotices).
    std::vector<FileNotice> notices;
    // Byte offset where the scenario lines end (after the first empty line, or the end of the
    // file). Nothing is ever written or cut before it.
    long scenarioEnd = 0;
    // The reading stopped at an empty line (not at the end of the file).
    bool stoppedAtEmptyLine = false;
    int recordCount = 0;  // sub-steps fed to the trackers since the last record header
    PeakTracker trackers[MeasuredCount];
    // Model seconds of the start left out of the summary: the trackers' sums and extremes begin
    // again at the first sub-step at or after it (0: from the start). summaryStarted tells that
    // this has happened.
    double warmup = 0;
    bool summaryStarted = false;
    bool extremesOnly = true;
    // Feed the trackers on every sub-step even without a file or registration flags (a run of a
    // sweep, which needs the summary of all eight quantities and writes no protocol).
    bool trackAlways = false;
};

class Experiment {
  public:
    // A ship with the constructor's defaults and a sea of length × width metres with the display
    // step δt; the sea is not set up (see openSea).
    explicit Experiment(double seaLength = DefaultSeaLength, double seaWidth = DefaultSeaWidth,
                        double timeStep = DefaultTimeStep);
    ~Experiment();
    Experiment(const Experiment&) = delete;
    Experiment& operator=(const Experiment&) = delete;

    Hull hull;
    Field field;
    Protocol protocol;
    DisplaySettings display;
    double lastReport = 0;           // model time of the last console report of the motion, s
    std::uint8_t savedSeaModel = 0;  // sea model set aside while the waves are stopped
    std::string scenarioPath;        // the scenario file last opened
    bool altHeld = false;            // an Alt key stops the course keeping
    // The hull's own scenario file is only read and closed again: no protocol is written into it.
    bool scenarioReadOnly = false;
    // Called after every sub-step (the batch run's table, the windows' and the signals' say
    // whether to go on); false stops the catch-up loop after that sub-step. May be empty.
    std::function<bool()> afterStep;
};

// Re-lays the sea grid and restarts the wave trains; with full, or in the computational
// experiment (sea models 2 and 3), also restarts the model clock and the ship (startShip; a ship
// that cannot float is a FatalError). Shows the trains on the console.
void restartExperiment(Experiment& ex, bool full);

// A hull just read (another hull file, or the same file at another draught): the experiment
// starts again with it as at the start, and the hull is described on the console and in the
// protocol.
void restartWithNewHull(Experiment& ex);

// The ship upright on its trim and course, at the origin of the sea and the calm level.
void placeShip(Hull& hull);

// A heel impulse: the ship turned by angle (rad) about its own x axis. A positive angle lifts the
// starboard side (a heel to port, which the ship's state shows as a negative heel).
void heelImpulse(Hull& hull, double angle);

// readHull, and on failure the refusal on the console: the file at column 2, row 7, the reason
// (when there is one) at row 8.
bool readHullOrSay(Hull& hull, const std::string& name, double draughtOverride,
                   std::string* why = nullptr);

// The hull the program starts with: the one named on the command line, or "Zarnia.vsl". A hull
// that cannot be had is a FatalError.
void loadStartHull(Hull& hull, const std::string& argument);

// Another hull, or the same file at another draught (0: the file's own): read, and the
// experiment started again with it (restartWithNewHull). False, with the experiment untouched
// but its hull unusable, when the file cannot be read.
bool changeHull(Experiment& ex, const std::string& name, double draught);

// The console part of the hull window's timer: the ship's state panel.
void refreshConsole(Experiment& ex);

// The start of an experiment without windows: the hull named (or Zarnia.vsl), the sea with its
// scenario files, the full restart, the ship's state and the sea on the console and in the
// protocol. A hull or a sea that cannot be had is a FatalError.
void startExperiment(Experiment& ex, const std::string& hullArgument);

// The orderly end: the end line on the console and the protocol's summary.
void endExperiment(Experiment& ex);

}  // namespace zarnia
