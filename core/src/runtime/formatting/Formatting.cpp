#include "runtime/formatting/Formatting.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

namespace Formatting {

UTF8String Printf(const char* format, ...) {
    char stackBuffer[2048];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof stackBuffer) return UTF8String(std::string(stackBuffer, n));
    // The C library reports an error only for a format it rejects (an unconvertible wide
    // character, a text beyond INT_MAX); no buffer size can help, so end as the doubling would,
    // without first filling all of memory with ever larger buffers.
    if (n < 0) throw std::bad_alloc();

    // Double a heap buffer until the text fits; sizes the C library already said are too small
    // are skipped without formatting again.
    for (std::size_t size = 4096;; size *= 2) {
        if (size == 0) throw std::bad_alloc();
        if (size <= static_cast<std::size_t>(n)) continue;
        std::string buffer(size, '\0');
        va_start(args, format);
        n = std::vsnprintf(buffer.data(), size, format, args);
        va_end(args);
        if (n < 0) throw std::bad_alloc();
        if (static_cast<std::size_t>(n) < size) {
            buffer.resize(n);
            return UTF8String(std::move(buffer));
        }
    }
}

UTF8String Int(std::int32_t value) { return UTF8String(std::to_string(value)); }

UTF8String Unsigned(std::uint32_t value) { return UTF8String(std::to_string(value)); }

UTF8String Double(double value, unsigned decimals) {
    if (std::isnan(value)) return UTF8String("Nan");
    if (std::isinf(value)) return UTF8String(value > 0 ? "\u221E" : "-\u221E");
    if (decimals > 16) decimals = 16;
    char buffer[2048];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), value);
    std::string text(buffer, n > 0 ? n : 0);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return UTF8String(std::move(text));
}

UTF8String Substitute(const UTF8String& format, const UTF8String& a1, const UTF8String& a2,
                      const UTF8String& a3, const UTF8String& a4, const UTF8String& a5,
                      const UTF8String& a6) {
    const UTF8String* args[6] = {&a1, &a2, &a3, &a4, &a5, &a6};
    const std::string& f = format.s;
    UTF8String result(std::string(), format.header);
    std::string& out = result.s;
    out.reserve(f.size());
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c != '^') {
            out += c;
            ++i;
        } else if (i + 1 == f.size()) {
            out += '^';
            ++i;
        } else {
            const char next = f[i + 1];
            if (next == '^') out += '^';
            else if (next >= '1' && next <= '6') out += args[next - '1']->s;
            else if (next >= '7' && next <= '9') {}
            else { out += '^'; out += next; }
            i += 2;
        }
    }
    return result;
}

void ThrowException(const char* message) { throw Exception(message); }

}  // namespace Formatting

