/*
 * Builds the labelled message at construction, so what() only hands out a pointer.
 */
#include "projectionbase/ProjectionFactoryError.h"

ProjectionFactoryError::ProjectionFactoryError(std::int32_t code, const std::string& label)
    : CodedError(code), fLabel(label), fMessage(std::string(lum::TextOfCode<ProjectionFactoryError>(code)) + " (" + label + ")") {}
