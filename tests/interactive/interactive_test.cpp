// The program with its windows, end to end: started on a copy of the sample hull with its own
// scenario, steered and ended with real key presses, read back from the console's final screen,
// the protocol and the exit code.
#include <gtest/gtest.h>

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
    ASSERT_TRUE(p.answerBox("Zarnia :: Ship"));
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
    ASSERT_TRUE(p.answerBox("Vorlen :: Sea", "Escape"));
    pause(800);
    EXPECT_TRUE(p.running());
    // Closing the sea window ends the loop: the hull window is closed too, the summary written.
    p.keys(p.seaWindow, {"Escape"});
    ASSERT_TRUE(p.answerBox("Vorlen :: Sea"));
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

}  // namespace
}  // namespace interactivetest
