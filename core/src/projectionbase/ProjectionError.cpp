/*
 * Turns a projection error's code into its fixed message.
 */
#include "projectionbase/ProjectionError.h"

// Every branch returns a string literal, so nothing is allocated and the pointer outlives the
// exception. The wording repeats kTexts, so a change belongs in both.
const char* ProjectionError::what() const noexcept {
    switch (fCode) {
    case kBadParameterCount: return "ProjectionError: Bad parameter count.";
    case kMissingDependency: return "ProjectionError: Can't find dependent projection.";
    case kIncompatibleParameters: return "ProjectionError: Projection parameters are not compatible with each other.";
    case kCalculationFailed: return "ProjectionError: The projection calculation failed.";
    case kUndistortedLocationOffMap:
        return "ProjectionError: The location set to be undistorted is not on the map; please clear it or provide a "
               "location that is.";
    default: return "ProjectionError: Unknown error.";
    }
}
