#pragma once
// The factories' error: a code and its fixed message.
//   0  "ProjectionFactoryError: Unable to find base projection."
//   1  "ProjectionFactoryError: A projection aspect declared a different number of menu names
//       than full names."
//   2  "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match."
//   3  "ProjectionFactoryError: Wrong number of parameters supplied."
//   4  "ProjectionFactoryError: Incorrect parameter type supplied."
//   5  "ProjectionFactoryError: Parameter value is outside of legal range for projection."
//   6  "ProjectionFactoryError: This datum isn't allowed for projection."
//   7  "ProjectionFactoryError: This projection center is not allowed for this projection."
//   any other code: "ProjectionFactoryError: unknown error"
// Codes 1 and 2 mean an inconsistent descriptor (raised while it is built); 3 to 7 are the
// refusals of ValidateParameters; 0 is raised by the builder of full projections. A projection
// that refuses one of its parameters (3 to 5) names it: the message ends in the parameter's label
// in parentheses, "... supplied. (Standard parallel)".

#include <cstdint>
#include <exception>
#include <string>

class ProjectionFactoryError : public std::exception {
public:
    static constexpr std::int32_t kNoBaseProjection = 0;
    static constexpr std::int32_t kNameCountMismatch = 1;
    static constexpr std::int32_t kInvariantCountMismatch = 2;
    static constexpr std::int32_t kWrongParameterCount = 3;
    static constexpr std::int32_t kWrongParameterType = 4;
    static constexpr std::int32_t kParameterOutOfRange = 5;
    static constexpr std::int32_t kDatumNotAllowed = 6;
    static constexpr std::int32_t kCenterNotAllowed = 7;

    explicit ProjectionFactoryError(std::int32_t code) noexcept : fCode(code) {}
    ProjectionFactoryError(std::int32_t code, const std::string& label);
    std::int32_t Code() const noexcept { return fCode; }
    // The label of the parameter refused; empty when the error names none.
    const std::string& Label() const noexcept { return fLabel; }
    const char* what() const noexcept override;

private:
    std::int32_t fCode;
    std::string fLabel;
    std::string fMessage;  // the fixed text with the label, when there is one
};
