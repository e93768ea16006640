#include "experiment/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/run_program.h"

using namespace zarnia;


TEST(Startup, TitleBannerAndLegendAtTheirPlaces) {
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
    EXPECT_EQ(consoleLine(36), "");
    openConsole(stdout, false);
    std::fclose(sink);
}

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
    };
    for (const auto& c : cases) {
        CommandLine line = parseCommandLine(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(line.action, c.action) << c.args.back();
        if (c.action == CommandLine::Action::Error) EXPECT_FALSE(line.error.empty());
        else EXPECT_EQ(line.hullPath, c.hull) << c.args.back();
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
    EXPECT_EQ(bad.output.substr(0, bad.output.find('\n')), "zarnia: unknown option --frobnicate");
    EXPECT_NE(bad.output.find("usage: zarnia"), std::string::npos);
}

TEST(Program, OffATerminalPrintsTheFinalScreenOnce) {
    ProgramRun run = runZarnia("");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("\x1b"), std::string::npos);  // no terminal sequences in a log
    std::size_t title = run.output.find(ProgramTitle);
    ASSERT_NE(title, std::string::npos);
    EXPECT_EQ(run.output.find(ProgramTitle, title + 1), std::string::npos);
    EXPECT_NE(run.output.find(" inMass  - исходные моменты инерции корпуса"), std::string::npos);
}
