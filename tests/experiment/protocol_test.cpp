// The protocol's texts byte for byte, the extremum detection, the record lines and the summary,
// and the console panel read back from the console's cell model.
#include "experiment/protocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/alert.h"
#include "console/console.h"
#include "console/text.h"
#include "experiment/scenario.h"
#include "experiment/step.h"
#include "experiment_fixture.h"
#include "geometry/units.h"
#include "hull/hull_file.h"

using namespace zarnia;
using namespace experimenttest;

namespace {

constexpr double Degree = Pi / 180;

// The sample hull in the default sea (grid laid, calm), with a protocol file of its own.
class ProtocolRig {
  public:
    ProtocolRig() {
        std::string hull = writeSampleHull(folder, "Ship");
        EXPECT_TRUE(readHull(ex.hull, hull, 0));
        EXPECT_TRUE(setupSea(ex.field, DefaultTrainSettings));
        layGrid(ex.field);
        path = folder / "protocol.txt";
        ex.protocol.file = std::fopen(path.c_str(), "wb+");
    }
    std::string written() {
        std::fflush(ex.protocol.file);
        return readFile(path);
    }

    ScratchFolder folder;
    QuietConsole console;
    Experiment ex;
    std::string path;
};

// The state of a sub-step whose samples are given, with the trackers holding the two samples
// before it: speed loss, yaw, heave, roll, pitch as the hull shows them, accelerations zero.
struct StepState {
    double yaw = 0, pitch = 0, roll = 0, turnRate = 0.02617993877991494;
};

void setStep(Experiment& ex, const StepState& s) {
    Hull& h = ex.hull;
    Field& f = ex.field;
    f.stepCount = 38;
    f.modelTime = 4.36 + f.timeStep / f.timeDivisor;
    h.course = Pi / 2;
    h.turnRate = s.turnRate;
    h.shipSpeed = h.orderedSpeed = 0;
    h.recordFlags = 255 | 512;
    h.track.clear();
    h.attitudes.clear();
    for (int k = 0; k < 3; ++k) {
        h.track.append({});
        h.attitudes.append({s.roll, s.pitch, s.yaw - h.course});
    }
}

}  // namespace

TEST(ProtocolText, HeaderForAFixedClock) {
    FixedClock clock;
    struct Case {
        const char* scenario;
        const char* opening;  // what the header begins with after the scenario
    } cases[] = {
        {"Эксперимент: больш ход мид\n\nold", " "},
        {"Эксперимент: больш ход мид", "\n\n "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        writeFile(folder / "Zarnia.vil", "");
        writeFile(folder / "Ship.vil", c.scenario);
        {
            Experiment ex;
            ASSERT_TRUE(readHull(ex.hull, hull, 0));
            openSea(ex);
            ASSERT_NE(ex.protocol.file, nullptr);
            std::fflush(ex.protocol.file);
        }
        std::string rule;
        for (int k = 0; k < 59; ++k) rule += "≈";
        std::string scenario = c.scenario;
        scenario = scenario.substr(0, scenario.find("old"));
        std::string expected =
            scenario + c.opening +
            "Штормовая мореходность корабля (вычислительный эксперимент)\n " + rule +
            "\n 2024 март 05 вторник  14ⁿ30'15\"\n Zarnia ~ учебный корабль для вычислительного "
            "эксперимента в штормовом море\n эксперимент, в записях регистрация только "
            "экстремальных событий:\n ходкость, —рыск; —верт, —борт и —кил качка; ускорения "
            "—корм, на миделе и —нос\n акватория: { 800×720 м }[324·291]~δS=2.48 м, { δt=0.5\"/4.2 "
            "}";
        std::string text = readFile(folder / "Ship.vil");
        EXPECT_EQ(text.substr(0, expected.size()), expected);
    }
}

// r is the metacentric radius Ixx/V0, for a box B²/(12T), in the hull's description and in the
// line of a new metacentric height alike.
TEST(ProtocolText, MetacentricRadiusOfABox) {
    ScratchFolder folder;
    QuietConsole console;
    // 20 m long, 4 m broad, 2 m draught: r = 16/24 m.
    writeFile(folder / "Box.vsl",
              "\x1e <Box>\n3 1\n20 4 2\n0\n0\n"
              "4 -10 0 0 0 2 6 2 6 0\n4 0 0 0 0 2 6 2 6 0\n"
              "4 10 0 0 0 2 6 2 6 0\n0\n0\n");
    writeFile(folder / "Zarnia.vil", "");
    writeFile(folder / "Box.vil", "");
    {
        Experiment ex;
        startExperiment(ex, folder / "Box.vsl");
        EXPECT_NEAR(metacentricRadius(ex.hull), 4.0 * 4.0 / (12 * 2), 1e-9);
        logHydrostatics(ex);
        std::fflush(ex.protocol.file);
    }
    std::string text = readFile(folder / "Box.vil");
    std::size_t first = text.find("r=0.67, h=1.00");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("r=0.67, h=1.00", first + 1), std::string::npos) << text;
}

