#include "console/work_team.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace zarnia {

namespace {

// The claim word of a run: its generation (bits 32–63) and its free chunks, from the lowest
// (bits 0–15) up to but not including the highest (bits 16–31). The caller takes the lowest free
// chunk by raising the lower bound, a helper the highest by lowering the upper one; a word of a
// finished run no longer matches, so a late helper takes nothing. The caller thus works up from
// chunk 0 and a helper down from the last chunk, each on its own part of the work run after
// run (what a chunk reads stays in that thread's cache, and two threads do not wait for the
// same lazily computed data), and they meet where the work is shared out.
constexpr int HighShift = 16, GenerationShift = 32;
constexpr std::uint64_t FieldMask = 0xFFFF;
constexpr int MostChunks = 0xFFFF;
constexpr int MostHelpers = 15;
// How long a helper stays awake (yielding) after a run before it sleeps, and how long the caller
// watches a chunk a helper holds before it sleeps.
constexpr std::chrono::microseconds AwakeAfterRun{20};
constexpr std::chrono::microseconds WatchHeldChunk{30};
// The caller judges the helpers over windows of 32 runs: after two stalls (it had to sleep for a
// helper's chunk) or with less than a quarter of the chunks run by helpers, it works alone for a
// while, then tries the team again. The while is short after a good window, 64 runs: a machine
// that held a helper back once (a virtual one, say) soon has it back. Each poor window in a row
// doubles it, up to 2048 runs (some tenths of a second of the batch run), so that a machine
// busy with other work costs few trials. The first runs after a helper has slept (the first of
// all, the first after working alone or after a pause between runs) are not judged: they wait for
// the helper to wake, which on a virtual machine can take longer than a run, and for the data of
// its chunks to come over from the caller's cache. Counting those as stalls kept the team working
// alone on an idle machine, trial after trial.
constexpr int WindowRuns = 32;
constexpr int StallsToWorkAlone = 2;
constexpr int FirstRunsAlone = 64, MostRunsAlone = 2048;
constexpr int UnjudgedRuns = 4;

// A hint to the processor that this is a wait loop (lets the other hyperthread run).
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

int lowestFree(std::uint64_t word) {
    return static_cast<int>(word & FieldMask);
}
int endOfFree(std::uint64_t word) {
    return static_cast<int>((word >> HighShift) & FieldMask);
}

std::atomic<int> teamLimit{0};

// Set while the thread runs chunks: a run asked for from inside a chunk runs on its own.
thread_local bool insideChunk = false;

class Team {
  public:
    explicit Team(int helpers) {
        for (int i = 0; i < helpers; ++i) {
            try {
                std::thread(&Team::help, this, i + 1).detach();
                ++helpers_;
            } catch (const std::system_error&) {
                break;  // no more threads: the team works with those it has
            }
        }
    }

    int size() const { return helpers_ + 1; }

