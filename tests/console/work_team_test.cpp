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

// The caller works up from the first chunk and a helper down from the last: with one helper the
// caller's chunks are the first ones and the helper's the last ones, each without a gap, so that
// each thread has the same end of the work run after run. The team may be working alone after
// the runs above (their helpers did not pay); the runs go on until the helper has taken part.
TEST(WorkTeam, CallerTakesTheFirstChunksAndAHelperTheLast) {
    limitWorkTeam(2);
    const std::thread::id caller = std::this_thread::get_id();
    int helped = 0;
    for (int run = 0; run < 1500 && helped < 3; ++run) {
        std::vector<char> byCaller(16);
        runChunks(16, [&](int k) {
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
            while (std::chrono::steady_clock::now() < until) {
            }
            byCaller[static_cast<std::size_t>(k)] = std::this_thread::get_id() == caller;
        });
        int first = 0;
        while (first < 16 && byCaller[static_cast<std::size_t>(first)]) ++first;
        // (The caller may have none, when the system held it back right after it published.)
        for (int k = first; k < 16; ++k)
            ASSERT_FALSE(byCaller[static_cast<std::size_t>(k)]) << run << " " << k;
        helped += first < 16;
    }
    limitWorkTeam(0);
    if (helped == 0) GTEST_SKIP() << "the helper never took a chunk (one processor, or a busy one)";
}
