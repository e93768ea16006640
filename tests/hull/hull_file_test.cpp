#include "hull/hull_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/text.h"
#include "hull/sample_hull.h"
#include "support/scratch.h"

using namespace zarnia;
namespace fs = std::filesystem;

namespace {

// Parses hull text given in the test, without building the geometry.
struct Parsed {
    bool ok = false;
    Hull hull;
    PointList sternWidth, stemWidth;
    std::string why;
};

Parsed parse(const std::string& text, double draughtOverride = 0) {
    Parsed p;
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    p.ok = parseHull(p.hull, f, draughtOverride, p.sternWidth, p.stemWidth, p.why);
    std::fclose(f);
    return p;
}

// A minimal two-frame hull around the line under test.
std::string twoFrames(const std::string& frame1, const std::string& frame2 = "2 1 0 0 1 1") {
    return "\x1e <Box>\n2 0\n1 1 1\n0\n0\n" + frame1 + "\n" + frame2 + "\n0\n0\n";
}

// Runs each test in a fresh working directory with the console on a scratch stream.
class HullFileTest : public testing::Test {
protected:
    void SetUp() override { setFileDialog(nullptr); }
    void TearDown() override { setFileDialog(nullptr); }
    static void write(const std::string& name, const std::string& text) { writeFile(name, text); }
    static std::string read(const std::string& name) { return readFile(name); }
    ScratchFolder folder_{true};
    QuietConsole console_;
};

int dialogCalls = 0;
bool cancellingDialog(std::string&, bool, const char*, const char*, const char*) {
    ++dialogCalls;
    return false;
}

}  // namespace

TEST(HullGrammar, KeelPointCollapsesWithAFlatBottomPointAtItsHeight) {
    Parsed p = parse(twoFrames("3 10 0 0 0 1.5 2 3"));
    ASSERT_TRUE(p.ok) << p.why;
    const PointList& f = p.hull.frames[1];
    ASSERT_EQ(f.count(), 2);
    EXPECT_EQ(f[0], (Point{10, 1.5, 0}));
    EXPECT_EQ(f[1], (Point{10, 3, 2}));
    // Not when the first point is off the centre line or the heights differ.
    EXPECT_EQ(parse(twoFrames("2 10 0 .5 0 1.5")).hull.frames[1].count(), 2);
    EXPECT_EQ(parse(twoFrames("2 10 0 0 .1 1.5")).hull.frames[1].count(), 2);
}

TEST(HullGrammar, CommentsOnlyAtTheVeryStartOfALine) {
    std::string text = "; a comment\n// another\n\n   \n\x1e <  Named ship  >\n;2 0\n 2 0\n"
                       "1 1 1\n0\n0\n2 1 0 0 1 1\n2 2 0 0 1 1\n0\n0\n";
    Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(p.hull.frameCount, 2);  // " 2 0" is data, ";2 0" a comment
    ASSERT_TRUE(p.hull.hullName.has_value());
    EXPECT_EQ(*p.hull.hullName, "Named ship");
}

TEST(HullGrammar, NumbersCountsAndMissingValues) {
    // Counts in hexadecimal and octal; values missing at the end of the line read as 0;
    // values beyond the count are ignored.
    Parsed p = parse("\x1e <X>\n2 7\n50 8 4 1.5\n0x2 0 3 .5 2.5\n010 0 .1 1 .1\n"
                     "3 1 0 0 1 1 2\n1 2 0 0 9 9\n0\n0\n");
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(p.hull.length, 50);
    EXPECT_EQ(p.hull.breadth, 8);
    EXPECT_EQ(p.hull.draught, 4);
    EXPECT_EQ(p.hull.fileOrigin.z, 1.5);
    EXPECT_EQ(p.hull.midFrame, 2);  // midship 7 lies outside two frames: kept on the last
    ASSERT_EQ(p.hull.sternContour.count(), 2);
    EXPECT_EQ(p.hull.sternContour[1], (Point{2.5, 0, .5}));
    EXPECT_EQ(p.sternWidth.count(), 8);
    EXPECT_EQ(p.sternWidth[1], (Point{0, .1, 1}));
    EXPECT_EQ(p.sternWidth[2], (Point{0, 0, 0}));
    const PointList& f1 = p.hull.frames[1];
    ASSERT_EQ(f1.count(), 3);
    EXPECT_EQ(f1[2], (Point{1, 0, 2}));  // the last pair lacks its y
    EXPECT_EQ(p.hull.frames[2].count(), 1);
    EXPECT_EQ(p.hull.frameX.size(), 4u);
}

