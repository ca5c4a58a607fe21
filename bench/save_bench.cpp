// What a whole-file save costs against a plain one: an image's bytes written
// under a temporary name and moved over the image's name (vcl::WriteWholeFile)
// against one create and one write under the image's name, in a folder of
// 1,000 images. Replacing: each save replaces one of them, as a repeated batch
// answered No does. New: each save makes a name the folder does not hold yet,
// as a batch after clearing does (the file is deleted again outside the
// timing); under Wine every new name is looked up across the whole folder.
// Clearing: ApagarPasta, which examines every entry before it deletes it,
// against a bare delete of each listed file, on a folder of 1,000 images.
#include "bench/BenchSupport.h"

#include "app/Limpeza.h"
#include "app/Lote.h"
#include "vcl/core/Classes.h"
#include "vcl/core/FileSearch.h"
#include "vcl/core/WholeFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using bench::kAttendanceNumbers;

std::string ImageName(const std::string& folder, int attendanceNumber) {
    return ArquivoDoAtendimento(folder, bench::kDomain, bench::kUnit, attendanceNumber);
}

// A folder that already holds the 1,000 images of a batch.
class TFullFolder {
public:
    TFullFolder() : folder_("mesavia-save-bench"), bytes_(bench::BatchImageBytes().size(), 0xFF) {
        for (int n = 1; n <= kAttendanceNumbers; ++n)
            bench::CreateWriteClose(ImageName(folder_.Path(), n), bytes_);
    }

    std::string Image(std::int64_t iteration) const {
        return ImageName(folder_.Path(), bench::AttendanceNumberAt(iteration));
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    bench::TTempFolder folder_;
    std::vector<std::uint8_t> bytes_;
};

enum class TName { Replacing, New };

// One save of the folder's bytes under the name of an iteration.
using TSave = void (*)(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

void Save(benchmark::State& state, TSave save, TName name) {
    const TFullFolder folder;
    std::int64_t iteration = 0;
    bench::RunGuarded(state, [&] {
        for (auto _ : state) {
            const std::string fileName =
                name == TName::New ? folder.Image(iteration) + ".new.bmp" : folder.Image(iteration);
            save(fileName, folder.Bytes());
            ++iteration;
            if (name == TName::New) {
                state.PauseTiming();
                DeleteFileA(fileName.c_str());
                state.ResumeTiming();
            }
        }
    });
    state.SetBytesProcessed(iteration * static_cast<std::int64_t>(folder.Bytes().size()));
}

BENCHMARK_CAPTURE(Save, PlainReplacing, bench::CreateWriteClose, TName::Replacing)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Save, WholeReplacing, bench::WholeFileSave, TName::Replacing)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Save, PlainNew, bench::CreateWriteClose, TName::New)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Save, WholeNew, bench::WholeFileSave, TName::New)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Deletes each listed file of a folder and the folder, looking at nothing.
void BareClear(const std::string& folder) {
    for (const WIN32_FIND_DATAA& entry : vcl::TFileSearch(folder + "*.*"))
        DeleteFileA((folder + entry.cFileName).c_str());
    RemoveDirectoryA(folder.c_str());
}

void Clear(benchmark::State& state, void (*clear)(const std::string& folder)) {
    const bench::TTempFolder parent("mesavia-clear-bench");
    const std::string folder = parent.Path() + "QRCodes\\";
    const std::vector<std::uint8_t> bytes(bench::BatchImageBytes().size(), 0xFF);
    bench::RunGuarded(state, [&] {
        for (auto _ : state) {
            state.PauseTiming();
            CreateDirectoryA(folder.c_str(), nullptr);
            for (int n = 1; n <= kAttendanceNumbers; ++n)
                bench::WholeFileSave(ImageName(folder, n), bytes);
            state.ResumeTiming();
            clear(folder);
        }
    });
}

BENCHMARK_CAPTURE(Clear, Bare, BareClear)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
void ClearAsTheBatchDoes(const std::string& folder) {
    ApagarPasta(folder);
}

BENCHMARK_CAPTURE(Clear, ApagarPasta, ClearAsTheBatchDoes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
