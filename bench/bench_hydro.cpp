// One hydrostatic pass over the sample hull in waves: the cut of every shell triangle by the sea
// surface, with one sea-level look-up per vertex, on one thread or on the work team (argument:
// the threads, 0 for the default team).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/work_team.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "hull/shell.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"
#include "sea/field.h"

using namespace zarnia;

namespace {

struct Setup {
    Hull hull;
    std::unique_ptr<Field> field;
    int triangles = 0;
};

// The sample hull floating in the default sea (model 1, Lagrangian), after its initial pass.
std::unique_ptr<Setup> sampleInWaves() {
    auto s = std::make_unique<Setup>();
    readHullText(s->hull, sampleHullText());
    for (PointList* h : {&s->hull.track, &s->hull.velocities, &s->hull.attitudes, &s->hull.rotations,
                         &s->hull.courseLog})
        h->append({});
    rotateZ(s->hull.axes, -s->hull.course);
    s->field = std::make_unique<Field>(800, 720, 0.5);
    setupSea(*s->field, DefaultTrainSettings);
    layGrid(*s->field);
    resetTrains(*s->field);
    firstPass(s->hull, *s->field);
    s->field->modelTime = 100;
    s->field->groupFactor = TheoreticalGroupFactor;
    for (const ShellStrip& strip : s->hull.shell)
        if (strip.count() > 2) s->triangles += 2 * (strip.count() - 2);
    return s;
}

// Threads of the pass: the argument, or the default team for 0.
void useThreads(benchmark::State& state) {
    int threads = static_cast<int>(state.range(0));
    limitWorkTeam(threads);
    state.counters["threads"] = workTeamSize();
}

// A pass per sub-step, the sea updated before it (the lazily filled blocks under the hull are
// computed inside the pass, as in the running experiment).
void BM_HydrostaticPass(benchmark::State& state) {
    useThreads(state);
    auto s = sampleInWaves();
    for (auto _ : state) {
        s->field->modelTime += s->field->subStep;
        theoreticalSea(*s->field, s->hull.position);
        updateHydrostatics(s->hull, *s->field);
        benchmark::DoNotOptimize(s->hull.volume);
    }
    state.counters["triangles"] = s->triangles;
    state.counters["ns/triangle"] = benchmark::Counter(
        s->triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// On a machine shared with other work a parallel pass waits for a thread the system holds back;
// the fastest of the repetitions shows the pass itself.
double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
// On one and on two threads, the fastest of five repetitions reported too.
void onOneAndTwoThreads(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ComputeStatistics("min", fastest);
}
BENCHMARK(BM_HydrostaticPass)->Apply(onOneAndTwoThreads);

// The same pass again on a sea already computed: the cut and the integration alone.
void BM_HydrostaticPassOnFilledSea(benchmark::State& state) {
    useThreads(state);
    auto s = sampleInWaves();
    s->field->modelTime += s->field->subStep;
    theoreticalSea(*s->field, s->hull.position);
    firstPass(s->hull, *s->field);
    for (auto _ : state) {
        updateHydrostatics(s->hull, *s->field);
        benchmark::DoNotOptimize(s->hull.volume);
    }
    state.counters["ns/triangle"] = benchmark::Counter(
        s->triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HydrostaticPassOnFilledSea)->Apply(onOneAndTwoThreads);

// The sea levels under the pass's vertices alone, on one thread, on a sea already computed: the
// part of a pass that the search in the displaced grid sets, whatever the rest of the pass costs.
// The sea moves on between the measured look-ups (a new sub-step and its pass, not timed), so that
// the search meets new cells every time as in the running experiment.
void BM_VertexLevels(benchmark::State& state) {
    limitWorkTeam(1);  // the untimed passes too
    auto s = sampleInWaves();
    const std::vector<Point>& at = s->hull.passWork.vertexSea;
    std::vector<double> level(at.size());
    for (auto _ : state) {
        state.PauseTiming();
        s->field->modelTime += s->field->subStep;
        theoreticalSea(*s->field, s->hull.position);
        updateHydrostatics(s->hull, *s->field);
        state.ResumeTiming();
        seaLevels(*s->field, static_cast<int>(at.size()), at.data(), level.data());
        benchmark::DoNotOptimize(level.data());
    }
    limitWorkTeam(0);
    state.counters["vertices"] = static_cast<double>(at.size());
    state.counters["ns/vertex"] = benchmark::Counter(
        static_cast<double>(at.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VertexLevels)->Unit(benchmark::kMicrosecond);

// A motion step after the pass.
void BM_MoveShip(benchmark::State& state) {
    auto s = sampleInWaves();
    for (auto _ : state) {
        moveShip(s->hull, *s->field, false, DefaultSampleLength);
        if (s->hull.track.count() > 10000)
            for (PointList* h : {&s->hull.track, &s->hull.velocities, &s->hull.attitudes,
                                 &s->hull.rotations, &s->hull.courseLog}) {
                Point last = (*h)[-1], before = (*h)[-2], third = (*h)[-3];
                h->clear();
                h->append(third), h->append(before), h->append(last);
            }
    }
}
BENCHMARK(BM_MoveShip);

}  // namespace

BENCHMARK_MAIN();
