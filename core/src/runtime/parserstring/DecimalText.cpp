#include "runtime/parserstring/DecimalText.h"

namespace Formatting {

UTF8String UInt64(std::uint64_t value) {
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return UTF8String(std::string(p, buffer + sizeof buffer));
}

UTF8String Int64(std::int64_t value) {
    if (value >= 0) return UInt64(static_cast<std::uint64_t>(value));
    // Digits taken from the negative value itself: -2^63 has no positive counterpart.
    char buffer[24];
    char* p = buffer + sizeof buffer;
    do {
        *--p = static_cast<char>('0' - value % 10);  // value % 10 is in -9..0
        value /= 10;
    } while (value != 0);
    *--p = '-';
    return UTF8String(std::string(p, buffer + sizeof buffer));
}

}  // namespace Formatting
