// The sea window's timer: pause, stop and jams, and the status strip. Headless: the ticks are
// called with a clock and the modifier bits in hand.
#include "gui/sea_tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/clock.h"
#include "experiment/experiment.h"
#include "experiment/experiment_fixture.h"
#include "sea/field.h"
#include "support/scratch.h"
#include "window/view.h"

using namespace zarnia;

namespace {

// The sample hull started in the default sea: 800 × 720 m, δt = 0.5 s, the three default trains.
struct Ticked {
    Ticked() {
        experimenttest::writeSampleHull(folder, "Ship");
        startExperiment(ex, "Ship.vsl");
    }
    ScratchFolder folder{true};
    QuietConsole console;
    Experiment ex;
    Field* field = &ex.field;
};

}  // namespace

// ---- The timer ----------------------------------------------------------------------------------

namespace {

DayTime at(double seconds) {
    DayTime t{2451545, 10 + seconds / 3600};
    normalizeHours(t);
    return t;
}

}  // namespace

TEST(SeaTimer, PauseHoldsTheModelClockAndStopStopsIt) {
    Ticked t;
    Field* field = t.field;
    field->startClock = at(0);
    for (int tick = 1; tick <= 4; ++tick) seaTimer(t.ex, at(0.5 * tick), 0);
    double model = field->modelTime;
    EXPECT_GE(model, 2.0);
    // Ctrl held for ten ticks: the model clock stands and the start moves with the clock.
    for (int tick = 5; tick < 15; ++tick) {
        seaTimer(t.ex, at(0.5 * tick), 4);
        EXPECT_EQ(field->modelTime, model);
        EXPECT_TRUE(field->pauseFlag);
        EXPECT_NEAR(field->startClock.hours, at(0.5 * tick).hours - field->elapsedHours, 1e-12);
    }
    // Released: the model goes on from where the clock was held, without a jump.
    seaTimer(t.ex, at(7.5), 0);
    EXPECT_FALSE(field->pauseFlag);
    EXPECT_NEAR(field->elapsedHours * 3600, 2.5, 1e-6);
    EXPECT_LT(field->modelTime, 2.5 + 0.12);
    // Ctrl+Shift stops; the stop lasts without keys, the elapsed time following the model time.
    seaTimer(t.ex, at(8), 8 | 1);
    EXPECT_TRUE(field->stopFlag);
    model = field->modelTime;
    for (int tick = 17; tick < 25; ++tick) {
        seaTimer(t.ex, at(0.5 * tick), 0);
        EXPECT_EQ(field->modelTime, model);
        EXPECT_EQ(seaStatus(*field, at(0.5 * tick)).pieces.at(1).text, " <стоп>");
    }
    // Ctrl alone ends the stop (the hold keeps the elapsed time of the last step); then the model
    // runs on.
    seaTimer(t.ex, at(12.5), 4);
    EXPECT_FALSE(field->stopFlag);
    EXPECT_EQ(seaStatus(*field, at(12.5)).pieces.at(1).text, " <pause>");
    seaTimer(t.ex, at(13), 0);
    EXPECT_GT(field->modelTime, model);
    EXPECT_NEAR(field->elapsedHours * 3600, 3.0, 1e-6);
}

