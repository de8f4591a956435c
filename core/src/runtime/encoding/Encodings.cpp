/*
 * Converts text between UTF-8, UTF-16 and UTF-32 in two layers. The functions in Encodings work on
 * raw ranges, and each Measure function counts the units that its Convert partner will write, so
 * the two must agree on every character. ConvertWhole runs such a pair for the string classes and
 * allocates the measured size in between; the whole-string functions are thin calls to it. The
 * UTF-8 readers share DecodeUTF8 and the UTF-16 readers ReadUTF16, so a change there affects
 * measuring and converting alike.
 */
#include "runtime/encoding/Encodings.h"

#include <array>
#include <stdexcept>

namespace Encodings {
namespace {

// The number of bytes that follow a lead byte: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives 3.
// Continuation bytes count as 0, and the five- and six-byte forms are listed too; IsLegalUTF8
// refuses both.
constexpr std::array<std::uint8_t, 256> MakeTrailingBytes() {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
    return t;
}
constexpr auto kTrailingBytes = MakeTrailingBytes();
// The marker bits that DecodeUTF8 sums up along with the value, indexed by the number of trailing
// bytes. For one trailing byte this is (0xC0 << 6) + 0x80 = 0x3080.
constexpr std::uint32_t kOffsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                       0x03C82080u, 0xFA082080u, 0x82082080u};
// Indexed by the length of the whole sequence, not by its trailing bytes as kOffsets is.
constexpr std::uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxLegal = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// One decoding step shared by the UTF-8 readers: validates the sequence at `p` and decodes it.
// Leaves `p` untouched on failure.
ConversionResult DecodeUTF8(const char*& p, const char* last, char32_t& value) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    const int trailing = kTrailingBytes[*u];
    // A sequence that runs past `last` counts as exhausted before the bytes that are present get
    // checked.
    if (trailing >= last - p) return SourceExhausted;
    if (!IsLegalUTF8(u, trailing + 1)) return SourceIllegal;
    std::uint32_t v = 0;
    for (int i = 0; i <= trailing; ++i) {
        // Bytes are added with their marker bits still set, and the offset takes these off at the
        // end: C3 A9 gives 0x30C0 + 0xA9 = 0x3169, less 0x3080 is 0xE9.
        v += u[i];
        if (i < trailing) v <<= 6;
    }
    value = v - kOffsets[trailing];
    p += trailing + 1;
    return ConversionOk;
}

int UTF8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes `c` (at most 0x10FFFF) as `length` bytes.
void EncodeUTF8(char32_t c, int length, char* out) {
    // Fills from the back with six bits at a time, and what remains goes into the lead byte:
    // 0x20AC gives AC, then 82, then E2.
    for (int i = length - 1; i > 0; --i) {
        out[i] = static_cast<char>((c & 0x3F) | 0x80);
        c >>= 6;
    }
    out[0] = static_cast<char>(c | kFirstByteMark[length]);
}

// Reads one UTF-16 character the lenient way: a proper pair forms one code point, any other
// surrogate stands for itself. A high surrogate as the last unit is SourceExhausted.
ConversionResult ReadUTF16(const char16_t* p, const char16_t* last, char32_t& value, int& units) {
    const char32_t w = *p;
    if (w >= 0xD800 && w <= 0xDBFF) {
        if (p + 1 == last) return SourceExhausted;
        const char32_t next = p[1];
        if (next >= 0xDC00 && next <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            value = 0x10000 + ((w - 0xD800) << 10) + (next - 0xDC00);
            units = 2;
            return ConversionOk;
        }
    }
    value = w;
    units = 1;
    return ConversionOk;
}

}  // namespace

