/*
 * Checks how the program starts, what it prints, which files it writes and the code it exits with.
 * The screen and command-line tests call the functions directly, while the others run the built
 * program as a process of its own and compare its output, exit code and folder contents. In those
 * runs 0 means success, 1 an export that failed on a file, and 2 a bad command line or no display.
 * The export tests share a fixture that sets up the working directory, so bare file names in them
 * mean the same files to the test and to the program. Exported OBJ text is read back and compared
 * with counts worked out from the hull file itself.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "hull/export.h"
#include "hull/hull.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "hull/shell.h"
#include "support/run_program.h"
#include "support/scratch.h"
#include "support/small_file_system.h"

using namespace zarnia;


TEST(Startup, TitleBannerAndLegendAtTheirPlaces) {
    // A temporary file takes what the console writes and keeps it out of the test log; the checks
    // read the console's own cells and lines, not this file.
    std::FILE* sink = std::tmpfile();
    openConsole(sink, false);
    showTitleAndLegend();
    EXPECT_EQ(consoleWidth(), 92);
    EXPECT_EQ(consoleHeight(), 40);
    EXPECT_EQ(consoleLine(1), std::string(" ") + ProgramTitle);
    EXPECT_EQ(consoleCell(2, 1).attribute, 15);
    EXPECT_EQ(consoleCell(2, 2).attribute, 11);
    EXPECT_EQ(consoleCell(2, 3).attribute, 3);
    EXPECT_EQ(consoleLine(26), " C  [м] - положение мгновенного центра величины (подводного объёма)");
    EXPECT_EQ(consoleLine(35), " inMass  - исходные моменты инерции корпуса");
    EXPECT_EQ(consoleCell(2, 26).attribute, 10);
    // The row after the inMass line must be blank, so a legend line added below it shows up here.
    EXPECT_EQ(consoleLine(36), "");
    // The console goes back to stdout before the temporary file is closed, so that nothing drawn
    // later goes to a closed stream.
    openConsole(stdout, false);
    std::fclose(sink);
}

// The rows also fix precedence: after "--" a name with a leading dash is a hull, --help wins over
// an --export given before it, and a second --export is an error even with another valid format.
TEST(CommandLine, OptionsAndArguments) {
    struct Case {
        std::vector<const char*> args;
        CommandLine::Action action;
        std::string hull;
    } cases[] = {
        {{"zarnia"}, CommandLine::Action::Run, ""},
        {{"zarnia", "ship.vsl"}, CommandLine::Action::Run, "ship.vsl"},
        {{"zarnia", "--help"}, CommandLine::Action::Help, ""},
        {{"zarnia", "--version"}, CommandLine::Action::Version, ""},
        {{"zarnia", "--", "-odd.vsl"}, CommandLine::Action::Run, "-odd.vsl"},
        {{"zarnia", "--frobnicate"}, CommandLine::Action::Error, ""},
        {{"zarnia", "a.vsl", "b.vsl"}, CommandLine::Action::Error, ""},
        {{"zarnia", "--export", "obj"}, CommandLine::Action::Export, ""},
        {{"zarnia", "--export", "dc3-plating", "ship.vsl"}, CommandLine::Action::Export, "ship.vsl"},
        {{"zarnia", "ship.vsl", "--export=dc2"}, CommandLine::Action::Export, "ship.vsl"},
        {{"zarnia", "--export", "obj", "--help"}, CommandLine::Action::Help, ""},
        {{"zarnia", "--export"}, CommandLine::Action::Error, ""},
        {{"zarnia", "--export", "stl"}, CommandLine::Action::Error, ""},
        {{"zarnia", "--export=", "ship.vsl"}, CommandLine::Action::Error, ""},
        {{"zarnia", "--export", "obj", "--export", "dc2"}, CommandLine::Action::Error, ""},
    };
    for (const auto& c : cases) {
        // The argument vector has no null pointer at its end, unlike a real argv, so the parser
        // must stop at the count it is given.
        CommandLine line = parseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(line.action, c.action) << c.args.back();
        // An error row is checked only for having a message; its empty hull name in the table is
        // not compared.
        if (c.action == CommandLine::Action::Error) EXPECT_FALSE(line.error.empty());
        else EXPECT_EQ(line.hullPath, c.hull) << c.args.back();
    }
    // The choice numbers are kept as digits in text because the pairs are arrays of C strings;
    // atoi turns them back for the comparison.
    const char* formats[][2] = {{"obj", "1"}, {"dc2", "2"}, {"dc3", "3"}, {"dc3-plating", "4"}};
    for (auto& [name, choice] : formats) {
        const char* args[] = {"zarnia", "--export", name};
        EXPECT_EQ(parseCommandLine(3, args).exportChoice, std::atoi(choice)) << name;
    }
}

TEST(Program, HelpVersionAndErrors) {
    ProgramRun help = runZarnia("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: zarnia"), std::string::npos);

    ProgramRun version = runZarnia("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string("zarnia ") + ZARNIA_VERSION + "\n");

    ProgramRun bad = runZarnia("--frobnicate");
    EXPECT_EQ(bad.exitCode, 2);
    // Only the first line is compared, as the usage follows it. Without a line break find gives
    // npos and substr returns the whole output.
    EXPECT_EQ(bad.output.substr(0, bad.output.find('\n')), "zarnia: unknown option --frobnicate");
    EXPECT_NE(bad.output.find("usage: zarnia"), std::string::npos);
}

TEST(Program, OffATerminalPrintsTheFinalScreenOnce) {
    ScratchFolder folder(true);  // the run writes the sample hull where it works
    ProgramRun run = runZarnia("--batch 1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("\x1b"), std::string::npos);  // no terminal sequences in a log
    std::size_t title = run.output.find(ProgramTitle);
    ASSERT_NE(title, std::string::npos);
    // The second search starts one byte after the first hit, otherwise it would find the same
    // title again.
    EXPECT_EQ(run.output.find(ProgramTitle, title + 1), std::string::npos);
    EXPECT_NE(run.output.find(" inMass  - исходные моменты инерции корпуса"), std::string::npos);
}

// The windows need a display: without one the program says so in one line, names the batch run,
// and exits with code 2 before it writes anything.
TEST(Program, WithoutADisplayOneLineNamesTheBatchRun) {
    ScratchFolder folder(true);
    // The values are copied into strings before the variables are removed, since the pointer from
    // getenv need not stay valid after that. Unset and empty both become an empty string and are
    // not set again below.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ProgramRun run = runZarnia("");
    // The environment belongs to the whole test process, so it is restored straight after the run,
    // before any check and for the tests that follow.
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find("--batch"), std::string::npos) << run.output;
    EXPECT_TRUE(folder.files().empty());
}

namespace {

namespace fs = std::filesystem;

// Runs each export test in a fresh, empty working directory.
class ExportCommand : public testing::Test {
protected:
    static std::string read(const std::string& name) { return readFile(name); }
    std::set<std::string> files() const { return folder_.files(); }
    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    ScratchFolder folder_{true};
};

// What an OBJ reader finds: vertices, faces (each index checked), materials used and libraries.
struct ObjCounts {
    int vertices = 0;
    int faces = 0;
    int badIndices = 0;
    // The set folds repeated uses of a material into one, while the vector below keeps repeats, so
    // a second mtllib line would fail the comparison with a single name.
    std::set<std::string> materials;
    std::vector<std::string> libraries;
};

// Works in one pass, so a face may refer only to vertices above it, counted from 1. After three
// "v" lines, "f 1 2 4" adds one face and one bad index.
ObjCounts readObj(const std::string& text) {
    ObjCounts c;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        if (tag == "v") {
            ++c.vertices;
        } else if (tag == "f") {
            ++c.faces;
            int v;
            // Once an extraction fails the stream stays failed, so the remaining indices count as
            // bad too: "f 1 x 3" gives two. Anything after the third index is not looked at.
            for (int i = 0; i < 3; ++i)
                if (!(in >> v) || v < 1 || v > c.vertices) ++c.badIndices;
        } else if (tag == "usemtl" || tag == "mtllib") {
            std::string name;
            in >> name;
            if (tag == "usemtl") c.materials.insert(name);
            else c.libraries.push_back(name);
        }
    }
    return c;
}

}  // namespace

TEST_F(ExportCommand, InAnEmptyFolderWritesTheSampleItsExportAndTheMaterials) {
    ProgramRun run = runZarnia("--export obj", false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "Zarnia.obj\nZarnia.mtl\n");
    // The sample hull is written as well, though the output above names only the exported files.
    EXPECT_EQ(files(), (std::set<std::string>{"Zarnia.vsl", "Zarnia.obj", "Zarnia.mtl"}));
    EXPECT_EQ(read("Zarnia.vsl"), std::string(sampleHullText()));
    EXPECT_EQ(read("Zarnia.mtl"), std::string(materialLibraryText()));

    // The expected counts from the sample's own geometry: two vertices a point, and a face for
    // every plating triangle off the centre plane and every outline closing.
    Hull hull;
    ASSERT_TRUE(readHull(hull, "Zarnia.vsl", 0));
    // Points on the centre plane count here like the others, so they too are expected twice among
    // the vertices.
    int points = hull.sternContour.count() + hull.stemContour.count(), faces = 0;
    for (const PointList& f : hull.frames) points += f.count();
    // The bound is inclusive: there is one strip more than frameCount, from strip 0 to strip
    // frameCount.
    for (int s = 0; s <= hull.frameCount; ++s) {
        const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
        Point aft = stripVertex(hull, s, 1), fore = stripVertex(hull, s, 2);
        // The first two vertices open the strip and each later one closes a triangle with the
        // current aft and fore points, then replaces one of them, as its AftBit tells. A strip of
        // 5 vertices has 3 triangles.
        for (int l = 3; l <= strip.count(); ++l) {
            Point v = stripVertex(hull, s, l);
            // A triangle is left out only when its three corners all lie on the centre plane;
            // otherwise it counts twice, once for each side of the hull.
            if (std::fabs(aft.y) >= 1e-5 || std::fabs(fore.y) >= 1e-5 || std::fabs(v.y) >= 1e-5)
                faces += 2;
            ((strip.entry(l) & ShellStrip::AftBit) ? aft : fore) = v;
        }
    }
    // Each outline segment is closed by one triangle for each end off the centre plane: ends at y
    // 0 and 0.5 give one, two ends off the plane give two, and two ends on it none. Zero is
    // compared exactly here, without the tolerance used for the plating.
    for (const PointList* outline : {&hull.sternContour, &hull.stemContour})
        for (int i = 1; i < outline->count(); ++i)
            faces += ((*outline)[i].y != 0) + ((*outline)[i - 1].y != 0);
    ObjCounts obj = readObj(read("Zarnia.obj"));
    EXPECT_EQ(obj.vertices, 2 * points);
    EXPECT_EQ(obj.badIndices, 0);
    EXPECT_EQ(obj.faces, faces);
    EXPECT_EQ(obj.libraries, std::vector<std::string>{"Zarnia.mtl"});
    EXPECT_EQ(obj.materials, (std::set<std::string>{"green", "gray"}));
    for (const char* material : {"newmtl green\n", "newmtl gray\n"})
        EXPECT_NE(read("Zarnia.mtl").find(material), std::string::npos);

    // The other formats, each beside the hull file; the material library is not written again.
    struct Case {
        const char* format;
        const char* file;
    } cases[] = {{"dc2", "Zarnia.dc2"}, {"dc3", "Zarnia.dc3"}, {"dc3-plating", "Zarnia-plating.dc3"}, {"obj", "Zarnia.obj"}};
    // Holds the unplated drawing for the comparisons with the plated one, so "dc3" must stay ahead
    // of "dc3-plating" in the table; with the order reversed the size check would compare with an
    // empty string.
    std::string plain;
    for (const Case& c : cases) {
        ProgramRun other = runZarnia(std::string("--export ") + c.format, false);
        EXPECT_EQ(other.exitCode, 0) << c.format;
        EXPECT_EQ(other.output, std::string(c.file) + "\n") << c.format;
        std::string text = read(c.file);
        // Both sides are true or false: the DesignCAD line must be somewhere in each drawing and
        // nowhere in the OBJ file.
        EXPECT_EQ(text.rfind("; ANSI-1251 DesignCAD Russian\n") != std::string::npos,
                  std::string(c.format) != "obj") << c.format;
        if (std::string(c.format) == "dc3") plain = text;
        if (std::string(c.format) == "dc3-plating") {
            EXPECT_GT(text.size(), plain.size());
            EXPECT_NE(text.find("21 5\n; Hull plating\n"), std::string::npos);
        }
    }
    // The two 3D drawings are two files: the plated one did not replace the other.
    EXPECT_EQ(read("Zarnia.dc3"), plain);
    // The six are the hull, the material library, the OBJ file, the 2D drawing and the two 3D
    // drawings.
    EXPECT_EQ(files().size(), 6u);
}

TEST_F(ExportCommand, NamedHullIsExportedBesideIt) {
    fs::create_directory("ships");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the program reads it. The space after \x1e ends the escape; a hex digit there would become
    // part of it.
    std::ofstream("ships/box.vsl", std::ios::binary)
        << "\x1e <Box>\n2 0\n4 2 1\n0\n0\n3 0 0 0 0 1 2 1\n3 4 0 0 0 1 2 1\n0\n0\n";
    // The hull is named without its extension, and ships/box.vsl is the file found.
    ProgramRun run = runZarnia("--export obj ships/box", false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "ships/box.obj\nships/Zarnia.mtl\n");
    EXPECT_NE(read("ships/box.obj").find("# < Box >\nmtllib Zarnia.mtl\n"), std::string::npos);
    // The listing gives the folder's own entries without going into "ships", so an export or
    // library written here by mistake would appear.
    EXPECT_EQ(files(), std::set<std::string>{"ships"});  // nothing in the working directory
}

TEST_F(ExportCommand, FailuresAreReportedWithExitCodeOne) {
    // A hull file that is not there is not replaced by the sample.
    ProgramRun missing = runZarnia("--export obj missing.vsl");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.output, "zarnia: cannot open hull file missing.vsl: No such file or directory\n");
    EXPECT_TRUE(files().empty());

    std::ofstream("bad.vsl") << " <no title mark>\n";
    ProgramRun bad = runZarnia("--export obj bad.vsl");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.output,
              "zarnia: cannot read hull file bad.vsl: нет строки заголовка: первая строка данных "
              "не начинается с байта 0x1E\n");

    // An export file that cannot be written (a folder has its name).
    fs::create_directory("Zarnia.dc2");
    ProgramRun blocked = runZarnia("--export dc2");
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.output, "zarnia: cannot write Zarnia.dc2: Is a directory\n");
    // This last export names no hull, so the sample was written before the drawing failed; the
    // earlier failures left nothing behind. Zarnia.dc2 is the folder made above.
    EXPECT_EQ(files(), (std::set<std::string>{"Zarnia.vsl", "Zarnia.dc2", "bad.vsl"}));

    // A wrong format is a command-line error.
    ProgramRun wrong = runZarnia("--export stl");
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.output.substr(0, wrong.output.find('\n')),
              "zarnia: unknown export format stl (obj, dc2, dc3 or dc3-plating)");
}

// On a full disk the export says which file and why, leaves nothing half written and exits 1.
TEST_F(ExportCommand, AFullDiskIsReportedWithItsReasonAndLeavesNoPartialFile) {
    // The size must leave room for the hull file but not for either export, or the runs below
    // would not fail as expected.
    SmallFileSystem small(folder_ / "small", 64);
    std::ofstream(small / "Ship.vsl", std::ios::binary) << sampleHullText();
    for (const char* format : {"obj", "dc3-plating"}) {
        SCOPED_TRACE(format);
        // The output and error files lie outside the small file system, so the message can still
        // be written when that is full.
        std::string out = folder_ / "out.txt", err = folder_ / "err.txt";
        EXPECT_EQ(small.run(std::string("--export ") + format + " '" + (small / "Ship.vsl") + "'",
                            out, err),
                  1);
        std::string written =
            small / (std::string("Ship") + (format[0] == 'o' ? ".obj" : "-plating.dc3"));
        // The whole error text is compared, so a second message would fail the test. The reason
        // comes from the helper's error number, not from fixed wording.
        EXPECT_EQ(readFile(err),
                  "zarnia: cannot write " + written + ": " + std::strerror(small.writeError()) +
                      "\n");
        // Each entry is collected whatever its name, so a leftover temporary file or a material
        // library fails the check as much as a partial export does.
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder_ / "small"))
            left.insert(entry.path().filename().string());
        EXPECT_EQ(left, std::set<std::string>{"Ship.vsl"});
    }
}
