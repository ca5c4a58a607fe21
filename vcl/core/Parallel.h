// Work on many items spread over a few threads, as a loop over their indices
// would do it one by one: the items are taken in their order, and a failure
// is the one the loop would have met first.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

namespace vcl {

// Threads worth starting for `count` items: one per core, at most `most`,
// and one more only for every `itemsPerThread` items (starting a thread
// costs more than a few items).
std::size_t ThreadsFor(std::size_t count, std::size_t most, std::size_t itemsPerThread);

// The shared state of one ParallelFor: the next index to take and the
// earliest failure.
class TParallelLoop {
public:
    explicit TParallelLoop(std::size_t count) : count_(count), failedAt_(count) {}
    TParallelLoop(const TParallelLoop&) = delete;
    TParallelLoop& operator=(const TParallelLoop&) = delete;

    // The next index not taken yet, in increasing order; false once all are
    // taken, or once an earlier index has failed.
    bool Take(std::size_t& index);
    // The index nobody has taken yet: where a thread that could not begin
    // fails.
    std::size_t Untaken() const { return next_.load(); }
    // Keeps the exception being handled as the failure of `index`, unless an
    // earlier index has failed.
    void Fail(std::size_t index);
    // Runs `body` on `threads` threads, this one among them (fewer when the
    // system gives no more), and waits for all of them; then raises the
    // failure kept, if any.
    void Run(std::size_t threads, const std::function<void()>& body);

private:
    const std::size_t count_;
    std::atomic<std::size_t> next_ = 0;
    std::atomic<std::size_t> failedAt_;
    std::mutex guard_;
    std::exception_ptr failure_;
};

// Calls start() once on each of `threads` threads, and the work it gives
// with each index below count, every index once, taken in increasing order:
// start() makes what one thread keeps from item to item. Once the work on an
// index raises, no later index is begun; when every thread has ended, the
// exception of the earliest index that raised is raised here. A start() that
// raises fails at the first index not yet taken.
template <class TStart> void ParallelFor(std::size_t count, std::size_t threads, TStart start) {
    TParallelLoop loop(count);
    loop.Run(threads, [&] {
        std::size_t index = 0;
        bool started = false;
        try {
            auto work = start();
            started = true;
            while (loop.Take(index))
                work(index);
        } catch (...) {
            loop.Fail(started ? index : loop.Untaken());
        }
    });
}

} // namespace vcl
