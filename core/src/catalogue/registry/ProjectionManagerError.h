#pragma once
// The registry's error: a code and the message composed from it when the error is made.
//   0  "ProjectionManagerError: Two projections claim the same name (^1)."
//   1  "ProjectionManagerError: No projection by that name (^1)."
//   2  "ProjectionManagerError: Somehow we've got reentrance."  (defined; never raised)
//   any other code: "ProjectionManagerError: unknown error"
// ^1 is the name's text.

#include "runtime/encoding/UTFString.h"

#include <exception>
#include <string>

class ProjectionManagerError : public std::exception {
public:
    static constexpr int kDuplicateName = 0;
    static constexpr int kNoSuchName = 1;
    static constexpr int kReentrance = 2;

    explicit ProjectionManagerError(int code, const UTF8String& name = kEmptyUTF8String);

    int Code() const noexcept { return fCode; }
    const char* what() const noexcept override { return fMessage.c_str(); }

private:
    int fCode;
    std::string fMessage;
};
