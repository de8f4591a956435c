#pragma once
// Coordinate systems as Well-Known Text (the OGC Coordinate Transformation Services grammar)
// writes them: plain data holding exactly what the text says, with no unit conversion, no
// validation and no lookup of authorities. Names are the bytes between the double quotes.
// Records are values; coordinate systems and math transforms live on the heap, each tree owning
// its children through shared pointers. Nothing changes a tree after the parser has built it.

#include "runtime/encoding/UTFString.h"
#include "runtime/exceptions/CodedError.h"

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

struct WKTAuthority {
    UTF8String name;  // e.g. "EPSG"
    UTF8String code;  // as quoted, e.g. "7001": leading zeros, signs and letters kept
};

// Null when the element has no AUTHORITY clause. Copies of a record share the authority.
using WKTAuthorityPtr = std::shared_ptr<WKTAuthority>;

struct WKTSpheroid {
    UTF8String name;
    double a = 0;     // semi-major axis
    double invF = 0;  // inverse flattening
    WKTAuthorityPtr authority;
};

struct WKTToWGS84 {
    // The seven numbers of a TOWGS84 clause in text order; NaN when the datum has none.
    std::array<double, 7> x{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
};

struct WKTDatum {
    UTF8String name;
    WKTSpheroid spheroid;
    WKTToWGS84 toWGS84;
    WKTAuthorityPtr authority;
};

struct WKTPrimeMeridian {
    UTF8String name;
    double longitude = 0;  // in the text's angular unit
    WKTAuthorityPtr authority;
};

struct WKTLinearUnit {
    UTF8String name;
    double conversionFactor = 0;  // metres per unit
    WKTAuthorityPtr authority;
};

struct WKTAngularUnit {
    UTF8String name;
    double conversionFactor = 0;  // radians per unit
    WKTAuthorityPtr authority;
};

// GDAL's EXTENSION clause, e.g. EXTENSION["PROJ4","+proj=merc ..."]: the two quoted texts.
struct WKTExtension {
    UTF8String name;
    UTF8String text;
};

struct WKTAxis {
    enum Direction : std::int32_t { NORTH = 0, SOUTH = 1, EAST = 2, WEST = 3, UP = 4, DOWN = 5, OTHER = 6 };
    UTF8String name;
    Direction direction = NORTH;
};

struct WKTTwinAxes {
    WKTAxis first, second;  // in text order
};

struct WKTProjection {
    UTF8String name;  // e.g. "Transverse_Mercator"
    WKTAuthorityPtr authority;
};

struct WKTParameter {
    UTF8String name;
    double value = 0;
};

struct WKTVertDatum {
    UTF8String name;
    double datumType = 0;  // as written, e.g. 2005
    WKTAuthorityPtr authority;
};

struct WKTLocalDatum {
    UTF8String name;
    double datumType = 0;
    WKTAuthorityPtr authority;
};

class WKTMathTransform;

class WKTCoordinateSystem {
public:
    enum CSKind : std::int32_t {
        eGeocentricCS = 0, eVertCS = 1, eCompdCS = 2, eFittedCS = 3, eLocalCS = 4, eGeographicCS = 5, eProjectedCS = 6,
    };
    virtual CSKind Kind() const = 0;
    virtual ~WKTCoordinateSystem() = default;

    UTF8String name;
    WKTAuthorityPtr authority;  // the coordinate system's own
};

class WKTGeocentricCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eGeocentricCS; }
    WKTDatum datum;
    WKTPrimeMeridian primeMeridian;
    WKTLinearUnit unit;
    std::array<WKTAxis, 3> axes;  // empty names when the text gives no axes
};

class WKTVertCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eVertCS; }
    WKTVertDatum datum;
    WKTLinearUnit unit;
    std::shared_ptr<WKTAxis> axis;  // null when the text gives none
};

class WKTCompdCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eCompdCS; }
    std::shared_ptr<WKTCoordinateSystem> head, tail;
};

class WKTFittedCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eFittedCS; }
    std::shared_ptr<WKTMathTransform> toBase;
    std::shared_ptr<WKTCoordinateSystem> base;
};

class WKTLocalCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eLocalCS; }
    WKTLocalDatum datum;
    WKTLinearUnit unit;
    std::vector<WKTAxis> axes;  // at least one after a successful parse
};

class WKTGeographicCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eGeographicCS; }
    WKTDatum datum;
    WKTPrimeMeridian primeMeridian;
    WKTAngularUnit unit;
    // ESRI's LINUNIT of a three-dimensional geographic system (the unit of its heights); null
    // when the text has none.
    std::shared_ptr<WKTLinearUnit> linearUnit;
    std::shared_ptr<WKTTwinAxes> axes;  // null when the text gives no AXIS clauses
    std::shared_ptr<WKTExtension> extension;  // null when the text has no EXTENSION clause
};

class WKTProjectedCS : public WKTCoordinateSystem {
public:
    CSKind Kind() const override { return eProjectedCS; }
    WKTGeographicCS geographicCS;
    WKTProjection projection;
    std::vector<WKTParameter> parameters;  // in text order, possibly empty
    WKTLinearUnit unit;
    std::shared_ptr<WKTTwinAxes> axes;
    std::shared_ptr<WKTExtension> extension;  // null when the text has no EXTENSION clause
};

class WKTMathTransform {
public:
    enum MTKind : std::int32_t { eParameterMT = 0, eConcatMT = 1, eInvMT = 2, ePassthroughMT = 3 };
    virtual ~WKTMathTransform() = default;
    virtual MTKind Kind() const = 0;
};

class WKTParameterMT : public WKTMathTransform {
public:
    MTKind Kind() const override { return eParameterMT; }
    UTF8String className;
    std::vector<WKTParameter> parameters;
};

class WKTConcatMT : public WKTMathTransform {
public:
    MTKind Kind() const override { return eConcatMT; }
    std::vector<std::shared_ptr<WKTMathTransform>> transforms;  // at least one after a successful parse
};

class WKTInvMT : public WKTMathTransform {
public:
    MTKind Kind() const override { return eInvMT; }
    std::shared_ptr<WKTMathTransform> transform;
};

class WKTPassthroughMT : public WKTMathTransform {
public:
    MTKind Kind() const override { return ePassthroughMT; }
    std::int32_t index = 0;
    std::shared_ptr<WKTMathTransform> transform;
};

// The error of the WKT parser; code 0 is the only one it raises.
class WKTError : public std::exception {
public:
    explicit WKTError(std::int32_t code = 0) noexcept : code(code) {}
    ~WKTError() override = default;
    const char* what() const noexcept override { return lum::TextOfCode<WKTError>(code); }
    std::int32_t code;

    static constexpr lum::CodeText kTexts[] = {{0, "WKTError: WKT name string is not quoted"}};
    static constexpr const char* kUnknownText = "WKTError: unknown error";
};
