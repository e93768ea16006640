#include "hull/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/text.h"
#include "hull/hull.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "hull/shell.h"
#include "support/scratch.h"

using namespace zarnia;
namespace fs = std::filesystem;

namespace {

// A two-frame hull: a stern of one profile point, frames crossing the waterline, a stem with a
// half-breadth of 0.1 m that crosses it too.
const char* const FixtureHull =
    "\x1e <Тест>\n2 0\n4 2 1\n1 1 -0.5\n0\n3 0 0 0 0 .8 2 1\n3 2 0 0 0 .8 2 1\n2 0 .1 2 .1\n"
    "2 0 2 2 3\n";

// The fixture's files without their trailers, checked point by point against the geometry: the
// stern outline (−1.75, 0, 0); frames at x −1.25 and 0.75 with the points (y, z) (0, −1),
// (0.8, −1), (0.9, 0), (1, 1), (0, 1); the stem end frame at 1.75; the stem outline through
// (1.25, 0.1, 0).
const char* const ExpectedObj = R"(# < Тест >
mtllib Zarnia.mtl
# Stern[1]
v -1.75 0 0
v -1.75 0 -0
# Sp0[1]=2
v -1.75 0 0
v -1.75 0 -0
# Sp1[5]=4
v -1.25 -1 0
v -1.25 -1 -0
v -1.25 -1 0.8
v -1.25 -1 -0.8
v -1.25 0 0.9
v -1.25 0 -0.9
v -1.25 1 1
v -1.25 1 -1
v -1.25 1 0
v -1.25 1 -0
# Sp2[5]=14
v 0.75 -1 0
v 0.75 -1 -0
v 0.75 -1 0.8
v 0.75 -1 -0.8
v 0.75 0 0.9
v 0.75 0 -0.9
v 0.75 1 1
v 0.75 1 -1
v 0.75 1 0
v 0.75 1 -0
# Sp3[3]=24
v 1.75 1 0
v 1.75 1 -0
v 1.75 1 0.1
v 1.75 1 -0.1
v 1.75 1 0
v 1.75 1 -0
# Stem[5]=30 
v 0.75 -1 0
v 0.75 -1 -0
v 0.75 -1 0.1
v 0.75 -1 -0.1
v 1.25 0 0.1
v 1.25 0 -0.1
v 1.75 1 0.1
v 1.75 1 -0.1
v 1.75 1 0
v 1.75 1 -0
# ShipHull[40]
#~~~~~~~~~~
# Stern
# Stem
usemtl green
f 33 34 32
f 35 36 34
f 33 35 34
usemtl gray
f 37 38 36
f 35 37 36
f 37 39 38
# Sp0
usemtl green
f 4 6 8
f 4 8 10
usemtl gray
f 4 10 12
f 4 12 14
usemtl green
f 5 3 7
f 7 3 9
usemtl gray
f 9 3 11
f 11 3 13
# Sp1
usemtl green
f 6 16 8
f 8 16 18
f 8 18 10
f 10 18 20
usemtl gray
f 10 20 12
f 12 20 22
f 12 22 14
f 14 22 24
usemtl green
f 15 5 7
f 15 7 17
f 17 7 9
f 17 9 19
usemtl gray
f 19 9 11
f 19 11 21
f 21 11 13
f 21 13 23
# Sp2
f 16 26 28
f 16 28 18
f 18 28 20
f 20 28 22
f 22 28 24
f 24 28 30
f 25 15 27
f 27 15 17
f 27 17 19
f 27 19 21
f 27 21 23
f 27 23 29
)";

