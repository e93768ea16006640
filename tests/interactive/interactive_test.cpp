// The program with its windows, end to end: started on a copy of the sample hull with its own
// scenario, steered and ended with real key presses, read back from the console's final screen,
// the protocol and the exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_session.h"

namespace interactivetest {
namespace {

// The scenario lines a run must leave as they were.
constexpr const char* Scenario =
    "; a scenario of the tests\n"
    "Эксперимент: больш ход верт кил мид, 30\"\n";

TEST(Interactive, HelmOrdersReachTheShipAndEscapeEndsInOrder) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    // Four times two knots ahead and one point to starboard (course 90° → 101.25°).
    p.keys(p.hullWindow, {"8", "8", "8", "8", "9"});
    pause(2500);  // a model second for the report line, a refresh for the panel
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
    std::string screen = p.console();
    EXPECT_NE(screen.find("из 8.0 узлов"), std::string::npos) << screen;
    EXPECT_TRUE(screen.find("101.2°") != std::string::npos ||
                screen.find("101.3°") != std::string::npos)
        << screen;
    EXPECT_NE(screen.find("<< успешное завершение >>"), std::string::npos) << screen;
    // The scenario lines as they were, then the protocol with its summary.
    std::string file = p.scenarioFile();
    EXPECT_EQ(file.rfind(Scenario, 0), 0u) << file;
    EXPECT_GT(file.size(), std::string(Scenario).size() + 200);
}

TEST(Interactive, CancelKeepsTheProgramAndTheSeaWindowsEscapeEndsIt) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    p.keys(p.seaWindow, {"Escape"});
    p.answer(p.seaWindow, "Vorlen :: Sea", "Escape");
    pause(1200);
    EXPECT_TRUE(p.running());
    // Closing the sea window ends the loop: the hull window is closed too, the summary written.
    p.keys(p.seaWindow, {"Escape"});
    p.answer(p.seaWindow, "Vorlen :: Sea");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
    EXPECT_NE(p.console().find("<< успешное завершение >>"), std::string::npos);
    EXPECT_EQ(p.scenarioFile().rfind(Scenario, 0), 0u);
}

TEST(Interactive, CtrlCInAWindowEndsAtOnceWithCodeThree) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    p.keys(p.hullWindow, {"ctrl+c"});
    EXPECT_EQ(p.waitForExit(), 3) << p.errors();
    EXPECT_EQ(p.scenarioFile().rfind(Scenario, 0), 0u);
}

