#pragma once
// The error of the datum module: one code, whose text the table below gives.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class DatumError : public lum::CodedError<DatumError> {
public:
    enum : std::int32_t {
        kUninitialized = 0,     // a getter on a record that is not set
        kUnknownDatum,          // a name or code the built-in table lacks
        kBadEllipsoid,          // axes that make no ellipsoid
        kUnknownTransformCode,
        kUnknownEllipsoidCode,
        kUnknownDatumCode,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kUninitialized, "DatumError: Uninitialized datum"},
        {kUnknownDatum, "DatumError: Unknown datum"},
        {kBadEllipsoid, "DatumError: Ellipsoid definition is bad"},
        {kUnknownTransformCode, "DatumError: Unknown EPSG transform code"},
        {kUnknownEllipsoidCode, "DatumError: Unknown EPSG ellipsoid code"},
        {kUnknownDatumCode, "DatumError: Unknown EPSG datum code"},
    };
    static constexpr const char* kUnknownText = "DatumError: unknown error";
};
