/*
 * Hands loop indices to threads through one atomic counter, while a mutex settles which exception,
 * the lowest index's, the calling thread raises after joining.
 */
#include "vcl/core/Parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace vcl {

std::size_t ThreadsFor(std::size_t count, std::size_t most, std::size_t itemsPerThread) {
    return std::min<std::size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), most, 1 + count / itemsPerThread});
}

bool TParallelLoop::Take(std::size_t& index) {
    index = next_++;
    // failedAt_ starts at count, so this one comparison ends the loop both after the last item and
    // after a failure.
    return index < failedAt_.load();
}

void TParallelLoop::Fail(std::size_t index) {
    const std::lock_guard<std::mutex> locked(guard_);
    if (failure_ && index >= failedAt_.load())
        return;
    failedAt_ = index;
    failure_ = std::current_exception();
}

void TParallelLoop::Run(std::size_t threads, const std::function<void()>& body) {
    {
        std::vector<std::jthread> others;
        for (std::size_t n = 1; n < threads; ++n) {
            try {
                others.emplace_back(body);
            } catch (const std::system_error&) {
                break; // no more threads now: those started, and this one, do it all
            }
        }
        body();
    }
    // The inner scope has joined the others, so failure_ needs no lock here.
    if (failure_)
        std::rethrow_exception(failure_);
}

} // namespace vcl
