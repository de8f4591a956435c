#pragma once
// A small, fast, reproducible 32-bit generator of four words, for test data and random bytes;
// never for anything that must be unpredictable. A plain value; one thread at a time.

#include <cstddef>
#include <cstdint>

class SmallPRNG {
public:
    // Seeded with 0.
    SmallPRNG() noexcept { Init(0); }
    explicit SmallPRNG(std::uint32_t seed) noexcept { Init(seed); }

    // a = 0xf1ea5eed, b = c = d = seed, then 20 values discarded.
    void Init(std::uint32_t seed) noexcept;

    std::uint32_t Next() noexcept;

    // Fills `length` bytes: single low bytes up to a 4-byte boundary of the address, then whole
    // little-endian words, then single low bytes for the rest. One value per byte or word.
    void Fill(void* buffer, std::size_t length) noexcept;

private:
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
};