const char* const ExpectedDc2 = R"(-1.75 -1 3.5 2
20 0 0 0 0 0
1.0,0.1
1.0
*
; ANSI-1251 DesignCAD Russian
23 5 0 0 0 0
Тест.dc2
Grid
Frames
Stern and Stem line
Aft and Bow breadth
21 1
; Baseline
1 4 0.5 0 3 3 0 1 1
-1.75 1 0
-1.25 1 0
0.75 1 0
1.75 1 0
; Frames
1 2 0.5 0 1 14 0 1 1
-1.25 0 0
-1.25 2 0
1 2 0.5 0 1 14 0 1 1
0.75 0 0
0.75 2 0
; Plane
1 5 0.5 0 1 14 0 1 1
-1.75 1 1
1.75 1 1
1.75 1 -1
-1.75 1 -1
-1.75 1 1
; Board box
1 4 0.5 0 1 14 0 1 1
-1.75 1 0
-1.75 0 0
1.75 0 0
1.75 1 0
21 2
; 2 Frames
1 5 1 0 0 1 0 1 2
-0 0 -1.25
-0.8 0 -1.25
-0.9 1 -1.25
-1 2 -1.25
-0 2 -1.25
1 5 1 0 0 1 0 1 2
0 0 -1.25
0.8 0 -1.25
0.9 1 -1.25
1 2 -1.25
0 2 -1.25
1 5 1 0 0 12 0 1 2
0 0 0.75
0.8 0 0.75
0.9 1 0.75
1 2 0.75
0 2 0.75
21 3
; Stern
1 1 1 0 0 8 0 1 3
-1.75 1 -0
; Stem
1 5 1 0 0 8 0 1 3
0.75 0 0
0.75 0 0.1
1.25 1 0.1
1.75 2 0.1
1.75 2 0
21 4
; Stern wide
1 1 0.5 0 1 8 0 1 4
-0 1 -1.75
; Stem wide
1 5 0.5 0 1 8 0 1 4
0 0 0.75
0.1 0 0.75
0.1 1 1.25
0.1 2 1.75
0 2 1.75
)";

const char* const ExpectedDc3 = R"(-1.75 -1 3.5 2 0 -1 1
20 0 0 0 0 0
1.0,0.1
1.0
*
; ANSI-1251 DesignCAD Russian
23 6 0 0 0 0
Тест.dc3
Grid
Portside
Starboard
Stern and Stem line
Hull plating
21 1
; Baseline
1 4 0.5 0 3 3 0 1 1
-1.75 0 0
-1.25 0 0
0.75 0 0
1.75 0 0
; Frames
1 2 0.5 0 1 14 0 1 1
-1.25 -1 0
-1.25 1 0
1 2 0.5 0 1 14 0 1 1
0.75 -1 0
0.75 1 0
; Plane
1 5 0.5 0 1 14 0 1 1
-1.75 0 1
1.75 0 1
1.75 0 -1
-1.75 0 -1
-1.75 0 1
; Board box
1 4 0.5 0 1 14 0 1 1
-1.75 0 0
-1.75 -1 0
1.75 -1 0
1.75 0 0
21 2
; Starboard + gap
; Frame(0)
1 1 1 0 0 12 0 1 2
-1.75 0 0
; Frame(1)
1 5 1 0 0 12 0 1 2
-1.25 -1 0
-1.25 -1 0.8
-1.25 0 0.9
-1.25 1 1
-1.25 1 0
; Frame(2)
1 5 1 0 0 12 0 1 2
0.75 -1 0
0.75 -1 0.8
0.75 0 0.9
0.75 1 1
0.75 1 0
; Frame(3)
1 3 1 0 0 12 0 1 2
1.75 1 0
1.75 1 0.1
1.75 1 0
21 3
; Portside
; Frame(1)
1 5 1 0 0 12 0 1 3
-1.25 -1 -0
-1.25 -1 -0.8
-1.25 0 -0.9
-1.25 1 -1
-1.25 1 -0
; Frame(2)
1 5 1 0 0 12 0 1 3
0.75 -1 -0
0.75 -1 -0.8
0.75 0 -0.9
0.75 1 -1
0.75 1 -0
21 4
; Stern
1 1 1 0 0 1 0 1 4
-1.75 0 0
; Stem
1 5 1 0 0 1 0 1 4
0.75 -1 0
0.75 -1 0.1
1.25 0 0.1
1.75 1 0.1
1.75 1 0
)";

// The three closing lines with the clock stopped at 14:05:09 on Saturday, 1 January 2000.
std::string trailer(char mark) {
    std::string m(1, mark);
    return m + "\n" + m + " Тест\n" + m + " 2000.январь.01 суббота 14:05'09\"\n";
}

