// A taskbar button for tests: records, in order, every progress value that
// is set on it and the removal of the progress, each with whether the busy
// pointer was on then.
#pragma once

#include "vcl/window/BusyPointer.h"
#include "vcl/window/TaskbarProgress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TRecordingTaskbar {
public:
    // Opens a button's progress whose calls go into `calls`; its lifetime
    // is one run's.
    std::function<std::unique_ptr<vcl::TButtonProgress>()> Opener() {
        return [this] { return std::make_unique<TButton>(calls); };
    }

    // "2 of 5, busy", "no progress, busy": a value set, the progress removed.
    std::vector<std::string> calls;

private:
    class TButton final : public vcl::TButtonProgress {
    public:
        explicit TButton(std::vector<std::string>& calls) : calls_(calls) {}
        ~TButton() override { Record("no progress"); }

        void SetValue(std::uint64_t done, std::uint64_t total) noexcept override {
            Record(std::to_string(done) + " of " + std::to_string(total));
        }

    private:
        void Record(std::string call) noexcept {
            calls_.push_back(call + (vcl::BusyPointer() ? ", busy" : ", not busy"));
        }

        std::vector<std::string>& calls_;
    };
};
