// What the experiment reports: the console panel of the ship's state and the sea, and the
// protocol written into the hull's own scenario file — a header, the descriptions of the hull, the
// sea and the settings, one record line for each sub-step on which a registered quantity passes an
// extremum, and a summary of the extremes and means at the end.
//
// All protocol operations are silent while no protocol file is open. A write that fails closes
// the file after its last whole line: the run goes on without a protocol and the user is told.
#pragma once

#include <string>
#include <string_view>

#include "experiment/experiment.h"
#include "hydro/motion.h"

namespace zarnia {

// Knots per metre per second, and 2π/g: the length, in ship lengths, of a wave as fast as the ship
// is 2π·V²/(g·L).
constexpr double WaveLengthPerSpeedSquared = 0.6404486277271101;

// The program's title: the protocol's header, the terminal's title bar, the first console line.
extern const char* const ProgramTitle;

// The texts of the four sea models, as the protocol names them.
extern const char* const SeaModelTexts[4];

// Writes the time and step prefix of a protocol entry: the present sub-step (current) or the one
// before. Only from the second sub-step on; true when it wrote.
bool protocolStamp(Experiment& ex, bool current);

// Setting lines: damping factors, hydromechanics model, hydrostatic particulars.
void logDamping(Experiment& ex);
void logHydroModel(Experiment& ex);
void logHydrostatics(Experiment& ex);
// The metacentric radius r = zmT − zC of the initial pass (Ixx/V0), m, as the protocol shows it.
double metacentricRadius(const Hull& hull);

// The train's direction A in 0 … 360° from its x axis (which points against the travel): the
// compass bearing the waves travel towards.
double trainDirection(const WaveTrain& train);

// The three wave trains on console rows 10 to 12.
void showSeaOnConsole(const Field& field);
// showSeaOnConsole, and the sea's description in the protocol.
void logSea(Experiment& ex);

// The console panel of the ship's state (rows 14 to 23); with describe also the hull's
// description on the console (rows 7 and 8, row 38) and in the protocol.
void showShipState(Experiment& ex, bool describe);

// The motion's report line (console rows 22–24): the heading, the course keeping's correction and
// the course, the heel and the trim, the speed and the ordered speed.
void showMotionReport(const Hull& hull, const MotionReport& report);

// The protocol header at the position where the scenario reading stopped: title, date, hull name,
// registration settings and the sea area.
void writeProtocolHeader(Experiment& ex);

// Feeds one sample, rounded to 0.00001, to the tracker. v becomes the sample one step old (the
// turning point when there is one). True when the previous sample is a turning point to register:
// beyond all earlier extremes, or any one unless extremesOnly.
bool trackPeak(PeakTracker& tracker, double& v, bool extremesOnly);

// Vertical accelerations at the stern, midship and bow in g, from the second differences of the
// last three track entries and trims; zeros before the third sub-step.
struct VerticalAccelerations {
    double stern = 0, midship = 0, bow = 0;
};
VerticalAccelerations verticalAccelerations(const Hull& hull, const Field& field);

// The protocol entry of one sub-step (after the motion step): the record header at the start of
// an experiment, otherwise the samples fed to the trackers and a record line when a registered
// quantity passes an extremum.
void recordStep(Experiment& ex);

// The summary of the experiment since the last record header, or since the end of the warm-up
// (Protocol::warmup): the lowest, mean and highest sample of each of the eight quantities, in the
// units the protocol shows — the speed loss in knots, the deviation from the course χ (the yaw
// with its sign inverted) in degrees, the heave in metres, the roll and the pitch in degrees, the
// three vertical accelerations in g. All zeros before the first sample. Beside them the spread: the RMS of the samples about their mean, and the significant value,
// the mean of the highest third of the peaks (one a half cycle about the mean: a crest's height
// above it or a trough's depth below it); for a sine of amplitude A they are A/√2 and A.
struct QuantitySummary {
    double lowest = 0, mean = 0, highest = 0;
    double rms = 0, significant = 0;
};
struct ProtocolSummary {
    QuantitySummary quantities[MeasuredCount];
    QuantitySummary& operator[](int k) { return quantities[k]; }
    const QuantitySummary& operator[](int k) const { return quantities[k]; }
};
ProtocolSummary protocolSummary(const Protocol& protocol);

// The spread of one tracker's samples, in the samples' own units (see QuantitySummary).
struct Spread {
    double rms = 0, significant = 0;
};
Spread spreadOf(const PeakTracker& tracker);

// The end line and the summary, then the file cut after it and closed.
void finishProtocol(Experiment& ex);

// Ends a protocol without its end line and summary (an interrupted run): a line feed, the file cut
// after it (so no rest of an older, longer protocol stays behind) and closed.
void abandonProtocol(Experiment& ex);

// Closes the protocol file, cutting it at the present position but never inside the scenario
// lines. A write that fails on the way gives the protocol up (loseProtocol).
void closeProtocolFile(Protocol& protocol);

// Every write into the protocol goes through these. A write that fails gives the protocol up
// (loseProtocol) and returns false; so does a protocol that is not open.
bool protocolWrite(Protocol& protocol, std::string_view text);
bool protocolPrint(Protocol& protocol, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Gives the protocol up after a write failed with error (errno): what was not written is dropped,
// the file is cut after its last whole line, never inside the scenario lines, and closed; the
// run goes on without a protocol, and a notice says which file could not be written and why.
void loseProtocol(Protocol& protocol, int error);
// The same notice for a protocol already closed (a failure reported only by the close).
void noteLostProtocol(Protocol& protocol, int error);

// The notice as the user reads it: the path, then what is wrong. With a positive width the path
// loses its beginning so that the whole text fits in width characters.
std::string noticeText(const FileNotice& notice, int width);

// Tells each notice not yet told once: on the console's line of notes (row 9), on the error
// stream and, with inWindow, in an information box in the window.
void tellFileNotices(Experiment& ex, bool inWindow);

// Every "." of text from byte index from on replaced by "°".
std::string degreeMarks(std::string text, std::size_t from = 0);

}  // namespace zarnia
