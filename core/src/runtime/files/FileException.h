#pragma once
// The exception of a failed file-system call: the system's error code and its sentence.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>

namespace File {

// Codes the file layer raises itself, whatever the system's own numbering.
constexpr std::int32_t kErrorEndOfFile = 38;         // a read got fewer bytes than asked
constexpr std::int32_t kErrorInvalidParameter = 87;  // an open mode or seek origin out of range
constexpr std::int32_t kErrorInvalidName = 123;      // a name the system cannot take

class Exception : public std::exception {
public:
    // The message is the system's sentence for `code` (line breaks and trailing periods removed),
    // then " (code)"; a code without a sentence gives only " (code)".
    explicit Exception(std::int32_t code);

    const char* what() const noexcept override { return fMessage.c_str(); }
    std::int32_t GetErrorCode() const noexcept { return fErrorCode; }

private:
    UTF8String fMessage;
    std::int32_t fErrorCode;
};

// Throws Exception for the calling thread's last system error.
[[noreturn]] void ThrowLastError();

}  // namespace File
