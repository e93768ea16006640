// Frame conversions: the innermost operations of the hydrostatics and the drawing.
#include <benchmark/benchmark.h>

#include "geometry/vector.h"

using namespace zarnia;

static void BM_ToGlobalToLocal(benchmark::State& state) {
    Base b;
    assign(b, Matrix{{0.9, 0.1, 0.0}, {-0.1, 0.95, 0.2}, {0.0, -0.2, 1.0}});
    b.origin() = {12, -3, 1};
    Point p{1, 2, 3};
    for (auto _ : state) {
        // Each result is the next input, so the conversions form a dependency chain that cannot be
        // moved out of the loop.
        p = toLocal(b, toGlobal(b, p));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ToGlobalToLocal);

static void BM_RotateTensor(benchmark::State& state) {
    Tensor t;
    for (auto _ : state) {
        // The axis has unit length, 0.36 + 0.64 = 1; the tensor is not reset between iterations.
        rotateAxis(t, 1e-3, {0.6, 0.0, 0.8});
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_RotateTensor);

BENCHMARK_MAIN();
