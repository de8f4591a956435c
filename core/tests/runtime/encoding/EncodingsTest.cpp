/*
 * Checks the conversions between UTF-8, UTF-16 and UTF-32 at three levels: measuring functions
 * that count target units, pointer-based converters that advance source and target, and string
 * forms that also carry a header number. The tests feed in hand-built byte sequences and compare
 * result codes, stop positions and output. Much of the attention goes to failure: which result
 * code comes back, and whether the target keeps its old text and header. Byte-order marks,
 * splitting into characters and the legality check are covered at the end.
 */
#include "runtime/encoding/Encodings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes ints so that bytes above 0x7F need no casts in the tests. A zero is kept as an ordinary
// byte, which the UTF-16 inputs below rely on.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// UTF-8 -> UTF-16 -> UTF-8 of a text with one, two, three and four-byte characters.
TEST(Encodings, RoundTripsEveryUTF8Length) {
    // The characters take 1 + 2 + 3 + 4 = 10 bytes, and 1 + 1 + 1 + 2 = 5 units in UTF-16.
    const std::string utf8 = Bytes({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80});
    std::size_t count = 0;
    ASSERT_EQ(Encodings::MeasureUTF8toUTF16(utf8.data(), utf8.data() + utf8.size(), count), ConversionOk);
    EXPECT_EQ(count, 5u);

    UTF16String utf16;
    ASSERT_EQ(ConvertUTF8ToUTF16(utf16, UTF8String(utf8, 7)), ConversionOk);
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(utf16.s, (std::u16string{0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00}));
    EXPECT_EQ(utf16.header, 7u);

    ASSERT_EQ(Encodings::MeasureUTF16toUTF8(utf16.s.data(), utf16.s.data() + utf16.s.size(), count), ConversionOk);
    EXPECT_EQ(count, 10u);
    UTF8String back;
    ASSERT_EQ(ConvertUTF16ToUTF8(back, utf16), ConversionOk);
    EXPECT_EQ(back, UTF8String(utf8, 7));
}

struct UTF8Case {
    std::string bytes;
    ConversionResult expected;
};

// A sequence that is wrong whatever follows gives SourceIllegal, while one that merely ends too
// early gives SourceExhausted, even after a valid character as in the last case.
TEST(Encodings, IllFormedUTF8IsRefused) {
    const UTF8Case cases[] = {
        {Bytes({0xC0, 0x80}), SourceIllegal},              // overlong
        {Bytes({0xED, 0xA0, 0x80}), SourceIllegal},        // surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), SourceIllegal},  // above U+10FFFF
        {Bytes({0x80}), SourceIllegal},                    // lone continuation
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), SourceIllegal},  // five-byte form
        {Bytes({0xE2, 0x82}), SourceExhausted},            // cut short at the end
        {Bytes({0x41, 0xF0, 0x9F, 0x98}), SourceExhausted},
    };
    for (const auto& c : cases) {
        std::size_t count = 0;
        EXPECT_EQ(Encodings::MeasureUTF8toUTF16(c.bytes.data(), c.bytes.data() + c.bytes.size(), count), c.expected);
        EXPECT_EQ(Encodings::MeasureUTF8toUTF32(c.bytes.data(), c.bytes.data() + c.bytes.size(), count), c.expected);
        // The target starts with a text and a header of its own, so a failed conversion that
        // touched either would show.
        UTF16String untouched(u"keep", 3);
        EXPECT_EQ(ConvertUTF8ToUTF16(untouched, UTF8String(c.bytes)), c.expected);
        EXPECT_EQ(untouched, UTF16String(u"keep", 3));
        // The string form gives the empty text with the input's header.
        EXPECT_EQ(ConvertUTF8ToUTF32(UTF8String(c.bytes, 9)), UTF32String(U"", 9));
    }
}

TEST(Encodings, LowLevelConverterStopsAtTheOffendingSequence) {
    const std::string input = Bytes({0x61, 0x62, 0xED, 0xA0, 0x80});
    const char* first = input.data();
    char16_t out[8];
    char16_t* o = out;
    EXPECT_EQ(Encodings::ConvertUTF8toUTF16(first, input.data() + input.size(), o, out + 8), SourceIllegal);
    // Both pointers stop after 'a' and 'b'. The source points at 0xED, the start of the refused
    // sequence, and not somewhere inside it.
    EXPECT_EQ(first - input.data(), 2);
    EXPECT_EQ(o - out, 2);
}

