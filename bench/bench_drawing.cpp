// The windows' pictures: one full redraw of the sea window in each colouring and water picture,
// and of the hull window in each drawing mode, on the sample hull after 20 s of the default sea.
// The windows have their default sizes on the screen they open on (make bench gives them a
// 1920 × 1080 virtual display when there is none); the time includes finishing the rendering and
// putting the picture on the screen. The counter "process_cpu_ms" is the processor time of the whole
// process per redraw, the renderer's own threads included. Like the program, the benchmark runs
// with the OpenMP runtime's idle threads asleep unless OMP_WAIT_POLICY or GOMP_SPINCOUNT says
// otherwise.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/work_team.h"
#include "experiment/experiment.h"
#include "experiment/step.h"
#include "gui/hull_view.h"
#include "gui/sea_drawing.h"
#include "gui/sea_view.h"
#include "hull/hull_file.h"
#include "hull/sample_hull.h"
#include "window/place.h"

using namespace zarnia;

namespace {

// One experiment and its two windows for the whole program.
struct Scene {
    Scene() {
        readHullText(ex.hull, sampleHullText());
        setupSea(ex.field, DefaultTrainSettings);
        restartExperiment(ex, true);
        while (ex.field.modelTime < 20) advance(ex, ex.field.modelTime + 1);
        hull = std::make_unique<HullView>(ex);
        hull->aimAtHull();
        hull->placeOnScreen();
        sea = std::make_unique<SeaView>(ex);
    }
    Experiment ex;
    std::unique_ptr<HullView> hull;
    std::unique_ptr<SeaView> sea;
};

Scene& scene() {
    static Scene* s = [] {
        // The console's reports go to a scratch stream.
        openConsole(std::tmpfile(), false);
        return new Scene;
    }();
    return *s;
}

// Processor time of the whole process so far (every thread), s.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The process's processor time per iteration since start, ms.
void countProcessTime(benchmark::State& state, double start) {
    state.counters["process_cpu_ms"] =
        benchmark::Counter(1e3 * (processSeconds() - start), benchmark::Counter::kAvgIterations);
}

void redraw(View& view, benchmark::State& state) {
    // The renderer compiles its pipelines for a new state on first use: not part of a redraw.
    view.draw();
    const double start = processSeconds();
    for (auto _ : state) {
        view.draw();
        ContextScope scope(&view);
        glFinish();
    }
    countProcessTime(state, start);
    state.counters["width"] = view.width;
    state.counters["height"] = view.height;
}

void BM_SeaRedraw(benchmark::State& state) {
    Scene& s = scene();
    std::uint8_t keep = s.ex.field.seaMode;
    s.ex.field.seaMode =
        static_cast<std::uint8_t>((keep & 7) | state.range(0) << 3 | state.range(1) << 5);
    redraw(*s.sea, state);
    state.counters["rows"] = s.ex.field.rows;
    state.counters["columns"] = s.ex.field.columns;
    s.ex.field.seaMode = keep;
}
BENCHMARK(BM_SeaRedraw)
    ->ArgNames({"colouring", "water"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_HullRedraw(benchmark::State& state) {
    Scene& s = scene();
    std::uint8_t keep = s.ex.display.drawMode;
    s.ex.display.drawMode = static_cast<std::uint8_t>(state.range(0));
    redraw(*s.hull, state);
    s.ex.display.drawMode = keep;
}
BENCHMARK(BM_HullRedraw)
    ->ArgName("mode")
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sea window's own grids of the three trains, filled as a picture of the theoretical sea
// fills them (no drawing).
void BM_FillTrainGrids(benchmark::State& state) {
    Scene& s = scene();
    const Field& f = s.ex.field;
    WaveInstant now = f.instant(Point{s.ex.hull.position.x, s.ex.hull.position.y, 0});
    const double start = processSeconds();
    for (auto _ : state)
        for (int k = 0; k < 3; ++k)
            fillTrainGrid(f.trains[k], now, f.lagrangian(), s.sea->trainGrids[k]);
    countProcessTime(state, start);
}
BENCHMARK(BM_FillTrainGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference for the sea: the bare surface of the same size, the same 290 lit strips of 648
// vertices in one colour, drawn from vertex arrays with the view's 3-D state, nothing else. What
// the sea window's redraw costs beyond this is its own.
void BM_SeaSurfaceReference(benchmark::State& state) {
    Scene& s = scene();
    const Point* const* nodes = s.ex.field.grid.complete();
    const int rows = s.ex.field.rows, columns = s.ex.field.columns;
    std::vector<float> vertices, colours, normals;
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < columns; ++j)
            for (int r : {i + 1, i}) {
                const Point& p = nodes[r][j];
                vertices.insert(vertices.end(), {float(p.x), float(p.y), float(p.z)});
                colours.insert(colours.end(), {0.2f, 0.4f, 0.6f, 0.75f});
                normals.insert(normals.end(), {0, 0, 1});
            }
    const int perStrip = 2 * columns;
    auto draw = [&] {
        s.sea->setUpCamera(16.2, 700);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glColorPointer(4, GL_FLOAT, 0, colours.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        for (int k = 0; k + 1 < rows; ++k) glDrawArrays(GL_QUAD_STRIP, k * perStrip, perStrip);
        glPopClientAttrib();
        glFinish();
    };
    draw();
    const double start = processSeconds();
    for (auto _ : state) draw();
    countProcessTime(state, start);
}
BENCHMARK(BM_SeaSurfaceReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The pictures' loops wait for their threads as the program's do: asleep unless the user has
    // chosen a wait policy or a spin count.
    passiveWaitByDefault(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
