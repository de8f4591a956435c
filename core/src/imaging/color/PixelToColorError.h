#pragma once
// Raised when a pixel cannot fill a colour record: code 0 when the record's model cannot take
// the pixel's layout, 1 when the channel width is neither 8 nor 16 bits, 2 when the channel count
// does not go with the channel width.

#include <cstdint>
#include <exception>

class PixelToColorError : public std::exception {
public:
    static constexpr std::int32_t kSizeMismatch = 0;
    static constexpr std::int32_t kChannelWidth = 1;
    static constexpr std::int32_t kChannelLayout = 2;

    explicit PixelToColorError(std::int32_t code) noexcept : fCode(code) {}
    std::int32_t GetCode() const noexcept { return fCode; }

    const char* what() const noexcept override {
        switch (fCode) {
            case kSizeMismatch:
                return "PixelToColorError: trying to fill a color with a pixel whose size does not match";
            case kChannelWidth: return "PixelToColorError: the color channel size must be 8 or 16 bits";
            case kChannelLayout:
                return "PixelToColorError: the channel count/channel width combination is unsupported";
            default: return "PixelToColorError: unknown error";
        }
    }

private:
    std::int32_t fCode;
};