// The computational experiment: the waves stopped and resumed, a train changed in the sea menu,
// another hydromechanics model chosen, the hull exported; each leaves its trace in the protocol or
// a file.
TEST(Interactive, WavesMenusModelAndExportInTheComputationalSea) {
    const std::string scenario =
        std::string("Море: 800 720 м, 2\nВолна: 64 м, 0.9, -165\n") + Scenario;
    ProgramSession p(scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    // The stop is written to the protocol only once the sea has taken its first sub-step, which a
    // busy machine can hold back past the windows' appearance.
    pause(2000);
    // Backspace stops the waves and brings them back.
    p.keys(p.hullWindow, {"BackSpace"});
    pause(1500);
    p.keys(p.hullWindow, {"BackSpace"});
    pause(1500);
    // The sea menu: from the sea model's line down to α of the wind wave, 0.50 over 0.90.
    p.keys(p.seaWindow, {"F4"});
    pause(1200);
    p.keys(p.seaWindow, {"Down", "Down", "Down", "Down", "Down"});
    p.type(p.seaWindow, "0.50");
    p.keys(p.seaWindow, {"Return"});
    pause(1200);
    p.keys(p.seaWindow, {"Escape"});
    pause(1200);
    // The model menu: the next model.
    p.keys(p.seaWindow, {"F8"});
    pause(1200);
    p.keys(p.seaWindow, {"Down", "Return"});
    pause(1200);
    // The export menu: the first format.
    p.keys(p.hullWindow, {"F2"});
    pause(1200);
    p.keys(p.hullWindow, {"Return"});
    pause(1500);
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();

    std::string protocol = p.scenarioFile();
    EXPECT_EQ(protocol.rfind(scenario, 0), 0u);
    EXPECT_NE(protocol.find("исключение морского волнения [2]"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("возобновление: «"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("ζ=3.82 м"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("Гидромеханика[2]"), std::string::npos) << protocol;
    EXPECT_TRUE(std::filesystem::exists(p.folder / "Ship.obj"));
    // Its material library beside it, and one console line saying so.
    EXPECT_TRUE(std::filesystem::exists(p.folder / "Zarnia.mtl"));
    EXPECT_NE(p.console().find("<= модель корпуса записана: Ship.obj и Zarnia.mtl"),
              std::string::npos)
        << p.console();
}

// Numbers the menus refuse: 9e99 as the wind wave's length, "nan" as a damping factor. The
// fields keep their values, the console names the refusal, and the experiment goes on.
TEST(Interactive, MenusRefuseNumbersThatAreNotFiniteOrBeyondTheirLimits) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    // The sea menu: from the sea model's line down to λ of the wind wave, 9e99 over 64.
    p.keys(p.seaWindow, {"F4"});
    pause(1200);
    p.keys(p.seaWindow, {"Down", "Down", "Down", "Down"});
    p.type(p.seaWindow, "9e99");
    p.keys(p.seaWindow, {"Return"});
    pause(1200);
    p.keys(p.seaWindow, {"Escape"});
    pause(1200);
    // The hull menu: from the model's line down to the damping factor y, "nan" over 0.80.
    p.keys(p.hullWindow, {"F4"});
    pause(1200);
    p.keys(p.hullWindow, {"Down", "Down", "Down"});
    p.type(p.hullWindow, "nan");
    p.keys(p.hullWindow, {"Return"});
    pause(1200);
    p.keys(p.hullWindow, {"Escape"});
    pause(2000);  // the ship moves on
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
    std::string screen = p.console();
    EXPECT_NE(screen.find(">>> не число, значение прежнее: демпфирование y: «nan"),
              std::string::npos)
        << screen;
    // The sea written at the start and at the sea menu's end has the same wind wave (64 m scaled
    // to the hull, L/36 per metre); nothing became NaN.
    std::string protocol = p.scenarioFile();
    auto count = [&protocol](const std::string& text) {
        int n = 0;
        for (std::size_t at = protocol.find(text); at != std::string::npos;
             at = protocol.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_GE(count("Волна: λ="), 2) << protocol;
    EXPECT_EQ(count("Волна: λ=220 м"), count("Волна: λ=")) << protocol;
    EXPECT_EQ(protocol.find("nan"), std::string::npos) << protocol;
    // On the console "nan" is only the text typed, named in the refusal.
    std::size_t typed = screen.find("«nan") + std::string("«").size();
    EXPECT_EQ(screen.find("nan"), typed) << screen;
    EXPECT_EQ(screen.find("nan", typed + 1), std::string::npos) << screen;
}

// The sample hull under another name in its title line.
std::string renamedSample(const std::string& name) {
    std::string text(zarnia::sampleHullText());
    std::size_t open = text.find('<', text.find('\x1e')), close = text.find('>', open);
    return text.replace(open + 1, close - open - 1, name);
}

TEST(Interactive, AnotherHullFromTheDialogRestartsOnIt) {
    ProgramSession p(Scenario);
    // Sorted first in the dialog, which gives the first file the focus.
    writeFile(p.folder / "Aship.vsl", renamedSample("Aship of the tests"));
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    p.keys(p.hullWindow, {"F3"});
    pause(1000);
    p.keys(p.hullWindow, {"Return"});
    pause(2500);
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
    EXPECT_NE(p.console().find("Aship <=кратко"), std::string::npos) << p.console();
    EXPECT_EQ(p.scenarioFile().rfind(Scenario, 0), 0u);
}

TEST(Interactive, ABrokenHullFromTheDialogEndsThroughTheMessageBox) {
    ProgramSession p(Scenario);
    writeFile(p.folder / "Broken.vsl", "no title line, no frames\n");
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    p.keys(p.hullWindow, {"F3"});
    pause(1000);
    p.keys(p.hullWindow, {"Return"});
    p.answer(p.hullWindow, "Break");
    EXPECT_EQ(p.waitForExit(), 1) << p.errors();
    // The scenario lines stay, and the protocol's start written so far.
    std::string file = p.scenarioFile();
    EXPECT_EQ(file.rfind(Scenario, 0), 0u);
    EXPECT_GT(file.size(), std::string(Scenario).size());
}

}  // namespace
}  // namespace interactivetest
