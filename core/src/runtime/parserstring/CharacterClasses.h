/*
 * Classifies single code points by plain comparisons that need no locale, table or state, and can
 * be evaluated at compile time. Some classes take both the ASCII and the typographic forms of a
 * mark, so that typed text and the program's own angle texts are read alike.
 */
#pragma once
// The character classes that the hand-written text parsers test, one code point at a time, and the
// characters writers emit for some of them.

namespace CharacterClass {

// ASCII digits only, so that c - U'0' is a value from 0 to 9 for whoever tests this first.
inline constexpr bool IsDigit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }
inline constexpr bool IsBlank(char32_t c) noexcept { return c == U' ' || c == U'\t'; }
inline constexpr bool IsLetter(char32_t c) noexcept {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}
// The ASCII hyphen or the typographic minus U+2212.
inline constexpr bool IsMinus(char32_t c) noexcept { return c == U'-' || c == U'\u2212'; }
inline constexpr bool IsPlus(char32_t c) noexcept { return c == U'+'; }
inline constexpr bool IsDecimalPoint(char32_t c) noexcept { return c == U'.'; }
inline constexpr bool IsDegreeSign(char32_t c) noexcept { return c == U'\u00B0'; }
// DMSText writes the apostrophe and FormatDMS writes U+00B4; the right single quotation mark and
// the prime are read as well.
inline constexpr bool IsMinuteMark(char32_t c) noexcept {
    return c == U'\'' || c == U'\u00B4' || c == U'\u2019' || c == U'\u2032';
}
// DMSText writes the ASCII quote and FormatDMS writes U+02DD; the right double quotation mark and
// the double prime are read as well.
inline constexpr bool IsSecondMark(char32_t c) noexcept {
    return c == U'"' || c == U'\u02DD' || c == U'\u201D' || c == U'\u2033';
}
inline constexpr bool IsSlash(char32_t c) noexcept { return c == U'/'; }
inline constexpr bool IsPercent(char32_t c) noexcept { return c == U'%'; }
inline constexpr bool IsAsterisk(char32_t c) noexcept { return c == U'*'; }
inline constexpr bool IsOpeningParenthesis(char32_t c) noexcept { return c == U'('; }
inline constexpr bool IsClosingParenthesis(char32_t c) noexcept { return c == U')'; }
inline constexpr bool IsOpeningBracket(char32_t c) noexcept { return c == U'['; }
inline constexpr bool IsClosingBracket(char32_t c) noexcept { return c == U']'; }
inline constexpr bool IsClosingBrace(char32_t c) noexcept { return c == U'}'; }
inline constexpr bool IsComma(char32_t c) noexcept { return c == U','; }
inline constexpr bool IsMarker(char32_t c) noexcept { return c == U'\u00AE'; }

// What writers emit for the classes that have one written form.
inline constexpr char32_t kBlank = U' ';
inline constexpr char32_t kOpeningBracket = U'[';
inline constexpr char32_t kClosingBracket = U']';
inline constexpr char32_t kMarker = U'\u00AE';

}  // namespace CharacterClass
