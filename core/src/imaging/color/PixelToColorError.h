#pragma once
// Raised when a pixel cannot fill a colour record: code 0 when the record's model cannot take
// the pixel's layout, 1 when the channel width is neither 8 nor 16 bits, 2 when the channel count
// does not go with the channel width.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

class PixelToColorError : public lum::CodedError<PixelToColorError> {
public:
    enum : std::int32_t { kSizeMismatch = 0, kChannelWidth = 1, kChannelLayout = 2 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kSizeMismatch, "PixelToColorError: trying to fill a color with a pixel whose size does not match"},
        {kChannelWidth, "PixelToColorError: the color channel size must be 8 or 16 bits"},
        {kChannelLayout, "PixelToColorError: the channel count/channel width combination is unsupported"},
    };
    static constexpr const char* kUnknownText = "PixelToColorError: unknown error";
};