TEST(HullGrammar, DimensionsKeepWhatTheLineOmitsAndTheOverrideReplacesTheDraught) {
    Parsed p = parse("\x1e <X>\n2 0\n30 6\n0\n0\n1 0 0 0\n1 1 0 0\n0\n0\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.hull.length, 30);
    EXPECT_EQ(p.hull.breadth, 6);
    EXPECT_EQ(p.hull.draught, 1.0);
    EXPECT_EQ(p.hull.fileOrigin.z, 0);
    EXPECT_EQ(parse("\x1e <X>\n2 0\n30 6 2\n0\n0\n1 0 0 0\n1 1 0 0\n0\n0\n", 3.25).hull.draught, 3.25);
}

TEST(HullGrammar, BadInputIsRefusedOrReadAsZerosWithoutCrashing) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"empty", "", false},
        {"no signature", " <X>\n2 0\n1 1 1\n", false},
        {"title only", "\x1e <X>\n", false},
        {"counts without data", "\x1e <X>\n3 1\n", true},
        {"absurd frame count", "\x1e <X>\n200000 1\n", false},
        {"negative frame count", "\x1e <X>\n-4 1\n", false},
        {"absurd point count", "\x1e <X>\n1 0\n1 1 1\n99999999 1 2\n", false},
        {"negative point count", "\x1e <X>\n1 0\n1 1 1\n0\n0\n-3 5\n", false},
        {"huge octal count", "\x1e <X>\n1 0\n1 1 1\n0777777777777777777777\n", false},
        {"garbage", std::string("\x1e\x01\xff\xfe<\x80\n\xc3\x28 2\n\x00\x01", 13), false},
        {"numbers then garbage", "\x1e <X>\n2 0\n1 1 1\n0\n0\n4 1 0 0 1 zz 2 2\n2 2 0 0 1 1\n0\n0\n", true},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.ok, c.ok) << c.name;
        if (p.ok) {
            EXPECT_EQ(p.hull.frames.size(), static_cast<std::size_t>(p.hull.frameCount) + 2) << c.name;
            EXPECT_EQ(p.hull.frameX.size(), static_cast<std::size_t>(p.hull.frameCount) + 2) << c.name;
        }
    }
    // The "numbers then garbage" frame: what follows the bad value reads as 0.
    Parsed g = parse(cases[10].text);
    ASSERT_EQ(g.hull.frames[1].count(), 4);
    EXPECT_EQ(g.hull.frames[1][1], (Point{1, 0, 1}));
    EXPECT_EQ(g.hull.frames[1][2], (Point{1, 0, 0}));
}

TEST_F(HullFileTest, SampleIsWrittenOnceAndThenRead) {
    Hull hull;
    ASSERT_TRUE(readHull(hull, DefaultHullFile, 0));
    EXPECT_EQ(read(DefaultHullFile), std::string(sampleHullText()));
    EXPECT_EQ(hull.hullPath, DefaultHullFile);
    EXPECT_EQ(hull.frameCount, 33);
    // The second start reads the file as it now is and does not write it again.
    std::string changed = read(DefaultHullFile);
    changed.replace(changed.find("<Zarnia"), 7, "<Edited");
    write(DefaultHullFile, changed);
    Hull again;
    ASSERT_TRUE(readHull(again, DefaultHullFile, 0));
    EXPECT_EQ(read(DefaultHullFile), changed);
    EXPECT_EQ(again.hullName->substr(0, 6), "Edited");
}

TEST_F(HullFileTest, ChoosingTheFile) {
    write("own.vsl", twoFrames("2 1 0 0 1 1"));
    write("weird.vsl", twoFrames("2 5 0 0 1 1"));
    dialogCalls = 0;
    setFileDialog(cancellingDialog);
    Hull hull;
    // A name without extension gets ".vsl"; an existing file opens without a question.
    ASSERT_TRUE(readHull(hull, "own", 0));
    EXPECT_EQ(hull.hullPath, "own.vsl");
    EXPECT_EQ(dialogCalls, 0);
    // "*.vsl" always asks, even though .vsl files exist; the cancel falls back to the sample.
    ASSERT_TRUE(readHull(hull, "*.vsl", 0));
    EXPECT_EQ(dialogCalls, 1);
    EXPECT_EQ(hull.hullPath, DefaultHullFile);
    EXPECT_EQ(hull.frameCount, 33);
    EXPECT_TRUE(fs::exists(DefaultHullFile));
}

