// The RAO tool: its command line, the table it writes (one line per wavelength, in the order of
// the range, the same bytes whatever runs at a time), a run too short for the fit refused before
// anything runs, and the heave of a Wigley hull that follows long waves.
#include "app/rao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "experiment/experiment_fixture.h"
#include "geometry/units.h"
#include "support/run_program.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

CommandLine parsed(std::vector<const char*> args) {
    args.insert(args.begin(), "zarnia");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

// The columns of rao.csv.
enum RaoColumn { ColLambda, ColWavelength, ColSpeed, ColEncounter, ColHeave, ColPitch, ColRoll,
                 ColHeavePhase, ColPitchPhase };

// A folder with a hull and its own scenario; the RAO tool run on it into a folder of its own,
// its error stream kept beside.
struct RaoFolder {
    ScratchFolder folder;
    std::string hull, vil;
    RaoFolder(const std::string& hullText, const std::string& scenario) {
        hull = folder / "Ship.vsl";
        vil = folder / "Ship.vil";
        writeFile(hull, hullText);
        writeFile(vil, scenario);
    }
    ProgramRun rao(const std::string& args, const std::string& out) {
        return runZarnia("--rao " + args + " --out '" + folder / out + "' '" + hull + "' 2>'" +
                             folder / (out + ".err") + "'",
                         false);
    }
    std::string errors(const std::string& out) { return readFile(folder / (out + ".err")); }
};

// The seconds a run of the tool asks for in its refusal ("--batch needs at least 187 s"), or 0.
double secondsAskedFor(const std::string& errors) {
    const std::string mark = "--batch needs at least ";
    std::size_t at = errors.find(mark);
    return at == std::string::npos ? 0 : std::stod(errors.substr(at + mark.size()));
}

}  // namespace

TEST(RaoCommandLine, OptionsAreReadAndBadOnesRefusedInOneLine) {
    CommandLine line = parsed({"--rao", "0.5:3:0.25", "--batch", "300", "--steepness", "1/40",
                               "--jobs", "2", "--out", "r", "ship.vsl"});
    ASSERT_EQ(line.action, CommandLine::Action::Rao) << line.error;
    EXPECT_EQ(line.wavelengths.count, 11);
    EXPECT_EQ(line.wavelengths.value(10), 3.0);
    EXPECT_EQ(line.steepness, 1.0 / 40);
    EXPECT_EQ(line.jobs, 2);
    EXPECT_EQ(line.outDir, "r");
    EXPECT_EQ(line.hullPath, "ship.vsl");
    EXPECT_EQ(parsed({"--rao", "1", "--batch", "300", "ship.vsl"}).steepness, 1.0 / 60);
    EXPECT_EQ(parsed({"--rao=2", "--batch", "300", "--steepness=0.02", "ship.vsl"}).steepness, 0.02);

    struct Bad {
        std::vector<const char*> args;
        const char* says;
    };
    const Bad bad[] = {
        {{"--rao", "1:3:0", "--batch", "300", "s.vsl"}, "--rao: the wavelength range"},
        {{"--rao", "a:b:c", "--batch", "300", "s.vsl"}, "--rao: the wavelength range"},
        {{"--rao", "3:1:0.5", "--batch", "300", "s.vsl"}, "wrong sign"},
        {{"--rao", "0:2:0.5", "--batch", "300", "s.vsl"}, "positive ship lengths"},
        {{"--rao", "-1", "--batch", "300", "s.vsl"}, "positive ship lengths"},
        {{"--rao", "1:2:0.5", "s.vsl"}, "--rao needs --batch"},
        {{"--rao", "1:2:0.5", "--batch", "300"}, "--rao needs the hull file"},
        {{"--rao"}, "--rao needs the wavelengths"},
        {{"--rao", "1", "--batch", "300", "--steepness", "0", "s.vsl"}, "--steepness needs"},
        {{"--rao", "1", "--batch", "300", "--steepness", "1/5", "s.vsl"}, "--steepness needs"},
        {{"--rao", "1", "--batch", "300", "--steepness", "1/0", "s.vsl"}, "--steepness needs"},
        {{"--rao", "1", "--batch", "300", "--steepness", "nan", "s.vsl"}, "--steepness needs"},
        {{"--batch", "300", "--steepness", "1/60", "s.vsl"}, "--steepness needs --rao"},
        {{"--rao", "1", "--sweep", "0", "0", "--batch", "300", "s.vsl"}, "cannot be combined"},
        {{"--rao", "1", "--batch", "300", "--csv", "x.csv", "s.vsl"}, "cannot be combined"},
        {{"--rao", "1", "--batch", "300", "--plan", "s.vsl"}, "cannot be combined"},
        {{"--rao", "1", "--rao", "2", "--batch", "300", "s.vsl"}, "more than one --rao"},
    };
    for (const Bad& b : bad) {
        CommandLine l = parsed(b.args);
        EXPECT_EQ(l.action, CommandLine::Action::Error) << b.says;
        EXPECT_NE(l.error.find(b.says), std::string::npos) << l.error;
        EXPECT_EQ(l.error.find('\n'), std::string::npos) << l.error;
    }
    // From the program: the error in one line, then the usage, exit code 2 (as the sweep's).
    ProgramRun run = runZarnia("--rao 1:3:0 --batch 300 ship.vsl");
    EXPECT_EQ(run.exitCode, 2);
    std::vector<std::string> lines = linesOf(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0].rfind("zarnia: --rao", 0), 0u) << run.output;
    EXPECT_EQ(lines[1].rfind("usage: zarnia", 0), 0u) << run.output;
    EXPECT_NE(runZarnia("--help").output.find("--rao FROM:TO:STEP"), std::string::npos);
}

