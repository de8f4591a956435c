#pragma once
// A function of one integer argument behind a direct-mapped cache: a fixed power-of-two number of
// slots, the slot of an argument being its low bits; a slot holds the last argument that mapped
// to it and its value, so arguments that differ only above the mask evict each other. Counts
// calls and hits. Not thread-safe: one instance per thread.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

template <class Integer = std::int64_t>
class MemoizedUnaryFunction {
    static_assert(std::is_integral_v<Integer>);

public:
    using Function = std::function<Integer(Integer)>;

    // `size` slots, a power of two (1 allowed); any other size is taken as the next power of two
    // below it (0 as 1). The slots are allocated here, once.
    MemoizedUnaryFunction(Function function, std::uint32_t size)
        : fFunction(std::move(function)), fMask(PowerOfTwoBelow(size) - 1), fValid(fMask + std::size_t{1}, false),
          fKeys(fMask + std::size_t{1}), fValues(fMask + std::size_t{1}) {}

    // The function's value at x, from the cache when x's slot holds x. An empty function throws
    // std::bad_function_call, and that, like any exception of the function, leaves the slot
    // as it was.
    Integer operator()(Integer x) {
        ++fCalls;
        const std::size_t slot = static_cast<std::size_t>(static_cast<std::make_unsigned_t<Integer>>(x)) & fMask;
        if (fValid[slot] && fKeys[slot] == x) {
            ++fHits;
            return fValues[slot];
        }
        const Integer value = fFunction(x);
        fKeys[slot] = x;
        fValues[slot] = value;
        fValid[slot] = true;
        return value;
    }

    std::uint64_t Calls() const noexcept { return fCalls; }
    std::uint64_t Hits() const noexcept { return fHits; }
    std::uint32_t Size() const noexcept { return fMask + 1; }

private:
    static std::uint32_t PowerOfTwoBelow(std::uint32_t n) noexcept {
        std::uint32_t p = 1;
        while (p <= n / 2) p *= 2;
        return p;
    }

    Function fFunction;
    std::uint32_t fMask;
    std::vector<bool> fValid;
    std::vector<Integer> fKeys;
    std::vector<Integer> fValues;
    std::uint64_t fCalls = 0;
    std::uint64_t fHits = 0;
};
