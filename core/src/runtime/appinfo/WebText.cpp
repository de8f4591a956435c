/*
 * Escapes text byte by byte for web addresses and UTF-16 unit by unit for HTML pages, with no
 * state kept between calls.
 */
#include "runtime/appinfo/WebText.h"

#include "runtime/encoding/Encodings.h"

#include <cstring>
#include <string>

UTF8String EscapeForURL(const UTF8String& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.s.size());
    for (const char c : text.s) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric =
            (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (byte == ' ') {
            // An underscore of the input is not in the kept set and becomes "$5F", so it stays
            // distinct from a converted space.
            out += '_';
        } else if (alphanumeric || (byte != 0 && std::strchr("-.+!'(),", byte))) {
            // Byte 0 is tested apart, because strchr would find the terminator of its list and let
            // the byte through.
            out += c;
        } else {
            out += '$';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return UTF8String(out);
}

UTF8String EscapeHTMLEntities(const UTF8String& text) {
    UTF16String units;
    ConvertUTF8ToUTF16(units, text);
    std::string out;
    out.reserve(units.s.size());
    for (const char16_t unit : units.s) {
        if (unit <= 126 && unit != '&' && unit != '<' && unit != '>' && unit != '\\') {
            out += static_cast<char>(unit);
        } else {
            out += "&#" + std::to_string(static_cast<unsigned>(unit)) + ";";
        }
    }
    return UTF8String(out);
}