// `length` must be the one the lead byte calls for, with that many bytes readable. The third and
// fourth bytes need only lie in 0x80 to 0xBF, while the limits of the second depend on the lead
// byte.
bool IsLegalUTF8(const unsigned char* sequence, int length) noexcept {
    if (length < 1 || length > 4) return false;
    const unsigned char lead = sequence[0];
    if (length >= 3) {
        for (int i = 2; i < length; ++i)
            if (sequence[i] < 0x80 || sequence[i] > 0xBF) return false;
    }
    if (length >= 2) {
        const unsigned char a = sequence[1];
        if (a > 0xBF) return false;
        switch (lead) {
            // A second byte below A0 would make an overlong form: E0 9F BF would decode to 0x7FF,
            // which fits in two bytes. F0 has its higher lower limit for the same reason.
            case 0xE0: if (a < 0xA0) return false; break;
            case 0xED: if (a > 0x9F) return false; break;
            case 0xF0: if (a < 0x90) return false; break;
            case 0xF4: if (a > 0x8F) return false; break;
            default: if (a < 0x80) return false;
        }
    }
    // 80 to BF are continuation bytes and cannot lead, and C0 and C1 could only begin overlong
    // forms of ASCII.
    return !(lead >= 0x80 && lead < 0xC2) && lead <= 0xF4;
}

// On any failure `first` stays at the start of the character concerned and `out` behind the last
// one written, so a caller can go on from there. A surrogate pair is written whole or not at all.
ConversionResult ConvertUTF8toUTF16(const char*& first, const char* last, char16_t*& out, char16_t* limit) {
    while (first < last) {
        const char* start = first;
        char32_t v;
        if (auto r = DecodeUTF8(first, last, v); r != ConversionOk) return r;
        if (out >= limit) { first = start; return TargetExhausted; }
        if (v <= 0xFFFF) {
            *out++ = IsSurrogate(v) ? char16_t(kReplacement) : char16_t(v);
        } else if (v <= kMaxLegal) {
            if (out + 1 >= limit) { first = start; return TargetExhausted; }
            // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give D83D and whose lower ten bits
            // 0x200 give DE00.
            v -= 0x10000;
            *out++ = char16_t((v >> 10) + 0xD800);
            *out++ = char16_t((v & 0x3FF) | 0xDC00);
        } else {
            *out++ = char16_t(kReplacement);
        }
    }
    return ConversionOk;
}

// On failure `count` covers only the text before the bad sequence.
ConversionResult MeasureUTF8toUTF16(const char* first, const char* last, std::size_t& count) {
    count = 0;
    while (first < last) {
        char32_t v;
        if (auto r = DecodeUTF8(first, last, v); r != ConversionOk) return r;
        count += (v >= 0x10000 && v <= kMaxLegal) ? 2 : 1;
    }
    return ConversionOk;
}

ConversionResult ConvertUTF8toUTF32(const char*& first, const char* last, char32_t*& out, char32_t* limit) {
    ConversionResult result = ConversionOk;
    while (first < last) {
        const char* start = first;
        char32_t v;
        if (auto r = DecodeUTF8(first, last, v); r != ConversionOk) return r;
        if (out >= limit) { first = start; return TargetExhausted; }
        if (IsSurrogate(v)) {
            v = kReplacement;
        } else if (v > kMaxLegal) {
            v = kReplacement;
            result = SourceIllegal;
        }
        *out++ = v;
    }
    return result;
}

ConversionResult MeasureUTF8toUTF32(const char* first, const char* last, std::size_t& count) {
    count = 0;
    while (first < last) {
        char32_t v;
        if (auto r = DecodeUTF8(first, last, v); r != ConversionOk) return r;
        ++count;
    }
    return ConversionOk;
}

// ReadUTF16 does not move `first`, so unlike in the UTF-8 readers nothing has to be set back when
// the target is full.
ConversionResult ConvertUTF16toUTF8(const char16_t*& first, const char16_t* last, char*& out, char* limit) {
    while (first < last) {
        char32_t v;
        int units;
        if (auto r = ReadUTF16(first, last, v, units); r != ConversionOk) return r;
        const int length = UTF8Length(v);
        if (limit - out < length) return TargetExhausted;
        EncodeUTF8(v, length, out);
        out += length;
        first += units;
    }
    return ConversionOk;
}