TEST(ProtocolText, StampsInShortAndLongForm) {
    ProtocolRig rig;
    Field& f = rig.ex.field;
    struct Case {
        int step;
        double time;
        bool current;
        const char* text;
    } cases[] = {
        {37, 4.36, true, "\n    04\"36/37  "},
        {38, 4.36 + 0.5 / 4.242640687119286, false, "\n    04\"36/37  "},
        {640, 75.5, true, "\n 01'15\"50/640 "},
        {1, 75.5, true, ""},  // before the second sub-step: nothing
    };
    std::string before;
    for (const Case& c : cases) {
        f.stepCount = c.step;
        f.modelTime = c.time;
        EXPECT_EQ(protocolStamp(rig.ex, c.current), *c.text != '\0');
        std::string text = rig.written();
        EXPECT_EQ(text.substr(before.size()), c.text);
        before = text;
    }
    std::fclose(rig.ex.protocol.file);
    rig.ex.protocol.file = nullptr;
    f.stepCount = 99;
    EXPECT_FALSE(protocolStamp(rig.ex, true));
}

TEST(ProtocolText, SettingLinesContinueTheStamp) {
    ProtocolRig rig;
    rig.ex.field.stepCount = 1;
    logDamping(rig.ex);
    logHydroModel(rig.ex);
    rig.ex.field.stepCount = 37;
    rig.ex.field.modelTime = 4.36;
    rig.ex.hull.hydroModel = 3;
    logHydroModel(rig.ex);
    EXPECT_EQ(
        rig.written(),
        "\n  ⇒ Демпфирование: μV{ ξ=0.10, η=0.80, ζ=0.60 }; μω{ θ=0.20, ψ=0.60, χ=0.80 }, "
        "Kv=0.5\n  ⇒ Гидромеханика[1]: Объёмная плавучесть переменного водоизмещения"
        "\n    04\"36/37    ⇒ Гидромеханика[3]: Давление на встречном потоке без морских волн");
}

TEST(PeakTracking, ConstantAndGrowingOscillations) {
    // Eight samples a period, so every period's extremes are the same to the last digit.
    auto run = [](double growth, bool extremesOnly) {
        PeakTracker t;
        std::string events;
        for (int k = 1; k <= 40; ++k) {
            double v = std::pow(growth, k) * std::sin(2 * Pi * k / 8);
            double fed = v;
            bool e = trackPeak(t, fed, extremesOnly);
            if (!e) continue;
            events += fed > 0 ? '+' : '-';
            events += std::to_string(k - 1);
            events += ' ';
        }
        return std::make_pair(events, t);
    };
    // Constant amplitude, extremes only: the first maximum (sample 2) and the first minimum
    // (sample 6), then none.
    auto [constant, tracker] = run(1.0, true);
    EXPECT_EQ(constant, "+2 -6 ");
    EXPECT_DOUBLE_EQ(tracker.highest, 1);
    EXPECT_DOUBLE_EQ(tracker.lowest, -1);
    EXPECT_NEAR(tracker.sum, 0, 1e-9);
    // Every maximum: each turning point.
    // (The start counts as a first turning point at 0.)
    EXPECT_EQ(run(1.0, false).first, "-0 +2 -6 +10 -14 +18 -22 +26 -30 +34 -38 ");
    // Growing amplitude, extremes only: each turning point is a new extreme.
    EXPECT_EQ(run(1.05, true).first, "+2 -6 +10 -14 +18 -22 +26 -30 +34 -38 ");
    // The sample is rounded to 0.00001, and the caller gets the sample one step old.
    PeakTracker t;
    double v = 0.123456;
    trackPeak(t, v, true);
    EXPECT_EQ(v, 0);
    v = 0.2;
    trackPeak(t, v, true);
    EXPECT_DOUBLE_EQ(v, 0.12346);
}

