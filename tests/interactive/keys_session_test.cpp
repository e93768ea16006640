// Keys, menus and boxes of the program with its windows, end to end: the sea goes on while a
// menu is open or a key is held, a key reaches the window it was typed into and nothing else,
// the questions and the fatal messages are shown in the windows with the program's own glyphs,
// the windows' names are readable, and Ctrl+C cuts the protocol after this run's records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "program_session.h"

namespace interactivetest {
namespace {

// The protocol records every quantity at its extremes.
constexpr const char* Scenario = "Эксперимент: больш ход верт кил мид, 30\"\n";

// Model time of a sub-step (δt = 0.5 s, δt/(3√2)).
constexpr double SubStep = 0.5 / (3 * 1.4142135623730951);

// The step numbers of the protocol's stamps on lines holding the marker, in file order: a stamp
// is "time/step" at the start of the line.
std::vector<int> stampedSteps(const std::string& protocol, const std::string& marker) {
    std::vector<int> steps;
    for (std::size_t at = protocol.find(marker); at != std::string::npos;
         at = protocol.find(marker, at + 1)) {
        std::size_t line = protocol.rfind('\n', at);
        std::size_t slash = protocol.find('/', line == std::string::npos ? 0 : line);
        if (slash < at) steps.push_back(std::atoi(protocol.c_str() + slash + 1));
    }
    return steps;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The model time between the stop and the resumption of the waves (Backspace, each stamped in
// the protocol), against the wall time between the two keys: the sea must have gone on. Each
// pair brackets something that once held the sea still.
void expectTheSeaWentOn(const std::string& protocol, const std::vector<double>& wallSeconds) {
    std::vector<int> stops = stampedSteps(protocol, "исключение морского волнения");
    std::vector<int> resumptions = stampedSteps(protocol, "возобновление");
    ASSERT_EQ(stops.size(), wallSeconds.size()) << protocol;
    ASSERT_EQ(resumptions.size(), wallSeconds.size()) << protocol;
    for (std::size_t i = 0; i < wallSeconds.size(); ++i) {
        double model = (resumptions[i] - stops[i]) * SubStep;
        // The sea keeps to the wall clock; after a stall it catches up by a second a tick, so a
        // held sea shows as model time well short of the wall time.
        EXPECT_GT(model, 0.75 * wallSeconds[i] - 0.5) << "pair " << i << ": " << model
                                                      << " s of model time in " << wallSeconds[i]
                                                      << " s\n"
                                                      << protocol;
    }
}

TEST(InteractiveKeys, TheSeaGoesOnWhileAMenuIsOpen) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    pause(1500);  // the protocol's stamps begin with the second sub-step
    std::vector<double> walls;
    // The hull menu opened and closed three times, the waves stopped before and resumed after.
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        p.keys(p.hullWindow, {"BackSpace", "F4"});
        pause(3000);
        p.keys(p.hullWindow, {"Escape", "BackSpace"});
        walls.push_back(secondsSince(start));
        pause(500);
    }
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    ASSERT_EQ(p.waitForExit(), 0) << p.errors();
    expectTheSeaWentOn(p.scenarioFile(), walls);
}

TEST(InteractiveKeys, TheSeaGoesOnWhileAKeyIsHeldAndAfterABurst) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    pause(1500);
    std::vector<double> walls;
    // Tab held down three seconds in the sea window (the display repeats it), the next colouring
    // each time.
    auto start = std::chrono::steady_clock::now();
    p.keys(p.seaWindow, {"BackSpace"});
    shell("xdotool keydown Tab; sleep 3; xdotool keyup Tab");
    p.keys(p.seaWindow, {"BackSpace"});
    walls.push_back(secondsSince(start));
    pause(500);
    // A burst of 300 fast Tabs.
    start = std::chrono::steady_clock::now();
    p.keys(p.seaWindow, {"BackSpace"});
    std::vector<std::string> burst(300, "Tab");
    p.keys(p.seaWindow, burst, 2);
    pause(2000);
    p.keys(p.seaWindow, {"BackSpace"});
    walls.push_back(secondsSince(start));
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    ASSERT_EQ(p.waitForExit(), 0) << p.errors();
    expectTheSeaWentOn(p.scenarioFile(), walls);
}

TEST(InteractiveKeys, KeysTypedQuicklyIntoAMenuStayInTheMenu) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    // The sea menu: Enter sets the trains up again, Escape typed at once after it closes the menu
    // (it must not reach the window's end question).
    p.keys(p.seaWindow, {"F4"});
    pause(2500);  // the menu is open
    p.keys(p.seaWindow, {"Return", "Escape"}, 1);
    pause(1500);
    // The helm has the keys again: two knots ahead twice.
    p.keys(p.seaWindow, {"8", "8"});
    pause(2500);  // a model second for the report line, a refresh for the panel
    // Escape now asks for the end: Enter ends in order.
    p.keys(p.seaWindow, {"Escape"});
    p.answer(p.seaWindow, "Vorlen :: Sea");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
    EXPECT_NE(p.console().find("из 4.0 узлов"), std::string::npos) << p.console();
}

