#pragma once
// The error of the MCAM and text vector formats, known to callers as VectorDatabaseReader::Error.

#include <cstdint>
#include <exception>

class VectorDatabaseError : public std::exception {
public:
    enum Code : std::int32_t {
        kBadPreface = 0,          // text: a preface is not two names and a count
        kBadCoordinate = 1,       // text: a coordinate line is not two numbers
        kTooFewCoordinates = 2,   // text: the text ends before the announced coordinates
        kUnknownCoverageCode = 3, // MCAM: a feature code outside the table
        kBadUnicodeText = 4,      // text: a UTF-16 byte-order mark before bytes that are not UTF-16
    };

    explicit VectorDatabaseError(std::int32_t code) noexcept : fCode(code) {}
    // "VectorDatabaseReader: " and the code's sentence; "VectorDatabaseReader: unknown error"
    // for a code outside the table.
    const char* what() const noexcept override;
    std::int32_t Code() const noexcept { return fCode; }

private:
    std::int32_t fCode;
};