// The Cyrillic letters А…я (all the fixture texts hold) in CP1251, the rest as it is.
std::string cp1251(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c == 0xD0 || c == 0xD1) && i + 1 < utf8.size()) {
            unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            out += static_cast<char>(code - 0x410 + 0xC0);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

LocalTime stoppedTime() {
    LocalTime t;
    t.year = 2000;
    t.month = 1;
    t.day = 1;
    t.hour = 14;
    t.minute = 5;
    t.second = 9;
    return t;
}
double stoppedMs() { return 0; }

// Builds a hull from text as readHull does, named as if read from path.
bool buildHull(Hull& hull, const std::string& text, const std::string& path) {
    bool ok = readHullText(hull, text);
    hull.hullPath = path;
    return ok;
}

// Every test runs with the clock stopped, in a fresh working directory.
class ExportTest : public testing::Test {
protected:
    void SetUp() override { setClockSource({stoppedTime, stoppedMs}); }
    void TearDown() override { setClockSource(systemClock()); }
    static void write(const std::string& name, const std::string& text) { writeFile(name, text); }
    static std::string read(const std::string& name) { return readFile(name); }
    ScratchFolder folder_{true};
    QuietConsole console_;
};

// An OBJ file as a reader sees it: vertices, faces with their materials, and the libraries.
struct ObjModel {
    std::vector<Point> vertices;  // as written: (x, height, half-breadth)
    struct Face {
        int v[3];
        std::string material;
    };
    std::vector<Face> faces;
    std::vector<std::string> libraries;
    std::vector<std::string> materialSwitches;
    std::string error;
};

ObjModel parseObj(const std::string& text) {
    ObjModel m;
    std::istringstream lines(text);
    std::string line, material;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "v") {
            Point p;
            if (!(in >> p.x >> p.y >> p.z)) m.error += "bad vertex at line " + std::to_string(number) + "\n";
            m.vertices.push_back(p);
        } else if (tag == "f") {
            ObjModel::Face f{{0, 0, 0}, material};
            if (!(in >> f.v[0] >> f.v[1] >> f.v[2])) m.error += "bad face at line " + std::to_string(number) + "\n";
            for (int v : f.v)
                if (v < 1 || v > static_cast<int>(m.vertices.size()))
                    m.error += "face index out of range at line " + std::to_string(number) + "\n";
            m.faces.push_back(f);
        } else if (tag == "usemtl") {
            in >> material;
            m.materialSwitches.push_back(material);
        } else if (tag == "mtllib") {
            std::string name;
            in >> name;
            m.libraries.push_back(name);
        } else if (!tag.empty() && tag[0] != '#') {
            m.error += "unknown line " + line + "\n";
        }
    }
    return m;
}

// The names a material library defines.
std::vector<std::string> materialNames(const std::string& mtl) {
    std::vector<std::string> names;
    std::istringstream lines(mtl);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string tag, name;
        if (in >> tag >> name && tag == "newmtl") names.push_back(name);
    }
    return names;
}

}  // namespace

TEST_F(ExportTest, FixtureInAllFourFormats) {
    Hull hull;
    ASSERT_TRUE(buildHull(hull, FixtureHull, "Тест.vsl"));
    EXPECT_EQ(exportText(hull, ExportObj, "Тест.obj"), ExpectedObj + trailer('#'));
    EXPECT_EQ(exportText(hull, ExportDc2, "Тест.dc2"), cp1251(ExpectedDc2 + trailer(';')));
    const std::string dc3 = exportText(hull, ExportDc3, "Тест.dc3");
    EXPECT_EQ(dc3, cp1251(ExpectedDc3 + trailer(';')));

    // With the plating: the same drawing, and the plating layer before the trailer.
    const std::string plating = exportText(hull, ExportDc3Plating, "Тест.dc3");
    const std::size_t layer = plating.find("21 5\n; Hull plating\n");
    ASSERT_NE(layer, std::string::npos);
    EXPECT_EQ(plating.substr(0, layer), cp1251(ExpectedDc3));
    EXPECT_EQ(plating.substr(plating.size() - cp1251(trailer(';')).size()), cp1251(trailer(';')));
    // Its sections and their triangles: the stern outline of one point closes nothing, the stem
    // closes across the centre plane, every strip gives n − 2 triangles a side.
    const std::size_t end = plating.size() - cp1251(trailer(';')).size();
    std::istringstream lines(plating.substr(layer, end - layer));
    std::string line;
    std::vector<std::pair<std::string, int>> sections;
    while (std::getline(lines, line)) {
        if (line.rfind("; ", 0) == 0) sections.push_back({line, 0});
        if (line.rfind("31 4 1 0 0 ", 0) == 0 && !sections.empty()) ++sections.back().second;
    }
    const std::vector<std::pair<std::string, int>> want = {
        {"; Hull plating", 0},          {"; Stern[1]", 0},
        {"; Stem[5]", 6},               {"; Shell(0)[6]~portside", 4},
        {"; Shell(0)[6]~starboard", 4}, {"; Shell(1)[10]~portside", 8},
        {"; Shell(1)[10]~starboard", 8}, {"; Shell(2)[8]~portside", 6},
        {"; Shell(2)[8]~starboard", 6}};
    EXPECT_EQ(sections, want);
    // The stem's closing triangles, worked from the starboard side, and the first port triangle
    // of the stern fan, points as x, z, y with colour 3 at or below the waterline, 9 above.
    EXPECT_NE(plating.find("; Stem[5]\n"
                           "31 4 1 0 0 3\n0.75 -1 0.1\n0.75 -1 0\n0.75 -1 -0.1\n0.75 -1 0.1\n"
                           "31 4 1 0 0 3\n0.75 -1 0.1\n0.75 -1 -0.1\n1.25 0 -0.1\n0.75 -1 0.1\n"
                           "31 4 1 0 0 3\n1.25 0 0.1\n0.75 -1 0.1\n1.25 0 -0.1\n1.25 0 0.1\n"
                           "31 4 1 0 0 9\n1.25 0 0.1\n1.25 0 -0.1\n1.75 1 -0.1\n1.25 0 0.1\n"
                           "31 4 1 0 0 9\n1.75 1 0.1\n1.25 0 0.1\n1.75 1 -0.1\n1.75 1 0.1\n"
                           "31 4 1 0 0 9\n1.75 1 0.1\n1.75 1 -0.1\n1.75 1 0\n1.75 1 0.1\n"
                           "; Shell(0)[6]~portside\n"
                           "31 4 1 0 0 3\n-1.75 0 0\n-1.25 -1 0\n-1.25 -1 -0.8\n-1.75 0 0\n"),
              std::string::npos);
}

