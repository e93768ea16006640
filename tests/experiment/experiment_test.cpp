// Restarts of the experiment in the theoretical sea and the computational experiment, with and
// without a full restart, and the ship's starting state.
#include "experiment/experiment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "experiment/protocol.h"
#include "hull/hull_file.h"
#include "experiment_fixture.h"

using namespace zarnia;
using namespace experimenttest;

namespace {


std::string protocolText(Experiment& ex) {
    std::fflush(ex.protocol.file);
    return readFile(ex.scenarioPath);
}

}  // namespace

TEST(Restart, FullOrInTheComputationalExperimentTheShipAndClockStartAgain) {
    struct Case {
        int seaModel;
        bool full;
        bool startsAgain;
    } cases[] = {{1, false, false}, {1, true, true}, {2, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        std::string model = std::to_string(c.seaModel);
        SCOPED_TRACE(std::string("sea model ") += model + (c.full ? ", full" : ""));
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        writeFile(folder / "Zarnia.vil", "");
        writeFile(folder / "Ship.vil",
                  (std::string("Sea: , ") += model) += "\nКорабль: , 10 узл\n");
        Experiment ex;
        startExperiment(ex, hull);
        ASSERT_EQ(ex.field.seaModel(), c.seaModel);
        // Restarts at steps 0 (in the start) and 1 write no resumption line.
        restartExperiment(ex, false);
        EXPECT_EQ(protocolText(ex).find("возобновление"), std::string::npos);

        runFor(ex, 2.5);
        const int steps = ex.field.stepCount;
        const double time = ex.field.modelTime;
        const Point position = ex.hull.position;
        const int tracked = ex.hull.track.count();
        ASSERT_NE(position, Point{});
        // A menu changed the trim and the course meanwhile.
        ex.hull.trim = 2 * Pi / 180;
        ex.hull.course = Pi / 4;
        std::string before = protocolText(ex);
        restartExperiment(ex, c.full);
        std::string after = protocolText(ex);

        if (c.startsAgain) {
            EXPECT_EQ(ex.field.modelTime, 0);
            EXPECT_EQ(ex.field.stepCount, 1);  // the initial pass has run
            EXPECT_EQ(ex.hull.position, Point{});
            for (const PointList* h : {&ex.hull.track, &ex.hull.velocities, &ex.hull.rotations})
                EXPECT_EQ(h->count(), 1);
            EXPECT_EQ(ex.hull.track[0], Point{});
            EXPECT_EQ(ex.hull.attitudes.count(), 1);
            EXPECT_EQ(ex.hull.attitudes[0], (Point{0, 0, -Pi / 4}));
            // Upright, turned only by the trim and the course.
            const Tensor& axes = ex.hull.axes;
            EXPECT_NEAR(std::atan2(axes.x.y, axes.x.x), -Pi / 4, 1e-12);
            EXPECT_NEAR(std::fabs(std::asin(axes.x.z)), 2 * Pi / 180, 1e-12);
            EXPECT_NEAR(axes.y.z, 0, 1e-15);
            // The protocol says so, stamped with the step of the restart.
            EXPECT_EQ(after.substr(0, before.size()), before);
            std::string line = after.substr(before.size());
            EXPECT_EQ(line.substr(line.size() - std::string(" ⇒ возобновление ⇒ 0\"[0]\n").size()),
                      " ⇒ возобновление ⇒ 0\"[0]\n");
            std::string stepMark = "/";
            stepMark += std::to_string(steps);
            EXPECT_NE(line.find(stepMark), std::string::npos) << line;
        } else {
            EXPECT_EQ(ex.field.stepCount, steps);
            EXPECT_EQ(ex.field.modelTime, time);
            EXPECT_EQ(ex.hull.position, position);
            EXPECT_EQ(ex.hull.track.count(), tracked);
            EXPECT_EQ(after, before);
        }
        // Always the grid at rest; on the theoretical sea the fronts restart at the present
        // model time.
        const Field& f = ex.field;
        EXPECT_EQ(f.grid(0, 0), (Point{-f.length / 2, -(f.rows - 1) / 2.0 * f.cellSize, 0}));
        if (c.seaModel == 1) {
            for (const WaveTrain& t : f.trains)
                EXPECT_DOUBLE_EQ(t.start, t.length * t.lead + t.speed * f.modelTime) << t.name;
        }
        // The experiment goes on from there.
        runFor(ex, f.modelTime + 1);
        EXPECT_GT(ex.field.stepCount, c.startsAgain ? 1 : steps);
    }
}

TEST(Restart, TwoExperimentsInOneProcessKeepApart) {
    ScratchFolder folder;
    QuietConsole console;
    std::string hull = writeSampleHull(folder, "Ship");
    writeFile(folder / "Zarnia.vil", "");
    writeFile(folder / "Other.vsl", readFile(hull));
    writeFile(folder / "Other.vil", "Корабль: , 12 узл\n");
    Experiment a, b;
    startExperiment(a, hull);
    startExperiment(b, folder / "Other.vsl");
    runFor(a, 2);
    EXPECT_EQ(b.field.stepCount, 1);
    EXPECT_EQ(b.hull.track.count(), 1);
    runFor(b, 2);
    EXPECT_EQ(a.field.stepCount, b.field.stepCount);
    // Only b makes way.
    EXPECT_GT(std::hypot(b.hull.position.x, b.hull.position.y),
              std::hypot(a.hull.position.x, a.hull.position.y) + 0.1);
}

// Every restart that sets the model clock back to 0 starts the console's report of the motion
// (rows 22–24, once a model second) afresh: the report of the first second after it shows the
// new orders, however long the experiment ran before.
TEST(Restart, TheReportOfTheMotionStartsWithTheClock) {
    struct Case {
        const char* name;
        int seaModel;
        void (*restart)(Experiment&);
    } cases[] = {
        // The sea menu, Backspace and Shift+Delete restart so.
        {"the computational sea restarted", 2,
         [](Experiment& ex) { restartExperiment(ex, false); }},
        {"a full restart", 1, [](Experiment& ex) { restartExperiment(ex, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        writeFile(folder / "Zarnia.vil", "");
        writeFile(folder / "Ship.vil",
                  "Sea: , " + std::to_string(c.seaModel) + "\nКорабль: , 10 узл\n");
        Experiment ex;
        startExperiment(ex, hull);
        runFor(ex, 65);
        ASSERT_NE(consoleLine(24).find("из 10.0 узлов"), std::string::npos) << consoleLine(24);

        ex.hull.orderedSpeed = 0;  // "0": stop engine
        c.restart(ex);
        EXPECT_EQ(ex.field.modelTime, 0);
        EXPECT_EQ(ex.lastReport, 0);
        runFor(ex, 2.5);
        EXPECT_NE(consoleLine(24).find("из 0.0 узлов"), std::string::npos) << consoleLine(24);
    }
}

// Another hull (F3) or another draught of the same hull starts the experiment again with it: the
// model clock, the step count, the protocol's stamps and the console's time and report all count
// from the restart, whatever the sea.
TEST(Restart, AnotherHullOrDraughtStartsTheClockTheStepsAndTheStampsTogether) {
    struct Case {
        const char* name;
        int seaModel;
        const char* file;  // the hull file read anew
        double draught;    // 0 keeps the file's
    } cases[] = {
        {"F3, theoretical sea", 1, "Other.vsl", 0},
        {"F3, calm sea", 0, "Other.vsl", 0},
        {"another draught, theoretical sea", 1, "Ship.vsl", 5},
        {"another draught, computational sea", 2, "Ship.vsl", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        QuietConsole console;
        std::string hull = writeSampleHull(folder, "Ship");
        writeSampleHull(folder, "Other");
        writeFile(folder / "Zarnia.vil", "");
        writeFile(folder / "Ship.vil",
                  "Sea: , " + std::to_string(c.seaModel) + "\nКорабль: , 10 узл\n");
        Experiment ex;
        startExperiment(ex, hull);
        runFor(ex, 65);

        ex.hull.orderedSpeed = 0;
        std::string before = protocolText(ex);
        ASSERT_TRUE(readHull(ex.hull, folder / c.file, c.draught));
        restartWithNewHull(ex);
        EXPECT_EQ(ex.field.modelTime, 0);
        EXPECT_EQ(ex.field.stepCount, 1);
        EXPECT_EQ(ex.lastReport, 0);
        // The protocol marks the restart, stamped with the former time and step.
        std::string after = protocolText(ex);
        EXPECT_NE(after.find(" ⇒ возобновление ⇒ 0\"[0]\n", before.size()), std::string::npos);

        runFor(ex, 2.5);
        const Field& f = ex.field;
        EXPECT_NEAR(f.modelTime, (f.stepCount - 1) * f.subStep, 1e-9);
        EXPECT_NE(consoleLine(24).find("из 0.0 узлов"), std::string::npos) << consoleLine(24);
        // The end line is stamped with the time since the restart (the short form, under a
        // minute) and the step count since it.
        endExperiment(ex);
        std::string text = readFile(folder / "Ship.vil");
        std::size_t end = text.rfind("  ⇒ << успешное завершение >>");
        ASSERT_NE(end, std::string::npos);
        const std::size_t start = text.rfind('\n', end) + 1;
        std::string stamp = text.substr(start, end - start);
        EXPECT_EQ(stamp.substr(0, 3), "   ") << stamp;
        std::string step = "/";
        step += std::to_string(f.stepCount);
        EXPECT_NE(stamp.find(step), std::string::npos) << stamp;
    }
}

TEST(HullRefusal, ARefusedFileIsNamedAtRowSevenAndItsReasonAtRowEight) {
    ScratchFolder folder{true};
    QuietConsole console;
    writeFile("bad.vsl", " <not a hull>\n2 0\n");
    Hull hull;
    EXPECT_FALSE(readHullOrSay(hull, "bad.vsl", 0));
    EXPECT_EQ(consoleLine(7), "   >>> отмена или ошибка в цифровой модели: bad.vsl");
    EXPECT_EQ(consoleCell(4, 7).attribute, 78);
    EXPECT_EQ(consoleAttribute(), 7);
    // An absurd count says why on the next row.
    writeFile("huge.vsl", "\x1e <X>\n5000000 1\n");
    std::string why;
    EXPECT_FALSE(readHullOrSay(hull, "huge.vsl", 0, &why));
    EXPECT_NE(consoleLine(8).find("5000000"), std::string::npos);
    EXPECT_NE(why.find("5000000"), std::string::npos);
}
