// Puts a value in place of a variable for a scope, then the previous one back.
#pragma once

#include <utility>

namespace vcl {

// Replaces the variable's value for as long as this object lives and puts the
// previous value back at its end: how a test stands in for one of the
// program's replaceable services (the shell call, the message boxes). Each
// service names its own override, a class derived from this one whose
// constructor passes the variable, which stays private to its unit.
template <class T> class TScopedOverride {
public:
    TScopedOverride(T& variable, T value)
        : variable_(variable), previous_(std::exchange(variable, std::move(value))) {}
    ~TScopedOverride() { variable_ = std::move(previous_); }
    TScopedOverride(const TScopedOverride&) = delete;
    TScopedOverride& operator=(const TScopedOverride&) = delete;

private:
    T& variable_;
    T previous_;
};

} // namespace vcl
