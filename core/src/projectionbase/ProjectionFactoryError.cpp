#include "projectionbase/ProjectionFactoryError.h"

const char* ProjectionFactoryError::what() const noexcept {
    switch (fCode) {
    case kNoBaseProjection: return "ProjectionFactoryError: Unable to find base projection.";
    case kNameCountMismatch:
        return "ProjectionFactoryError: A projection aspect declared a different number of menu names than full names.";
    case kInvariantCountMismatch: return "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match.";
    case kWrongParameterCount: return "ProjectionFactoryError: Wrong number of parameters supplied.";
    case kWrongParameterType: return "ProjectionFactoryError: Incorrect parameter type supplied.";
    case kParameterOutOfRange: return "ProjectionFactoryError: Parameter value is outside of legal range for projection.";
    case kDatumNotAllowed: return "ProjectionFactoryError: This datum isn't allowed for projection.";
    case kCenterNotAllowed: return "ProjectionFactoryError: This projection center is not allowed for this projection.";
    default: return "ProjectionFactoryError: unknown error";
    }
}
