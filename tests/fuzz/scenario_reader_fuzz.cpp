// Fuzz target: scenario lines read into an experiment on the sample hull (a draught change reads
// the hull file again), the checks of the sea before anything is allocated, the sea set up, and
// the first sub-step of the run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "experiment/experiment.h"
#include "experiment/scenario.h"
#include "fuzz_support.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"

using namespace zarnia;

namespace {

// At most this many lines of an input are read: enough for every keyword several times over.
constexpr int MostLines = 64;

#ifdef ZARNIA_FUZZ_CAMPAIGN
// Grid nodes an input's sea may have to be set up and stepped. The program's bound is far higher,
// and a sea that large takes most of a second to allocate and lay: the campaign would spend its
// time there. The refusals beyond the bound are still reached; the tests run the full sizes.
constexpr double MostNodes = 200000;
#endif

std::string& samplePath() {
    static std::string path;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::quietProcess();
    auto folder = std::filesystem::temp_directory_path() /
                  ("zarnia-fuzz-scenario-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    samplePath() = (folder / "sample.vsl").string();
    if (std::FILE* file = std::fopen(samplePath().c_str(), "wb")) {
        std::string_view text = sampleHullText();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Hull sample = [] {
        Hull h;
        readHull(h, samplePath(), 0);
        return h;
    }();
    Experiment ex;
    // A display step of 4 s makes the grids 64 times smaller than at the program's 0.5 s, with
    // the same code paths: many more inputs a second.
    ex.field.timeStep = 4;
    ex.field.subStep = ex.field.timeStep / ex.field.timeDivisor;
    ex.hull = sample;
    TrainSetting settings[3] = {DefaultTrainSettings[0], DefaultTrainSettings[1],
                                DefaultTrainSettings[2]};
    try {
        // Lines as the scenario file gives them: up to a line feed, trailing blanks cut, up to
        // the first empty line.
        std::string text(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        for (int n = 0; n < MostLines && start < text.size(); ++n) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            start = end + 1;
            while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
            if (line.empty()) break;
            scenarioLine(ex, line.data(), settings);
        }
        if (!seaRefusal(ex.field, settings, ScenarioLines{}).empty()) return 0;
#ifdef ZARNIA_FUZZ_CAMPAIGN
        if (seaNodes(ex.field, settings) > MostNodes) return 0;
#endif
        if (!setupSea(ex.field, settings)) return 0;
        restartExperiment(ex, true);
        seaStep(ex.field, ex.field.modelTime + ex.field.subStep);
    } catch (const fuzzsupport::FatalAlert&) {
        // Refused by an alert (a hull that cannot be read again at the new draught, one that
        // does not float).
    }
    return 0;
}
