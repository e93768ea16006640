// Fuzz target, the deep one: scenario lines read into an experiment on the sample hull (a draught
// change reads the hull file again), the checks of the sea before anything is allocated, the sea
// set up, and the first sub-step of the run. scenario_reader_fast_fuzz.cpp stops after the checks.
#include <cstddef>
#include <cstdint>

#include "experiment/experiment.h"
#include "experiment/step.h"
#include "experiment/scenario.h"
#include "fuzz_support.h"
#include "hull/sample_hull.h"
#include "scenario_input.h"

using namespace zarnia;

namespace {

#ifdef ZARNIA_FUZZ_CAMPAIGN
// Grid nodes an input's sea may have to be set up and stepped. The program's bound is far higher,
// and a sea that large takes most of a second to allocate and lay: the campaign would spend its
// time there. The refusals beyond the bound are still reached; the tests run the full sizes.
constexpr double MostNodes = 200000;
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietProcess();
    fuzzsupport::writeHullFile(sampleHullText());
    fuzzsupport::fileHull();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Experiment ex;
    // A display step of 4 s makes the grids 64 times smaller than at the program's 0.5 s, with
    // the same code paths: many more inputs a second.
    ex.field.timeStep = 4;
    ex.field.subStep = ex.field.timeStep / ex.field.timeDivisor;
    ex.hull = fuzzsupport::fileHull();
    TrainSetting settings[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                DefaultTrainSettings[2]};
    try {
        fuzzsupport::readScenarioInput(ex, data, size, settings);
        if (!seaRefusal(ex.field, settings, ScenarioLines{}).empty()) return 0;
#ifdef ZARNIA_FUZZ_CAMPAIGN
        if (seaNodes(ex.field, settings) > MostNodes) return 0;
#endif
        if (!setupSea(ex.field, settings)) return 0;
        restartExperiment(ex, true);
        advance(ex, ex.field.modelTime + ex.field.subStep);
    } catch (const fuzzsupport::FatalAlert&) {
    } catch (const zarnia::FatalError&) {
        // Refused (a hull that cannot be read again at the new draught, one that does not float).
    }
    return 0;
}