// The spread of a record fed sample by sample as the protocol feeds it: a sine of amplitude A
// about any mean has the RMS A/√2 and the significant value A; a record whose cycles have the
// amplitudes 1, 1 and 3 in turn has the significant value 3 (the mean of all its peaks is 5/3)
// and the RMS √(11/6). 400 samples a period, so that the sampled crests fall short of A by
// 1 − cos(π/400) at most.
TEST(Spread, RmsAndSignificantValueOfSyntheticRecords) {
    struct Case {
        const char* what;
        double mean;
        std::vector<double> amplitudes;  // one per period, in turn
        double rms, significant;
    } cases[] = {
        {"a sine", 0, {1}, 1 / std::sqrt(2.0), 1},
        {"a sine about a mean", 3, {0.5}, 0.5 / std::sqrt(2.0), 0.5},
        {"cycles of 1, 1 and 3", 0, {1, 1, 3}, std::sqrt(11.0 / 6), 3},
        {"a large sine far from zero", 5000, {20}, 20 / std::sqrt(2.0), 20},
    };
    constexpr int PerPeriod = 400, Periods = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeakTracker t;
        for (int k = 0; k < PerPeriod * Periods; ++k) {
            const double a = c.amplitudes[(k / PerPeriod) % c.amplitudes.size()];
            double v = c.mean + a * std::sin(2 * Pi * k / PerPeriod);
            trackPeak(t, v, true);
        }
        const Spread s = spreadOf(t);
        const double top = *std::max_element(c.amplitudes.begin(), c.amplitudes.end());
        EXPECT_NEAR(s.rms, c.rms, 1e-4 * top);
        EXPECT_NEAR(s.significant, c.significant, 1e-4 * top);
    }
    // Nothing fed, or a record that never leaves its value, has no spread.
    PeakTracker none;
    EXPECT_EQ(spreadOf(none).rms, 0);
    EXPECT_EQ(spreadOf(none).significant, 0);
    PeakTracker flat;
    for (int k = 0; k < 100; ++k) {
        double v = 2.5;
        trackPeak(flat, v, true);
    }
    EXPECT_EQ(spreadOf(flat).rms, 0);
    EXPECT_EQ(spreadOf(flat).significant, 0);
}

