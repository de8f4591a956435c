#pragma once
// The error of the MCAM and text vector formats, known to callers as VectorDatabaseReader::Error.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class VectorDatabaseError : public lum::CodedError<VectorDatabaseError> {
public:
    enum Code : std::int32_t {
        kBadPreface = 0,          // text: a preface is not two names and a count
        kBadCoordinate = 1,       // text: a coordinate line is not two numbers
        kTooFewCoordinates = 2,   // text: the text ends before the announced coordinates
        kUnknownCoverageCode = 3, // MCAM: a feature code outside the table
        kBadUnicodeText = 4,      // text: a UTF-16 byte-order mark before bytes that are not UTF-16
    };
    using CodedError::Code;
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kBadPreface,
         "VectorDatabaseReader: Polygon preface must contain two names separated by a tab, and then the count of "
         "points"},
        {kBadCoordinate, "VectorDatabaseReader: Cannot parse geographic coordinate"},
        {kTooFewCoordinates, "VectorDatabaseReader: The number of coordinates does not match the count in the preface"},
        {kUnknownCoverageCode, "VectorDatabaseReader: A coverage code is not recognized"},
        {kBadUnicodeText, "VectorDatabaseReader: The text begins with a UTF-16 byte-order mark but is not valid UTF-16"},
    };
    static constexpr const char* kUnknownText = "VectorDatabaseReader: unknown error";
};
