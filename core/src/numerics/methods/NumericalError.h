#pragma once
// The error of the polynomial fit and the other table-driven numerical methods.

#include <cstdint>
#include <exception>

class NumericalError : public std::exception {
public:
    enum Code : std::int32_t { kUnknownFormat = 0, kSizeMismatch = 1, kEmpty = 2, kIllFormed = 3 };

    explicit NumericalError(std::int32_t code) noexcept : fCode(code) {}
    std::int32_t Code() const noexcept { return fCode; }
    const char* what() const noexcept override {
        switch (fCode) {
            case kUnknownFormat: return "NumericalError: unknown format";
            case kSizeMismatch: return "NumericalError: array sizes don't match";
            case kEmpty: return "NumericalError: array must have elements";
            case kIllFormed: return "NumericalError: array is ill-formed";
            default: return "NumericalError: unknown error";
        }
    }

private:
    std::int32_t fCode;
};
