// A sweep's pace: the built program sweeps 4 courses × 2 speeds of 120 s of model time on the
// sample hull, one and two runs at a time, alone and with a CPU-bound thread of this process
// beside it (a user's machine is rarely idle). The time measured is that of the runs, as the sweep
// reports it, without the diagrams; "runs_per_s" counts finished runs per wall-clock second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int Runs = 8;

// The wall time of the runs as the sweep's last progress line gives it, or a negative number.
double sweepSeconds(const fs::path& folder, int jobs) {
    const fs::path err = folder / "err";
    std::string command = "cd '" + folder.string() + "' && '" ZARNIA_BINARY
                          "' --sweep 0:270:90 0:8:8 --batch 120 --jobs " +
                          std::to_string(jobs) + " >/dev/null 2>'" + err.string() + "'";
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(err);
    std::string line;
    double seconds = -1;
    while (std::getline(in, line)) {
        int done = 0, all = 0;
        if (std::sscanf(line.c_str(), "zarnia: %d of %d runs in %lf s", &done, &all, &seconds) == 3 &&
            done == Runs)
            return seconds;
    }
    return -1;
}

void BM_Sweep(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    const fs::path folder =
        fs::temp_directory_path() / ("zarnia-bench-sweep-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::atomic<bool> stop{false};
    std::thread burner;
    if (busy)
        burner = std::thread([&stop] {
            volatile double x = 1;
            while (!stop.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
        });
    for (auto _ : state) {
        double seconds = sweepSeconds(folder, jobs);
        if (seconds < 0) {
            state.SkipWithError("the sweep failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    stop = true;
    if (burner.joinable()) burner.join();
    fs::remove_all(folder);
    state.counters["runs_per_s"] =
        benchmark::Counter(Runs * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Sweep)
    ->ArgNames({"jobs", "busy"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