TEST(SeaTimer, ThePicturesKeyStandsStillOnlyWhileTheSeaAndTheShipDo) {
    Ticked t;
    Experiment& ex = t.ex;
    auto key = [&ex] {
        PictureKey k;
        addExperimentKey(ex, k);
        return k;
    };
    ex.field.startClock = at(0);
    seaTimer(ex, at(0.5), 0);
    PictureKey running = key();
    seaTimer(ex, at(1), 0);
    EXPECT_NE(key(), running);
    // Stopped (Ctrl+Shift, then no keys) or held (Ctrl), tick after tick leaves it as it was.
    seaTimer(ex, at(1.5), 8 | 1);
    seaTimer(ex, at(2), 0);  // Ctrl let go: stopped, no longer held
    PictureKey stopped = key();
    for (int tick = 5; tick < 10; ++tick) {
        seaTimer(ex, at(0.5 * tick), 0);
        EXPECT_EQ(key(), stopped) << "tick " << tick;
    }
    seaTimer(ex, at(5), 4);
    PictureKey held = key();
    EXPECT_NE(held, stopped);  // the strip's mark and the pictures' pause differ
    seaTimer(ex, at(5.5), 4);
    EXPECT_EQ(key(), held);
    // Orders and settings given meanwhile change it.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"speed ordered", [&] { ex.hull.orderedSpeed += 1.03; }},
        {"course", [&] { ex.hull.course += 0.2; }},
        {"heel impulse", [&] { heelImpulse(ex.hull, 0.5); }},
        {"colouring", [&] { ex.field.seaMode ^= 8; }},
        {"drawing mode", [&] { ex.display.drawMode ^= DrawEdges; }},
        {"train height", [&] { ex.field.trains[1].height *= 1.1; }},
        {"hydromechanics model", [&] { ex.hull.hydroModel ^= 1; }},
        {"Alt held", [&] { ex.altHeld = !ex.altHeld; }},
    };
    for (const Change& c : changes) {
        PictureKey before = key();
        c.apply();
        EXPECT_NE(key(), before) << c.what;
    }
}

TEST(SeaTimer, StartStaysNormalisedOverMidnight) {
    Ticked t;
    Field* field = t.field;
    field->startClock = {2451545, 23.9999};
    field->elapsedHours = 0.001;
    seaTimer(t.ex, {2451546, 0.0001}, 4);
    EXPECT_EQ(field->startClock.day, 2451545);
    EXPECT_NEAR(field->startClock.hours, 24 - 0.0009, 1e-12);
    seaTimer(t.ex, {2451546, 0.0011}, 0);
    EXPECT_NEAR(field->elapsedHours, 0.002, 1e-12);
}

TEST(SeaTimer, ReentryCountsJamsAndReturns) {
    Ticked t;
    Field* field = t.field;
    field->startClock = at(0);
    int nested = 0;
    std::string jamText;
    t.ex.afterStep = [&] {
        // A tick through nested message processing while the step runs.
        if (nested++ < 2) {
            seaTimer(t.ex, at(0.5), 0);
            jamText = seaStatus(*field, at(0.5)).text();
        }
        return true;
    };
    seaTimer(t.ex, at(3), 0);
    EXPECT_EQ(nested, 9);
    EXPECT_EQ(field->stepCount, 1 + 9);  // the nested ticks did not step
    EXPECT_NE(jamText.find(" 3=затор"), std::string::npos) << jamText;
    EXPECT_EQ(field->reentryCount, 0);
}

TEST(SeaTimer, StatusStripText) {
    Ticked t;
    Field* field = t.field;
    field->stepCount = 7;
    DayTime clock{2451545, 14.0858};  // 1 January 2000, a Saturday, 14 h 5 min 9 s
    EXPECT_EQ(seaStatus(*field, clock).text(), "2000 январь 01, суббота 14ⁿ05'09\" <= 7");
    // A model ten seconds behind the clock, held, with a jam.
    field->elapsedHours = 12 / 3600.0;
    field->modelTime = 2;
    field->pauseFlag = 4;
    field->reentryCount = 2;
    SeaStatus s = seaStatus(*field, clock);
    ASSERT_EQ(s.pieces.size(), 4u);
    EXPECT_EQ(s.pieces[0].colour, 11);
    EXPECT_EQ(s.pieces[1].colour, 23);
    EXPECT_EQ(s.pieces[1].text, " <pause>");
    EXPECT_EQ(s.pieces[2].colour, 18);
    EXPECT_EQ(s.pieces[2].text, " { 12\"-10\"}");
    EXPECT_EQ(s.pieces[3].colour, 7);
    EXPECT_EQ(s.pieces[3].text, " 2=затор");
    // One second of lag is not shown.
    field->modelTime = 11;
    EXPECT_EQ(seaStatus(*field, clock).pieces.size(), 3u);
}
