/*
 * Defines the exception type of the numerical methods, whose numeric code picks a message from a
 * table.
 */
#pragma once
// The error of the polynomial fit and the other table-driven numerical methods.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class NumericalError : public lum::CodedError<NumericalError> {
public:
    enum Code : std::int32_t { kUnknownFormat = 0, kSizeMismatch = 1, kEmpty = 2, kIllFormed = 3 };
    using CodedError::Code;
    using CodedError::CodedError;
    // Rows are keyed by the enumerators, so a new code needs a row here to have its own message.
    static constexpr lum::CodeText kTexts[] = {
        {kUnknownFormat, "NumericalError: unknown format"},
        {kSizeMismatch, "NumericalError: array sizes don't match"},
        {kEmpty, "NumericalError: array must have elements"},
        {kIllFormed, "NumericalError: array is ill-formed"},
    };
    static constexpr const char* kUnknownText = "NumericalError: unknown error";
};
