// Runs a fuzz target once over every file of the given folders (or the given files), without
// mutation: the regression run of the corpus that the test suite makes with any compiler, and the
// replay of a campaign's findings in a release build (each input's time, the slowest input and the
// peak memory tell a slow input from a fault).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p = argv[i];
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.push_back(p);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    double slowest = 0;
    std::string slowestName;
    for (const auto& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name before the run, so that a crash shows which input it was; the time after it.
        std::fprintf(stderr, "replay: %s (%zu bytes)", path.filename().c_str(), bytes.size());
        std::fflush(stderr);
        auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, " %.3f s\n", seconds);
        if (seconds >= slowest) {
            slowest = seconds;
            slowestName = path.filename().string();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr,
                 "replay: %zu inputs, no failure; slowest %s %.3f s; peak memory %ld MB\n",
                 inputs.size(), slowestName.c_str(), slowest, usage.ru_maxrss / 1024);
    return 0;
}
