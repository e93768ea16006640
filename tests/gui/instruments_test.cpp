// The instrument overlay: the card's texts and choices, and what the overlay draws into the hull
// and sea windows (read back from the back buffer after drawing on a cleared window).
#include "gui/instruments.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "experiment_windows.h"
#include "sea/field.h"
#include "sea/wave_train.h"
#include "window/colors.h"

namespace windowtest {
namespace {

// ---- Texts and choices ----

struct ArrowCase {
    double direction;  // degrees: the waves run along (cos A, −sin A) in the sea frame
    double height, length, speed;
    const char* text;
};

TEST(InstrumentsText, TrainArrowTextNamesWhereTheWavesRunAndMarksThePeriod) {
    const ArrowCase cases[] = {
        {0, 2.5, 64, 10, "Nord:2,5/6\"4\n"},
        {90, 1, 100, 12.5, "Ost:1,0/8\"0\n"},
        // The name of south holds a double quote of its own; only full stops are replaced.
        {180, 1, 100, 10, "Su\"d:1,0/10\"0\n"},
        {-165, 3.2, 64, 8, "StW:3,2/8\"0\n"},
        // Rounding to a point at 0.49: 5.7° is still north, 5.75° the next point.
        {5.7, 1, 64, 8, "Nord:1,0/8\"0\n"},
        {5.75, 1, 64, 8, "NtO:1,0/8\"0\n"},
        // Past the last point the index wraps to north.
        {354.4, 1, 64, 8, "NtW:1,0/8\"0\n"},
        {354.5, 1, 64, 8, "Nord:1,0/8\"0\n"},
        // A train without speed has no period rather than a division by zero.
        {270, 0.5, 64, 0, "West:0,5/0\"0\n"},
        // Cut to 22 characters: the line break goes first.
        {45, 12345678.9, 64000, 64, " NO:12345678,9/1000\"0\n"},
        {33.75, 12345678.9, 64000, 64, "NOtN:12345678,9/1000\"0"},
    };
    for (const ArrowCase& c : cases) {
        WaveTrain train("Волна");
        ASSERT_TRUE(setupTrain(train, 64, 0.5, c.direction, 0.5, 800, 720));
        train.height = c.height;
        train.length = c.length;
        train.speed = c.speed;
        EXPECT_EQ(trainArrowText(train), c.text) << "direction " << c.direction;
    }
}

TEST(InstrumentsText, CardSaysCalmWhenNoTrainHasAHeightAndCalmedWhenTheSeaStands) {
    struct Case {
        double heights[3];
        int seaModel;
        const char* title;
        bool arrows;
        const char* note;
    };
    const Case cases[] = {
        {{0, 0, 0}, 1, "Штиль", true, nullptr},
        {{0, 0, 0}, 0, "Штиль", false, nullptr},
        {{0, 0.4, 0}, 0, "", false, "Заштилело"},
        {{1, 0.4, 2}, 2, "", true, nullptr},
    };
    for (const Case& c : cases) {
        Field field(800, 720, 0.5);
        for (int t = 0; t < 3; ++t) field.trains[t].height = c.heights[t];
        field.seaMode = static_cast<std::uint8_t>((field.seaMode & ~SeaModelMask) | c.seaModel);
        CardSea sea = cardSea(field);
        EXPECT_STREQ(sea.title, c.title) << "model " << c.seaModel;
        EXPECT_EQ(sea.arrows, c.arrows) << "model " << c.seaModel;
        if (c.note) {
            EXPECT_STREQ(sea.note, c.note);
        } else {
            EXPECT_EQ(sea.note, nullptr);
        }
    }
}

TEST(InstrumentsText, CompassNamesSkipThePositionsUnderTheText) {
    for (int i = 0; i < 32; ++i) {
        bool even = i % 2 == 0;
        EXPECT_EQ(labelledCompassPosition(i, 1), even && i != 12 && i != 14) << i;
        EXPECT_EQ(labelledCompassPosition(i, -1), even && i != 18 && i != 20) << i;
    }
    // The text column follows the quadrant of the ordered course: the corner the icon leaves free.
    const std::array<std::pair<double, int>, 6> columns{
        {{0, 1}, {1.5, 1}, {Pi / 2, -1}, {Pi, 1}, {1.5 * Pi + 0.1, -1}, {-0.1, -1}}};
    for (auto [course, column] : columns) EXPECT_EQ(cardTextColumn(course), column) << course;
    // The names stand outside the rim: south (bottom) below, west (left) to the left, north
    // above, east to the right.
    EXPECT_EQ(compassLabelFlags(0), LabelBelow);
    EXPECT_EQ(compassLabelFlags(8), LabelLeft);
    EXPECT_EQ(compassLabelFlags(16), LabelAbove);
    EXPECT_EQ(compassLabelFlags(24), LabelRight);
}

TEST(InstrumentsText, OwnWaveStartsAtTheLastEndAheadAndAtTheSternAstern) {
    // Triples (normal, first end, second end); the normals' x would be a wrong anchor.
    PointList waterline;
    const Point segments[][3] = {{{0.9, 0.4, 0}, {10, 8, 0}, {61.5, 0.2, 0}},
                                 {{0.9, -0.4, 0}, {-58.2, -7.5, 0}, {10, -8, 0}},
                                 {{-0.9, 0.4, 0}, {-60.1, 1, 0}, {-58.2, 7.5, 0}}};
    for (const auto& s : segments)
        for (const Point& p : s) waterline.append(p);
    EXPECT_DOUBLE_EQ(ownWaveAnchor(waterline, 5), -58.2);
    EXPECT_DOUBLE_EQ(ownWaveAnchor(waterline, 0), -60.1);
    EXPECT_DOUBLE_EQ(ownWaveAnchor(waterline, -2), -60.1);
    EXPECT_DOUBLE_EQ(ownWaveAnchor(PointList{}, -2), 0);
}

TEST(InstrumentsText, RecorderShowsTheLastSampleFromTheThirteenthEntry) {
    Experiment ex;
    auto grow = [&](int count) {
        while (ex.hull.track.count() < count) {
            ex.hull.track.append({});
            ex.hull.attitudes.append({});
            ex.hull.velocities.append({});
            ex.hull.courseLog.append({});
        }
    };
    RecorderSpan span;
    grow(12);
    EXPECT_FALSE(recorderSpan(ex, span));
    grow(13);
    ASSERT_TRUE(recorderSpan(ex, span));
    double dt = ex.field.timeStep / ex.field.timeDivisor;
    EXPECT_EQ(span.first, 0);
    EXPECT_EQ(span.last, 12);
    EXPECT_DOUBLE_EQ(span.span, 12 * dt);
    // A long history: the last sampleLength seconds.
    grow(1000);
    ASSERT_TRUE(recorderSpan(ex, span));
    int k = static_cast<int>(std::lround(ex.display.sampleLength / dt));
    EXPECT_EQ(span.last, 999);
    EXPECT_EQ(span.first, 999 - k);
    // One history behind the others bounds the span.
    ex.hull.velocities.remove(ex.hull.velocities.count() - 1);
    ASSERT_TRUE(recorderSpan(ex, span));
    EXPECT_EQ(span.last, 998);
    // A sample shorter than one sub-step still shows one interval; no step, no recorder.
    ex.display.sampleLength = 0;
    ASSERT_TRUE(recorderSpan(ex, span));
    EXPECT_EQ(span.last - span.first, 1);
    ex.field.timeDivisor = 0;
    EXPECT_FALSE(recorderSpan(ex, span));
    // A span that gives no scale step draws no ticks.
    EXPECT_EQ(recorderTicks(0).step, 0);
    EXPECT_EQ(recorderTicks(120).majorEvery, 6);
    EXPECT_EQ(recorderTicks(30).majorEvery, 5);
}

TEST(InstrumentsText, TrimLabelsShowThePitchOfATrimmedShipOnce) {
    ScratchFolder folder;
    QuietConsole console;
    std::string path = experimenttest::writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", "Море: , 0\nКорабль: , , , 2°\n");  // calm water, trim 2°
    Experiment ex;
    startExperiment(ex, path);
    experimenttest::runFor(ex, 45);  // past the first sample of 30 s
    RecorderSpan span;
    ASSERT_TRUE(recorderSpan(ex, span));
    ASSERT_NEAR(span.span, 30, span.subStep);  // the whole sample, not the start of the run
    // The ship keeps her trim in calm water: the pitch the console shows is 2°.
    double pitch = ex.hull.attitudes[-1].y * 180 / Pi;
    ASSERT_NEAR(ex.hull.trim * 180 / Pi, 2, 1e-9);
    ASSERT_NEAR(pitch, 2, 0.2);
    PitchLabels labels = recorderPitchLabels(ex, span);
    EXPECT_NEAR(labels.high, pitch, 0.2);
    EXPECT_NEAR(labels.low, pitch, 0.2);
}

// Over a run long past its sample the recorder shows the same entries, at the same span and with
// the same labels, as from histories that kept everything; the histories keep that sample alone.
TEST(InstrumentsText, RecorderOfALongRunReadsWhatAHistoryOfEverythingEndsWith) {
    ScratchFolder folder;
    QuietConsole console;
    std::string path = experimenttest::writeSampleHull(folder, "Ship");
    writeFile(folder / "Ship.vil", "Море: 800 720 м, 2\nКорабль: , 14 узл\n");
    Experiment ex;
    startExperiment(ex, path);
    ex.display.sampleLength = 20;
    // The same histories without a bound, in an experiment of their own.
    Experiment all;
    all.display.sampleLength = ex.display.sampleLength;
    all.hull.trim = ex.hull.trim;
    Hull& a = all.hull;
    Hull& h = ex.hull;
    a.track = h.track, a.velocities = h.velocities, a.attitudes = h.attitudes;
    a.courseLog = h.courseLog;
    ex.afterStep = [&] {
        a.track.append(h.track[-1]), a.velocities.append(h.velocities[-1]);
        a.attitudes.append(h.attitudes[-1]), a.courseLog.append(h.courseLog[-1]);
        return true;
    };
    experimenttest::runFor(ex, 90);
    ASSERT_EQ(a.track.count(), ex.field.stepCount);
    EXPECT_LT(h.track.count(), a.track.count() / 3);

    RecorderSpan shown, whole;
    ASSERT_TRUE(recorderSpan(ex, shown));
    ASSERT_TRUE(recorderSpan(all, whole));
    EXPECT_EQ(whole.last, a.track.count() - 1);
    EXPECT_EQ(shown.last - shown.first, whole.last - whole.first);
    EXPECT_EQ(shown.span, whole.span);
    EXPECT_NEAR(shown.span, 20, shown.subStep);
    int differing = 0;
    for (int j = 0; j <= shown.last - shown.first; ++j) {
        int e = shown.first + j, w = whole.first + j;
        differing += !(h.track[e] == a.track[w]) + !(h.velocities[e] == a.velocities[w]) +
                     !(h.attitudes[e] == a.attitudes[w]) + !(h.courseLog[e] == a.courseLog[w]);
    }
    EXPECT_EQ(differing, 0);
    PitchLabels labels = recorderPitchLabels(ex, shown);
    PitchLabels wholeLabels = recorderPitchLabels(all, whole);
    EXPECT_EQ(labels.high, wholeLabels.high);
    EXPECT_EQ(labels.low, wholeLabels.low);
}

// ---- Pictures ----

// The experiment's windows, drawn on black: only what the overlay draws is not black.
class InstrumentsPicture : public ::testing::Test {
  protected:
    // The overlay of one window, alone on a black window; returns the window's pixels.
    std::vector<unsigned char> overlay(View& window, Place& area, bool hullWindow) {
        paintArea(window, 0, 0, 0);
        drawInstruments(w.ex, window, area, hullWindow);
        return backPixels(window, 0, 0, window.width, window.height);
    }
    // Pixels of the rectangle [x0, x1) × [y0, y1) of a whole-window read that are not black.
    static int litPixels(const std::vector<unsigned char>& rgba, int width, int x0, int y0, int x1,
                         int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb c = pixelAt(rgba, width, x, y);
                if (c.r + c.g + c.b > 6) ++lit;
            }
        return lit;
    }
    // Sub-steps until the histories hold count entries.
    void stepTo(int count) {
        while (w.ex.hull.track.count() < count) w.oneStep();
        ASSERT_EQ(w.ex.hull.track.count(), count);
    }

