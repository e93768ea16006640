/*
 * Draws the start-up screen, turns the program's arguments into one CommandLine value, and carries
 * out the actions that need no window. Parsing goes in two passes: a loop reads and checks each
 * argument by itself, then a block of checks refuses combinations that do not fit and settles the
 * action. The result goes to runWithoutWindows, which hands it to the batch, sweep, RAO or export
 * code and passes back an exit code, or returns false when the windowed experiment is wanted. The
 * parser starts nothing and opens no file, so a mistake in the arguments is reported before any
 * work begins.
 */
#include "app/startup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/batch.h"
#include "app/rao.h"
#include "console/alert.h"
#include "console/console.h"
#include "console/text.h"
#include "hull/export.h"
#include "hull/hull.h"
#include "hull/hull_file.h"
#include "sea/wave_train.h"

namespace zarnia {

namespace {

// Adjacent literals join into one string, and each line carries its own line feed.
// showTitleAndLegend prints it through "%s", so a percent sign added here would stay plain text.
const char* const Legend =
    " C  [м] - положение мгновенного центра величины (подводного объёма)\n"
    " mC (δ) - матрица ориентации корпуса (корабельные оси в морском базисе)\n"
    " vF [м] - корабельные координаты центра площади действующей ватерлинии\n"
    " vW (δ) - интегральная нормаль к действию гидростатических сил всплытия\n"
    " vD [м] - условный центр сосредоточения гидродинамических пар сил\n"
    " vS [H/ρ] - накопительный вектор сил от перепадов уровня моря\n"
    " vR [H·м/ρ] - поворотный момент от криво-наклонной ватерлинии\n"
    " mW [м4] - моменты инерции площади действующей ватерлинии\n"
    " mM [м5] - объёмные моменты инерции погруженного корпуса\n"
    " inMass  - исходные моменты инерции корпуса\n";

}  // namespace

void showTitleAndLegend() {
    setConsoleSize(ConsoleColumns, ConsoleLines, 0);
    setConsoleTitle(ProgramTitle);
    setInk(15);
    printAt(2, 1, "%s", ProgramTitle);
    setInk(11);
    // The version is joined to the text by the compiler, so ZARNIA_VERSION has to stay a string
    // literal and not become a variable.
    consolePrint("\n Zarnia " ZARNIA_VERSION
                 " — корабль на трохоидальном волнении: гидростатика, качка, управление");
    setInk(3);
    consolePrint(
        "\n Корпус режется поверхностью волн на каждом шаге; движение в шести степенях свободы\n");
    setInk(10);
    printAt(1, 26, "%s", Legend);
}

// One string constant that callers must not free. runAction writes it to the standard output for
// --help and to the error stream after an error message. An option added to parseCommandLine has
// to be described here by hand, as nothing ties the two together.
const char* usageText() {
    return "usage: zarnia [hull.vsl]\n"
           "       zarnia --batch SECONDS [--csv FILE] [--heel DEGREES] [--warmup SECONDS]\n"
           "              [--at-speed] [hull.vsl]\n"
           "       zarnia --export obj|dc2|dc3|dc3-plating [hull.vsl]\n"
           "       zarnia --sweep COURSES SPEEDS --batch SECONDS [--jobs N] [--out DIR] [--plan]\n"
           "              [--warmup SECONDS] [--at-speed] [hull.vsl]\n"
           "       zarnia --collect DIR\n"
           "       zarnia --rao FROM:TO:STEP --batch SECONDS [--steepness S] [--jobs N]\n"
           "              [--out DIR] hull.vsl\n"
           "       zarnia --help | --version\n"
           "\n"
           "  hull.vsl    the hull's frames (default: Zarnia.vsl in the working directory)\n"
           "  --batch     run SECONDS of model time without windows, as fast as the machine\n"
           "              allows; the protocol goes into the hull's own scenario file\n"
           "  --csv       with --batch: write one line per sub-step into FILE (time, position,\n"
           "              heel, trim, yaw, speeds, course, sea level, accelerations)\n"
           "  --heel      with --batch: start from a heel impulse of DEGREES about the ship's own\n"
           "              x axis (to starboard; negative to port), for free roll decay\n"
           "  --warmup    with --batch: leave the first SECONDS of model time out of the\n"
           "              protocol's summary (and a sweep's table): the start-up is not counted\n"
           "  --at-speed  with --batch: the ship starts at its ordered speed instead of from rest\n"
           "  --export    write the hull beside its file and print the file's path:\n"
           "              obj          Wavefront OBJ mesh of both sides (and Zarnia.mtl)\n"
           "              dc2          DesignCAD 2D: body plan and centre-plane contours\n"
           "              dc3          DesignCAD 3D: frames and contours\n"
           "              dc3-plating  DesignCAD 3D: frames, contours and plating, into\n"
           "                           NAME-plating.dc3\n"
           "  --sweep     one batch run of SECONDS for every course of COURSES (FROM:TO:STEP in\n"
           "              degrees, e.g. 0:345:15) and ordered speed of SPEEDS (FROM:TO:STEP in\n"
           "              knots, e.g. 0:16:4); the lowest, mean and highest values of the eight\n"
           "              quantities of the protocol's summary go into DIR/sweep.csv (default\n"
           "              DIR: sweep), polar diagrams into DIR/*.png; the scenario files are\n"
           "              only read\n"
           "  --jobs      with --sweep or --rao: runs at a time (default: the number of\n"
           "              processors)\n"
           "  --out       with --sweep or --rao: the output folder DIR\n"
           "  --plan      with --sweep: print one command line per run instead (for GNU parallel\n"
           "              or a Slurm array); each writes its line into DIR/runs/\n"
           "  --part      with --sweep or --rao: make the runs here, one after another, each\n"
           "              line into DIR/runs/ (what the plan's lines and the RAO tool's runs do)\n"
           "  --collect   check the runs in DIR/runs/ against DIR/manifest (written by --plan)\n"
           "              and merge them into DIR/sweep.csv and the diagrams\n"
           "  --rao       response amplitude operators in regular head seas: one batch run of\n"
           "              SECONDS for every wavelength of FROM:TO:STEP in ship lengths (e.g.\n"
           "              0.5:3:0.25), one regular wave train against the ship's course, speed\n"
           "              and model from the hull's scenario; heave, pitch and roll RAOs into\n"
           "              DIR/rao.csv (default DIR: rao), heave.png and pitch.png beside it\n"
           "  --steepness with --rao: the waves' height over length H/λ (default 1/60; a\n"
           "              fraction such as 1/40 or a number)\n"
           "  --help      this text\n"
           "  --version   the program's version\n";
}

namespace {

// The export formats by their command-line names.
struct ExportFormat {
    // Compared as a whole and with case, so "dc3" does not match "dc3-plating" and "OBJ" matches
    // nothing.
    const char* name;
    // Must not be 0: the parser reads 0 both as "no --export given" and as "unknown format".
    int choice;
};
constexpr ExportFormat ExportFormats[] = {
    {"obj", ExportObj}, {"dc2", ExportDc2}, {"dc3", ExportDc3}, {"dc3-plating", ExportDc3Plating}};

// Goes through the table in order and returns the choice of the exact match, or 0 when there is
// none. The name must not be null; parseCommandLine tests that first.
int exportChoiceNamed(const char* name) {
    for (const ExportFormat& format : ExportFormats)
        if (std::strcmp(name, format.name) == 0) return format.choice;
    return 0;
}

// Whether argv[i] is the option name, given as "name VALUE" (then i moves to the value) or as
// "name=VALUE"; value is the text after it, or null when none follows.
bool isOption(const char* name, int argc, const char* const* argv, int& i, const char*& value) {
    const char* arg = argv[i];
    std::size_t n = std::strlen(name);
    // Once the first n characters are equal, arg has at least n of them, so arg[n] can be read: it
    // is at worst the ending NUL. Requiring NUL or "=" there keeps a longer word such as
    // "--batches" from passing as "--batch".
    if (std::strncmp(arg, name, n) != 0 || (arg[n] != '\0' && arg[n] != '=')) return false;
    // "--csv=" yields an empty text, while "--csv" as the last argument yields null, so callers
    // have to treat the two apart. In the two-word form the next argument is taken whatever it
    // begins with, which is what lets "--heel -10" give a negative angle.
    value = arg[n] == '=' ? arg + n + 1 : (i + 1 < argc ? argv[++i] : nullptr);
    return true;
}

// A whole text that reads as a finite number.
bool finiteNumber(const char* text, double& number) {
    char* end = nullptr;
    number = std::strtod(text, &end);
    // strtod stops at the first character it cannot use, so "10s" leaves end at the "s" and is
    // refused. An empty text leaves end on the NUL as well, hence the separate test of *text. The
    // last test refuses "inf", "nan" and overflow such as "1e999". The number has been written
    // even when the answer is false.
    return *text != '\0' && *end == '\0' && std::isfinite(number);
}

// A steepness H/λ as a number ("0.025") or a fraction ("1/40"), both parts finite numbers.
bool steepnessValue(const char* text, double& steepness) {
    // Splits at the first slash: "1/40" gives "1" and "40", so 0.025. In "1/2/3" the second part
    // is "2/3", which is not a whole number text and fails. Whether the steepness lies in the
    // allowed range is left to the caller.
    const char* slash = std::strchr(text, '/');
    if (!slash) return finiteNumber(text, steepness);
    double numerator = 0, denominator = 0;
    const std::string top(text, slash);
    if (!finiteNumber(top.c_str(), numerator) || !finiteNumber(slash + 1, denominator) ||
        denominator == 0)
        return false;
    steepness = numerator / denominator;
    // Two finite parts can still overflow when divided, as 1e300/1e-300 does.
    return std::isfinite(steepness);
}

// The text itself for an error message, or a word for an empty one.
std::string shown(const char* text) {
    // Keeps a message from ending in nothing after "not ". The text must not be null; callers use
    // it after their own test for a missing value.
    return *text ? text : "an empty text";
}

}  // namespace

// Returns at the first mistake, with Action::Error and one line of text; otherwise the action is
// settled by the checks after the loop. The order of those checks matters, because later ones rely
// on what earlier ones have refused.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // These record that an option was given, which its value cannot always show: "--heel 0" leaves
    // heelDegrees at its default but still counts as a second --heel or as one without --batch.
    // Options whose given value can never be empty or 0, such as --csv and --export, need no flag.
    bool batch = false, heel = false, sweep = false, jobs = false, warmup = false, rao = false,
         steepness = false;
    // Returns a copy of the line, with whatever fields were filled before the mistake. Setting the
    // action alone does not stop the parsing, so each use has to be "return fail(...)".
    auto fail = [&line](std::string why) {
        line.action = CommandLine::Action::Error;
        line.error = std::move(why);
        return line;
    };
    // argv[0] is the program's name, so the arguments begin at 1. The body moves i further when an
    // option takes following arguments as its values.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // The loop goes on, so a mistake later in the line still wins over the help text, and
            // of --help and --version the last one given decides.
            line.action = CommandLine::Action::Help;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.action = CommandLine::Action::Version;
        } else if (isOption("--export", argc, argv, i, value)) {
            if (!value) return fail("--export needs a format: obj, dc2, dc3 or dc3-plating");
            if (line.exportChoice != 0) return fail("more than one --export");
            line.exportChoice = exportChoiceNamed(value);
            if (line.exportChoice == 0)
                return fail(std::string("unknown export format ") + value +
                            " (obj, dc2, dc3 or dc3-plating)");
        } else if (isOption("--batch", argc, argv, i, value)) {
            if (!value) return fail("--batch needs the model time in seconds");
            if (batch) return fail("more than one --batch");
            batch = true;
            // The number goes straight into the result. After this test batch being true means
            // batchSeconds is above 0, which the comparison with the warm-up and the runs
            // themselves build on.
            if (!finiteNumber(value, line.batchSeconds) || line.batchSeconds <= 0)
                return fail("--batch needs a positive number of seconds, not " + shown(value));
        } else if (isOption("--csv", argc, argv, i, value)) {
            if (!value || *value == '\0') return fail("--csv needs a file name");
            if (!line.csvPath.empty()) return fail("more than one --csv");
            line.csvPath = value;
        } else if (isOption("--heel", argc, argv, i, value)) {
            if (!value) return fail("--heel needs an angle in degrees");
            if (heel) return fail("more than one --heel");
            heel = true;
            // Both limits are excluded: 89.9 passes, 90 and -90 do not.
            if (!finiteNumber(value, line.heelDegrees) || std::abs(line.heelDegrees) >= 90)
                return fail("--heel needs an angle between -90 and 90 degrees, not " +
                            shown(value));
        } else if (isOption("--warmup", argc, argv, i, value)) {
            if (!value) return fail("--warmup needs the model time in seconds");
            if (warmup) return fail("more than one --warmup");
            warmup = true;
            // Unlike --batch, 0 is accepted here; it equals no warm-up, and runSettings then
            // leaves the setting out of a sweep's manifest.
            if (!finiteNumber(value, line.start.warmupSeconds) || line.start.warmupSeconds < 0)
                return fail("--warmup needs a number of seconds, 0 or more, not " + shown(value));
        } else if (std::strcmp(arg, "--at-speed") == 0) {
            line.start.atOrderedSpeed = true;
        } else if (std::strcmp(arg, "--sweep") == 0) {
            // The two ranges follow as they are: a range may begin with "-".
            if (i + 2 >= argc) return fail("--sweep needs COURSES and SPEEDS, as FROM:TO:STEP");
            if (sweep) return fail("more than one --sweep");
            sweep = true;
            std::string why;
            // The second range is not looked at when the first fails, so why holds a single
            // message. For "0:345:15" the parser finds 345 / 15 = 23 steps and so a count of 24; a
            // single number gives a count of 1.
            if (!parseSweepRange(argv[i + 1], "course", "degrees", line.courses, why) ||
                !parseSweepRange(argv[i + 2], "speed", "knots", line.speeds, why))
                return fail(why);
            // Steps over the two ranges; the loop's own increment then reaches the next argument.
            i += 2;
        } else if (isOption("--rao", argc, argv, i, value)) {
            if (!value) return fail("--rao needs the wavelengths in ship lengths, as FROM:TO:STEP");
            if (rao) return fail("more than one --rao");
            rao = true;
            std::string why;
            if (!parseSweepRange(value, "wavelength", "ship lengths", line.wavelengths, why,
                                 "--rao"))
                return fail(why);
            const SweepRange& w = line.wavelengths;
            // A range may run downwards, so its smallest value can be at either end. The last
            // value reached is tested and not TO itself: "2:-0.5:-1.5" has the two values 2 and
            // 0.5 and is accepted, although its TO is negative.
            if (!(std::min(w.from, w.value(w.count - 1)) > 0))
                return fail(std::string("--rao: the wavelengths \"") + value +
                            "\" must all be positive ship lengths");
        } else if (isOption("--steepness", argc, argv, i, value)) {
            if (!value) return fail("--steepness needs the waves' height over length H/λ");
            if (steepness) return fail("more than one --steepness");
            steepness = true;
            // The steepest trochoid is 3/(8π) ≈ 1/8.4 high for its length.
            if (!steepnessValue(value, line.steepness) || !(line.steepness > 0) ||
                !(line.steepness < HeightPerSteepness))
                return fail("--steepness needs H/λ above 0 and below 1/8.4 (such as 1/60 or "
                            "0.02), not " +
                            shown(value));
        } else if (isOption("--jobs", argc, argv, i, value)) {
            // Read as a double so that 2.5 is seen and refused instead of being cut to 2; "1e3" is
            // accepted as 1000.
            double n = 0;
            if (!value) return fail("--jobs needs a number of runs at a time");
            if (jobs) return fail("more than one --jobs");
            jobs = true;
            if (!finiteNumber(value, n) || n < 1 || n > 1024 || n != std::floor(n))
                return fail("--jobs needs a whole number from 1 to 1024, not " + shown(value));
            // The range and whole-number tests come first, so the conversion is exact. A given
            // value is at least 1, which leaves 0 to mean "not given"; jobsAtATime then takes the
            // number of processors.
            line.jobs = static_cast<int>(n);
        } else if (isOption("--out", argc, argv, i, value)) {
            // An empty folder is refused because an empty outDir means "not given" further on,
            // where the default folder is put in its place.
            if (!value || *value == '\0') return fail("--out needs a folder");
            if (!line.outDir.empty()) return fail("more than one --out");
            line.outDir = value;
        } else if (std::strcmp(arg, "--plan") == 0) {
            line.plan = true;
        } else if (std::strcmp(arg, "--part") == 0) {
            line.part = true;
        } else if (isOption("--collect", argc, argv, i, value)) {
            if (!value || *value == '\0') return fail("--collect needs the sweep's folder");
            if (!line.collectDir.empty()) return fail("more than one --collect");
            line.collectDir = value;
        } else if (std::strcmp(arg, "--") == 0) {
            // Everything after "--" is a file name, even when it begins with "-".
            for (++i; i < argc; ++i) {
                // This inner loop advances the same i as the outer one, so the outer loop ends
                // with it. The limit of one hull file also counts a name given before the "--".
                if (!line.hullPath.empty())
                    return fail(std::string("more than one hull file: ") + argv[i]);
                line.hullPath = argv[i];
            }
        } else if (arg[0] == '-' && arg[1] != '\0') {
            // A lone "-" does not come here and is taken as a hull name. "--plan=yes" does,
            // because options without a value are compared as whole words.
            return fail(std::string("unknown option ") + arg);
        } else if (!line.hullPath.empty()) {
            return fail(std::string("more than one hull file: ") + arg);
        } else {
            line.hullPath = arg;
        }
    }
    // --help and --version answer before anything is exported or run.
    if (line.action != CommandLine::Action::Run) return line;
    // With this pair refused, the two assignments at the end of the function can never both apply.
    if (batch && line.exportChoice != 0) return fail("--batch and --export cannot be combined");
    if (!line.csvPath.empty() && !batch) return fail("--csv needs --batch");
    if (heel && !batch) return fail("--heel needs --batch");
    if ((warmup || line.start.atOrderedSpeed) && !batch)
        return fail("--warmup and --at-speed need --batch");
    // A summary needs some time after the warm-up.
    if (batch && line.start.warmupSeconds >= line.batchSeconds)
        return fail("--warmup " + numberText(line.start.warmupSeconds) +
                    " leaves nothing of --batch " + numberText(line.batchSeconds));
    // Decided ahead of the sweep and RAO checks. Since --csv, --heel, --warmup and --at-speed have
    // already failed without --batch, refusing batch here rules them out as well.
    if (!line.collectDir.empty()) {
        if (sweep || rao || batch || line.exportChoice != 0 || !line.hullPath.empty())
            return fail("--collect takes nothing but the sweep's folder");
        line.action = CommandLine::Action::Collect;
        return line;
    }
    // Has to use the flag: the steepness has a default of 1/60, so its value does not tell whether
    // the option was given.
    if (steepness && !rao) return fail("--steepness needs --rao");
    if (rao) {
        if (sweep) return fail("--rao and --sweep cannot be combined");
        if (!batch) return fail("--rao needs --batch SECONDS, the model time of each run");
        // The tool leaves each run's start transient out by its own rule.
        if (line.exportChoice != 0 || !line.csvPath.empty() || heel || line.plan || warmup ||
            line.start.atOrderedSpeed)
            return fail("--rao cannot be combined with --export, --csv, --heel, --plan, --warmup "
                        "or --at-speed");
        // The other actions can fall back on a default hull; this one insists on a named file.
        if (line.hullPath.empty()) return fail("--rao needs the hull file (hull.vsl)");
        line.action = CommandLine::Action::Rao;
        return line;
    }
    // An RAO command has already returned, so testing sweep alone is enough here, although --jobs,
    // --out and --part belong to both.
    if (!sweep && (jobs || !line.outDir.empty() || line.plan || line.part))
        return fail("--jobs, --out and --part need --sweep or --rao, --plan needs --sweep");
    if (sweep) {
        if (!batch) return fail("--sweep needs --batch SECONDS, the model time of each run");
        if (line.exportChoice != 0 || !line.csvPath.empty() || heel)
            return fail("--sweep cannot be combined with --export, --csv or --heel");
        // Each range is held to MaxSweepRuns values by itself, but their product is not: 24
        // courses and 5 speeds make 120 runs. The product is formed in long long so that it cannot
        // overflow an int. readManifest refuses a manifest with more runs than this limit, so
        // --collect depends on it too.
        if (static_cast<long long>(line.courses.count) * line.speeds.count > MaxSweepRuns)
            return fail("--sweep: " + std::to_string(line.courses.count) + " courses × " +
                        std::to_string(line.speeds.count) + " speeds make more than " +
                        std::to_string(MaxSweepRuns) + " runs");
        if (line.plan && line.part) return fail("--plan and --part cannot be combined");
        line.action = CommandLine::Action::Sweep;
        return line;
    }
    // With neither --export nor --batch the action stays Run, which is the windowed experiment.
    if (line.exportChoice != 0) line.action = CommandLine::Action::Export;
    if (batch) line.action = CommandLine::Action::Batch;
    return line;
}

