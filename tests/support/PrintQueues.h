// The print queues of this build that the printing tests send their sheets
// to (scripts/print_queues.sh, set up by the folha_print_queues test): CUPS
// queues whose jobs come back as PDFs, each in a folder of its own.
#pragma once

#include <optional>
#include <string>

namespace testing_files {

struct TTestPrintQueue {
    std::string name;
    std::string output; // where its jobs land, ending in a separator
};

// This build's queue with that suffix ("" for the plain one), emptied of
// earlier jobs; none where CUPS could not run (the set-up made no folder).
std::optional<TTestPrintQueue> TestPrintQueue(const std::string& suffix);

// The job's PDF once the spooler has written it whole (its size unchanged
// for a second); none after a minute.
std::optional<std::string> PrintedJob(const TTestPrintQueue& queue);

} // namespace testing_files