    ExperimentWindows w;
};

TEST_F(InstrumentsPicture, CalmCardHasNoTrainArrows) {
    SeaView& sea = *w.sea;
    // A train arrow's translucent colour over the card's translucent white on black.
    auto mix = [](int index) {
        Shade card = shadeOf(0, 0, 0.33), arrow = shadeOf(index, 0, 0.6);
        auto channel = [&](double a, double c) {
            return static_cast<int>(std::lround(255 * (arrow.a * a + (1 - arrow.a) * card.a * c)));
        };
        return Rgb{channel(arrow.r, card.r), channel(arrow.g, card.g), channel(arrow.b, card.b)};
    };
    const Rgb arrows[3] = {mix(7), mix(12), mix(14)};
    // Pixels inside a patch of 3 × 3 of one arrow's colour: the filled arrows, not the edges of
    // smoothed lines drawn over each other.
    auto arrowPixels = [&](const std::vector<unsigned char>& rgba) {
        Place& a = *sea.instruments;
        auto patch = [&](int x, int y, Rgb c) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (!near(pixelAt(rgba, sea.width, x + dx, y + dy), c, 3)) return false;
            return true;
        };
        int n = 0;
        for (int y = a.y + 1; y < a.y + a.height - 1; ++y)
            for (int x = a.x + 1; x < a.x + a.width - 1; ++x)
                for (const Rgb& c : arrows)
                    if (patch(x, y, c)) ++n;
        return n;
    };
    ASSERT_NE(w.ex.field.seaModel(), 0);
    EXPECT_GT(arrowPixels(overlay(sea, *sea.instruments, false)), 100);
    for (WaveTrain& t : w.ex.field.trains) t.height = 0;
    EXPECT_EQ(arrowPixels(overlay(sea, *sea.instruments, false)), 0);
}

