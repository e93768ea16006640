// The keys of the experiment in its two windows, pushed as real key events: the helm and engine
// orders, the heel impulses, stopping and resuming the waves with their protocol lines, the
// picture and camera keys of each window, the end with confirmation and the export menu.
#include "gui/helm_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "console/alert.h"
#include "console/console.h"
#include "console/text.h"
#include "experiment/protocol.h"
#include "experiment_windows.h"
#include "hull/export.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"

namespace windowtest {
namespace {

using experimenttest::readFile;
using experimenttest::writeFile;

constexpr double TwoKnots = 1.0290257663203328;
constexpr double HalfRudder = 0.05235987755982988, FullRudder = 0.10471975511965977;

// The question box of the end, answered by the test: what it asked and what it answers.
std::string askedCaption, askedText;
bool answerOk = false;
platform::Answer answerQuestion(const char* caption, const char* text) {
    askedCaption = caption;
    askedText = text;
    return answerOk ? platform::Answer::Ok : platform::Answer::Cancel;
}

// The information box of the alerts, recorded.
std::string infoText;
void recordInfo(const char*, const char* text) {
    infoText = text;
}

// The sample hull in a scratch folder, started, with both windows, the helm as their onKey (as
// the program installs it) and the question and information boxes answered by the test. With a
// name other than "Zarnia" the hull has its own empty scenario, so a protocol is written.
struct HelmWindows : ExperimentWindows {
    explicit HelmWindows(const std::string& name = "Zarnia") : ExperimentWindows(true, name) {
        SDL_SetModState(KMOD_NONE);
        drain();
        hull->onKey = [this](int code) { return helmKeys(ex, code); };
        sea->onKey = [this](int code) { return helmKeys(ex, code); };
        platform::setQuestionBoxFunction(answerQuestion);
        setMessageBoxFunction(recordInfo);
        askedCaption.clear();
        askedText.clear();
        infoText.clear();
    }
    ~HelmWindows() {
        SDL_SetModState(KMOD_NONE);
        platform::setQuestionBoxFunction(nullptr);
        setMessageBoxFunction(nullptr);
    }