    // False when another run is in progress (a second caller works alone), or while the caller
    // works alone because the helpers did not pay: on a machine with more work than processors a
    // helper gets a processor late or loses it while it holds a chunk, and waking it costs the
    // caller more than the chunks it takes. One thread alone is then faster.
    bool run(int count, const std::function<void(int)>& chunk) {
        if (busy_.test_and_set(std::memory_order_acquire)) return false;
        if (aloneRuns_ > 0) {
            if (--aloneRuns_ == 0) unjudgedRuns_ = UnjudgedRuns;
            busy_.clear(std::memory_order_release);
            return false;
        }
        // A helper asleep now has to be woken: this run and the next few are not judged.
        if (asleep_.load(std::memory_order_acquire) > 0) unjudgedRuns_ = UnjudgedRuns;
        const bool judged = unjudgedRuns_ == 0;
        if (!judged) --unjudgedRuns_;
        task_ = &chunk;
        count_.store(count, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        ++generation_;
        claim_.store(generation_ << GenerationShift |
                         static_cast<std::uint64_t>(count) << HighShift,
                     std::memory_order_release);
        wake_.fetch_add(1, std::memory_order_release);
        wake_.notify_all();
        const auto started = std::chrono::steady_clock::now();
        int own = work(false);
        // What is left is a chunk a helper holds. It normally ends within microseconds: watch it
        // for a short while (a sleeping caller's processor goes to other work at once, and it can
        // take long to get it back), then sleep until it ends.
        int done = done_.load(std::memory_order_acquire);
        const auto worked = std::chrono::steady_clock::now();
        auto until = worked + WatchHeldChunk;
        for (int n = 1; done < count && (n % 64 != 0 || std::chrono::steady_clock::now() < until);
             ++n) {
            pause();
            done = done_.load(std::memory_order_acquire);
        }
        while (done < count) {
            done_.wait(done, std::memory_order_acquire);
            done = done_.load(std::memory_order_acquire);
        }
        // A stall is a wait longer than the caller's own share of the run: a helper that had its
        // processor ends its chunk within about that (plus the time it took to wake), while one
        // the system holds back keeps the caller waiting for a scheduling period.
        const auto waited = std::chrono::steady_clock::now() - worked;
        bool stalled = waited > std::max<std::chrono::steady_clock::duration>(
                                    WatchHeldChunk, worked - started);
        if (judged) noteRun(stalled, count, own);
        busy_.clear(std::memory_order_release);
        return true;
    }

  private:
    // Counts a run: whether it stalled (the caller slept for a helper's chunk), and how many of
    // its chunks the helpers ran. Each window of runs ends with the verdict.
    void noteRun(bool stalled, int count, int ownChunks) {
        windowStalls_ += stalled;
        windowChunks_ += count;
        windowHelped_ += count - ownChunks;
        if (++windowRuns_ < WindowRuns) return;
        bool poor = windowStalls_ >= StallsToWorkAlone || windowHelped_ * 4 < windowChunks_;
        if (poor) {
            aloneRuns_ = nextRunsAlone_;
            nextRunsAlone_ = std::min(2 * nextRunsAlone_, MostRunsAlone);
        } else {
            nextRunsAlone_ = FirstRunsAlone;
        }
        windowRuns_ = windowStalls_ = windowChunks_ = windowHelped_ = 0;
    }

    // Takes free chunks of the present run until none is left, the lowest (the caller) or the
    // highest (a helper); returns how many it ran.
    int work(bool fromTop) {
        int ran = 0;
        std::uint64_t word = claim_.load(std::memory_order_acquire);
        while (lowestFree(word) < endOfFree(word)) {
            std::uint64_t taken = fromTop ? word - (std::uint64_t{1} << HighShift) : word + 1;
            if (!claim_.compare_exchange_weak(word, taken, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
                continue;
            // The run of this word cannot end before this chunk does: its task and count stay.
            int count = count_.load(std::memory_order_relaxed);
            insideChunk = true;
            (*task_)(fromTop ? endOfFree(taken) : lowestFree(word));
            insideChunk = false;
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count) done_.notify_all();
            ++ran;
            word = claim_.load(std::memory_order_acquire);
        }
        return ran;
    }

    // Helper number (1, 2, …): works on what a run leaves free, unless the team is limited to
    // fewer threads, then sleeps until the next run is published. Runs follow each other closely
    // (a pass per sub-step of a batch run): the helper stays awake, giving its processor away
    // rather than sleeping, until the run it took part in has ended and for a short while after,
    // so that a run following at once finds it awake. Waking a sleeping thread takes the system
    // some ten microseconds, on a virtual machine at times longer than a whole run; a helper that
    // slept through the rest of a run it came late for would be late again for every run after.
    void help(int number) {
        for (;;) {
            unsigned seen = wake_.load(std::memory_order_acquire);
            if (!closing_.load(std::memory_order_acquire)) {
                int limit = teamLimit.load(std::memory_order_relaxed);
                if (limit == 0 || number < limit) {
                    work(true);
                    const int count = count_.load(std::memory_order_relaxed);
                    while (wake_.load(std::memory_order_acquire) == seen &&
                           done_.load(std::memory_order_acquire) < count &&
                           !closing_.load(std::memory_order_acquire))
                        std::this_thread::yield();
                }
                auto until = std::chrono::steady_clock::now() + AwakeAfterRun;
                while (wake_.load(std::memory_order_acquire) == seen &&
                       std::chrono::steady_clock::now() < until &&
                       !closing_.load(std::memory_order_acquire))
                    std::this_thread::yield();
            }
            asleep_.fetch_add(1, std::memory_order_acq_rel);
            wake_.wait(seen, std::memory_order_acquire);
            asleep_.fetch_sub(1, std::memory_order_acq_rel);
        }
    }

  public:
    // At the end of the process: the helpers stop taking chunks and go to sleep, and the caller
    // waits a little for them to be asleep, so that nothing still runs while the process ends
    // (the leak checker of the sanitizer build stops every thread then, and a running one has
    // been seen to crash it). A run after this works on the calling thread alone.
    void close() {
        closing_.store(true, std::memory_order_release);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (asleep_.load(std::memory_order_acquire) < helpers_ &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }

  private:

    int helpers_ = 0;
    // Of the caller's runs (only the caller reads and writes these): the present window's runs,
    // stalls, chunks and chunks the helpers ran, how many runs are left to work alone, and how
    // many the next poor window will give.
    int windowRuns_ = 0, windowStalls_ = 0, windowChunks_ = 0, windowHelped_ = 0;
    int aloneRuns_ = 0, nextRunsAlone_ = FirstRunsAlone;
    int unjudgedRuns_ = UnjudgedRuns;  // runs still to come before the helpers are judged again
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    const std::function<void(int)>* task_ = nullptr;  // written before its run is published
    std::atomic<int> count_{0};                       // the same
    std::uint64_t generation_ = 0;                   // written by the running caller only
    std::atomic<std::uint64_t> claim_{0};
    std::atomic<int> done_{0};
    std::atomic<unsigned> wake_{0};
    std::atomic<bool> closing_{false};
    std::atomic<int> asleep_{0};
};

// The team lives as long as the process: its helpers sleep between runs, and at the end of the
// process they are stopped with it (they hold nothing that must be released).
Team* team() {
    static Team* const t = [] {
        int helpers = std::clamp(omp_get_max_threads() - 1, 0, MostHelpers);
        Team* made = helpers > 0 ? new Team(helpers) : nullptr;
        if (made) std::atexit([] { team()->close(); });
        return made;
    }();
    return t;
}

}  // namespace

void passiveWaitByDefault(char** argv) {
    if (std::getenv("OMP_WAIT_POLICY") || std::getenv("GOMP_SPINCOUNT")) return;
    if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
    // The runtime has read its settings already: the program starts again with the setting. When
    // it cannot, it runs as it is (its idle threads spin a while before they sleep).
    execv("/proc/self/exe", argv);
}

void runChunks(int count, const std::function<void(int)>& chunk) {
    int limit = teamLimit.load(std::memory_order_relaxed);
    Team* t = count > 1 && count <= MostChunks && !insideChunk && limit != 1 ? team() : nullptr;
    if (t && t->size() > 1 && t->run(count, chunk)) return;
    for (int k = 0; k < count; ++k) chunk(k);
}

int workTeamSize() {
    Team* t = team();
    int size = t ? t->size() : 1;
    int limit = teamLimit.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(size, limit) : size;
}

void limitWorkTeam(int threads) {
    teamLimit.store(std::max(threads, 0), std::memory_order_relaxed);
}

}  // namespace zarnia
