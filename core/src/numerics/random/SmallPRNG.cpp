/*
 * Init sets the four words and discards the first values, Next advances them by one step, and Fill
 * turns successive values into bytes. The registered test pins the first two values for seeds 0
 * and 1, so a change to the sequence fails it.
 */
#include "numerics/random/SmallPRNG.h"

#include "runtime/selftest/UnitTests.h"

#include <bit>
#include <cstring>

void SmallPRNG::Init(std::uint32_t seed) noexcept {
    a = 0xf1ea5eed;
    b = c = d = seed;
    for (int i = 0; i < 20; ++i) Next();
}

std::uint32_t SmallPRNG::Next() noexcept {
    // The order is essential: each assignment reads words not yet overwritten, and the last one
    // needs the new a. Unsigned arithmetic wraps modulo 2^32.
    const std::uint32_t e = a - std::rotl(b, 27);
    a = b ^ std::rotl(c, 17);
    b = c + d;
    c = d + e;
    d = e + a;
    return d;
}

void SmallPRNG::Fill(void* buffer, std::size_t length) noexcept {
    auto* p = static_cast<unsigned char*>(buffer);
    // The bytes depend on the address: 8 aligned bytes take two values, but starting one byte
    // later takes five (three bytes, a word, a byte).
    while (length > 0 && reinterpret_cast<std::uintptr_t>(p) % 4 != 0) {
        *p++ = static_cast<unsigned char>(Next());
        --length;
    }
    for (; length >= 4; length -= 4, p += 4) {
        std::uint32_t word = Next();
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
        std::memcpy(p, &word, 4);
    }
    while (length-- > 0) *p++ = static_cast<unsigned char>(Next());
}

namespace {

void TestSmallPRNG() {
    SmallPRNG rng;
    rng.Init(0);
    std::uint32_t r = rng.Next();
    UNIT_TEST_CHECK(r == 0x1a9b6c07);
    r = rng.Next();
    UNIT_TEST_CHECK(r == 0x9a550895);
    // Seeding again must restart the same sequence.
    rng.Init(0);
    r = rng.Next();
    UNIT_TEST_CHECK(r == 0x1a9b6c07);
    r = rng.Next();
    UNIT_TEST_CHECK(r == 0x9a550895);
    rng.Init(1);
    r = rng.Next();
    UNIT_TEST_CHECK(r == 0xa25132f4);
    r = rng.Next();
    UNIT_TEST_CHECK(r == 0x1efa0761);
}

UnitTests::Register gTestSmallPRNG("TestSmallPRNG", TestSmallPRNG);

}  // namespace