// The warm-up leaves the ship's start out of the summary: from rest the speed loss begins at the
// whole ordered speed, after a minute it is a fraction of it; started at the ordered speed it
// never comes near it. The protocol says where the summary begins.
TEST(Spread, WarmupAndStartAtSpeed) {
    struct Case {
        const char* what;
        RunStart start;
        double lowestTopLoss, highestTopLoss;  // knots
    } cases[] = {
        {"from rest, all counted", {0, false}, 11.9, 12.01},
        {"from rest, the first minute left out", {60, false}, 0, 4},
        {"at speed", {0, true}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        writeFile(folder / "Zarnia.vil", "");
        writeFile(folder / "Ship.vil", "Ship: 90, 12 kn\nTest: extremes speed heave\n");
        Experiment ex;
        startExperiment(ex, hull);
        applyRunStart(ex, c.start);
        if (c.start.atOrderedSpeed) {
            EXPECT_DOUBLE_EQ(ex.hull.shipSpeed, ex.hull.orderedSpeed);
            advance(ex, 0.2);
            // One sub-step on, the ship has kept its speed and runs east, along the course.
            EXPECT_NEAR(ex.hull.shipSpeed * KnotsPerMetrePerSecond, 12, 0.05);
            EXPECT_LT(ex.hull.position.y, -1);
            EXPECT_NEAR(ex.hull.position.x, 0, 0.05);
        }
        runFor(ex, 100);
        const ProtocolSummary s = protocolSummary(ex.protocol);
        EXPECT_GE(s[SpeedLoss].highest, c.lowestTopLoss);
        EXPECT_LE(s[SpeedLoss].highest, c.highestTopLoss);
        // The summary counts the sub-steps after the warm-up alone.
        const double subStep = ex.field.timeStep / ex.field.timeDivisor;
        EXPECT_NEAR(ex.protocol.recordCount, (ex.field.modelTime - c.start.warmupSeconds) / subStep,
                    2);
        endExperiment(ex);
        const std::string text = readFile(folder / "Ship.vil");
        EXPECT_EQ(text.find("  ⇒ разгон 60\" позади: итоги с этого шага") != std::string::npos,
                  c.start.warmupSeconds > 0)
            << text;
    }
}

TEST(RecordLines, OnlyThePitchAtItsMaximum) {
    ProtocolRig rig;
    setStep(rig.ex, {0.01, 0.08, 0});
    PeakTracker* t = rig.ex.protocol.trackers;
    t[Yaw].older = t[Yaw].previous = 0.01;
    t[Pitch].older = 0.05;
    t[Pitch].previous = 0.1;  // the maximum: 0.05, 0.1, 0.08
    recordStep(rig.ex);
    EXPECT_EQ(rig.ex.protocol.recordCount, 1);
    EXPECT_EQ(rig.written(),
              "\n    04\"36/37    ⇒ ·±ξ  0.0+0.0  ·±χ  90°0-0°6  ↨  ·ζ+0.0∫+0.0   ·ϑ+0°0   "
              "•ψ+5°7   « ·+0.0 ·+0.0 ·+0.0  »");
    // The next sub-step passes no extremum: no line.
    std::string before = rig.written();
    rig.ex.field.stepCount += 1;
    rig.ex.hull.attitudes.append({0, 0.07, 0.01 - Pi / 2});
    recordStep(rig.ex);
    EXPECT_EQ(rig.written(), before);
    EXPECT_EQ(rig.ex.protocol.recordCount, 2);
}

TEST(RecordLines, SteeringMarks) {
    struct Case {
        double yaw, turnRate;
        const char* mark;
    } cases[] = {
        {0.05, 0.2, "↨ "}, {-0.2, 6 * Degree, "лБ"}, {0.2, 0.052, "пP"},
        {0.2, 0.01, "пM"}, {-0.0981, 0.01, "↨ "},    {-0.0982, 0.01, "лM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        ProtocolRig rig;
        setStep(rig.ex, {c.yaw, 0.08, 0, c.turnRate});
        PeakTracker* t = rig.ex.protocol.trackers;
        t[Yaw].older = t[Yaw].previous = c.yaw;
        t[Pitch].older = 0.05;
        t[Pitch].previous = 0.1;
        recordStep(rig.ex);
        EXPECT_NE(rig.written().find(std::string(c.mark) + " ·ζ"), std::string::npos)
            << rig.written();
    }
}

TEST(RecordLines, HeaderAtTheStartAndNothingWithoutFlags) {
    ProtocolRig rig;
    rig.ex.field.stepCount = 1;
    rig.ex.protocol.recordCount = 9;
    rig.ex.protocol.trackers[Heave].highest = 3;
    recordStep(rig.ex);
    EXPECT_EQ(rig.written(),
              "\n  ⇒ Время Kt    ⇒ скорость,узл. курс±рыскание руль Z миделя∫волн бортовая "
              "килевая « корма мидель нос »/g");
    EXPECT_EQ(rig.ex.protocol.recordCount, 0);
    EXPECT_EQ(rig.ex.protocol.trackers[Heave].highest, 0);
    rig.ex.hull.recordFlags = 512;
    std::string before = rig.written();
    recordStep(rig.ex);
    EXPECT_EQ(rig.written(), before);
}

TEST(RecordLines, VerticalAccelerationsFromSecondDifferences) {
    ProtocolRig rig;
    Hull& h = rig.ex.hull;
    Field& f = rig.ex.field;
    const double dt = f.timeStep / f.timeDivisor, g = 9.8106, half = h.length / 2;
    h.track.clear();
    h.attitudes.clear();
    // Heave z = a·t² and a trim growing as b·t²: a second difference of 2a·Δt² and 2b·Δt².
    const double a = 1.5, b = 0.001;
    for (int k = 0; k < 5; ++k) {
        double t = k * dt;
        h.track.append({0, 0, a * t * t});
        h.attitudes.append({0, b * t * t, 0});
    }
    f.stepCount = 2;
    VerticalAccelerations none = verticalAccelerations(h, f);
    EXPECT_EQ(none.midship, 0);
    f.stepCount = 3;
    VerticalAccelerations acc = verticalAccelerations(h, f);
    EXPECT_NEAR(acc.midship, 2 * a / g, 1e-9);
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = half * std::sin(b * std::pow((4 - k) * dt, 2));
    double bend = (p[0] - 2 * p[1] + p[2]) / (g * dt * dt);
    EXPECT_NEAR(acc.stern, 2 * a / g + bend, 1e-9);
    EXPECT_NEAR(acc.bow, 2 * a / g - bend, 1e-9);
}

TEST(ProtocolEnd, SummaryAndTheFileCutAfterIt) {
    ScratchFolder folder;
    QuietConsole console;
    std::string path = folder / "Ship.vil";
    std::string old;
    for (int k = 0; k < 500; ++k) old += "  старый протокол, длинный\n";
    writeFile(path, "X\n\n" + old);
    Experiment ex;
    ex.protocol.file = std::fopen(path.c_str(), "rb+");
    ex.protocol.scenarioEnd = 3;
    std::fseek(ex.protocol.file, 3, SEEK_SET);
    ex.field.stepCount = 1;
    ex.protocol.recordCount = 4;
    PeakTracker* t = ex.protocol.trackers;
    // Extremes and sums alone: no samples for the spread.
    auto extremes = [](double lowest, double highest, double sum) {
        PeakTracker k;
        k.lowest = lowest;
        k.highest = highest;
        k.sum = sum;
        return k;
    };
    t[SpeedLoss] = extremes(-1, 2, 4);
    t[Yaw] = extremes(-2 * Degree, 3 * Degree, 4 * Degree);
    t[Heave] = extremes(-1.5, 1.25, 2);
    t[Roll] = extremes(-10 * Degree, 12 * Degree, 0);
    t[Pitch] = extremes(-4 * Degree, 3 * Degree, 2 * Degree);
    t[SternAcceleration] = extremes(-0.25, 0.3, -0.4);
    t[MidshipAcceleration] = extremes(-0.5, 0.5, 0);
    t[BowAcceleration] = extremes(-1, 1, 0.8);
    finishProtocol(ex);
    EXPECT_EQ(ex.protocol.file, nullptr);
    EXPECT_EQ(readFile(path),
              "X\n\n  ⇒ << успешное завершение >>"
              "\n\tскорость хода      ±ξ[уз]  -1.00 < +1.00 > +2.00"
              "\n\tрыскание на курсе  ±χ[°]   -3.00 < -1.00 > +2.00"
              "\n\tвертикальная качка ±ζ[м]   -1.50 < +0.50 > +1.25"
              "\n\tбортовая качка     ±ϑ[°]  -10.00 < +0.00 > +12.00"
              "\n\tкилевая качка      ±ψ[°]   -4.00 < +0.50 > +3.00"
              "\n\tускорения по корме {a/g}   -0.25 < -0.10 > +0.30"
              "\n\t[м/с²/g] на миделе {m/g}   -0.50 < +0.00 > +0.50"
              "\n\t  — —  у форштевня {f/g}   -1.00 < +0.20 > +1.00"
              "\n\tСКЗ σ и значительные ⅓ (средние трети наибольших пиков):"
              "\n\tвертикальная качка  ζ[м] σ  0.00  ⅓  0.00"
              "\n\tбортовая качка      ϑ[°] σ  0.00  ⅓  0.00"
              "\n\tкилевая качка       ψ[°] σ  0.00  ⅓  0.00"
              "\n\tускорения по корме {a/g} σ  0.00  ⅓  0.00"
              "\n\t[м/с²/g] на миделе {m/g} σ  0.00  ⅓  0.00"
              "\n\t  — —  у форштевня {f/g} σ  0.00  ⅓  0.00\n");
}

TEST(ProtocolEnd, WithoutRegistrationFlags) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Zarnia.vil", "");
    writeFile(folder / "Ship.vil", "Эксперимент:\n");
    {
        Experiment ex;
        startExperiment(ex, hull);
        EXPECT_EQ(ex.hull.recordFlags, 0);
        runFor(ex, 3.0);
        endExperiment(ex);
    }
    std::string text = readFile(folder / "Ship.vil");
    EXPECT_NE(text.find(" акватория: { 800×720 м }"), std::string::npos);
    EXPECT_NE(text.find("  ⇒  моделирование гидродинамики на теоретическом волнении "
                        "(трохоидальный процесс)\n"),
              std::string::npos);
    EXPECT_EQ(text.find("в записях"), std::string::npos);
    EXPECT_EQ(text.find("  ⇒ Zarnia"), std::string::npos);  // no hull description
    EXPECT_EQ(text.find("Время Kt"), std::string::npos);
    EXPECT_EQ(text.find("скорость хода"), std::string::npos);
    // The end line, stamped, is the last.
    std::size_t end = text.rfind("  ⇒ << успешное завершение >>\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(end + std::string("  ⇒ << успешное завершение >>\n").size(), text.size());
}

TEST(ConsolePanel, RowsAndColumnsReadBack) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Zarnia.vil", "");
    writeFile(folder / "Ship.vil", "Эксперимент: больш ход верт кил мид\n");
    Experiment ex;
    startExperiment(ex, hull);
    runFor(ex, 2.0);
    refreshConsole(ex);

    struct Text {
        int column, row;
        const char* text;
        int attribute;
    } texts[] = {
        {1, 7, "  >>> Zarnia ~ учебный", 15},
        {1, 8, "  >>> { L=123.7, B=16.8, T=6.4, Ψ= 00'\\δd=0см }^0  №〈A.", 15},
        {80, 8, "Statum{ 1 }", 14},
        {2, 10, "Волна: ", 11},
        {9, 10,
         "λ= 64 м, τ= 6.4\", ζ= 6.9/ 0.9 м, C=10.0 м/с, A=195°, δS=5.0 м [162·146]={800·720} м", 7},
        {2, 11, "Зыбь: ", 11},
        {9, 11, "  100 м,    8.0\",", 7},
        {2, 12, "Вал: ", 11},
        {1, 14, " Time  02\" + 0.50\"", 14},
        {1, 15, " Speed ", 14},
        {1, 16, " Volume ", 14},
        {1, 17, " Surface ", 14},
        {1, 18, " Floatable ", 14},
        {1, 19, " μCenter ", 14},
        {1, 20, "       h 1.00 >> 1.00 -- μM ", 14},
        {28, 14, "C:{", 15},
        {55, 14, "mC:| ", 15},
        {58, 15, "| ", 15},
        {58, 16, "| ", 15},
        {27, 15, "vF:{", 11},
        {27, 16, "vW:{", 11},
        {27, 17, "vD:{", 11},
        {55, 17, "mW:| ", 26},
        {58, 18, "| ", 26},
        {51, 19, "inMass:| ", 7},
        {58, 20, "| ", 7},
        {58, 21, "| ", 7},
        {55, 22, "vS:{", 2},
        {55, 23, "vR:{", 2},
        {1, 38, "Ship <=кратко:  ход,;  вертикаль, киль {мидель,}", 3},
    };
    for (const Text& t : texts) {
        std::string want = t.text;
        int n = charCount(want.c_str());
        EXPECT_EQ(consoleText(t.column, t.row, n), want) << t.column << "," << t.row;
        EXPECT_EQ(consoleCell(t.column, t.row).attribute, t.attribute) << t.column << "," << t.row;
    }
    EXPECT_EQ(consoleCell(6, 38).attribute, 2);  // the registration words in colour 2

    // The kinematic model shows no pressure sums.
    QuietConsole fresh;
    ex.hull.hydroModel = 0;
    showShipState(ex, false);
    EXPECT_EQ(consoleLine(22), "");
    EXPECT_EQ(consoleText(80, 8, 11), "Statum{ 0 }");
}

TEST(ConsolePanel, WithoutProtocolTheConsoleSaysSo) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    Experiment ex;
    startExperiment(ex, hull);
    EXPECT_EQ(consoleLine(38), "Ship <= без протокола");
    EXPECT_EQ(consoleCell(6, 38).attribute, 5);
}

