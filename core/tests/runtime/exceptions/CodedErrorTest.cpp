/*
 * Checks error classes built on lum::CodedError, which takes the derived class as a template
 * argument and answers what() from that class's kTexts, or from kUnknownText when the code is not
 * listed. The small classes here vary the code type, the order of the table and the names they
 * declare. The tests look up listed and unlisted codes and then throw and catch the errors as a
 * caller would.
 */
#include "runtime/exceptions/CodedError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace {

class SignedError : public lum::CodedError<SignedError> {
public:
    // An unnamed enum converts to the plain integer the inherited constructor takes, so the
    // constants can be passed directly.
    enum : std::int32_t { kFirst = 0, kSecond = 1 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {{kFirst, "S: first"}, {kSecond, "S: second"}};
    static constexpr const char* kUnknownText = "S: unknown error";
};

class UnsignedError : public lum::CodedError<UnsignedError, std::uint32_t> {
public:
    // The default code 1 is deliberately absent from kTexts, so a default-constructed error gives
    // the unknown text.
    explicit UnsignedError(std::uint32_t code = 1) noexcept : CodedError(code) {}
    static constexpr lum::CodeText kTexts[] = {{0, "U: only"}};
    static constexpr const char* kUnknownText = "U: unknown error";
};

// Shaped like the modules whose code constants are an enum named Code.
class EnumCodeError : public lum::CodedError<EnumCodeError> {
public:
    // This enum hides the inherited Code() accessor. The using declaration below brings the
    // function back into the same scope, where a function name wins over an enum name, so e.Code()
    // is a call and the type would have to be written "enum Code".
    enum Code : std::int32_t { kOnly = 0 };
    using CodedError::Code;
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {{kOnly, "E: only"}};
    static constexpr const char* kUnknownText = "E: unknown error";
};

TEST(CodedError, WhatIsTheCodesTextAndAnyCodeOutsideTheTableIsUnknown) {
    struct Case {
        std::int32_t code;
        const char* text;
    };
    // Negative codes must not index the table from its end (or before its start).
    const Case cases[] = {{0, "S: first"},         {1, "S: second"},        {2, "S: unknown error"},
                          {-1, "S: unknown error"}, {INT32_MIN, "S: unknown error"},
                          {INT32_MAX, "S: unknown error"}};
    // INT32_MIN and INT32_MAX are the ends of the code type, where arithmetic on a code would be
    // most likely to overflow.
    for (const Case& c : cases) {
        const SignedError e(c.code);
        EXPECT_EQ(std::string(e.what()), c.text) << c.code;
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_EQ(e.GetCode(), c.code);
    }
}

// Listed out of order, with a gap and a negative code, as a module's codes may be.
class SparseError : public lum::CodedError<SparseError> {
public:
    enum : std::int32_t { kBelow = -2, kHigh = 7, kLow = 2 };
    using CodedError::CodedError;
    // Here the position in the table says nothing about the code: entry 0 belongs to code 7, so a
    // lookup by index would give "P: high" for code 0 instead of the unknown text.
    static constexpr lum::CodeText kTexts[] = {{kHigh, "P: high"}, {kBelow, "P: below"}, {kLow, "P: low"}};
    static constexpr const char* kUnknownText = "P: unknown error";
};

TEST(CodedError, ACodeFindsItsOwnTextWhereverTheTableListsIt) {
    const std::pair<std::int32_t, const char*> cases[] = {{-2, "P: below"}, {2, "P: low"},          {7, "P: high"},
                                                          {-1, "P: unknown error"}, {0, "P: unknown error"}, {3, "P: unknown error"}};
    for (const auto& [code, text] : cases) EXPECT_STREQ(SparseError(code).what(), text) << code;
}

TEST(CodedError, UnsignedCodesAndADefaultCodeOfTheModulesOwn) {
    EXPECT_STREQ(UnsignedError(0).what(), "U: only");
    EXPECT_STREQ(UnsignedError().what(), "U: unknown error");
    // UINT32_MAX has the same bits as -1 in a signed code, and must not match an entry through
    // conversion.
    EXPECT_STREQ(UnsignedError(UINT32_MAX).what(), "U: unknown error");
    EXPECT_EQ(UnsignedError().Code(), 1u);
    // The accessor returns the code type given as the second template argument, not a fixed signed
    // type.
    static_assert(std::is_same_v<decltype(UnsignedError(0).Code()), std::uint32_t>);
}

TEST(CodedError, AnEnumNamedCodeStillLeavesTheAccessorCallable) {
    const EnumCodeError e(EnumCodeError::kOnly);
    EXPECT_EQ(e.Code(), 0);
    EXPECT_STREQ(e.what(), "E: only");
}

TEST(CodedError, EachModulesErrorIsCaughtOnlyByItsOwnClause) {
    static_assert(!std::is_base_of_v<SignedError, UnsignedError> && !std::is_base_of_v<UnsignedError, SignedError>);
    // A conversion between two modules' errors would let one stand in for the other unnoticed.
    static_assert(!std::is_convertible_v<SignedError, EnumCodeError>);
    const auto thrower = [] { throw SignedError(SignedError::kSecond); };
    bool caughtOther = false, caughtOwn = false;
    // The inner clause must let the exception pass, so that the outer one receives it with its
    // code still 1.
    try {
        try {
            thrower();
        } catch (const UnsignedError&) {
            caughtOther = true;
        }
    } catch (const SignedError& e) {
        caughtOwn = e.Code() == SignedError::kSecond;
    }
    EXPECT_FALSE(caughtOther);
    EXPECT_TRUE(caughtOwn);
    // Caught by reference to the standard base class, the error still answers with its own text,
    // since what() is virtual.
    try {
        thrower();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "S: second");
    }
}

}  // namespace
