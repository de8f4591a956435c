#pragma once
// The three string types of the system. Text is UTF-8 everywhere inside the program; UTF-16 is
// what system interfaces take and UTF-32 is what character-wise parsers walk. Each value carries
// an opaque 32-bit header word that conversions copy and fresh texts set to 0; two values are
// equal only when both text and header are equal.

#include <cstdint>
#include <string>
#include <string_view>
#include <compare>
#include <vector>

struct UTF8StringTraits  { using unit = char; };
struct UTF16StringTraits { using unit = char16_t; };
struct UTF32StringTraits { using unit = char32_t; };

template <class Traits>
struct UTFString {
    using unit_type = typename Traits::unit;
    using string_type = std::basic_string<unit_type>;
    using view_type = std::basic_string_view<unit_type>;

    std::uint32_t header = 0;
    string_type s;

    UTFString() = default;
    UTFString(const unit_type* text, std::uint32_t hdr = 0)  // NOLINT: literals read naturally
        : header(hdr), s(text ? string_type(text) : string_type()) {}
    UTFString(string_type text, std::uint32_t hdr = 0) : header(hdr), s(std::move(text)) {}  // NOLINT
    explicit UTFString(view_type text, std::uint32_t hdr = 0) : header(hdr), s(text) {}
    UTFString(const unit_type* first, const unit_type* last, std::uint32_t hdr = 0)
        : header(hdr), s(first, last) {}

    const unit_type* c_str() const noexcept { return s.c_str(); }
    std::size_t size() const noexcept { return s.size(); }
    bool empty() const noexcept { return s.empty(); }
    view_type view() const noexcept { return s; }
    operator view_type() const noexcept { return s; }  // NOLINT: lets texts pass where views are read

    UTFString& operator+=(const UTFString& other) { s += other.s; return *this; }
    UTFString& operator+=(view_type other) { s += other; return *this; }
    UTFString& operator+=(unit_type c) { s += c; return *this; }

    friend UTFString operator+(UTFString a, const UTFString& b) { a.s += b.s; return a; }
    friend UTFString operator+(UTFString a, const unit_type* b) { a.s += b; return a; }

    // UTF-16 only: replace `target`'s text by the conversion of a NUL-terminated UTF-8 text; the
    // target keeps its header, and keeps its old text on an empty input or a failed conversion.
    static void FromUTF8(UTFString& target, const char* utf8);
    // UTF-8 only: one text per code point of `source`, each with the source's header; ill-formed
    // UTF-8 gives no elements and U+0000 an empty element. The vector is replaced.
    static void Characters(const UTFString& source, std::vector<UTFString>& out);

    friend bool operator==(const UTFString& a, const UTFString& b) noexcept {
        return a.header == b.header && a.s == b.s;
    }
    // Ordering for ordered containers: text first, then header, so equal texts group together.
    friend std::strong_ordering operator<=>(const UTFString& a, const UTFString& b) noexcept {
        if (auto c = a.s.compare(b.s); c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        return a.header <=> b.header;
    }
};

using UTF8String = UTFString<UTF8StringTraits>;
using UTF16String = UTFString<UTF16StringTraits>;
using UTF32String = UTFString<UTF32StringTraits>;

template <> void UTF16String::FromUTF8(UTF16String& target, const char* utf8);
template <> void UTF8String::Characters(const UTF8String& source, std::vector<UTF8String>& out);

// The constant empty text, passed for unused message arguments.
inline const UTF8String kEmptyUTF8String{};

template <class Traits>
struct std::hash<UTFString<Traits>> {
    std::size_t operator()(const UTFString<Traits>& v) const noexcept {
        return std::hash<typename UTFString<Traits>::string_type>()(v.s) ^ v.header;
    }
};
