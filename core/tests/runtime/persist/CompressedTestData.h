#pragma once
// The inputs of the compressed-format tests, made exactly as data/compressed_reference.py makes
// them, and the hashes that script gives its results by.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace CompressedTestData {

class XorShift {
public:
    explicit XorShift(std::uint32_t seed) : fX(seed != 0 ? seed : 1) {}
    std::uint32_t Next() {
        fX ^= fX << 13;
        fX ^= fX >> 17;
        fX ^= fX << 5;
        return fX;
    }

private:
    std::uint32_t fX;
};

// Kind 0: random bytes; 1: runs of random bytes and of one repeated byte; 2: a four-letter
// alphabet; 3 and 4: a period of seed % 1100 + 1 random bytes with a changed byte every 97
// (kind 3) or 4099 (kind 4).
inline std::vector<std::uint8_t> Input(int kind, std::uint32_t seed, std::size_t n) {
    XorShift rng(seed);
    std::vector<std::uint8_t> out;
    out.reserve(n + 428);
    if (kind == 0) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(rng.Next()));
    } else if (kind == 1) {
        while (out.size() < n) {
            const std::uint32_t r = rng.Next();
            for (std::uint32_t i = 0; i < (r & 127) + 1; ++i) out.push_back(static_cast<std::uint8_t>(rng.Next()));
            out.insert(out.end(), (r >> 8) % 300, static_cast<std::uint8_t>(r >> 24));
        }
        out.resize(n);
    } else if (kind == 2) {
        for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(97 + rng.Next() % 4));
    } else {
        const std::uint32_t period = seed % 1100 + 1;
        std::vector<std::uint8_t> pattern;
        for (std::uint32_t i = 0; i < period; ++i) pattern.push_back(static_cast<std::uint8_t>(rng.Next()));
        for (std::size_t i = 0; i < n; ++i) out.push_back(pattern[i % period]);
        for (std::size_t i = 0; i < n; i += kind == 3 ? 97 : 4099) out[i] = static_cast<std::uint8_t>(rng.Next());
    }
    return out;
}

// The 2.5 MiB that the committed zlib streams hold.
inline std::vector<std::uint8_t> ZlibInput() { return Input(4, 2024, (std::size_t{1} << 20) * 5 / 2); }

inline std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
    return hash;
}

inline std::uint32_t Adler32(const std::uint8_t* bytes, std::size_t n) {
    return static_cast<std::uint32_t>(adler32_z(1, bytes, n));
}

}  // namespace CompressedTestData
