/*
 * Turns an error code into the exception's message, with fixed sentences for the file layer's own
 * codes and the platform's text for the others.
 */
#include "runtime/files/FileException.h"

#include "platform/FileSystem.h"

#include <string>

namespace File {
namespace {

std::string SentenceFor(std::int32_t code) {
    switch (code) {
        case kErrorEndOfFile: return "Reached the end of the file";
        case kErrorInvalidParameter: return "The parameter is not valid";
        case kErrorInvalidName: return "The file name is not valid";
        default: break;
    }
    std::string text;
    for (char c : platform::ErrorText(code))
        if (c != '\r' && c != '\n') text += c;
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// The code is printed unsigned, so -1 would show as 4294967295, while GetErrorCode still returns
// -1.
Exception::Exception(std::int32_t code)
    : fMessage(SentenceFor(code) + " (" + std::to_string(static_cast<std::uint32_t>(code)) + ")"),
      fErrorCode(code) {}

void ThrowLastError() { throw Exception(platform::LastError()); }

}  // namespace File
