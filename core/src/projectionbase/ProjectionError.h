#pragma once
// The projection library's error: a code and its fixed text.
//   0  "ProjectionError: Bad parameter count."
//   1  "ProjectionError: Can't find dependent projection."
//   2  "ProjectionError: Projection parameters are not compatible with each other."
//   3  "ProjectionError: The projection calculation failed."
//   4  "ProjectionError: The location set to be undistorted is not on the map; please clear it or
//       provide a location that is."
//   any other code: "ProjectionError: Unknown error."
// The families raise it from their creation and calculation code, the registry when a projection
// depends on one it cannot find, and a projection's shared state when sampling it failed.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class ProjectionError : public lum::CodedError<ProjectionError> {
public:
    static constexpr std::int32_t kBadParameterCount = 0;
    static constexpr std::int32_t kMissingDependency = 1;
    static constexpr std::int32_t kIncompatibleParameters = 2;
    static constexpr std::int32_t kCalculationFailed = 3;
    static constexpr std::int32_t kUndistortedLocationOffMap = 4;
    using CodedError::CodedError;
    static constexpr const char* kTexts[] = {
        "ProjectionError: Bad parameter count.",
        "ProjectionError: Can't find dependent projection.",
        "ProjectionError: Projection parameters are not compatible with each other.",
        "ProjectionError: The projection calculation failed.",
        ("ProjectionError: The location set to be undistorted is not on the map; please clear it or provide a "
         "location that is."),
    };
    static constexpr const char* kUnknownText = "ProjectionError: Unknown error.";
};
