#pragma once
// The exception of one shape that most modules throw: a code, and a fixed sentence per code.
// Each module's error derives from CodedError<itself> (so it stays a type of its own for catch
// clauses), keeps its code constants and states its sentences:
//
//     class Error : public lum::CodedError<Error> {
//     public:
//         enum : std::int32_t { kCannotAllocate = 0, kBadParameter = 1 };
//         using CodedError::CodedError;
//         static constexpr const char* kTexts[] = {"M::Error: cannot allocate", "M::Error: bad parameter"};
//         static constexpr const char* kUnknownText = "M::Error: unknown error";
//     };
//
// what() is kTexts[code] for a code inside the table, else kUnknownText (a negative code too).

#include <cstdint>
#include <exception>
#include <iterator>
#include <type_traits>

namespace lum {

template <class Derived, class CodeType = std::int32_t>
class CodedError : public std::exception {
    static_assert(std::is_integral_v<CodeType>);

public:
    explicit CodedError(CodeType code) noexcept : fCode(code) {}

    // The code as thrown; modules spell the accessor either way.
    CodeType Code() const noexcept { return fCode; }
    CodeType GetCode() const noexcept { return fCode; }

    const char* what() const noexcept override {
        // A negative code turns into a huge unsigned one, so one comparison refuses both ends.
        const auto index = static_cast<std::make_unsigned_t<CodeType>>(fCode);
        if (index < std::size(Derived::kTexts)) return Derived::kTexts[index];
        return Derived::kUnknownText;
    }

private:
    CodeType fCode;
};

}  // namespace lum
