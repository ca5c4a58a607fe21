// Whole files for the tests: the names a writer is to meet first, and a disk
// filled up to a given room.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/WholeFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_files {

// Names for a whole-file writer that meet, at every temporary file and
// folder it makes, first the entries planted in advance at these full names,
// then the writer's own: how a guess at a temporary name would meet a run.
vcl::TTemporaryNames PlantedFirst(std::vector<std::string> planted);

// Fills the disk of the folder (its path ending in a separator) with one
// file, "filler.bin", until the disk takes no more than `room` bytes beside it.
void FillDiskLeaving(const std::string& folder, std::int64_t room);

} // namespace testing_files