ConversionResult MeasureUTF16toUTF8(const char16_t* first, const char16_t* last, std::size_t& count) {
    count = 0;
    while (first < last) {
        char32_t v;
        int units;
        if (auto r = ReadUTF16(first, last, v, units); r != ConversionOk) return r;
        count += UTF8Length(v);
        first += units;
    }
    return ConversionOk;
}

// A value above 0x10FFFF does not stop the loop: U+FFFD is written in its place, and SourceIllegal
// is returned once the input is done, unless the target fills up first.
ConversionResult ConvertUTF32toUTF8(const char32_t*& first, const char32_t* last, char*& out, char* limit) {
    ConversionResult result = ConversionOk;
    while (first < last) {
        char32_t c = *first;
        if (c > kMaxLegal) {
            c = kReplacement;
            result = SourceIllegal;
        }
        const int length = UTF8Length(c);
        if (limit - out < length) return TargetExhausted;
        EncodeUTF8(c, length, out);
        out += length;
        ++first;
    }
    return result;
}

ConversionResult MeasureUTF32toUTF8(const char32_t* first, const char32_t* last, std::size_t& count) {
    ConversionResult result = ConversionOk;
    count = 0;
    for (; first < last; ++first) {
        if (*first > kMaxLegal) {
            result = SourceIllegal;
            // The three bytes of U+FFFD, which the converter writes here.
            count += 3;
        } else {
            count += UTF8Length(*first);
        }
    }
    return result;
}

}  // namespace Encodings

namespace {

// Measure, convert into one buffer of exactly the measured size, and only then touch the output.
template <class In, class Out, class Measure, class Convert>
int ConvertWhole(Out& out, const In& in, Measure measure, Convert convert, bool copyHeader = true) {
    using OutUnit = typename Out::unit_type;
    if (in.empty()) {
        out.s.clear();
        if (copyHeader) out.header = in.header;
        return ConversionOk;
    }
    const auto* first = in.s.data();
    const auto* last = first + in.s.size();
    std::size_t count = 0;
    // A failure in either step leaves text and header of `out` as they were. SourceIllegal counts
    // as one, so a UTF-32 text with a value above 0x10FFFF is refused whole, although the raw
    // functions would replace the value.
    if (auto r = measure(first, last, count); r != ConversionOk) return r;
    if (count == 0) return ConversionOk;
    std::basic_string<OutUnit> buffer(count, OutUnit());
    OutUnit* o = buffer.data();
    if (auto r = convert(first, last, o, o + count); r != ConversionOk) return r;
    if (copyHeader) out.header = in.header;
    out.s = std::move(buffer);
    return ConversionOk;
}

}  // namespace

int ConvertUTF8ToUTF16(UTF16String& out, const UTF8String& in) {
    return ConvertWhole(out, in, Encodings::MeasureUTF8toUTF16, Encodings::ConvertUTF8toUTF16);
}

int ConvertUTF16ToUTF8(UTF8String& out, const UTF16String& in) {
    return ConvertWhole(out, in, Encodings::MeasureUTF16toUTF8, Encodings::ConvertUTF16toUTF8);
}

int ConvertUTF8ToUTF32WithResult(UTF32String& out, const UTF8String& in) {
    return ConvertWhole(out, in, Encodings::MeasureUTF8toUTF32, Encodings::ConvertUTF8toUTF32);
}

int ConvertUTF32ToUTF8WithResult(UTF8String& out, const UTF32String& in) {
    return ConvertWhole(out, in, Encodings::MeasureUTF32toUTF8, Encodings::ConvertUTF32toUTF8);
}

// The result code is dropped, so ill-formed input gives an empty text that still carries the
// header of `in`. The three functions below do the same.
UTF32String ConvertUTF8ToUTF32(const UTF8String& in) {
    UTF32String out(UTF32String::string_type(), in.header);
    ConvertUTF8ToUTF32WithResult(out, in);
    return out;
}

