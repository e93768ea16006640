// Fuzz target, the fast one: scenario lines read into an experiment on a small hull (a draught
// change reads the hull file again) and the checks of the sea before anything is allocated, at the
// program's own display step; the sea is neither set up nor stepped. scenario_reader_fuzz.cpp
// does that on the sample hull, at a small fraction of this target's pace. Both read the same
// corpus.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "fuzz_support.h"
#include "scenario_input.h"

using namespace zarnia;

namespace {

// A barge of 50 × 10 × 3 m with a transom and a bow plate. Reading the 13 KB sample hull again at
// every draught change took nearly all the time spent on an input; the hull targets fuzz the
// hull's reading, and the deep target reads the lines on the sample hull.
constexpr std::string_view SmallHull =
    "\x1e <Barge>\n"
    "5 2\n"
    "50 10 3\n"
    "0\n"
    "3 0 0 0 5 6 5\n"
    "3 0 0 5 6 5 6 0\n"
    "3 12.5 0 5 6 5 6 0\n"
    "3 25 0 5 6 5 6 0\n"
    "3 37.5 0 5 6 5 6 0\n"
    "3 50 0 5 6 5 6 0\n"
    "3 0 0 0 5 6 5\n"
    "2 0 50 6 50\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietProcess();
    fuzzsupport::writeHullFile(SmallHull);
    fuzzsupport::fileHull();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Experiment ex;
    ex.hull = fuzzsupport::fileHull();
    TrainSetting settings[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                DefaultTrainSettings[2]};
    try {
        fuzzsupport::readScenarioInput(ex, data, size, settings);
        (void)seaRefusal(ex.field, settings, ScenarioLines{});
    } catch (const fuzzsupport::FatalAlert&) {
    } catch (const zarnia::FatalError&) {
        // Refused (a hull that cannot be read again at the new draught).
    }
    return 0;
}
