/*
 * Walks a text, converted once to UTF-32, with a position that the literal and number readers move
 * forward. The position is set in two places: Reset puts it at 0, and Advance moves it within the
 * text, so Next, SkipBlanks and Mark all work through Advance. A reader takes a Mark, tests
 * Current and calls Next for each code point it accepts. ParseFraction and ParseDecimal start
 * directly at the cursor, while the other readers skip blanks first.
 */
#include "runtime/parserstring/ParserString.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/parserstring/CharacterClasses.h"

#include <limits>

using namespace CharacterClass;

ParserString::ParserString(const UTF8String& text) : fText(ConvertUTF8ToUTF32(text)) {}

ParserString::~ParserString() = default;

void ParserString::Reset() { fPosition = 0; }

std::int32_t ParserString::Advance(std::int32_t n) {
    // Positions are 32-bit; the sum is formed wider so that no n can overflow it.
    const std::int64_t target = static_cast<std::int32_t>(fPosition) + static_cast<std::int64_t>(n);
    // A target outside the text leaves the cursor alone instead of clamping it: at position 3 of
    // 5, n = 3 gives 6 and the position stays 3. The length itself is allowed, since it is the end
    // position.
    if (target >= 0 && target <= static_cast<std::int64_t>(fText.size())) fPosition = target;
    return static_cast<std::int32_t>(fPosition);
}

std::int32_t ParserString::Next() { return Advance(1); }

std::int64_t ParserString::Position() const { return fPosition; }

bool ParserString::AtEnd() const { return fPosition >= static_cast<std::int64_t>(fText.size()); }

void ParserString::SkipBlanks() {
    while (!AtEnd() && IsBlank(Current())) Next();
}

char32_t ParserString::Current() const {
    // The element at index length is the terminating 0.
    return fText.s[static_cast<std::size_t>(fPosition)];
}

UTF8String ParserString::GetText() const { return ConvertUTF32ToUTF8(fText); }

bool ParserString::Match(const UTF8String& literal) {
    Mark mark(*this);
    SkipBlanks();
    if (AtEnd()) return false;
    // The loop needs no end test: past the last code point Current gives 0, so a text that stops
    // inside the literal takes the mismatch branch.
    for (char byte : literal.s) {
        // Bytes of 0x80 and up compare as negative numbers, so only ASCII literals can match.
        if (static_cast<std::int32_t>(Current()) != static_cast<std::int32_t>(static_cast<signed char>(byte))) {
            mark.Restore();
            return false;
        }
        Next();
    }
    return true;
}

bool ParserString::ParseInt(std::int64_t& out) {
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    Mark mark(*this);
    SkipBlanks();
    bool negative = false;
    if (IsMinus(Current())) {
        negative = true;
        Next();
    }
    // Tested after the sign, so that a lone minus fails here as an empty text does, with out
    // untouched.
    if (AtEnd()) {
        mark.Restore();
        return false;
    }
    std::int64_t value = 0;
    bool anyDigit = false;
    while (IsDigit(Current())) {
        const int d = static_cast<int>(Current() - U'0');
        Next();
        // Accumulated on the number's own side of zero, so -2^63 is reachable.
        const bool overflow = negative ? value < (kMin + d) / 10 : value > (kMax - d) / 10;
        // After -922337203685477580 the digit 8 gives that same number as the bound and passes,
        // while 9 gives -922337203685477579 and overflows. The test must precede the
        // multiplication, because signed overflow is undefined.
        if (overflow) {
            out = kMin;
            mark.Restore();
            return false;
        }
        value = value * 10 + (negative ? -d : d);
        anyDigit = true;
        if (AtEnd()) break;
    }
    if (!anyDigit) {
        mark.Restore();
        return false;
    }
    out = value;
    return true;
}

bool ParserString::ParseUnsigned(std::uint64_t& out) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    Mark mark(*this);
    SkipBlanks();
    if (AtEnd()) {
        mark.Restore();
        return false;
    }
    std::uint64_t value = 0;
    bool anyDigit = false;
    while (IsDigit(Current())) {
        const unsigned d = static_cast<unsigned>(Current() - U'0');
        Next();
        // The sum would wrap silently, so the bound is tested first: after 1844674407370955161 the
        // digit 5 still fits, but 6 lowers the bound to 1844674407370955160 and fails.
        if (value > (kMax - d) / 10) {
            out = 0;
            mark.Restore();
            return false;
        }
        value = value * 10 + d;
        anyDigit = true;
        if (AtEnd()) break;
    }
    if (!anyDigit) {
        mark.Restore();
        return false;
    }
    out = value;
    return true;
}

bool ParserString::ParseFraction(double& out) {
    Mark mark(*this);
    if (AtEnd() || !IsDecimalPoint(Current())) return false;
    Next();
    if (AtEnd() || !IsDigit(Current())) {
        mark.Restore();
        return false;
    }
    // The digits are gathered as one whole number and scaled once, so short fractions such as
    // .25 or .1 come out as the nearest double. Digits past the 19th cannot change the value.
    std::uint64_t digits = 0;
    int count = 0;
    while (!AtEnd() && IsDigit(Current())) {
        // Nineteen digits always fit in 64 unsigned bits. Later digits are still consumed, so the
        // cursor ends behind the whole fraction.
        if (count < 19) {
            digits = digits * 10 + static_cast<unsigned>(Current() - U'0');
            ++count;
        }
        Next();
    }
    double scale = 1;
    for (int i = 0; i < count; ++i) scale *= 10;  // exact: 10^19 < 2^64 and 5^19 < 2^53
    out = static_cast<double>(digits) / scale;
    return true;
}

bool ParserString::ParseDecimal(double& out) {
    Mark mark(*this);
    if (AtEnd()) return false;
    if (!IsDigit(Current())) {
        mark.Restore();
        return false;
    }
    double value = 0;
    while (!AtEnd() && IsDigit(Current())) {
        value = value * 10 + static_cast<double>(Current() - U'0');
        Next();
    }
    double fraction = 0;
    // A point without a digit after it is left unread: for "12." ParseFraction puts the cursor
    // back on the point, and the call succeeds with 12.
    if (!ParseFraction(fraction)) fraction = 0;
    out = value + fraction;
    return true;
}
