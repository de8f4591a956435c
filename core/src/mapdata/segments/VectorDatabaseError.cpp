/*
 * Gives each error code its message, with a general text for a value outside the enumeration.
 */
#include "mapdata/segments/VectorDatabaseError.h"

// Returns string literals, so the pointer outlives the error object. The same texts stand in
// kTexts and must be changed together.
const char* VectorDatabaseError::what() const noexcept {
    switch (fCode) {
        case kBadPreface:
            return "VectorDatabaseReader: Polygon preface must contain two names separated by a tab, and then the count "
                   "of points";
        case kBadCoordinate: return "VectorDatabaseReader: Cannot parse geographic coordinate";
        case kTooFewCoordinates: return "VectorDatabaseReader: The number of coordinates does not match the count in the preface";
        case kUnknownCoverageCode: return "VectorDatabaseReader: A coverage code is not recognized";
        case kBadUnicodeText:
            return "VectorDatabaseReader: The text begins with a UTF-16 byte-order mark but is not valid UTF-16";
        default: return "VectorDatabaseReader: unknown error";
    }
}