TEST(InteractiveKeys, TheEndIsAskedInTheWindowAndTheWindowsNamesAreReadable) {
    ProgramSession p(Scenario);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    // The windows' names as the window manager's older property holds them, in UTF-8.
    for (const auto& [window, caption] :
         {std::pair{p.hullWindow, "Аксонометрический"}, std::pair{p.seaWindow, "трохоидальные"}}) {
        std::string name = shell("LC_ALL=C.UTF-8 xprop -id " + window + " WM_NAME 2>&1");
        EXPECT_NE(name.find(caption), std::string::npos) << name;
    }
    p.keys(p.hullWindow, {"Escape"});
    EXPECT_FALSE(ProgramSession::systemBoxAppears("Zarnia :: Ship"));
    p.keys(p.hullWindow, {"Escape"});  // Cancel
    pause(800);
    EXPECT_TRUE(p.running());
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "Zarnia :: Ship");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
}

TEST(InteractiveKeys, AFatalErrorIsShownInTheWindowAndOnItsOwnLines) {
    ProgramSession p(Scenario);
    writeFile(p.folder / "Broken.vsl", "no title line, no frames\n");
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    p.keys(p.hullWindow, {"F3"});
    pause(1000);
    p.keys(p.hullWindow, {"Return"});  // the first file of the dialog: Broken.vsl
    EXPECT_FALSE(ProgramSession::systemBoxAppears("Break"));
    p.keys(p.hullWindow, {"Return"});
    EXPECT_EQ(p.waitForExit(), 1) << p.errors();
    // The console's copy of the message: whole lines of their own, below the panel's legend on
    // the final screen, over nothing of the panel.
    std::string screen = p.console();
    const std::string message = "Ошибка повторного чтения корпуса Broken.vsl";
    std::size_t legend = screen.rfind(" inMass  - исходные моменты инерции корпуса");
    ASSERT_NE(legend, std::string::npos) << screen;
    std::size_t at = screen.find(message, legend);
    ASSERT_NE(at, std::string::npos) << screen;
    EXPECT_EQ(screen[at - 1], '\n') << screen;
    EXPECT_EQ(screen.substr(at + message.size(), 1), "\n") << screen;
    for (std::size_t copy = screen.find(message); copy != std::string::npos;
         copy = screen.find(message, copy + 1))
        EXPECT_EQ(screen[copy - 1], '\n') << "a copy that continues another line:\n" << screen;
}

TEST(InteractiveKeys, CtrlCCutsAnOlderLongerProtocol) {
    // A long protocol of an earlier run after the scenario lines.
    std::string older(Scenario);
    older += "\n; the protocol of an earlier run\n";
    for (int i = 0; i < 3000; ++i) older += "an older protocol line that must go\n";
    ProgramSession p(older);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    pause(1500);
    p.keys(p.hullWindow, {"ctrl+c"});
    EXPECT_EQ(p.waitForExit(), 3) << p.errors();
    std::string file = p.scenarioFile();
    EXPECT_EQ(file.rfind(Scenario, 0), 0u);
    EXPECT_EQ(file.find("an older protocol line"), std::string::npos) << file.substr(0, 2000);
    EXPECT_LT(file.size(), 20000u);
}

// The terminal closed (SIGHUP) ends the program at once as Ctrl+C does: code 3, and nothing of an
// older protocol after this run's records (SIGHUP once ended it without cutting the file).
TEST(InteractiveKeys, SighupCutsAnOlderLongerProtocol) {
    std::string older(Scenario);
    older += "\n; the protocol of an earlier run\n";
    for (int i = 0; i < 3000; ++i) older += "an older protocol line that must go\n";
    ProgramSession p(older);
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    p.signal(SIGHUP);
    EXPECT_EQ(p.waitForExit(), 3) << p.errors();
    std::string file = p.scenarioFile();
    EXPECT_EQ(file.rfind(Scenario, 0), 0u);
    EXPECT_EQ(file.find("an older protocol line"), std::string::npos) << file.substr(0, 2000);
    EXPECT_EQ(file.back(), '\n');
}

// Another run holds the hull's scenario file: this one says so once, in the window and on the
// error stream, and the experiment goes on without a protocol.
TEST(InteractiveKeys, AScenarioInUseIsSaidInTheWindowAndTheRunGoesOn) {
    int held = -1;
    ProgramSession p(Scenario, [&held](const ScratchFolder& folder) {
        held = ::open((folder / "Ship.vil").c_str(), O_RDWR);
        ::flock(held, LOCK_EX);
    });
    ASSERT_TRUE(p.waitForWindows()) << p.errors();
    EXPECT_FALSE(ProgramSession::systemBoxAppears("Info"));
    // The box is in one of the windows; Enter in the other one does nothing of note.
    p.keys(p.seaWindow, {"Return"});
    p.keys(p.hullWindow, {"Return"});
    pause(500);
    p.keys(p.hullWindow, {"Escape"});
    p.answer(p.hullWindow, "");
    EXPECT_EQ(p.waitForExit(), 0) << p.errors();
    ::close(held);
    const std::string said = "Ship.vil: занят другим запуском на этом корпусе: без протокола";
    // The box's copy on the console comes once the box is closed.
    EXPECT_NE(p.console().find("~ " + said), std::string::npos) << p.console();
    EXPECT_NE(p.errors().find("zarnia: Ship.vil is in use by another run on this hull"),
              std::string::npos)
        << p.errors();
    EXPECT_EQ(p.scenarioFile(), Scenario);
}

}  // namespace
}  // namespace interactivetest
