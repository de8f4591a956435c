#pragma once
// What a test sees of a thrown error: its text.

#include <exception>
#include <string>

// The text of the std::exception that `action` throws, or "no error" when it returns.
template <class F>
std::string TextOf(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}
