#pragma once
// The registry's error: a code and the message made from its sentence when the error is made,
// with ^1 the name's text; "ProjectionManagerError: unknown error" for a code the table lacks.
// kReentrance is defined but never raised.

#include "runtime/encoding/UTFString.h"
#include "runtime/exceptions/CodedError.h"

#include <exception>
#include <string>

class ProjectionManagerError : public lum::CodedError<ProjectionManagerError, int> {
public:
    enum : int { kDuplicateName = 0, kNoSuchName = 1, kReentrance = 2 };
    static constexpr lum::CodeText kTexts[] = {
        {kDuplicateName, "ProjectionManagerError: Two projections claim the same name (^1)."},
        {kNoSuchName, "ProjectionManagerError: No projection by that name (^1)."},
        {kReentrance, "ProjectionManagerError: Somehow we've got reentrance."},
    };
    static constexpr const char* kUnknownText = "ProjectionManagerError: unknown error";

    explicit ProjectionManagerError(int code, const UTF8String& name = kEmptyUTF8String);

    const char* what() const noexcept override { return fMessage.c_str(); }

private:
    std::string fMessage;
};
