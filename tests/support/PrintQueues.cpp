/*
 * Finds a test print queue through the environment and waits for the PDF it produces.
 * TestPrintQueue must run before the job is sent, since it empties the folder that PrintedJob
 * later polls.
 */
#include "tests/support/PrintQueues.h"

#include "tests/support/Files.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testing_files {

std::optional<TTestPrintQueue> TestPrintQueue(const std::string& suffix) {
    const char* base = std::getenv("MESAVIA_PRINTER");
    const auto output = EnvironmentFolder("MESAVIA_PRINT_OUT");
    if (base == nullptr || *base == '\0' || !output)
        return std::nullopt;
    TTestPrintQueue queue{base + suffix, *output + base + suffix + "\\"};
    if (!IsFolder(queue.output))
        return std::nullopt;
    ClearFolder(queue.output);
    return queue;
}

std::optional<std::string> PrintedJob(const TTestPrintQueue& queue) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t before = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : Listing(queue.output)) {
            if (!name.ends_with(".pdf"))
                continue;
            const std::size_t size = ReadFileBytes(queue.output + name).size();
            // Two looks in a row must give the same size: with 0, 4000, 9000 and 9000 bytes, the
            // fourth look returns the file. Zero never counts as finished.
            if (size > 0 && size == before)
                return queue.output + name;
            before = size;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return std::nullopt;
}

} // namespace testing_files
