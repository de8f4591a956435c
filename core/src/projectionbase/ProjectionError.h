#pragma once
// The projection library's error: a code and its fixed text (the table below; "ProjectionError:
// Unknown error." for any other code).
// The families raise it from their creation and calculation code, the registry when a projection
// depends on one it cannot find, and a projection's shared state when sampling it failed.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class ProjectionError : public lum::CodedError<ProjectionError> {
public:
    enum : std::int32_t {
        kBadParameterCount = 0,
        kMissingDependency,
        kIncompatibleParameters,
        kCalculationFailed,
        kUndistortedLocationOffMap,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kBadParameterCount, "ProjectionError: Bad parameter count."},
        {kMissingDependency, "ProjectionError: Can't find dependent projection."},
        {kIncompatibleParameters, "ProjectionError: Projection parameters are not compatible with each other."},
        {kCalculationFailed, "ProjectionError: The projection calculation failed."},
        {kUndistortedLocationOffMap,
         "ProjectionError: The location set to be undistorted is not on the map; please clear it or provide a "
         "location that is."},
    };
    static constexpr const char* kUnknownText = "ProjectionError: Unknown error.";
};
