// Strip theory (hydromechanics model 5) in regular head waves, on the Wigley I hull of the Delft
// series at Fn 0.2: in waves three times the ship's length it rides the wave (heave per wave
// amplitude and pitch per wave slope near 1); in waves half its length the pressures along the
// hull cancel and it hardly moves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "experiment/experiment_fixture.h"
#include "experiment/rao_fit.h"
#include "hydro/strip_theory.h"

using namespace zarnia;

namespace {

struct Rao {
    double heave = 0;  // heave amplitude per wave amplitude
    double pitch = 0;  // pitch amplitude per wave slope kζa
    double wave = 0;   // the fitted wave amplitude at the ship per the train's
};

// One run in a regular train of λ = lambdaOverL·L and steepness 1/60 running against the ship,
// the others calm; the responses fitted at the encounter frequency over the last ten periods.
Rao regularHeadSea(double lambdaOverL) {
    ScratchFolder folder(true);
    QuietConsole console;
    experimenttest::FixedClock clock;
    std::filesystem::copy_file(std::filesystem::path(ZARNIA_SOURCE_DIR) / "data" / "Wigley.vsl",
                               "Wigley.vsl");
    const double L = 120, lambda = lambdaOverL * L, height = lambda / 60;
    writeFile("Wigley.vil", "Море: 800 720 м, 1, 1\n"
                            "Волна: " + std::to_string(lambda) + " м, " + std::to_string(height) +
                                " м, W, , регулярная\n"
                                "Зыбь: 100 м, 0, W\nВал: 160 м, 0, W\n"
                                "Корабль: Ost, 0.2, , 0°, 1 м, 5\n"
                                "Инерция: 0 0.25 0, 0\n");
    Experiment ex;
    startExperiment(ex, "Wigley.vsl");
    EXPECT_EQ(ex.hull.hydroModel, StripTheoryModel);

    const double k = 2 * Pi / lambda, U = 0.2 * std::sqrt(Gravity * L);
    const double encounter = std::sqrt(Gravity * k) + k * U;
    std::vector<double> t, heave, pitch, level;
    ex.afterStep = [&] {
        t.push_back(ex.field.modelTime);
        heave.push_back(ex.hull.position.z);
        pitch.push_back(ex.hull.attitudes[-1].y);
        level.push_back(ex.hull.courseLog[-1].z);
        return true;
    };
    experimenttest::runFor(ex, 60 + 12 * 2 * Pi / encounter);
    Rao r;
    std::optional<double> from = lastPeriodsStart(t, encounter);
    EXPECT_TRUE(from);
    if (!from) return r;
    HarmonicFit z = fitHarmonic(t, heave, encounter, *from);
    HarmonicFit theta = fitHarmonic(t, pitch, encounter, *from);
    HarmonicFit eta = fitHarmonic(t, level, encounter, *from);
    EXPECT_TRUE(z.ok() && theta.ok() && eta.ok());
    r.heave = z.amplitude / (height / 2);
    r.pitch = theta.amplitude / (k * height / 2);
    r.wave = eta.amplitude / (height / 2);
    return r;
}

}  // namespace

TEST(StripTheoryRao, LongWavesAreFollowedAndShortOnesHardlyFelt) {
    Rao longWaves = regularHeadSea(3.0);
    EXPECT_NEAR(longWaves.wave, 1, 0.02);  // the train is what it says
    EXPECT_NEAR(longWaves.heave, 1, 0.03);
    EXPECT_NEAR(longWaves.pitch, 1, 0.1);

    Rao shortWaves = regularHeadSea(0.5);
    EXPECT_NEAR(shortWaves.wave, 1, 0.02);
    EXPECT_LT(shortWaves.heave, 0.15);
    EXPECT_LT(shortWaves.pitch, 0.15);
}