// Every field of the panel is printed over its whole width: nothing an older, longer text (another
// hull's name, a longer number) left there survives a refresh.
TEST(ConsolePanel, EveryFieldClearsWhatALongerTextLeft) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    Experiment ex;
    startExperiment(ex, hull);
    // The cells the panel's fields cover: the hull's description, the trains, the ship's state,
    // the report of the motion (the activity mark keeps column 1 of row 22) and the file's name.
    struct Span {
        int row, first, last;
    } spans[] = {{7, 1, 92},  {8, 1, 92},  {10, 2, 92}, {11, 2, 92}, {12, 2, 92},
                 {14, 1, 92}, {15, 1, 92}, {16, 1, 92}, {17, 1, 92}, {18, 1, 92},
                 {19, 1, 92}, {20, 1, 92}, {22, 2, 92}, {23, 1, 92}, {24, 1, 54},
                 {38, 1, 92}};
    for (const Span& s : spans)
        printAt(s.first, s.row, "%s", std::string(s.last - s.first + 1, '#').c_str());
    showSeaOnConsole(ex.field);
    runFor(ex, 1.5);  // a report of the motion
    showShipState(ex, true);
    for (const Span& s : spans)
        EXPECT_EQ(consoleText(s.first, s.row, s.last - s.first + 1).find('#'), std::string::npos)
            << s.row << ": " << consoleLine(s.row);
}