TEST(Encodings, TargetExhaustedBacksUpToTheCharacter) {
    const std::string input = Bytes({0x61, 0xF0, 0x9F, 0x98, 0x80});
    const char* first = input.data();
    char16_t out[2];
    char16_t* o = out;
    // One unit of room is left after 'a': the surrogate pair does not fit.
    EXPECT_EQ(Encodings::ConvertUTF8toUTF16(first, input.data() + input.size(), o, out + 2), TargetExhausted);
    // The source stays on 0xF0 and no lone high surrogate is written, so a caller can go on from
    // here with a fresh buffer.
    EXPECT_EQ(first - input.data(), 1);
    EXPECT_EQ(o - out, 1);

    // U+20AC needs three bytes in UTF-8 and the buffer has two, so neither pointer moves.
    const char16_t wide[] = {0x20AC};
    const char16_t* w = wide;
    char narrow[2];
    char* n = narrow;
    EXPECT_EQ(Encodings::ConvertUTF16toUTF8(w, wide + 1, n, narrow + 2), TargetExhausted);
    EXPECT_EQ(w, wide);
    EXPECT_EQ(n, narrow);
}

TEST(Encodings, LenientUTF16Surrogates) {
    std::size_t count = 0;
    const std::u16string pair{0xD83D, 0xDE00};
    EXPECT_EQ(Encodings::MeasureUTF16toUTF8(pair.data(), pair.data() + 2, count), ConversionOk);
    // The pair is joined into one code point of four bytes; two surrogates encoded separately
    // would take six.
    EXPECT_EQ(count, 4u);

    // With the high surrogate as the last unit, its low half could still follow, so this is
    // exhausted input and not an unpaired surrogate.
    const std::u16string trailingHigh{0x41, 0xD800};
    UTF8String out("keep");
    EXPECT_EQ(ConvertUTF16ToUTF8(out, UTF16String(trailingHigh)), SourceExhausted);
    EXPECT_EQ(out.s, "keep");

    // A high surrogate not followed by a low one stands for itself.
    ASSERT_EQ(ConvertUTF16ToUTF8(out, UTF16String(std::u16string{0xD800, 0x41})), ConversionOk);
    // 0xD800 is written as the three bytes ED A0 80, which the UTF-8 reader refuses in the cases
    // above, so such text does not convert back.
    EXPECT_EQ(out.s, Bytes({0xED, 0xA0, 0x80, 0x41}));
}