UTF8String ConvertUTF32ToUTF8(const UTF32String& in) {
    UTF8String out(std::string(), in.header);
    ConvertUTF32ToUTF8WithResult(out, in);
    return out;
}

UTF16String ToUTF16(const UTF8String& in) {
    UTF16String out(std::u16string(), in.header);
    ConvertUTF8ToUTF16(out, in);
    return out;
}

UTF8String ToUTF8(const UTF16String& in) {
    UTF8String out(std::string(), in.header);
    ConvertUTF16ToUTF8(out, in);
    return out;
}

template <>
void UTF16String::FromUTF8(UTF16String& target, const char* utf8) {
    // Null or empty text leaves `target` unchanged instead of clearing it.
    if (!utf8 || !*utf8) return;
    UTF8String in{utf8};
    // The `false` keeps the header of `target` instead of taking that of the temporary.
    ConvertWhole(target, in, Encodings::MeasureUTF8toUTF16, Encodings::ConvertUTF8toUTF16, false);
}

// Splits by code point, not by what a reader sees as one character: a letter with a separate
// combining accent gives two entries. Ill-formed input gives none.
template <>
void UTF8String::Characters(const UTF8String& source, std::vector<UTF8String>& out) {
    out.clear();
    const UTF32String points = ConvertUTF8ToUTF32(source);
    out.reserve(points.size());
    for (char32_t c : points.s) {
        // Zeroed, with the last byte kept out of the converter's reach, so that the std::string
        // below finds a terminator. U+0000 therefore gives an empty entry.
        char buffer[8] = {};
        const char32_t* in = &c;
        char* o = buffer;
        if (Encodings::ConvertUTF32toUTF8(in, in + 1, o, buffer + 7) != ConversionOk) continue;
        out.emplace_back(std::string(buffer), source.header);
    }
}

// Text without a byte order mark stays as it is. After a UTF-8 mark the rest is kept unchecked;
// only UTF-16 is converted.
void MakeUTF8BasedOnBOM(std::string& bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        bytes.erase(0, 3);
        return;
    }
    if (bytes.size() < 2) return;
    bool bigEndian;
    if (byte(0) == 0xFF && byte(1) == 0xFE) bigEndian = false;
    else if (byte(0) == 0xFE && byte(1) == 0xFF) bigEndian = true;
    else return;

    // Rounds down to an even size, so an odd last byte is dropped: of 7 bytes, 6 are used, the
    // mark and two units.
    const std::size_t end = bytes.size() & ~std::size_t(1);
    std::u16string units;
    units.reserve((end - 2) / 2);
    for (std::size_t i = 2; i < end; i += 2) {
        // Units are put together by value, so the machine's byte order plays no part: big-endian
        // 20 AC gives lo 0xAC, hi 0x20 and the unit 0x20AC.
        const unsigned lo = bigEndian ? byte(i + 1) : byte(i);
        const unsigned hi = bigEndian ? byte(i) : byte(i + 1);
        units.push_back(char16_t(lo | (hi << 8)));
    }
    // Big-endian input has been moved into the swapped buffer by now.
    if (bigEndian) bytes.clear();

    std::size_t count = 0;
    // ReadUTF16 fails only for a high surrogate as the last unit, so this is thrown for such text
    // alone; other unpaired surrogates come out as three bytes each.
    if (Encodings::MeasureUTF16toUTF8(units.data(), units.data() + units.size(), count) != ConversionOk)
        throw std::runtime_error("BOM indicates Unicode data in text file, but illegal byte sequence is present");
    std::string out(count, '\0');
    const char16_t* in = units.data();
    char* o = out.data();
    if (Encodings::ConvertUTF16toUTF8(in, in + units.size(), o, o + count) != ConversionOk)
        throw std::runtime_error("Internal error converting text file to UTF-8");
    bytes = std::move(out);
}