TEST_F(InstrumentsPicture, RecorderFromTheThirteenthEntryInTheHullWindowOnly) {
    HullView& hull = *w.hull;
    SeaView& sea = *w.sea;
    // The band of the recorder right of the card and the state block, over both panels.
    auto band = [](const View& v) {
        const Font* f = v.effectiveFont();
        int cw = f ? f->charWidth : 8, lh = f ? f->lineHeight : 16;
        return std::array<int, 4>{36 * cw, lh, v.width, 15 * lh};
    };
    auto lit = [&](View& v, Place& area, bool hullWindow) {
        auto b = band(v);
        return litPixels(overlay(v, area, hullWindow), v.width, b[0], b[1], b[2], b[3]);
    };
    stepTo(12);
    EXPECT_EQ(lit(hull, *hull.instruments, true), 0);
    stepTo(13);
    EXPECT_GT(lit(hull, *hull.instruments, true), 500);
    EXPECT_EQ(lit(sea, *sea.instruments, false), 0);
}

TEST_F(InstrumentsPicture, LeavesTheCallersStateAsItWas) {
    HullView& hull = *w.hull;
    stepTo(13);
    ContextScope scope(&hull);
    hull.setUpCamera();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glLineWidth(2.5f);
    glMatrixMode(GL_MODELVIEW);
    glTranslated(1, 2, 3);
    auto state = [] {
        std::vector<double> s(16 * 2 + 4 + 5);
        glGetDoublev(GL_PROJECTION_MATRIX, s.data());
        glGetDoublev(GL_MODELVIEW_MATRIX, s.data() + 16);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i) s[32 + i] = viewport[i];
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        s[36] = width;
        s[37] = mode;
        s[38] = glIsEnabled(GL_DEPTH_TEST);
        s[39] = glIsEnabled(GL_LIGHTING);
        s[40] = glIsEnabled(GL_BLEND);
        return s;
    };
    std::vector<double> before = state();
    drawInstruments(w.ex, hull, *hull.instruments, true);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace windowtest
