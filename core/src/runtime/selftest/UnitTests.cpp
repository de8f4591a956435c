/*
 * Keeps the list of registered tests and runs them, turning exceptions into posted error messages.
 * Check throws on a failed expectation, which ends that test at once; RunOne catches the
 * exception, so RunAll can carry on with the next test.
 */
#include "runtime/selftest/UnitTests.h"

#include "runtime/errors/Assertion.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace UnitTests {
namespace {

// Created on the first registration, whichever static initialiser comes first.
std::vector<Entry>& Tests() {
    static std::vector<Entry> tests;
    return tests;
}

}  // namespace

Register::Register(const char* name, TestFunction function) { Tests().push_back({name, function}); }

const std::vector<Entry>& List() { return Tests(); }

bool RunOne(const Entry& entry) {
    try {
        entry.function();
        return true;
    } catch (const std::exception& e) {
        ErrorMessages::Post(Formatting::Substitute("Test ^1 failed: ^2", entry.name, e.what()));
    } catch (...) {
        // Something other than a std::exception has no text to show, so only the test's name is
        // reported.
        ErrorMessages::Post(Formatting::Substitute("Test ^1 failed: Threw non-std::exception", entry.name));
    }
    return false;
}

void RunAll() {
    // A reference, so sorting reorders the registered list itself and List shows the new order
    // afterwards.
    auto& tests = Tests();
    std::sort(tests.begin(), tests.end(),
              [](const Entry& a, const Entry& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Entry& entry : tests) RunOne(entry);
}

void Check(bool condition, const char* expression, const char* file, int line) {
    if (condition) return;
    // The handler gets the position, which the exception's text does not contain.
    AssertionFailed(file, line, expression);
    Formatting::ThrowException((std::string("unexpected: ") + expression).c_str());
}

}  // namespace UnitTests
