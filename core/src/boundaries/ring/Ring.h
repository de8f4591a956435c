#pragma once
// Walks the indices 0 .. size-1 of a closed sequence (the vertices of a closed polygon) exactly
// once from any start, wrapping from size-1 to 0, and gives cyclic neighbours:
//
//     for (Ring::Iterator it(0, n); it != Ring::Iterator(); ++it) use(*it, it.Previous(), it.Next());
//
// A value of three unsigned 64-bit words; the end position is index all-ones.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

namespace Ring {

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t { kStartOutOfBounds = 0, kDereferenceEnd = 1 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kStartOutOfBounds, "Ring: Start value supplied to constructor is out of bounds"},
        {kDereferenceEnd, "Ring: Dereference of end() iterator"},
    };
    static constexpr const char* kUnknownText = "Ring: unknown error";
};

class Iterator {
public:
    static constexpr std::uint64_t kEnd = ~std::uint64_t{0};

    // The end iterator.
    constexpr Iterator() noexcept = default;
    // At `start`; Error 0 unless start < size (so size 0 always throws).
    Iterator(std::uint64_t start, std::uint64_t size) : fStart(start), fSize(size), fIndex(start) {
        if (!(start < size)) throw Error(Error::kStartOutOfBounds);
    }

    // The current index; Error 1 at the end.
    std::uint64_t Index() const {
        if (AtEnd() || fIndex == fSize) throw Error(Error::kDereferenceEnd);
        return fIndex;
    }
    std::uint64_t operator*() const { return Index(); }

    // Moves to the next index (0 after size-1) and returns a copy there; once back at the start
    // the iterator itself becomes the end, while the returned copy still holds the start index.
    // Error 1 at the end.
    Iterator Advance() {
        if (AtEnd()) throw Error(Error::kDereferenceEnd);
        fIndex = fIndex + 1 == fSize ? 0 : fIndex + 1;
        const Iterator moved = *this;
        if (fIndex == fStart) fIndex = kEnd;
        return moved;
    }
    Iterator operator++() { return Advance(); }
    // A copy at the current index, then Advance. Error 1 at the end.
    Iterator PostAdvance() {
        if (AtEnd()) throw Error(Error::kDereferenceEnd);
        const Iterator before = *this;
        Advance();
        return before;
    }
    Iterator operator++(int) { return PostAdvance(); }

    // Cyclic steps without end handling: in place, and as copies.
    void StepForward() noexcept { fIndex = (fIndex + 1) % fSize; }
    Iterator Next() const noexcept {
        Iterator copy = *this;
        copy.StepForward();
        return copy;
    }
    // With size 1 the index stays.
    void StepBack() noexcept {
        const std::uint64_t one = 1 % fSize;
        fIndex = one > fIndex ? fIndex - one + fSize : fIndex - one;
    }
    Iterator Previous() const noexcept {
        Iterator copy = *this;
        copy.StepBack();
        return copy;
    }

    bool AtEnd() const noexcept { return fIndex == kEnd; }

    // Equal when both are at the end, whatever their start and size, or when all three match.
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
        if (a.AtEnd() && b.AtEnd()) return true;
        return a.fIndex == b.fIndex && a.fStart == b.fStart && a.fSize == b.fSize;
    }
    friend bool operator!=(const Iterator& a, const Iterator& b) noexcept { return !(a == b); }

private:
    std::uint64_t fStart = kEnd;
    std::uint64_t fSize = kEnd;
    std::uint64_t fIndex = kEnd;
};

}  // namespace Ring