bool namedHullOpens(const std::string& hullPath) {
    std::string path = hullPath;
    setExtension(path, "vsl");
    // A FIFO would hang the run, a device such as /dev/zero would never end the reading.
    FileKind kind;
    // The file is opened to see whether that works and is closed again below without being read;
    // the hull is read later from its path.
    std::FILE* file = openRegularFile(path.c_str(), "r", &kind);
    if (!file) {
        // errno is used just when the kind gives no reason of its own. Its text is copied before
        // fprintf runs, since that call may change errno.
        std::string why = kind != FileKind::Regular
                              ? std::string("not a regular file (") + fileKindEnglish(kind) + ")"
                              : std::strerror(errno);
        std::fprintf(stderr, "zarnia: cannot open hull file %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    std::fclose(file);
    return true;
}

// Checks a named hull, reads it, writes the export and then, for OBJ, places the material library.
// Each step returns 1 on failure, so a later step can count on the earlier ones.
int exportFromCommandLine(const CommandLine& line) {
    Hull hull;
    std::string name = line.hullPath.empty() ? DefaultHullFile : line.hullPath;
    // Comes before the reading, so that a mistyped name ends here. With no name given there is
    // nothing to check, and the default hull may still be absent.
    if (!line.hullPath.empty() && !namedHullOpens(line.hullPath)) return 1;
    std::string why;
    if (!readHullOrSay(hull, name, 0, &why)) {
        std::fprintf(stderr, "zarnia: cannot read hull file %s%s%s\n", hull.hullPath.c_str(),
                     why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    std::string written;
    if (!exportHull(hull, line.exportChoice, &why, &written)) {
        std::fprintf(stderr, "zarnia: cannot write %s: %s\n",
                     exportFilePath(hull.hullPath, line.exportChoice).c_str(), why.c_str());
        return 1;
    }
    // Paths go alone to the standard output and messages to the error stream, so a script can
    // capture the output as file names.
    std::printf("%s\n", written.c_str());
    if (line.exportChoice == ExportObj) {
        std::string mtlPath;
        switch (placeMaterialLibrary(written, mtlPath, &why)) {
            case MaterialLibraryResult::Written:
                std::printf("%s\n", mtlPath.c_str());
                break;
            case MaterialLibraryResult::AlreadyThere:
                break;
            // The OBJ file has been written and its path printed by now; both stay, and just the
            // exit code tells that the pair is incomplete.
            case MaterialLibraryResult::Failed:
                std::fprintf(stderr, "zarnia: cannot write %s: %s\n", mtlPath.c_str(), why.c_str());
                return 1;
        }
    }
    return 0;
}

namespace {

// Returns true with exitCode set for every action but Run; for Run it returns false and leaves
// exitCode untouched, so a caller may read it only after true.
bool runAction(const CommandLine& line, int& exitCode) {
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(usageText(), stdout);
            exitCode = 0;
            return true;
        case CommandLine::Action::Version:
            std::printf("zarnia %s\n", ZARNIA_VERSION);
            exitCode = 0;
            return true;
        case CommandLine::Action::Export:
            exitCode = exportFromCommandLine(line);
            return true;
        case CommandLine::Action::Batch:
            // The values are matched by position, so their order has to follow the fields of the
            // options type. The same holds for the sweep and RAO options below.
            exitCode = runBatch(
                {line.batchSeconds, line.csvPath, line.hullPath, line.heelDegrees, line.start});
            return true;
        case CommandLine::Action::Sweep: {
            SweepOptions sweep{line.courses, line.speeds, line.batchSeconds, line.jobs,
                               line.outDir, line.hullPath, line.start};
            // The parser has refused --plan together with --part, so the order of these two tests
            // decides nothing. With neither, this process starts the runs itself through runSweep,
            // and each of them comes back here as a process of its own with --part.
            exitCode = line.plan ? planSweep(sweep)
                       : line.part ? runSweepPart(sweep)
                                   : runSweep(sweep);
            return true;
        }
        case CommandLine::Action::Rao: {
            // No start settings are handed over: the parser refuses --warmup and --at-speed with
            // --rao.
            RaoOptions rao{line.wavelengths, line.batchSeconds, line.steepness, line.jobs,
                           line.outDir, line.hullPath};
            exitCode = line.part ? runRaoPart(rao) : runRao(rao);
            return true;
        }
        case CommandLine::Action::Collect:
            exitCode = collectSweep(line.collectDir);
            return true;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "zarnia: %s\n%s", line.error.c_str(), usageText());
            // A mistake in the arguments gives 2, which a script can tell from the 1 that a failed
            // export or sweep returns.
            exitCode = 2;
            return true;
        case CommandLine::Action::Run:
            break;
    }
    return false;
}

}  // namespace

bool runWithoutWindows(const CommandLine& line, int& exitCode) {
    // What the experiment cannot go on from (a hull that does not float, a sea that cannot be
    // built) ends the program here, with its message and exit code 1.
    try {
        return runAction(line, exitCode);
    } catch (const FatalError& error) {
        // There is no value to return on this path, so the function counts on fatal ending the
        // process.
        fatal(error);
    }
}

}  // namespace zarnia
