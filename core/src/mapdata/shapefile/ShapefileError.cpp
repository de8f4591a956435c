/*
 * Turns the number held by a thrown Error into an English message through a single switch. The
 * header, index, record and projection checks throw with just a code, so no text is built at the
 * throw.
 */
#include "mapdata/shapefile/ShapefileError.h"

namespace Shapefile {

// Each branch returns a string literal, so nothing allocates under noexcept and the pointer
// outlives the exception object.
const char* Error::what() const noexcept {
    switch (code) {
        case kBadSignature: return "Shapefile::Error: Shapefile's header signature is not \"9994\"";
        case kNegativeLength: return "Shapefile::Error: Shapefile's declared length is negative";
        case kBadVersion: return "Shapefile::Error: Shapefile's version is not \"1000\", so is unknown";
        case kUnknownShape: return "Shapefile::Error: Shapefile contains an unknown shape definition";
        case kBadIndexLength: return "Shapefile::Error: Index file's length is incoherent";
        case kProjectionTooLarge:
            return "Shapefile::Error: Projection (.prj) side-car file's length is unrealistically large";
        case kNotGeographic: return "Shapefile::Error: Only \"geographic projection\" is supported";
        case kUnexpectedAxis: return "Shapefile::Error: A declared WKT axis is unexpected (e.g., UP instead of NORTH)";
        case kUnitAuthorityNotEPSG: return "Shapefile::Error: Angular unit authority must be EPSG";
        case kUnsupportedUnitCode: return "Shapefile::Error: The given EPSG angular unit code is unsupported";
        case kUnitFactorMismatch:
            return "Shapefile::Error: The unit conversion factor does not seem to match the EPSG authority's declaration";
        // A header type of 15 becomes kind 7, above kShapeMultiPoint (4), and ends here; type 2 is
        // in no table and gives kUnknownShape.
        case kUnsupportedShapeType:
            return "Shapefile::Error: Lumora only supports Point, Multipoint, Polyline, and Polygon Shapefiles";
        // Null records do not raise this: the sources return kNullShape before comparing kinds.
        case kMixedShapeTypes: return "Shapefile::Error: The Shapefile mixes shape types; this is not allowed";
        case kIncoherentData: return "Shapefile::Error: The Shapefile's data appears to be incoherent";
        // The ends are compared after packing, and an empty ring is not tested.
        case kPolygonNotClosed: return "Shapefile::Error: A polygon in the shapefile is not closed";
        case kMalformedProjection: return "Shapefile::Error: The .prj file is malformed";
        case kNonStandardDegrees:
            return "Shapefile::Error: The .prj file uses a non-standard definition for degrees; Lumora cannot honor it.";
        case kPointOutOfRange:
            return "Shapefile::Error: A point in the shapefile is not a valid latitude and longitude";
        // The constructor takes any int32, so an unlisted value such as 99 still yields text.
        default: return "Shapefile::Error: unknown error";
    }
}

}  // namespace Shapefile
