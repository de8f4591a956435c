#pragma once
// The read cursor of the hand-written recursive-descent parsers: a text as UTF-32 code points and
// a position in it. Parsers read one code point at a time, try an alternative and go back to a
// saved Mark when it fails. Readers return a boolean and write their value to an output; they
// never throw. A reader that fails leaves the cursor where it found it unless its contract says
// otherwise. Every reader goes through the virtual cursor operations, so a derived cursor can
// change how the text is walked.

#include "runtime/encoding/UTFString.h"

#include <cstdint>

class ParserString {
public:
    // Ill-formed UTF-8 gives an empty text. The text keeps the header of `text`.
    explicit ParserString(const UTF8String& text);
    virtual ~ParserString();

    ParserString(const ParserString&) = default;
    ParserString& operator=(const ParserString&) = default;

    // Cursor back to the start.
    virtual void Reset();
    // Moves by n code points when the result stays within [0, length]; otherwise stays.
    // Returns the resulting position.
    virtual std::int32_t Advance(std::int32_t n);
    virtual std::int32_t Next();  // Advance(1)
    virtual std::int64_t Position() const;
    virtual bool AtEnd() const;  // no code point left at the cursor
    // Skips U+0020 and U+0009.
    virtual void SkipBlanks();
    // The code point at the cursor; 0 at the end.
    virtual char32_t Current() const;
    // The whole text as UTF-8, independent of the cursor.
    virtual UTF8String GetText() const;
    // Skips blanks, then consumes the ASCII `literal` if it stands there. At the end of the text
    // it fails with the blanks consumed; on a mismatch it goes back to where it started.
    virtual bool Match(const UTF8String& literal);

    // A saved position; Restore moves the cursor back to it.
    class Mark {
    public:
        explicit Mark(ParserString& text) : fText(text), fSaved(text.Position()) {}
        void Restore() { fText.Advance(static_cast<std::int32_t>(fSaved - fText.Position())); }

    private:
        ParserString& fText;
        std::int64_t fSaved;
    };

    // Blanks, an optional minus (U+002D or U+2212, no plus), then decimal digits. On overflow of
    // the signed 64-bit range it stores -2^63 and fails.
    bool ParseInt(std::int64_t& out);
    // Blanks, then decimal digits without a sign. On overflow it stores 0 and fails.
    bool ParseUnsigned(std::uint64_t& out);
    // A point directly at the cursor followed by at least one digit: the value of ".ddd".
    bool ParseFraction(double& out);
    // Digits directly at the cursor with an optional fraction: no sign, blanks or exponent.
    bool ParseDecimal(double& out);
    // A decimal real as the parameter fields write it: blanks, "***" for NaN, an optional sign,
    // digits with one optional point, an optional exponent with its own sign, and an optional
    // trailing '%' that divides by 100. Up to 36 significant digits count. On failure the cursor
    // is restored and `out` is untouched.
    bool ParseDouble(double& out);

private:
    std::int64_t fPosition = 0;
    UTF32String fText;
};
