// Assertions on failures: the class of the exception raised and the message
// the user sees, in place of a try block per test.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The exception of class E that body raised, or nothing when it raised none.
// An exception of another class passes on, and fails the test as it is.
template <class E, class Body> std::optional<E> Raised(Body&& body) {
    try {
        body();
    } catch (const E& raised) {
        return raised;
    }
    return std::nullopt;
}

// Whether body raises an E whose message is exactly message:
// EXPECT_TRUE(RaisesWithMessage<vcl::EWriteError>([&] { ... }, "Stream write error")).
template <class E, class Body>
testing::AssertionResult RaisesWithMessage(Body&& body, const std::string& message) {
    const std::optional<E> raised = Raised<E>(body);
    if (!raised)
        return testing::AssertionFailure() << "raised nothing; expected \"" << message << "\"";
    if (raised->Message() != message)
        return testing::AssertionFailure()
               << "raised \"" << raised->Message() << "\"; expected \"" << message << "\"";
    return testing::AssertionSuccess();
}