TEST(Encodings, UTF32AboveTheLastCodePoint) {
    const char32_t point = 0x110000;
    const char32_t* first = &point;
    char out[4];
    char* o = out;
    EXPECT_EQ(Encodings::ConvertUTF32toUTF8(first, first + 1, o, out + 4), SourceIllegal);
    // The low-level converter writes the replacement character U+FFFD and still reports
    // SourceIllegal. The string form below gives up the whole text, including the valid 'a', and
    // keeps the header 4.
    EXPECT_EQ(std::string(out, o), Bytes({0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(ConvertUTF32ToUTF8(UTF32String(std::u32string{0x61, 0x110000}, 4)), UTF8String("", 4));
}

// Empty input is a success here: the old text goes and the input's header 42 replaces 1.
TEST(Encodings, EmptyInputTakesTheHeader) {
    UTF16String out(u"old", 1);
    EXPECT_EQ(ConvertUTF8ToUTF16(out, UTF8String("", 42)), ConversionOk);
    EXPECT_EQ(out, UTF16String(u"", 42));
}

TEST(Encodings, FromUTF8KeepsHeaderAndOldTextOnFailure) {
    UTF16String target(u"old", 5);
    UTF16String::FromUTF8(target, "\xC0\x80");
    EXPECT_EQ(target, UTF16String(u"old", 5));
    // Unlike ConvertUTF8ToUTF16, FromUTF8 leaves the old text in place when the input is empty.
    UTF16String::FromUTF8(target, "");
    EXPECT_EQ(target, UTF16String(u"old", 5));
    // The hex escape ends before 't' because that is no hex digit. The header stays 5, as a plain
    // C string brings none.
    UTF16String::FromUTF8(target, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(target, UTF16String(u"\u00E9t\u00E9", 5));
}

TEST(Encodings, CharactersSplitsByCodePoint) {
    // The stale element shows that the output is replaced and not appended to.
    std::vector<UTF8String> out{"stale"};
    UTF8String::Characters(UTF8String(Bytes({0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}), 6), out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], UTF8String("a", 6));
    EXPECT_EQ(out[1], UTF8String(Bytes({0xC3, 0xA9}), 6));
    EXPECT_EQ(out[2], UTF8String(Bytes({0xE2, 0x82, 0xAC}), 6));

    // One bad byte empties the whole result; the valid 'a' before it is not returned.
    UTF8String::Characters(UTF8String(Bytes({0x61, 0xC0})), out);
    EXPECT_TRUE(out.empty());
    // A zero character counts as one character, but its element holds the empty text.
    UTF8String::Characters(UTF8String(std::string(1, '\0')), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].empty());
}

struct BOMCase {
    std::string input;
    std::string expected;
};

TEST(Encodings, MakeUTF8BasedOnBOM) {
    const BOMCase cases[] = {
        {"abcdefgh", "abcdefgh"},
        {Bytes({0xEF, 0xBB, 0xBF, 'a', 'b'}), "ab"},
        {Bytes({0xFE, 0xFF, 0x00, 0x61, 0x00, 0x62}), "ab"},
        {Bytes({0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}), "ab"},
        {Bytes({0xFF, 0xFE, 0x41}), ""},  // odd length: the last byte is dropped
        {Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Bytes({0xEF, 0xBB}), Bytes({0xEF, 0xBB})},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The conversion works in place, so it gets a copy of the constant case.
        std::string bytes = c.input;
        MakeUTF8BasedOnBOM(bytes);
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(Encodings, MakeUTF8BasedOnBOMRefusesALoneSurrogate) {
    // After the little-endian mark, 00 D8 reads as 0xD800, a high surrogate with nothing after it.
    std::string bytes = Bytes({0xFF, 0xFE, 0x00, 0xD8});
    try {
        MakeUTF8BasedOnBOM(bytes);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "BOM indicates Unicode data in text file, but illegal byte sequence is present");
    }
    EXPECT_EQ(bytes, Bytes({0xFF, 0xFE, 0x00, 0xD8}));  // little-endian input is left as it was
}

TEST(Encodings, ErrorTexts) {
    EXPECT_STREQ(Encodings::Error(0).what(), "EncodingsError: Unknown or unsupported encoding");
    EXPECT_STREQ(Encodings::Error(5).what(), "EncodingsError: unknown error");
}

TEST(Encodings, IsLegalUTF8Boundaries) {
    // Pairs of neighbours pin the limits: E0 9F BF would be U+07FF, which fits two bytes, while E0
    // A0 80 is U+0800. ED 9F BF is U+D7FF, just below the surrogates, and F4 8F BF BF is U+10FFFF.
    struct Case { std::string bytes; bool legal; };
    const Case cases[] = {
        {Bytes({0x7F}), true},          {Bytes({0xC2, 0x80}), true},       {Bytes({0xC1, 0xBF}), false},
        {Bytes({0xE0, 0xA0, 0x80}), true}, {Bytes({0xE0, 0x9F, 0xBF}), false}, {Bytes({0xED, 0x9F, 0xBF}), true},
        {Bytes({0xEF, 0xBF, 0xBF}), true}, {Bytes({0xF0, 0x90, 0x80, 0x80}), true},
        {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), false}, {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {Bytes({0xF5, 0x80, 0x80, 0x80}), false}, {Bytes({0xE2, 0x28, 0xA1}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encodings::IsLegalUTF8(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                         static_cast<int>(c.bytes.size())), c.legal)
            << testing::PrintToString(c.bytes);
    }
}

}  // namespace
