#include "console/work_team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace zarnia;

// Every chunk runs exactly once, whoever runs it, with the threads allowed or with one thread;
// a run asked for from inside a chunk, or by a second caller during a run, runs all its chunks
// too (on the asking thread).
TEST(WorkTeam, EveryChunkRunsOnceFromAnyCaller) {
    for (int limit : {0, 1}) {
        limitWorkTeam(limit);
        for (int count : {0, 1, 2, 8, 100}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
            runChunks(count, [&](int k) {
                // Some work, so that a helper has the time to take chunks.
                auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
                while (std::chrono::steady_clock::now() < until) {
                }
                ++runs[static_cast<std::size_t>(k)];
            });
            for (int k = 0; k < count; ++k)
                EXPECT_EQ(runs[static_cast<std::size_t>(k)].load(), 1) << count << " " << k;
        }
        std::atomic<int> inner{0};
        runChunks(4, [&](int) { runChunks(3, [&](int) { ++inner; }); });
        EXPECT_EQ(inner.load(), 12);
    }
    limitWorkTeam(0);

    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 3; ++c)
        callers.emplace_back([&] {
            for (int r = 0; r < 200; ++r) runChunks(5, [&](int) { ++total; });
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(total.load(), 3 * 200 * 5);
    EXPECT_GE(workTeamSize(), 1);
}
