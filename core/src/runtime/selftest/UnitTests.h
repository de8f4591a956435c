#pragma once
// The program's own self-tests. Modules register named test functions with static Register
// objects; RunAll runs them all in strcmp order of name and posts one error message per failure.
// A test fails only by throwing; UNIT_TEST_CHECK reports the failed expression through the
// assertion handler and throws "unexpected: <expression>".

#include <functional>
#include <vector>

namespace UnitTests {

using TestFunction = void (*)();

struct Entry {
    const char* name;  // static lifetime
    TestFunction function;
};

class Register {
public:
    Register(const char* name, TestFunction function);
};

// Sorts the list by name (strcmp order) and runs every test; a test that throws posts
// "Test <name> failed: <what>" (or "...: Threw non-std::exception") and the run goes on.
void RunAll();

// The registered tests, in their current order.
const std::vector<Entry>& List();

// Runs one test the way RunAll does; returns false (after posting the failure) when it threw.
bool RunOne(const Entry& entry);

// The check behind UNIT_TEST_CHECK: nothing when `condition` holds; otherwise AssertionFailed with
// the expression and position, then Formatting::ThrowException("unexpected: " + expression).
void Check(bool condition, const char* expression, const char* file, int line);

}  // namespace UnitTests

// States an expectation inside a self-test. A macro only to capture the expression's own text.
#define UNIT_TEST_CHECK(condition) ::UnitTests::Check(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