TEST_F(HullFileTest, RefusedFileGivesItsReasonAndPrintsNothing) {
    write("bad.vsl", " <not a hull>\n2 0\n");
    Hull hull;
    hull.hullName = "old";
    std::string why;
    EXPECT_FALSE(readHull(hull, "bad.vsl", 0, &why));
    EXPECT_EQ(hull.hullPath, "bad.vsl");
    EXPECT_FALSE(hull.hullName.has_value());
    // Without its title line, or without any data line, the reason says so.
    EXPECT_EQ(why, "нет строки заголовка: первая строка данных не начинается с байта 0x1E");
    write("comments.vsl", "; only a comment\n\n");
    EXPECT_FALSE(readHull(hull, "comments.vsl", 0, &why));
    EXPECT_EQ(why, "нет данных корпуса: файл пуст или из одних комментариев");
    // An absurd count says why.
    write("huge.vsl", "\x1e <X>\n5000000 1\n");
    EXPECT_FALSE(readHull(hull, "huge.vsl", 0, &why));
    EXPECT_NE(why.find("5000000"), std::string::npos);
    // The reader itself leaves the console to its callers.
    for (int row = 1; row <= 40; ++row) EXPECT_EQ(consoleLine(row), "") << row;
}

TEST_F(HullFileTest, ExistingUnreadableDefaultFileIsNeverOverwritten) {
    if (::geteuid() == 0) {
        // root reads every file: make the name a directory instead, which no one can read as a file
        fs::create_directory(DefaultHullFile);
    } else {
        write(DefaultHullFile, "precious");
        fs::permissions(DefaultHullFile, fs::perms::none);
    }
    setFileDialog(cancellingDialog);
    Hull hull;
    EXPECT_FALSE(readHull(hull, "*", 0));
    if (::geteuid() != 0) {
        fs::permissions(DefaultHullFile, fs::perms::owner_all);
        EXPECT_EQ(read(DefaultHullFile), "precious");
    }
}

// ---- The built-in sample hull -------------------------------------------------------------

namespace {

Parsed sample() { return parse(std::string(sampleHullText())); }

// Half-breadth of a frame at height z along its rising part, NaN outside it.
double halfBreadthAt(const PointList& f, double z) {
    for (int i = 0; i + 1 < f.count(); ++i) {
        const Point &a = f[i], &b = f[i + 1];
        if (b.z < a.z) break;
        if (a.z < b.z && a.z <= z && z <= b.z) return a.y + (b.y - a.y) * (z - a.z) / (b.z - a.z);
    }
    return NAN;
}

// Sectional area below height t of a frame (both sides), by trapezoids.
double sectionArea(const PointList& f, double t) {
    double a = 0;
    for (int i = 0; i + 1 < f.count(); ++i) {
        Point p = f[i], q = f[i + 1];
        if (q.z <= p.z || p.z >= t) continue;
        double zt = std::min(q.z, t);
        double yt = p.y + (q.y - p.y) * (zt - p.z) / (q.z - p.z);
        a += (zt - p.z) * (p.y + yt);
    }
    return a;
}

}  // namespace