// The output to a terminal is line-buffered: a refresh of the panel sends its last fields too,
// not only what ends in a line feed.
TEST(ConsolePanel, ARefreshReachesTheTerminalWhole) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    Experiment ex;
    startExperiment(ex, hull);
    ASSERT_NE(ex.hull.hydroModel, 0);  // the pressure sums are the panel's last fields

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    std::FILE* terminal = ::fdopen(ends[1], "w");
    std::setvbuf(terminal, nullptr, _IOLBF, 1 << 16);  // as the standard output on a terminal
    auto sent = [&] {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        return text;
    };
    openConsole(terminal, true);
    sent();
    refreshConsole(ex);
    std::string text = sent();
    EXPECT_NE(text.find("vR:{"), std::string::npos) << text.size() << " bytes";

    openConsole(stdout, false);  // detach before the stream goes away
    std::fclose(terminal);
    ::close(ends[0]);
}

namespace {

std::vector<std::string> alertsShown;
void keepAlert(const char* text, bool) { alertsShown.push_back(text); }

}  // namespace

// A write that fails (here on a device that is always full) gives the protocol up at once: later
// writes are silent, and the user is told which file and why, once, on the console's line of
// notes and, in the program with its windows, in an information box.
TEST(ProtocolFile, AFailedWriteGivesTheProtocolUpAndIsToldOnce) {
    QuietConsole console;
    Experiment ex;
    ex.protocol.file = std::fopen("/dev/full", "w");
    ASSERT_NE(ex.protocol.file, nullptr);
    ex.protocol.path = "/dev/full";
    // More than the stream holds before it writes.
    EXPECT_FALSE(protocolWrite(ex.protocol, std::string(100000, 'x')));
    EXPECT_EQ(ex.protocol.file, nullptr);
    EXPECT_TRUE(ex.protocol.lost);
    EXPECT_FALSE(protocolPrint(ex.protocol, "%s", "later"));
    finishProtocol(ex);
    ASSERT_EQ(ex.protocol.notices.size(), 1u);
    const std::string reason = std::strerror(ENOSPC);
    EXPECT_EQ(ex.protocol.notices[0].stream, "cannot write /dev/full: " + reason);

    alertsShown.clear();
    setAlertHook(keepAlert);
    tellFileNotices(ex, true);
    tellFileNotices(ex, true);
    setAlertHook(nullptr);
    EXPECT_EQ(alertsShown, std::vector<std::string>{"~ /dev/full: протокол не записан: " + reason});
    EXPECT_EQ(consoleLine(9), "   >>> /dev/full: протокол не записан: " + reason);

    // A long path keeps its end on the console's line; the window has room for all of it.
    FileNotice longOne{"/" + std::string(200, 'd') + "/Ship.vil", "протокол не записан: " + reason, ""};
    std::string shortened = noticeText(longOne, 60);
    EXPECT_EQ(charCount(shortened.c_str()), 60);
    EXPECT_EQ(shortened.substr(0, 6), "…ddd");
    EXPECT_EQ(noticeText(longOne, 0), longOne.path + ": протокол не записан: " + reason);
    EXPECT_TRUE(ex.protocol.notices.empty());
}
