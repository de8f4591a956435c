#pragma once
// The error of the datum module: one code, whose text the table below gives.

#include <cstdint>
#include <exception>

class DatumError : public std::exception {
public:
    static constexpr std::int32_t kUninitialized = 0;           // a getter on a record that is not set
    static constexpr std::int32_t kUnknownDatum = 1;            // a name or code the built-in table lacks
    static constexpr std::int32_t kBadEllipsoid = 2;            // axes that make no ellipsoid
    static constexpr std::int32_t kUnknownTransformCode = 3;
    static constexpr std::int32_t kUnknownEllipsoidCode = 4;
    static constexpr std::int32_t kUnknownDatumCode = 5;

    explicit DatumError(std::int32_t code) noexcept : fCode(code) {}
    std::int32_t GetCode() const noexcept { return fCode; }
    // "DatumError: Uninitialized datum", "DatumError: Unknown datum", "DatumError: Ellipsoid
    // definition is bad", "DatumError: Unknown EPSG transform code", "DatumError: Unknown EPSG
    // ellipsoid code", "DatumError: Unknown EPSG datum code"; any other code "DatumError: unknown
    // error".
    const char* what() const noexcept override;

private:
    std::int32_t fCode;
};