    // Types the characters into the window with the modifiers held, and handles them.
    void type(Window& w, const char* text, SDL_Keymod held = KMOD_NONE) {
        SDL_SetModState(held);
        for (const char* c = text; *c; ++c) {
            char one[2] = {*c, 0};
            pushText(w, one);
        }
        settle();
    }
    // Presses a key with the modifiers held, and handles it.
    void press(Window& w, SDL_Keycode sym, SDL_Keymod held = KMOD_NONE) {
        SDL_SetModState(held);
        pushKey(w, sym);
        settle();
    }
    void settle() {
        // The first pass may stop at the end mark of an earlier batch of events.
        drain();
        drain();
        SDL_SetModState(KMOD_NONE);
    }
    // Switches to a sea model and restarts the experiment in it.
    void seaModel(int model) {
        ex.field.seaMode = static_cast<std::uint8_t>((ex.field.seaMode & ~3) | model);
        restartExperiment(ex, true);
    }
};

TEST(HelmKeys, EngineAndRudderOrdersInEitherWindow) {
    const double start = 1.5707963267948966;  // the default course
    struct Case {
        bool seaWindow;
        double course;  // before the keys
        const char* keys;
        double speed, newCourse, turnRate;
    };
    const Case cases[] = {
        {false, start, "8888", 4 * TwoKnots, start, 0.02617993877991494},
        {true, start, "888822", 2 * TwoKnots, start, 0.02617993877991494},
        {false, start, "88880", 0, start, 0.02617993877991494},
        {true, start, "****@@", 2 * TwoKnots, start, 0.02617993877991494},  // Shift on the digits
        {false, 3.1, "9", 0, -2.986835766330224, HalfRudder},  // past π: reduced by 2π
        {true, -3.1, "7", 0, 2.986835766330224, HalfRudder},
        {false, start, "79", 0, start, HalfRudder},
        {true, start, "4", 0, start - std::numbers::pi / 16, FullRudder},
        {false, start, "^^", 0, start + std::numbers::pi / 8, FullRudder},
        {true, start, "&(", 0, start, HalfRudder},
        // Steady as she goes: back to the present heading, whatever was ordered.
        {false, start, "995", 0, start, HalfRudder},
        {true, start, "6%", 0, start, FullRudder},
        // Keys without a helm action order nothing.
        {false, start, "abz-+", 0, start, 0.02617993877991494},
    };
    HelmWindows w;
    Hull& h = w.ex.hull;
    for (const Case& c : cases) {
        h.orderedSpeed = 0;
        h.turnRate = 0.02617993877991494;
        h.course = c.course;
        w.type(c.seaWindow ? static_cast<Window&>(*w.sea) : *w.hull, c.keys);
        EXPECT_NEAR(h.orderedSpeed, c.speed, 1e-12) << c.keys;
        EXPECT_NEAR(h.course, c.newCourse, 1e-12) << c.keys << " from " << c.course;
        EXPECT_EQ(h.turnRate, c.turnRate) << c.keys;
    }
}

TEST(HelmKeys, HeelImpulseTurnsTheShipAboutItsOwnAxis) {
    struct Case {
        const char* key;
        SDL_Keymod held;
        double side;  // +1 the deck leans towards the ship's own y axis, −1 away from it
    };
    const Case cases[] = {
        {"1", KMOD_NONE, 1},
        {"!", KMOD_LSHIFT, 1},
        {"3", KMOD_NONE, -1},
        {"#", KMOD_RSHIFT, -1},
    };
    HelmWindows w;
    Hull& h = w.ex.hull;
    for (const Case& c : cases) {
        placeShip(h);
        Tensor before = h.axes;
        w.type(*w.hull, c.key, c.held);
        const Tensor& after = h.axes;
        // The ship's fore-and-aft axis stays; its vertical axis leans 30° across it.
        EXPECT_NEAR(norm(after.x - before.x), 0, 1e-12) << c.key;
        EXPECT_NEAR(dot(after.z, before.z), std::cos(std::numbers::pi / 6), 1e-12) << c.key;
        EXPECT_NEAR(dot(after.z, before.y), c.side * 0.5, 1e-12) << c.key;
        EXPECT_NEAR(after.det, 1, 1e-12) << c.key;
    }
}

TEST(HelmKeys, AltHeldFollowsTheLiveModifiers) {
    HelmWindows w;
    const SDL_Keymod alts[] = {KMOD_LALT, KMOD_RALT};
    for (SDL_Keymod alt : alts) {
        SDL_SetModState(alt);
        updateAltHeld(w.ex);
        EXPECT_TRUE(w.ex.altHeld);
        SDL_SetModState(KMOD_LSHIFT);
        updateAltHeld(w.ex);
        EXPECT_FALSE(w.ex.altHeld);
    }
    // Every helm key takes the state of the keyboard as well.
    SDL_SetModState(KMOD_LALT);
    helmKeys(w.ex, '0');
    EXPECT_TRUE(w.ex.altHeld);
    SDL_SetModState(KMOD_NONE);
    helmKeys(w.ex, '0');
    EXPECT_FALSE(w.ex.altHeld);
}

TEST(HelmKeys, BackspaceStopsAndResumesTheWavesWithProtocolLines) {
    HelmWindows w("Ship");
    ASSERT_NE(w.ex.protocol.file, nullptr);
    w.seaModel(2);
    experimenttest::runFor(w.ex, 0.5);
    ASSERT_GE(w.ex.field.stepCount, 2);
    std::uint8_t picture = w.ex.field.seaMode & ~3;

    w.press(*w.sea, SDLK_BACKSPACE);
    EXPECT_EQ(w.ex.field.seaModel(), 0);
    EXPECT_EQ(w.ex.savedSeaModel, 2);
    EXPECT_EQ(w.ex.field.seaMode & ~3, picture);  // only the model is set aside
    experimenttest::runFor(w.ex, w.ex.field.modelTime + 0.3);

    w.press(*w.hull, SDLK_BACKSPACE);
    EXPECT_EQ(w.ex.field.seaModel(), 2);
    EXPECT_EQ(w.ex.savedSeaModel, 0);
    // The computational sea starts afresh.
    EXPECT_EQ(w.ex.field.modelTime, 0);
    EXPECT_EQ(w.ex.field.stepCount, 1);

    std::fflush(w.ex.protocol.file);
    std::string protocol = readFile(w.folder / "Ship.vil");
    std::size_t stop = protocol.find("  ⇒ исключение морского волнения [2]");
    std::size_t resume = protocol.find(
        "  ⇒ возобновление: « вычислительный эксперимент с отражением волн от корпуса»");
    ASSERT_NE(stop, std::string::npos) << protocol;
    ASSERT_NE(resume, std::string::npos) << protocol;
    EXPECT_LT(stop, resume);
}

TEST(HelmKeys, BackspaceInTheCalmSeaWithNothingSetAsideOnlyRestarts) {
    HelmWindows w("Ship");
    w.seaModel(0);
    experimenttest::runFor(w.ex, 0.5);
    std::fflush(w.ex.protocol.file);
    std::string before = readFile(w.folder / "Ship.vil");
    w.press(*w.sea, SDLK_BACKSPACE);
    EXPECT_EQ(w.ex.field.seaModel(), 0);
    EXPECT_EQ(w.ex.savedSeaModel, 0);
    std::fflush(w.ex.protocol.file);
    std::string after = readFile(w.folder / "Ship.vil");
    EXPECT_EQ(after.find("волнения [", before.size()), std::string::npos);
    EXPECT_EQ(after.find("возобновление: «", before.size()), std::string::npos);
}

TEST(HelmKeys, SeaWindowPictureAndCameraKeys) {
    HelmWindows w;
    Field& f = w.ex.field;
    SeaView& v = *w.sea;
    const std::uint8_t model = f.seaMode & 7;
    auto colouring = [&f] { return (f.seaMode >> 3) & 3; };
    auto water = [&f] { return (f.seaMode >> 5) & 3; };

    struct Case {
        SDL_Keycode sym;
        SDL_Keymod held;
        int colouring, water;  // after the key, from colouring 3 and water 0
    };
    const Case cases[] = {
        {SDLK_TAB, KMOD_NONE, 0, 0},  // 3 + 1 wraps to 0
        {SDLK_TAB, KMOD_LSHIFT, 2, 0},
        {SDLK_SPACE, KMOD_NONE, 3, 1},
        {SDLK_SPACE, KMOD_RSHIFT, 3, 3},
    };
    for (const Case& c : cases) {
        f.seaMode = static_cast<std::uint8_t>(model | (3 << 3));
        if (c.sym == SDLK_SPACE) {
            SDL_SetModState(c.held);
            pushText(v, " ");
            w.settle();
        } else {
            w.press(v, c.sym, c.held);
        }
        EXPECT_EQ(colouring(), c.colouring) << c.sym << " " << c.held;
        EXPECT_EQ(water(), c.water) << c.sym << " " << c.held;
        EXPECT_EQ(f.seaMode & 7, model);
    }

    // Delete: the camera's start, nothing else.
    w.seaModel(2);
    experimenttest::runFor(w.ex, 0.5);
    f.seaMode = static_cast<std::uint8_t>((f.seaMode & 7) | (2 << 3) | (3 << 5));
    const std::uint8_t mode = f.seaMode;
    const double time = f.modelTime;
    v.turn = v.tilt = v.bank = 7;
    v.lookAt = Point{1, 2, 3};
    v.distance = -1;
    w.press(v, SDLK_DELETE);
    EXPECT_EQ(v.turn, 150);
    EXPECT_EQ(v.tilt, -16.4);
    EXPECT_EQ(v.bank, 0);
    EXPECT_EQ(v.lookAt, (Point{0, -10, 0}));
    EXPECT_EQ(v.distance, -0.8 * f.length);
    EXPECT_EQ(f.seaMode, mode);
    EXPECT_EQ(f.modelTime, time);

    // With Shift also the plain picture and a restart (the computational sea starts afresh).
    v.turn = 7;
    w.press(v, SDLK_DELETE, KMOD_LSHIFT);
    EXPECT_EQ(v.turn, 150);
    EXPECT_EQ(f.seaMode, mode & 7);
    EXPECT_EQ(f.modelTime, 0);
}

TEST(HelmKeys, HullWindowPictureAndCameraKeys) {
    HelmWindows w;
    Hull& h = w.ex.hull;
    HullView& v = *w.hull;
    struct Case {
        SDL_Keycode sym;
        SDL_Keymod held;
        std::uint8_t before, after;
    };
    const Case cases[] = {
        {SDLK_TAB, KMOD_NONE, 0, 3},    {SDLK_TAB, KMOD_LSHIFT, 0, 3},
        {SDLK_TAB, KMOD_NONE, 3, 2},    {SDLK_TAB, KMOD_NONE, 4, 7},
        {SDLK_RETURN, KMOD_NONE, 3, 7}, {SDLK_RETURN, KMOD_NONE, 6, 2},
        {SDLK_SPACE, KMOD_NONE, 1, 5},
    };
    for (const Case& c : cases) {
        w.ex.display.drawMode = c.before;
        if (c.sym == SDLK_SPACE) {
            pushText(v, " ");
            w.settle();
        } else {
            w.press(v, c.sym, c.held);
        }
        EXPECT_EQ(w.ex.display.drawMode, c.after) << c.sym << " " << int(c.before);
    }

    // Delete: the camera a hull gets, nothing else; with Shift also the picture and the ship
    // upright at the calm level, where it is in the sea.
    w.ex.display.drawMode = 6;
    h.position = Point{10, 20, -1};
    v.turn = v.tilt = v.bank = 7;
    v.lookAt = Point{1, 2, 3};
    w.press(v, SDLK_DELETE);
    EXPECT_EQ(v.turn, 45);
    EXPECT_EQ(v.tilt, -15);
    EXPECT_EQ(v.bank, 0);
    EXPECT_EQ(v.lookAt, (Point{-5, 0, 0}));
    double diagonal = std::sqrt(123.7 * 123.7 + 4 * 16.8 * 16.8 + 16 * 6.4 * 6.4);
    EXPECT_NEAR(v.distance, -2.4 * diagonal, 1e-9);
    EXPECT_EQ(w.ex.display.drawMode, 6);
    EXPECT_EQ(h.position, (Point{10, 20, -1}));

    w.press(v, SDLK_DELETE, KMOD_RSHIFT);
    EXPECT_EQ(w.ex.display.drawMode, 3);
    EXPECT_EQ(h.position, (Point{10, 20, 0}));
}

// Escape asks in the window itself, with the program's glyphs (never the system's box, whose
// fonts may lack Cyrillic): Escape there is Cancel, Enter OK; only OK closes that window.
TEST(HelmKeys, EscapeAsksInTheWindowAndClosesItOnlyAfterOk) {
    for (bool seaWindow : {false, true}) {
        HelmWindows w;
        Window& v = seaWindow ? static_cast<Window&>(*w.sea) : *w.hull;
        Window& other = seaWindow ? static_cast<Window&>(*w.hull) : *w.sea;
        pushKey(v, SDLK_ESCAPE);
        pushKey(v, SDLK_ESCAPE);  // answers the window's own box: Cancel
        w.settle();
        EXPECT_NE(v.surface(), nullptr) << "Cancel leaves the window open";
        pushKey(v, SDLK_ESCAPE);
        pushKey(v, SDLK_RETURN);  // OK
        w.settle();
        EXPECT_EQ(v.surface(), nullptr);
        EXPECT_NE(other.surface(), nullptr);
        EXPECT_TRUE(askedCaption.empty()) << "the system's box was asked: " << askedCaption;
    }
}

TEST(HelmKeys, ExportMenuWritesTheChosenFormatBesideTheHull) {
    struct Case {
        std::vector<SDL_Keycode> menuKeys;
        const char* file;     // null: nothing written
        const char* library;  // the material library written beside it, or null
        bool ownLibrary;      // the user's own library is there already
    };
    const Case cases[] = {
        {{SDLK_RETURN}, "Zarnia.obj", "Zarnia.mtl", false},
        {{SDLK_RETURN}, "Zarnia.obj", nullptr, true},
        {{SDLK_DOWN, SDLK_RETURN}, "Zarnia.dc2", nullptr, false},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, "Zarnia.dc3", nullptr, false},
        {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, "Zarnia-plating.dc3", nullptr, false},
        {{SDLK_ESCAPE}, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        HelmWindows w;
        if (c.ownLibrary) writeFile(w.folder / "Zarnia.mtl", "my own materials");
        // The menu runs its own loop inside the F2 handler and takes the keys queued after F2.
        pushKey(*w.hull, SDLK_F2);
        for (SDL_Keycode k : c.menuKeys) pushKey(*w.hull, k);
        w.settle();
        std::set<std::string> files = w.folder.files();
        std::size_t written = (c.file != nullptr) + (c.library != nullptr) + c.ownLibrary;
        EXPECT_EQ(files.size(), 1 + written) << "only the hull and what was written";
        // One line on the console says what was written and where.
        std::string note = consoleLine(9);
        if (c.file) {
            ASSERT_TRUE(files.count(c.file)) << c.file;
            std::string text = readFile(w.folder / c.file);
            EXPECT_EQ(text, exportText(w.ex.hull, ExportChoice(c.menuKeys.size()), c.file));
            EXPECT_EQ(note, std::string("   <= модель корпуса записана: ") + c.file +
                                (c.library ? " и Zarnia.mtl" : ""));
        } else {
            EXPECT_EQ(note, "");
        }
        if (c.library) {
            EXPECT_EQ(readFile(w.folder / c.library), materialLibraryText());
        }
        if (c.ownLibrary) {
            EXPECT_EQ(readFile(w.folder / "Zarnia.mtl"), "my own materials");
        }
        EXPECT_EQ(infoText, "");
        EXPECT_NE(w.hull->surface(), nullptr);
    }
    // A long path keeps its end within the console's line.
    Hull hull;
    ASSERT_TRUE(readHullText(hull, sampleHullText()));
    ScratchFolder folder;
    std::string deep = folder / std::string(80, 'd');
    std::filesystem::create_directory(deep);
    hull.hullPath = deep + "/Zarnia.vsl";
    std::string note = exportHullFiles(hull, ExportDc2, 90);
    EXPECT_EQ(charCount(note.c_str()), 90);
    EXPECT_TRUE(note.ends_with("ddd/Zarnia.dc2")) << note;
    EXPECT_NE(note.find(": …d"), std::string::npos) << note;
}

TEST(HelmKeys, FailedExportIsReportedAndTheExperimentGoesOn) {
    HelmWindows w;
    w.ex.hull.hullPath = w.folder / "missing/Zarnia.vsl";
    pushKey(*w.hull, SDLK_F2);
    pushKey(*w.hull, SDLK_RETURN);
    w.settle();
    EXPECT_NE(infoText.find("missing/Zarnia.obj"), std::string::npos) << infoText;
    EXPECT_NE(w.hull->surface(), nullptr);
    // The helm still answers.
    w.type(*w.hull, "8");
    EXPECT_NEAR(w.ex.hull.orderedSpeed, TwoKnots, 1e-12);
}

// The file dialog, answered by the test with this file.
std::string dialogChoice;
bool chooseFile(std::string& name, bool, const char*, const char*, const char*) {
    name = dialogChoice;
    return true;
}

TEST(HelmKeys, AnotherHullStartsTheShipAfreshWithItsOwnReferenceValues) {
    HelmWindows w;
    // The sample with its origin raised by 1 m: the same lines, another displacement.
    std::string text(zarnia::sampleHullText());
    std::size_t dims = text.find("\n123.7 16.8 6.4\n");
    ASSERT_NE(dims, std::string::npos);
    text.insert(dims + 15, " 1");
    writeFile(w.folder / "Other.vsl", text);

    Hull& h = w.ex.hull;
    w.type(*w.hull, "18");
    experimenttest::runFor(w.ex, 2);
    const double formerVolume = h.initialVolume;
    w.hull->turn = 7;

    FileDialog previous = fileDialog();
    setFileDialog(chooseFile);
    dialogChoice = w.folder / "Other.vsl";
    w.press(*w.hull, SDLK_F3);
    setFileDialog(previous);

    EXPECT_EQ(h.hullPath, dialogChoice);
    EXPECT_EQ(w.ex.field.stepCount, 1);  // the initial pass of the new hull
    EXPECT_EQ(h.attitudes.count(), 1);
    EXPECT_EQ(h.track.count(), 1);
    EXPECT_EQ(h.position, Point{});
    EXPECT_GT(h.initialVolume, formerVolume * 1.05);
    EXPECT_EQ(h.volume, h.initialVolume);
    EXPECT_EQ(w.hull->turn, 45);  // the camera a new hull gets
}

TEST(HelmKeys, HelpScreenWaitsForAKeyInEitherWindow) {
    HelmWindows w;
    Hull& h = w.ex.hull;
    Window* windows[] = {w.hull.get(), w.sea.get()};
    for (Window* v : windows) {
        h.orderedSpeed = 0;
        pushKey(*v, SDLK_F1);
        pushText(*v, "8");  // taken by the help screen, not by the helm
        pushText(*v, "8");
        w.settle();
        EXPECT_NEAR(h.orderedSpeed, TwoKnots, 1e-12) << v->title;
    }
}

}  // namespace
}  // namespace windowtest
