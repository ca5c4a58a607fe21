/*
 * Drives a program from its first start step to its exit code and turns an exception that escapes
 * on the way into one error box. RunProgram counts the units it enters, and FinalizeUnits walks
 * that same count back down on both ways out. On failure the exception is first copied into a
 * TFailure while its handler is active; the stop steps run next, and the text is built and shown
 * last.
 */
#include "vcl/core/Runtime.h"

#include "vcl/core/Dialogs.h"
#include "vcl/core/SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

#include <windows.h>

namespace vcl {

namespace {

// What the start-up error box says about one failure.
struct TFailure {
    std::string className;
    std::string message;
    const void* address = nullptr;
};

std::string DemangledName(const std::type_info* type) {
    if (type == nullptr)
        return "Exception";
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so free releases it.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// Describes the exception being handled. A failure that is not one of ours
// carries no address: the code that started the program stands in.
TFailure CurrentFailure(const void* catchAddress) {
    try {
        // Rethrowing needs an active exception: outside a handler this would terminate the
        // process.
        throw;
    } catch (const Exception& error) {
        return {error.ClassName(), error.Message(), error.ExceptAddress()};
    } catch (const std::exception& error) {
        // typeid on the reference gives the thrown type, such as std::runtime_error, not
        // std::exception.
        return {DemangledName(&typeid(error)), error.what(), catchAddress};
    } catch (...) {
        return {DemangledName(abi::__cxa_current_exception_type()), "Unknown exception",
                catchAddress};
    }
}

// With a load address of 0x00400000, 0x00401234 becomes 0x1234.
std::uint32_t ModuleRelative(const void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
}

std::string StartupErrorText(const TFailure& failure) {
    const char* fullStop = failure.message.empty() || failure.message.back() != '.' ? "." : "";
    return Format("Exception %s in module %s at %08X.\r\n%s%s\r\n", failure.className.c_str(),
                  ExtractFileName(ProgramFileName()).c_str(),
                  static_cast<unsigned>(ModuleRelative(failure.address)), failure.message.c_str(),
                  fullStop);
}

// Stop steps never raise; one that does ends the process rather than leave
// the program half shut down.
void FinalizeUnits(const std::vector<TUnitSteps>& units, std::size_t started) noexcept {
    while (started > 0) {
        const TUnitSteps& unit = units[--started];
        if (unit.finalization)
            unit.finalization();
    }
}

} // namespace

// Kept out of line so that __builtin_return_address(0) is an address in RunProgram's caller.
__attribute__((noinline)) int RunProgram(const std::vector<TUnitSteps>& units,
                                         const std::function<void()>& body) {
    std::size_t started = 0;
    try {
        for (const TUnitSteps& unit : units) {
            // Counted before the step runs, so a unit whose start raises is finalised too.
            ++started;
            if (unit.initialization)
                unit.initialization();
        }
        body();
    } catch (...) {
        const TFailure failure = CurrentFailure(__builtin_return_address(0));
        FinalizeUnits(units, started);
        ShowBox(StartupErrorBox(StartupErrorText(failure)));
        return 1;
    }
    FinalizeUnits(units, started);
    return 0;
}

} // namespace vcl
