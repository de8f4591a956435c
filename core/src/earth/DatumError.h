#pragma once
// The error of the datum module: one code, whose text the table below gives.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class DatumError : public lum::CodedError<DatumError> {
public:
    static constexpr std::int32_t kUninitialized = 0;           // a getter on a record that is not set
    static constexpr std::int32_t kUnknownDatum = 1;            // a name or code the built-in table lacks
    static constexpr std::int32_t kBadEllipsoid = 2;            // axes that make no ellipsoid
    static constexpr std::int32_t kUnknownTransformCode = 3;
    static constexpr std::int32_t kUnknownEllipsoidCode = 4;
    static constexpr std::int32_t kUnknownDatumCode = 5;
    using CodedError::CodedError;
    static constexpr const char* kTexts[] = {
        "DatumError: Uninitialized datum",
        "DatumError: Unknown datum",
        "DatumError: Ellipsoid definition is bad",
        "DatumError: Unknown EPSG transform code",
        "DatumError: Unknown EPSG ellipsoid code",
        "DatumError: Unknown EPSG datum code",
    };
    static constexpr const char* kUnknownText = "DatumError: unknown error";
};
