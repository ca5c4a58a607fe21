/*
 * Exercises the loop on real threads, with counters that are atomic or under a mutex because the
 * work runs concurrently. Totals are read after ParallelFor has returned or raised, when its
 * threads are joined. Where scheduling decides a number, only a bound is checked.
 */
#include "vcl/core/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kThreads = 4;

// Every index once, whatever the threads.
TEST(ParallelFor, DoesEveryIndexOnceEachThreadKeepingWhatItsStartMade) {
    for (const std::size_t threads : {std::size_t{1}, kThreads}) {
        std::vector<std::atomic<int>> done(1000);
        std::atomic<int> starts = 0;
        std::atomic<int> kept = 0; // indices done, as each thread's own count tells them
        vcl::ParallelFor(done.size(), threads, [&] {
            ++starts;
            struct TOwnCount {
                std::atomic<int>& total;
                int count = 0;
                ~TOwnCount() { total += count; }
            };
            // Copies of the work share one count through the shared_ptr, so it is added to kept
            // once, when the thread's last copy goes, which is before ParallelFor returns.
            return [&done, own = std::make_shared<TOwnCount>(kept)](std::size_t i) {
                ++done[i];
                ++own->count;
            };
        });
        EXPECT_TRUE(std::all_of(done.begin(), done.end(), [](const auto& n) { return n == 1; }))
            << threads;
        EXPECT_EQ(kept.load(), 1000);
        // Fewer starts are allowed, since Run carries on when the system refuses a thread.
        EXPECT_LE(starts.load(), static_cast<int>(threads));
    }
    // With no items start() still runs, but the first Take gives false and the work is not called.
    vcl::ParallelFor(0, kThreads, [] { return [](std::size_t) { FAIL(); }; });
}

// A later index that fails first in time does not hide an earlier one that
// fails after it; nothing after a failure is begun, and nothing runs once the
// call has raised.
TEST(ParallelFor, RaisesTheEarliestIndexsFailureOnceEveryThreadHasEnded) {
    std::mutex guard;
    std::vector<std::size_t> begun;
    std::atomic<bool> slowEnded = false;
    try {
        vcl::ParallelFor(1000, kThreads, [&] {
            return [&](std::size_t i) {
                {
                    const std::lock_guard<std::mutex> locked(guard);
                    begun.push_back(i);
                }
                // The sleep normally lets 7 or a later index fail first; Fail(5) then lowers
                // failedAt_ and replaces the exception kept.
                if (i == 5) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    slowEnded = true;
                    throw std::runtime_error("5");
                }
                if (i >= 7)
                    throw std::runtime_error(std::to_string(i));
            };
        });
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "5");
        EXPECT_TRUE(slowEnded);
    }
    const std::lock_guard<std::mutex> locked(guard);
    // A failure at 8, say, sets failedAt_ to 8, which still lets 7 begin.
    for (std::size_t i = 0; i <= 7; ++i)
        EXPECT_EQ(std::count(begun.begin(), begun.end(), i), 1) << i;
    // Only what other threads had taken before 7 failed.
    EXPECT_LE(begun.size(), 8 + kThreads);
}

TEST(ParallelFor, AStartThatFailsFailsTheLoop) {
    // The start raises before any Take, so the failure is kept at Untaken(), here 0. Without the
    // written return type this lambda would return void, which ParallelFor could not store.
    EXPECT_THROW(vcl::ParallelFor(100, 1,
                                  [&]() -> std::function<void(std::size_t)> {
                                      throw std::runtime_error("no start");
                                  }),
                 std::runtime_error);
    std::atomic<int> starts = 0;
    std::atomic<int> done = 0;
    EXPECT_THROW(vcl::ParallelFor(100, kThreads,
                                  [&] {
                                      // The atomic increment gives 2 to one thread only, whichever
                                      // comes second.
                                      if (++starts == 2)
                                          throw std::runtime_error("no start");
                                      return [&](std::size_t) { ++done; };
                                  }),
                 std::runtime_error);
}

TEST(ThreadsFor, OneMoreThreadForEveryItemsPerThreadUpToTheMostAndTheCores) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(vcl::ThreadsFor(0, 4, 64), 1u);
    EXPECT_EQ(vcl::ThreadsFor(63, 4, 64), 1u);
    EXPECT_EQ(vcl::ThreadsFor(64, 4, 64), std::min<std::size_t>(cores, 2));
    // 1 + 10000 / 64 is 157, so the limit of 4 or the cores decide.
    EXPECT_EQ(vcl::ThreadsFor(10000, 4, 64), std::min<std::size_t>(cores, 4));
    EXPECT_EQ(vcl::ThreadsFor(10000, 1, 64), 1u);
}

} // namespace
