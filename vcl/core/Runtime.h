// The program's start and stop: the units' start steps in a fixed order, the
// program body, then the stop steps in reverse. A start step (or the body's
// start-up) that raises ends the start with the start-up error box and exit
// code 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vcl {

struct TUnitSteps {
    std::string name;
    std::function<void()> initialization; // may be empty
    std::function<void()> finalization;   // may be empty; never raises
};

// Runs initialization of each unit in order, then body, then finalization of
// every started unit in reverse order, and gives 0.
//
// When a start step or the body raises, the units started so far are
// finalised in reverse order, the failing unit first: a unit counts as
// started once its start step has been entered, so its stop step must cope
// with a start step that stopped half-way. Then the start-up error box names
// the failure's class, the program's file, the failure's code address
// relative to the program's load address and its message, and 1 is given.
int RunProgram(const std::vector<TUnitSteps>& units, const std::function<void()>& body);

} // namespace vcl
