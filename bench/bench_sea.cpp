// The sea's time step: a full fill of the default sea grid (vector kernel against the plain
// formulas), a sub-step that reads only what a hull touches, and the computed trains.
//
// Before the benchmarks run, the program checks that the trochoid kernel really calls the vector
// maths library: libmvec is linked only as needed, so its vector sine is present in the process
// only when some loop calls it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "console/work_team.h"
#include "sea/field.h"
#include "sea/wave_experiment.h"

using namespace zarnia;

namespace {

// The default sea of the experiment in the given sea mode, laid and restarted at model time 0;
// the model then runs to 100 s so that all fronts have long crossed the area.
std::unique_ptr<Field> defaultSea(std::uint8_t seaMode) {
    auto field = std::make_unique<Field>(800, 720, 0.5);
    field->seaMode = seaMode;
    setupSea(*field, DefaultTrainSettings);
    layGrid(*field);
    resetTrains(*field);
    field->modelTime = 100;
    field->groupFactor = isComputational(seaMode) ? ComputedGroupFactor : TheoreticalGroupFactor;
    return field;
}

// Threads for one benchmark: the argument, or the default team for 0 (the OpenMP loops and the
// work team alike).
void useThreads(benchmark::State& state) {
    static const int team = omp_get_max_threads();
    workTeamSize();  // the work team forms with the default thread count
    int threads = static_cast<int>(state.range(0));
    omp_set_num_threads(threads > 0 ? threads : team);
    limitWorkTeam(threads);
    state.counters["threads"] = threads > 0 ? threads : team;
}

// The whole default grid (324 × 291 nodes, three trains, sea model 1) filled once per iteration
// by the vector kernel.
void BM_FullFill(benchmark::State& state) {
    useThreads(state);
    auto field = defaultSea(static_cast<std::uint8_t>(state.range(1)));
    Point ship{0, 0, 0};
    for (auto _ : state) {
        field->modelTime += field->subStep;
        ship.x += 0.7;
        theoreticalSea(*field, ship);
        benchmark::DoNotOptimize(field->grid.complete());
    }
    state.counters["ns/node"] = benchmark::Counter(
        static_cast<double>(field->rows) * field->columns,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// On a machine shared with other work a parallel fill waits for a thread the system holds back;
// the fastest of the repetitions shows the fill itself.
double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_FullFill)
    ->ArgNames({"threads", "mode"})
    ->Args({2, 5})
    ->Args({1, 5})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

// The same fill with the plain formulas (trainDisplacement per node and train), rows split among
// the threads: the reference the kernel is measured against.
void BM_FullFillScalar(benchmark::State& state) {
    useThreads(state);
    auto field = defaultSea(5);
    std::unique_ptr<Point[]> grid(
        new Point[static_cast<std::size_t>(field->rows) * field->columns]);
    int rows = field->rows, columns = field->columns;
    for (auto _ : state) {
        field->modelTime += field->subStep;
        WaveInstant at = field->instant({});
        const Field& f = *field;
#pragma omp parallel for schedule(static)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                Point s{f.cellSize * j - f.length / 2, f.cellSize * (i - (rows - 1) / 2.0), 0};
                grid[static_cast<std::size_t>(i) * columns + j] =
                    trainDisplacement(f.trains[0], at, s) +
                    (trainDisplacement(f.trains[1], at, s) - s) +
                    (trainDisplacement(f.trains[2], at, s) - s);
            }
        benchmark::DoNotOptimize(grid.get());
    }
}
BENCHMARK(BM_FullFillScalar)
    ->ArgName("threads")
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One sub-step as the hydrostatics sees it: the sea updated, then its level read at the vertices
// of a 100 m × 16 m hull (2 000 points on the outline and the bottom) under a turning course.
void BM_HullSubStep(benchmark::State& state) {
    useThreads(state);
    auto field = defaultSea(static_cast<std::uint8_t>(state.range(1)));
    Point ship{0, 0, 0};
    double course = 0.3;
    double sum = 0;
    for (auto _ : state) {
        field->modelTime += field->subStep;
        ship += Point{std::cos(course), std::sin(course), 0} * 1.2;
        course += 0.002;
        if (field->seaModel() == 1)
            theoreticalSea(*field, ship);
        else
            computedSea(*field, ship, Point{-1.2 * std::cos(course), -1.2 * std::sin(course), 0});
        double c = std::cos(course), s = std::sin(course);
        for (int k = 0; k < 2000; ++k) {
            double along = -50 + 100.0 * (k % 200) / 199, across = -8 + 16.0 * (k / 200) / 9;
            sum += seaLevel(*field, c * along - s * across, s * along + c * across);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["blocks"] = field->grid.currentBlocks();
    state.counters["of"] = field->grid.blockCount();
}
BENCHMARK(BM_HullSubStep)
    ->ArgNames({"threads", "mode"})
    ->Args({2, 5})
    ->Args({1, 5})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({2, 6})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// advanceTrain of the three default trains for one sub-step (one chunk per train on the work
// team, as computedSea runs them), Eulerian (mode 2) and Lagrangian (mode 6), the ship at rest.
void BM_AdvanceTrains(benchmark::State& state) {
    useThreads(state);
    auto field = defaultSea(static_cast<std::uint8_t>(state.range(1)));
    SchemeSettings settings{field->subStep, field->timeDivisor, field->lagrangian()};
    static constexpr int Order[3] = {WindWave, Surge, Swell};
    for (auto _ : state) {
        field->modelTime += field->subStep;
        WaveInstant at = field->instant({});
        runChunks(3, [&](int k) { advanceTrain(field->trains[Order[k]], settings, at, {}); });
    }
}
BENCHMARK(BM_AdvanceTrains)
    ->ArgNames({"threads", "mode"})
    ->Args({2, 2})
    ->Args({2, 6})
    ->Args({1, 2})
    ->Args({1, 6})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

// Names of the vector entry points the kernel may call, by instruction set.
const char* const VectorEntries[] = {"_ZGVeN8v_sin", "_ZGVdN4v_sin", "_ZGVbN2v_sin",
                                     "_ZGVeN8v_exp", "_ZGVdN4v_exp", "_ZGVbN2v_exp"};

}  // namespace

int main(int argc, char** argv) {
    int found = 0;
    for (const char* name : VectorEntries) {
        bool present = dlsym(RTLD_DEFAULT, name) != nullptr;
        found += present;
        std::printf("vector maths %-14s %s\n", name, present ? "linked" : "missing");
    }
    if (found == 0) {
        std::printf("the trochoid kernel does not call the vector maths library\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
