#include "catalogue/registry/ProjectionManagerError.h"

#include "runtime/formatting/Formatting.h"

namespace {

const char* Template(int code) {
    switch (code) {
    case ProjectionManagerError::kDuplicateName: return "ProjectionManagerError: Two projections claim the same name (^1).";
    case ProjectionManagerError::kNoSuchName: return "ProjectionManagerError: No projection by that name (^1).";
    case ProjectionManagerError::kReentrance: return "ProjectionManagerError: Somehow we've got reentrance.";
    default: return "ProjectionManagerError: unknown error";
    }
}

}  // namespace

ProjectionManagerError::ProjectionManagerError(int code, const UTF8String& name)
    : fCode(code), fMessage(Formatting::Substitute(Template(code), UTF8String(name.s)).s) {}