// The sample hull at 6 knots in a small sea: a run too short is refused before anything runs,
// naming the seconds needed; with those seconds, three wavelengths make three lines in the
// order of the range, the same bytes one and two at a time, with a progress line per run. The
// columns agree with each other: λ = λ/L·L, ωe = √(gk) + k·U.
TEST(Rao, OneLinePerWavelengthInOrderTheSameWhateverRunsAtATime) {
    RaoFolder ship(std::string(sampleHullText()), "Море: 4 3, 1, 1\nКорабль: Nord, 6 узл, , , , 2\n");
    const std::string before = readFile(ship.vil);

    ProgramRun shortRun = ship.rao("0.5:1:0.25 --batch 20", "short");
    EXPECT_EQ(shortRun.exitCode, 2);
    const std::string refusal = ship.errors("short");
    EXPECT_EQ(linesOf(refusal).size(), 1u) << refusal;
    EXPECT_NE(refusal.find("at λ/L 1 the fit needs 10 encounter periods"), std::string::npos)
        << refusal;
    EXPECT_FALSE(std::filesystem::exists(ship.folder / "short")) << "nothing is made";
    const double seconds = secondsAskedFor(refusal);
    ASSERT_GT(seconds, 20) << refusal;

    const std::string range = "0.5:1:0.25 --batch " + std::to_string(static_cast<int>(seconds));
    ProgramRun one = ship.rao(range + " --jobs 1", "one");
    ASSERT_EQ(one.exitCode, 0) << ship.errors("one");
    ProgramRun two = ship.rao(range + " --jobs 2", "two");
    ASSERT_EQ(two.exitCode, 0) << ship.errors("two");
    EXPECT_NE(one.output.find("one/rao.csv: 3 wavelengths"), std::string::npos) << one.output;
    const std::string table = readFile(ship.folder / "one/rao.csv");
    EXPECT_EQ(table, readFile(ship.folder / "two/rao.csv"));
    EXPECT_EQ(readFile(ship.vil), before);

    const std::string progress = ship.errors("one");
    for (const char* run : {"λ/L 0.5: ", "λ/L 0.75: ", "λ/L 1: ", "0 runs left", "3 of 3 runs"})
        EXPECT_NE(progress.find(run), std::string::npos) << progress;
    // The plots, or the reason they are not drawn.
    const bool drawn = std::filesystem::exists(ship.folder / "one/heave.png") &&
                       std::filesystem::exists(ship.folder / "one/pitch.png");
    EXPECT_TRUE(drawn || progress.find("plots are not drawn") != std::string::npos) << progress;

    std::vector<std::string> lines = linesOf(table);
    ASSERT_EQ(lines.size(), 4u) << table;
    EXPECT_EQ(lines[0],
              "lambda_over_L,wavelength_m,speed_kn,encounter_freq_rad_s,heave_per_amplitude,"
              "pitch_per_slope,roll_per_slope,heave_phase_deg,pitch_phase_deg");
    const double length = 123.7;
    for (int i = 0; i < 3; ++i) {
        std::vector<double> v = numbersOf(lines[i + 1]);
        ASSERT_EQ(v.size(), 9u) << lines[i + 1];
        EXPECT_EQ(v[ColLambda], 0.5 + 0.25 * i);
        EXPECT_NEAR(v[ColWavelength], v[ColLambda] * length, 1e-4);
        const double k = TwoPi / v[ColWavelength];
        EXPECT_NEAR(v[ColEncounter],
                    std::sqrt(Gravity * k) + k * v[ColSpeed] * MetresPerSecondPerKnot, 2e-5);
        // Under way, against the waves, and somewhat slower in them.
        EXPECT_GT(v[ColSpeed], 4.5);
        EXPECT_LT(v[ColSpeed], 6.2);
        for (int c : {ColHeave, ColPitch}) EXPECT_GT(v[c], 0.01) << lines[i + 1];
        EXPECT_LT(v[ColRoll], 0.01) << "head seas hardly roll a ship: " << lines[i + 1];
    }
}

// In waves three times the ship's length a Wigley hull at Froude number 0.2 rides the waves: its
// heave is the wave's, in phase within a few tens of degrees, and it pitches with the wave slope
// (bow down positive: a quarter period behind the elevation at midship). The heave comes out
// 1.000 with hydromechanics model 4, 1.003 with 2, 1.000 with 3 and 0.90 with 1.
TEST(Rao, WigleyHeaveFollowsLongWaves) {
    const std::filesystem::path data = std::filesystem::path(ZARNIA_SOURCE_DIR) / "data";
    RaoFolder ship(readFile(data / "Wigley.vsl"), "Корабль: Nord, 0.2, , 0°, , 4\n");
    writeFile(ship.folder / "Zarnia.vil", readFile(data / "Zarnia.vil"));
    ProgramRun run = ship.rao("3 --batch 320 --jobs 1", "long");
    ASSERT_EQ(run.exitCode, 0) << ship.errors("long");
    std::vector<std::string> lines = linesOf(readFile(ship.folder / "long/rao.csv"));
    ASSERT_EQ(lines.size(), 2u);
    std::vector<double> v = numbersOf(lines[1]);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_NEAR(v[ColHeave], 1.0, 0.05) << lines[1];
    EXPECT_NEAR(v[ColHeavePhase], 0.0, 25) << lines[1];
    EXPECT_NEAR(v[ColPitch], 1.0, 0.15) << lines[1];
    EXPECT_NEAR(v[ColPitchPhase], -90.0, 10) << lines[1];
    EXPECT_LT(v[ColRoll], 1e-3) << lines[1];
}