TEST_F(ExportTest, SampleObjReadsBackWithItsNumberingAndMaterials) {
    Hull hull;
    ASSERT_TRUE(buildHull(hull, std::string(sampleHullText()), "Zarnia.vsl"));
    const std::string text = exportText(hull, ExportObj, "Zarnia.obj");
    ObjModel obj = parseObj(text);
    EXPECT_EQ(obj.error, "");

    // Two vertices for every point of the outlines and frames.
    int points = hull.sternContour.count() + hull.stemContour.count();
    for (const PointList& f : hull.frames) points += f.count();
    EXPECT_EQ(obj.vertices.size(), static_cast<std::size_t>(2 * points));
    EXPECT_NE(text.find("# ShipHull[" + std::to_string(2 * points) + "]\n"), std::string::npos);

    // The faces are the plating of both sides and the closings of the outlines, vertex by vertex
    // (compared as written: on the 0.00001 grid, to six digits).
    auto written = [](Point p) {
        char text[100];
        std::snprintf(text, sizeof text, "%g %g %g", snapMicro(p.x), snapMicro(p.z), snapMicro(p.y));
        std::istringstream in(text);
        Point q;
        in >> q.x >> q.y >> q.z;
        return std::tuple{q.x, q.y, q.z};
    };
    using Corner = std::tuple<double, double, double>;
    auto face = [](Corner a, Corner b, Corner c) {
        std::vector<Corner> f{a, b, c};
        std::sort(f.begin(), f.end());
        return f;
    };
    std::multiset<std::vector<Corner>> want, got;
    for (int s = 0; s <= hull.frameCount; ++s) {
        const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
        for (int sign : {1, -1}) {
            if (strip.count() < 3) continue;
            Point aft = stripVertex(hull, s, sign), fore = stripVertex(hull, s, 2 * sign);
            for (int l = 3; l <= strip.count(); ++l) {
                Point v = stripVertex(hull, s, sign * l);
                if (std::fabs(aft.y) >= 1e-5 || std::fabs(fore.y) >= 1e-5 || std::fabs(v.y) >= 1e-5)
                    want.insert(face(written(aft), written(fore), written(v)));
                ((strip.entry(l) & ShellStrip::AftBit) ? aft : fore) = v;
            }
        }
    }
    for (const PointList* outline : {&hull.sternContour, &hull.stemContour})
        for (int i = 1; i < outline->count(); ++i) {
            Point u = (*outline)[i - 1], w = (*outline)[i];
            Point um{u.x, -u.y, u.z}, wm{w.x, -w.y, w.z};
            if (w.y != 0) want.insert(face(written(um), written(wm), written(w)));
            if (u.y != 0) want.insert(face(written(um), written(w), written(u)));
        }
    for (const ObjModel::Face& f : obj.faces) {
        Corner c[3];
        for (int i = 0; i < 3; ++i) {
            const Point& v = obj.vertices[static_cast<std::size_t>(f.v[i] - 1)];
            c[i] = {v.x, v.y, v.z};
        }
        got.insert(face(c[0], c[1], c[2]));
    }
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);

    // "green" exactly for the faces wholly at or below the waterline; a material is named only
    // when it changes, and the library defines both.
    for (const ObjModel::Face& f : obj.faces) {
        bool wet = true;
        for (int v : f.v) wet &= obj.vertices[static_cast<std::size_t>(v - 1)].y <= 0;
        EXPECT_EQ(f.material, wet ? "green" : "gray");
    }
    ASSERT_GT(obj.materialSwitches.size(), 2u);
    for (std::size_t i = 1; i < obj.materialSwitches.size(); ++i)
        EXPECT_NE(obj.materialSwitches[i], obj.materialSwitches[i - 1]);
    EXPECT_EQ(obj.libraries, std::vector<std::string>{"Zarnia.mtl"});
    EXPECT_EQ(materialNames(std::string(materialLibraryText())),
              (std::vector<std::string>{"green", "gray"}));
}