TEST(SampleHull, QuotedValuesAndCounts) {
    std::string text(sampleHullText());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Twelve comment lines, then the title line.
    std::istringstream lines(text);
    std::string line;
    for (int i = 0; i < 12; ++i) {
        std::getline(lines, line);
        EXPECT_EQ(line[0], ';') << i;
    }
    std::getline(lines, line);
    EXPECT_EQ(line.substr(0, 2), "\x1e ");
    for (const char* quoted :
         {"\n33 16\n123.7 16.8 6.4\n\n26 0 7.277 0 6.402 .024 6.241 .2 6.138 1 6.138 ",
          " 10.99 -1.2 11.766 -.987\n6 0 .03 4.66 .03 6.17 0 6.4 .1 11 .15 11.765 .1\n\n",
          "\n15 0 6.178 0 6.286 .27 6.398 .426 ", "\n29 116.424 .12 0 ", "\n25 120.062 .687 0 ",
          "\n16 122.79 1.538 0 ", " 10.5 0\n\n11 0 0 6.4 0 7.2 0 7.5 .25 7.72 .25 8 0 11.05 0 12 .02 "
                                  "13.816 .15 14.25 .2 14.463 .25\n",
          "\n36 0 112.785 0 112.96 .0234 114.217 .09 115.913 .12 116.424 ", " 3.425 125.1706 ",
          " 13.6 122.5 14.463 122.4\n", " 11.545 6.276 11.545 6\n"})
        EXPECT_NE(text.find(quoted), std::string::npos) << quoted;

    Parsed p = sample();
    ASSERT_TRUE(p.ok) << p.why;
    const Hull& h = p.hull;
    EXPECT_EQ(h.frameCount, 33);
    EXPECT_EQ(h.midFrame, 17);
    EXPECT_EQ(h.frameX[17], 61.85);
    EXPECT_EQ(h.length, 123.7);
    EXPECT_EQ(h.breadth, 16.8);
    EXPECT_EQ(h.draught, 6.4);
    EXPECT_EQ(h.fileOrigin.z, 0);
    EXPECT_EQ(h.sternContour.count(), 26);
    EXPECT_EQ(h.stemContour.count(), 36);
    EXPECT_EQ(p.sternWidth.count(), 6);
    EXPECT_EQ(p.stemWidth.count(), 11);
    const double xs[] = {0, 3.638, 7.277, 10.915, 14.553, 18.191, 21.829, 25.468, 29.106, 32.744,
                         36.382, 40.021, 43.659, 47.297, 50.935, 54.574, 61.85, 69.127, 72.765,
                         76.403, 80.041, 83.318, 87.318, 90.956, 94.594, 98.232, 101.87, 105.509,
                         109.147, 112.785, 116.424, 120.062, 122.79};
    const int counts[] = {15, 19, 27, 22, 20, 18, 32, 41, 37, 32, 28, 31, 34, 34, 33, 28, 29,
                          32, 32, 30, 33, 32, 32, 31, 32, 29, 24, 27, 27, 26, 29, 25, 16};
    for (int j = 1; j <= 33; ++j) {
        EXPECT_EQ(h.frameX[j], xs[j - 1]) << j;
        const PointList& f = h.frames[j];
        // A keel point followed by a flat-bottom point collapses into one on reading.
        bool collapsed = f.count() == counts[j - 1] - 1 && f[0].z == 0 && f[0].y > 0;
        EXPECT_TRUE(f.count() == counts[j - 1] || collapsed) << j;
        EXPECT_EQ(f[0].x, xs[j - 1]);
        if (j >= 3 && j <= 30) {
            EXPECT_EQ(f[0].z, 0) << j;
        }
    }
    EXPECT_EQ(h.frames[31].count(), 29);  // its line carries a 30th pair
    EXPECT_EQ(h.frames[31][0], (Point{116.424, 0, .12}));
    EXPECT_EQ(h.frames[33][-1], (Point{122.79, 0, 10.5}));
    EXPECT_EQ(h.stemContour[-1], (Point{122.4, 0, 14.463}));
    double foremost = 0;
    for (const Point& q : h.stemContour) foremost = std::max(foremost, q.x);
    EXPECT_EQ(foremost, 125.1706);
}

TEST(SampleHull, LooksLikeARealShip) {
    Parsed p = sample();
    ASSERT_TRUE(p.ok);
    const Hull& h = p.hull;
    const double t = h.draught;
    // Displacement and block coefficient from the sections below the design waterline.
    double volume = 0, waterplane = 0;
    for (int j = 1; j < 33; ++j) {
        double dx = h.frameX[j + 1] - h.frameX[j];
        volume += dx * (sectionArea(h.frames[j], t) + sectionArea(h.frames[j + 1], t)) / 2;
        double y0 = halfBreadthAt(h.frames[j], t), y1 = halfBreadthAt(h.frames[j + 1], t);
        waterplane += dx * (std::isnan(y0) ? 0 : y0) + dx * (std::isnan(y1) ? 0 : y1);
    }
    double cb = volume / (h.length * h.breadth * t);
    EXPECT_GT(cb, 0.5);
    EXPECT_LT(cb, 0.65);
    EXPECT_GT(waterplane / (h.length * h.breadth), 0.6);
    // The waterline is closed: every frame from the stern's second to the stem's crosses it, and
    // its half-breadth rises to 8.4 m amidships and falls towards both ends.
    double previous = 0;
    for (int j = 2; j <= 33; ++j) {
        double y = halfBreadthAt(h.frames[j], t);
        ASSERT_FALSE(std::isnan(y)) << j;
        if (h.frameX[j] <= 61.85) {
            EXPECT_GE(y, previous - 1e-9) << j;
        } else {
            EXPECT_LE(y, previous + 1e-9) << j;
        }
        previous = y;
    }
    EXPECT_NEAR(halfBreadthAt(h.frames[17], t), 8.4, 1e-9);
    // No frame leaves its neighbour nearer amidships below the main deck: the body plan nests.
    for (int j = 1; j < 33; ++j) {
        bool aft = h.frameX[j + 1] <= 61.85;
        const PointList& inner = h.frames[aft ? j : j + 1];
        const PointList& outer = h.frames[aft ? j + 1 : j];
        for (const Point& q : inner) {
            if (q.z > 11.3) continue;
            double yo = halfBreadthAt(outer, q.z);
            if (!std::isnan(yo)) {
                EXPECT_LE(q.y, yo + 1e-6) << "frame " << j << " z " << q.z;
            }
        }
    }
}
