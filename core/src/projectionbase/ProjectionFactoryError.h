#pragma once
// The factories' error: a code and its fixed message (the table below; "ProjectionFactoryError:
// unknown error" for any other code). Codes 1 and 2 mean an inconsistent descriptor (raised while
// it is built); 3 to 7 are the refusals of ValidateParameters; 0 is raised by the builder of full
// projections. A projection that refuses one of its parameters (3 to 5) names it: the message
// ends in the parameter's label in parentheses, "... supplied. (Standard parallel)".

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>
#include <string>

class ProjectionFactoryError : public lum::CodedError<ProjectionFactoryError> {
public:
    enum : std::int32_t {
        kNoBaseProjection = 0,
        kNameCountMismatch,
        kInvariantCountMismatch,
        kWrongParameterCount,
        kWrongParameterType,
        kParameterOutOfRange,
        kDatumNotAllowed,
        kCenterNotAllowed,
    };
    static constexpr lum::CodeText kTexts[] = {
        {kNoBaseProjection, "ProjectionFactoryError: Unable to find base projection."},
        {kNameCountMismatch, "ProjectionFactoryError: A projection aspect declared a different number of menu names than full names."},
        {kInvariantCountMismatch, "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match."},
        {kWrongParameterCount, "ProjectionFactoryError: Wrong number of parameters supplied."},
        {kWrongParameterType, "ProjectionFactoryError: Incorrect parameter type supplied."},
        {kParameterOutOfRange, "ProjectionFactoryError: Parameter value is outside of legal range for projection."},
        {kDatumNotAllowed, "ProjectionFactoryError: This datum isn't allowed for projection."},
        {kCenterNotAllowed, "ProjectionFactoryError: This projection center is not allowed for this projection."},
    };
    static constexpr const char* kUnknownText = "ProjectionFactoryError: unknown error";

    using CodedError::CodedError;
    ProjectionFactoryError(std::int32_t code, const std::string& label);
    // The label of the parameter refused; empty when the error names none.
    const std::string& Label() const noexcept { return fLabel; }
    const char* what() const noexcept override { return fMessage.empty() ? CodedError::what() : fMessage.c_str(); }

private:
    std::string fLabel;
    std::string fMessage;  // the fixed text with the label, when there is one
};
