#include "projectionbase/ProjectionFactoryError.h"

namespace {

const char* FixedText(std::int32_t code) noexcept {
    switch (code) {
    case ProjectionFactoryError::kNoBaseProjection:
        return "ProjectionFactoryError: Unable to find base projection.";
    case ProjectionFactoryError::kNameCountMismatch:
        return "ProjectionFactoryError: A projection aspect declared a different number of menu names than full names.";
    case ProjectionFactoryError::kInvariantCountMismatch:
        return "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match.";
    case ProjectionFactoryError::kWrongParameterCount:
        return "ProjectionFactoryError: Wrong number of parameters supplied.";
    case ProjectionFactoryError::kWrongParameterType:
        return "ProjectionFactoryError: Incorrect parameter type supplied.";
    case ProjectionFactoryError::kParameterOutOfRange:
        return "ProjectionFactoryError: Parameter value is outside of legal range for projection.";
    case ProjectionFactoryError::kDatumNotAllowed:
        return "ProjectionFactoryError: This datum isn't allowed for projection.";
    case ProjectionFactoryError::kCenterNotAllowed:
        return "ProjectionFactoryError: This projection center is not allowed for this projection.";
    default: return "ProjectionFactoryError: unknown error";
    }
}

}  // namespace

ProjectionFactoryError::ProjectionFactoryError(std::int32_t code, const std::string& label)
    : fCode(code), fLabel(label), fMessage(std::string(FixedText(code)) + " (" + label + ")") {}

const char* ProjectionFactoryError::what() const noexcept {
    return fMessage.empty() ? FixedText(fCode) : fMessage.c_str();
}
