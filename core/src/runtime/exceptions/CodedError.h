#pragma once
// The exception of one shape that most modules throw: a code, and a fixed sentence per code.
// Each module's error derives from CodedError<itself> (so it stays a type of its own for catch
// clauses), names its codes and lists them with their sentences as data:
//
//     class Error : public lum::CodedError<Error> {
//     public:
//         enum : std::int32_t { kCannotAllocate, kBadParameter };
//         using CodedError::CodedError;
//         static constexpr lum::CodeText kTexts[] = {
//             {kCannotAllocate, "M::Error: cannot allocate"},
//             {kBadParameter, "M::Error: bad parameter"},
//         };
//         static constexpr const char* kUnknownText = "M::Error: unknown error";
//     };
//
// what() is the sentence listed with the code, kUnknownText for a code the table does not list
// (a negative one too). Codes need not start at 0 nor follow each other; none is listed twice.
// An error whose message is made from its sentence (a name put in, a label added) reads the
// sentence through TextOfCode.

#include <cstdint>
#include <exception>
#include <type_traits>

namespace lum {

// A code and its sentence. Wide enough for codes of either signedness.
struct CodeText {
    std::int64_t code;
    const char* text;
};

template <class Table>
constexpr bool CodesListedOnce(const Table& texts) noexcept {
    for (const CodeText& a : texts) {
        int seen = 0;
        for (const CodeText& b : texts) seen += a.code == b.code;
        if (seen != 1) return false;
    }
    return true;
}

// The sentence Owner::kTexts lists with `code`; Owner::kUnknownText where it lists none.
template <class Owner>
constexpr const char* TextOfCode(std::int64_t code) noexcept {
    static_assert(CodesListedOnce(Owner::kTexts), "a code listed twice");
    for (const CodeText& entry : Owner::kTexts)
        if (entry.code == code) return entry.text;
    return Owner::kUnknownText;
}

template <class Derived, class CodeType = std::int32_t>
class CodedError : public std::exception {
    static_assert(std::is_integral_v<CodeType> && sizeof(CodeType) <= 4);

public:
    explicit CodedError(CodeType code) noexcept : fCode(code) {}

    // The code as thrown; modules spell the accessor either way.
    CodeType Code() const noexcept { return fCode; }
    CodeType GetCode() const noexcept { return fCode; }

    const char* what() const noexcept override { return TextOfCode<Derived>(fCode); }

private:
    CodeType fCode;
};

}  // namespace lum
