/*
 * Turns the stored code into a fixed message; the texts are string literals, so the pointer stays
 * valid after the exception is gone, and a code outside the enum gets the general text.
 */
#include "earth/DatumError.h"

const char* DatumError::what() const noexcept {
    switch (fCode) {
        case kUninitialized: return "DatumError: Uninitialized datum";
        case kUnknownDatum: return "DatumError: Unknown datum";
        case kBadEllipsoid: return "DatumError: Ellipsoid definition is bad";
        case kUnknownTransformCode: return "DatumError: Unknown EPSG transform code";
        case kUnknownEllipsoidCode: return "DatumError: Unknown EPSG ellipsoid code";
        case kUnknownDatumCode: return "DatumError: Unknown EPSG datum code";
        default: return "DatumError: unknown error";
    }
}