TEST_F(ExportTest, ShortStripsAndFacesOnTheCentrePlane) {
    // Frame 1 is a single centre-plane point and frame 2 is empty: strip 0 holds two entries and
    // no triangle, the strips beyond have no entries at all.
    Hull few;
    ASSERT_TRUE(buildHull(few, "\x1e <Few>\n2 0\n2 2 1\n0\n0\n1 0 1 0\n0 2\n0\n0\n", "few.vsl"));
    ASSERT_EQ(few.shell[0].count(), 2);
    std::string obj = exportText(few, ExportObj, "few.obj");
    EXPECT_NE(obj.find("#~~~~~~~~~~\n# Stern\n# Stem\n# Sp0\n#\n# few\n"), std::string::npos) << obj;
    EXPECT_EQ(obj.find("\nf "), std::string::npos);
    std::string dc3 = exportText(few, ExportDc3Plating, "few.dc3");
    EXPECT_NE(dc3.find("; Shell(0)[2]~portside\n; Shell(0)[2]~starboard\n;\n"), std::string::npos);

    // A frame rising on the centre plane from z −1 to −0.5: the first triangle of each fan lies
    // in the centre plane and is written on neither side.
    Hull flat;
    ASSERT_TRUE(buildHull(flat, "\x1e <Flat>\n1 0\n2 2 1\n0\n0\n3 0 0 0 0.5 0 2 1\n0\n0\n", "flat.vsl"));
    ASSERT_EQ(flat.frames[1].count(), 5);
    ASSERT_EQ(flat.shell[0].count(), 6);
    ASSERT_EQ(flat.shell[1].count(), 6);
    obj = exportText(flat, ExportObj, "flat.obj");
    auto facesBetween = [](const std::string& text, const std::string& from, const std::string& to) {
        std::size_t a = text.find(from), b = text.find(to, a);
        int n = 0;
        for (std::size_t p = text.find("\nf ", a); p < b; p = text.find("\nf ", p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(facesBetween(obj, "# Sp0\n", "# Sp1\n"), 6);  // 4 triangles a side, less one
    EXPECT_EQ(facesBetween(obj, "# Sp1\n", "#\n# flat"), 6);
    dc3 = exportText(flat, ExportDc3Plating, "flat.dc3");
    auto trianglesBetween = [](const std::string& text, const std::string& from, const std::string& to) {
        std::size_t a = text.find(from), b = text.find(to, a);
        int n = 0;
        for (std::size_t p = text.find("31 4 1 0 0 ", a); p < b; p = text.find("31 4 1 0 0 ", p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(trianglesBetween(dc3, "; Shell(0)[6]~portside", "; Shell(0)[6]~starboard"), 3);
    EXPECT_EQ(trianglesBetween(dc3, "; Shell(1)[6]~portside", "; Shell(1)[6]~starboard"), 3);
}

TEST_F(ExportTest, FlatEndsOnTheEndStationsAreWrittenOnce) {
    // A barge 50 × 10 × 6 m whose transom and bow plate are also given by width lines on the end
    // stations: each end plate of 60 m² once, and the plating of its bottom, sides and deck.
    std::string text = "\x1e <Barge>\n5 2\n50 10 3\n0\n3 0 0 0 5 6 5\n";
    for (const char* x : {"0", "12.5", "25", "37.5", "50"})
        text += std::string("3 ") + x + " 0 5 6 5 6 0\n";
    Hull hull;
    ASSERT_TRUE(buildHull(hull, text + "3 0 0 0 5 6 5\n0\n", "barge.vsl"));
    const ObjModel obj = parseObj(exportText(hull, ExportObj, "barge.obj"));
    ASSERT_EQ(obj.error, "");
    std::map<double, double> endArea;  // by the abscissa of a face in an end plane
    double area = 0;
    for (const ObjModel::Face& f : obj.faces) {
        const Point& a = obj.vertices[static_cast<std::size_t>(f.v[0] - 1)];
        const Point& b = obj.vertices[static_cast<std::size_t>(f.v[1] - 1)];
        const Point& c = obj.vertices[static_cast<std::size_t>(f.v[2] - 1)];
        const double faceArea = norm(cross(b - a, c - a)) / 2;
        area += faceArea;
        if (std::fabs(a.x) == 25 && b.x == a.x && c.x == a.x) endArea[a.x] += faceArea;
    }
    EXPECT_NEAR(endArea[-25], 60, 1e-9);
    EXPECT_NEAR(endArea[25], 60, 1e-9);
    EXPECT_NEAR(area, 2 * 60 + 50 * (10 + 6 + 6 + 10), 1e-9);
}

TEST_F(ExportTest, WritesBesideTheHullFileAndLeavesNoPartialFile) {
    write("Тест.vsl", FixtureHull);
    write("Тест.obj", "an older export");
    Hull hull;
    ASSERT_TRUE(readHull(hull, "Тест.vsl", 0));
    const std::string screen = consoleScreen();

    ASSERT_TRUE(exportHull(hull, ExportDc2));
    EXPECT_EQ(hull.hullPath, "Тест.dc2");
    EXPECT_EQ(read("Тест.dc2"), cp1251(ExpectedDc2 + trailer(';')));
    // The DesignCAD name is in CP1251: "Тест" is D2 E5 F1 F2.
    EXPECT_NE(read("Тест.dc2").find("\n\xD2\xE5\xF1\xF2.dc2\nGrid\n"), std::string::npos);
    // An export replaces the file there and has the permissions of any new file.
    ASSERT_TRUE(exportHull(hull, ExportObj));
    ASSERT_TRUE(exportHull(hull, ExportObj));
    EXPECT_EQ(hull.hullPath, "Тест.obj");
    EXPECT_EQ(read("Тест.obj"), ExpectedObj + trailer('#'));
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status("Тест.obj").permissions()), 0666 & ~mask);
    // The hull is read again from its .vsl file.
    ASSERT_TRUE(readHull(hull, hull.hullPath, 0));
    EXPECT_EQ(hull.hullPath, "Тест.vsl");

    // Not a choice (the menu left without one): nothing happens.
    EXPECT_FALSE(exportHull(hull, 0));
    EXPECT_FALSE(exportHull(hull, 5));
    EXPECT_EQ(hull.hullPath, "Тест.vsl");
    // A file that cannot be replaced (a folder of its name) or a folder that is not there: false,
    // and no temporary file is left behind.
    fs::create_directory("Тест.dc3");
    EXPECT_FALSE(exportHull(hull, ExportDc3));
    Hull lost;
    ASSERT_TRUE(buildHull(lost, FixtureHull, "missing/Тест.vsl"));
    EXPECT_FALSE(exportHull(lost, ExportObj));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"Тест.vsl", "Тест.dc2", "Тест.obj", "Тест.dc3"}));
    // Silent, as the menu path is.
    EXPECT_EQ(consoleScreen(), screen);
}

TEST_F(ExportTest, MaterialLibraryIsPlacedOnlyWhereNoneIs) {
    std::string path;
    EXPECT_EQ(placeMaterialLibrary("ship.obj", path), MaterialLibraryResult::Written);
    EXPECT_EQ(path, "Zarnia.mtl");
    EXPECT_EQ(read("Zarnia.mtl"), std::string(materialLibraryText()));
    write("Zarnia.mtl", "newmtl green\nnewmtl gray\n# edited\n");
    EXPECT_EQ(placeMaterialLibrary("ship.obj", path), MaterialLibraryResult::AlreadyThere);
    EXPECT_EQ(read("Zarnia.mtl"), "newmtl green\nnewmtl gray\n# edited\n");
    fs::create_directory("sub");
    EXPECT_EQ(placeMaterialLibrary("sub/ship.obj", path), MaterialLibraryResult::Written);
    EXPECT_EQ(path, "sub/Zarnia.mtl");
    EXPECT_EQ(placeMaterialLibrary("missing/ship.obj", path), MaterialLibraryResult::Failed);
    EXPECT_FALSE(fs::exists("missing"));
}
