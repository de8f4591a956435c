/*
 * Builds the error's text at construction, substituting the name's text alone, without its header.
 */
#include "catalogue/registry/ProjectionManagerError.h"

#include "runtime/formatting/Formatting.h"

ProjectionManagerError::ProjectionManagerError(int code, const UTF8String& name)
    : CodedError(code), fMessage(Formatting::Substitute(lum::TextOfCode<ProjectionManagerError>(code), UTF8String(name.s)).s) {}
