#pragma once
// What the shapefile reader and its .prj side-car share: the error through which both report
// every problem of a shapefile, and the mapping from a point's X and Y to latitude and longitude.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

namespace Shapefile {

class Error : public std::exception {
public:
    enum Code : std::int32_t {
        kBadSignature = 0,          // the file code of a header is not 9994
        kNegativeLength = 1,        // a header's file length has its top bit set
        kBadVersion = 2,            // a header's version is not 1000
        kUnknownShape = 3,          // a shape type outside the table
        kBadIndexLength = 4,        // the index is not a whole number of entries, or longer than its file
        kProjectionTooLarge = 5,    // the .prj file is above 99999 bytes
        kNotGeographic = 6,         // the .prj holds no geographic coordinate system
        kUnexpectedAxis = 7,        // an axis pair outside the table of the .prj step
        kUnitAuthorityNotEPSG = 8,
        kUnsupportedUnitCode = 9,
        kUnitFactorMismatch = 10,
        kUnsupportedShapeType = 11, // Null, Z, M or MultiPatch files
        kMixedShapeTypes = 12,      // a record of another kind than its file
        kIncoherentData = 13,       // a record number out of sequence, or counts the record cannot hold
        kPolygonNotClosed = 14,
        kMalformedProjection = 15,  // the .prj text is not WKT
        kNonStandardDegrees = 16,   // EPSG 9122 with another factor than a degree's
        kPointOutOfRange = 17,      // a point whose latitude is beyond a pole, or not a number
    };

    explicit Error(std::int32_t code) noexcept : code(code) {}
    const char* what() const noexcept override { return lum::TextOfCode<Error>(code); }

    std::int32_t code;

    static constexpr lum::CodeText kTexts[] = {
        {kBadSignature, "Shapefile::Error: Shapefile's header signature is not \"9994\""},
        {kNegativeLength, "Shapefile::Error: Shapefile's declared length is negative"},
        {kBadVersion, "Shapefile::Error: Shapefile's version is not \"1000\", so is unknown"},
        {kUnknownShape, "Shapefile::Error: Shapefile contains an unknown shape definition"},
        {kBadIndexLength, "Shapefile::Error: Index file's length is incoherent"},
        {kProjectionTooLarge, "Shapefile::Error: Projection (.prj) side-car file's length is unrealistically large"},
        {kNotGeographic, "Shapefile::Error: Only \"geographic projection\" is supported"},
        {kUnexpectedAxis, "Shapefile::Error: A declared WKT axis is unexpected (e.g., UP instead of NORTH)"},
        {kUnitAuthorityNotEPSG, "Shapefile::Error: Angular unit authority must be EPSG"},
        {kUnsupportedUnitCode, "Shapefile::Error: The given EPSG angular unit code is unsupported"},
        {kUnitFactorMismatch, "Shapefile::Error: The unit conversion factor does not seem to match the EPSG authority's declaration"},
        {kUnsupportedShapeType, "Shapefile::Error: Lumora only supports Point, Multipoint, Polyline, and Polygon Shapefiles"},
        {kMixedShapeTypes, "Shapefile::Error: The Shapefile mixes shape types; this is not allowed"},
        {kIncoherentData, "Shapefile::Error: The Shapefile's data appears to be incoherent"},
        {kPolygonNotClosed, "Shapefile::Error: A polygon in the shapefile is not closed"},
        {kMalformedProjection, "Shapefile::Error: The .prj file is malformed"},
        {kNonStandardDegrees, "Shapefile::Error: The .prj file uses a non-standard definition for degrees; Lumora cannot honor it."},
        {kPointOutOfRange, "Shapefile::Error: A point in the shapefile is not a valid latitude and longitude"},
    };
    static constexpr const char* kUnknownText = "Shapefile::Error: unknown error";
};

// How a point's X and Y become latitude and longitude: (lonSrc, latSrc) = swapAxes ? (Y, X) :
// (X, Y); each negated as flagged; longitude = (lonSrc + longitudeOffset) * unitFactor, latitude
// = latSrc * unitFactor, in radians. The default reads degrees with X the longitude.
struct CoordinateMapping {
    bool swapAxes = false;
    bool negateLatitude = false;
    bool negateLongitude = false;
    double longitudeOffset = 0;           // the prime meridian, in the file's angular unit
    double unitFactor = 0.017453292519943295;  // radians per unit
};

}  // namespace Shapefile
