/*
 * Packs a run of bytes into a checksummed block and unpacks it again. CompressBlock tries Compress
 * with a limit that demands a saving, falls back to a plain copy, and seals the result with length
 * and checksum. DecompressBlock verifies the sum first and then tells the two payload forms apart
 * by comparing sizes alone. Both codec loops use the same mask scheme: it starts at 0x80, so the
 * first shift reaches 0x100 and opens a group.
 */
#include "runtime/persist/LZJB.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the block's integers are copied as they lie in memory");

namespace LZJB {

namespace {

constexpr std::size_t kMatchMin = 3;
constexpr std::size_t kMatchMax = 66;        // (6 length bits) + kMatchMin - 1
constexpr std::size_t kOffsetMask = 0x3FF;   // a 1024-byte window
constexpr std::size_t kTableSize = 2048;
// A group is begun only with this much room: its copy-map byte and eight 2-byte matches.
constexpr std::size_t kGroupRoom = 17;

std::uint32_t Adler32(const std::uint8_t* bytes, std::size_t length) noexcept {
    return static_cast<std::uint32_t>(adler32_z(adler32_z(0, nullptr, 0), bytes, length));
}

std::uint32_t LoadUInt32(const std::uint8_t* p) noexcept {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void StoreUInt32(std::uint8_t* p, std::uint32_t value) noexcept { std::memcpy(p, &value, 4); }

// How far the bytes at a and b agree, from `length` up to kMatchMax; both have kMatchMax bytes.
std::size_t ExtendMatch(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) noexcept {
    for (; length + 8 <= kMatchMax; length += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        // In little-endian order the lowest set bit lies in the first byte that differs: a
        // difference of 0x50000 has 16 trailing zero bits, so 2 more bytes agree.
        if (const std::uint64_t differ = x ^ y; differ != 0) return length + std::countr_zero(differ) / 8;
    }
    while (length < kMatchMax && a[length] == b[length]) ++length;
    return length;
}

}  // namespace

std::uint32_t BlockUncompressedLength(const void* block) noexcept {
    return LoadUInt32(static_cast<const std::uint8_t*>(block) + 4);
}

std::size_t Compress(const void* source, void* destination, std::size_t s, std::size_t d) noexcept {
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    std::uint16_t table[kTableSize] = {};
    std::size_t p = 0, out = 0, map = 0;
    unsigned mask = 0x80;
    while (p < s) {
        mask <<= 1;
        if (mask == 0x100) {
            // Room is tested once per group, so the writes inside it need no test of their own.
            // For non-empty input a success is therefore below d, and s is the signal for giving
            // up.
            if (out + kGroupRoom >= d) return s;
            mask = 1;
            map = out;
            dst[out++] = 0;
        }
        // A match is looked for only where a whole longest match can follow.
        if (p + kMatchMax > s) {
            dst[out++] = src[p++];
            continue;
        }
        const std::size_t h = ((((std::size_t{src[p + 2]} << 3) ^ src[p]) << 3) ^ src[p + 1]) & (kTableSize - 1);
        // Keeping positions in 16 bits does not change the offset, as 1024 divides 65536. A stale
        // entry merely names another candidate: p 3000 and entry 100 give 2900 & 0x3FF = 852, and
        // the three-byte comparison decides.
        const std::size_t offset = (p - table[h]) & kOffsetMask;
        table[h] = static_cast<std::uint16_t>(p);
        if (offset != 0 && offset <= p) {
            const std::uint8_t* candidate = src + p - offset;
            if (candidate[0] == src[p] && candidate[1] == src[p + 1] && candidate[2] == src[p + 2]) {
                dst[map] = static_cast<std::uint8_t>(dst[map] | mask);
                const std::size_t length = ExtendMatch(src + p, candidate, kMatchMin);
                // Length 10 at offset 300 becomes b0 = (7 << 2) | 1 = 29 and b1 = 44.
                dst[out++] = static_cast<std::uint8_t>(((length - kMatchMin) << 2) | (offset >> 8));
                dst[out++] = static_cast<std::uint8_t>(offset);
                p += length;
                continue;
            }
        }
        dst[out++] = src[p++];
    }
    return out;
}

int Decompress(const void* source, void* destination, std::size_t sl, std::size_t n) noexcept {
    const auto* src = static_cast<const std::uint8_t*>(source);
    auto* dst = static_cast<std::uint8_t*>(destination);
    std::size_t in = 0, out = 0;
    unsigned mask = 0x80, map = 0;
    while (out < n) {
        mask <<= 1;
        if (mask == 0x100) {
            if (in >= sl) return 1;
            map = src[in++];
            mask = 1;
        }
        if ((map & mask) == 0) {
            if (in >= sl) return 1;
            dst[out++] = src[in++];
            continue;
        }
        if (sl - in < 2) return 1;
        const unsigned b0 = src[in], b1 = src[in + 1];
        in += 2;
        const std::size_t offset = ((b0 & 3u) << 8) | b1;
        if (offset == 0 || offset > out) return 1;
        // Cut to the room left in the output, so a long match cannot write past n.
        const std::size_t count = std::min<std::size_t>((b0 >> 2) + kMatchMin, n - out);
        std::uint8_t* to = dst + out;
        const std::uint8_t* from = to - offset;
        // A source at least count bytes back cannot overlap the target. Shorter offsets repeat a
        // pattern: after "ab", offset 2 and count 5 give "ababa", which needs bytes this same
        // match has just written.
        if (offset >= count) {
            std::memcpy(to, from, count);
        } else if (offset == 1) {
            std::memset(to, *from, count);
        } else {
            for (std::size_t i = 0; i < count; ++i) to[i] = from[i];  // overlapping: byte by byte
        }
        out += count;
    }
    return in == sl ? 0 : 1;
}

std::size_t CompressBlock(void* block, const void* source, std::size_t n) noexcept {
    auto* bytes = static_cast<std::uint8_t*>(block);
    std::size_t m = 0;
    if (n != 0) {
        m = Compress(source, bytes + kBlockHeaderBytes, n, n - 1);
        // Compress returns n when it gives up and at most n - 2 otherwise. Inputs of up to 18
        // bytes always end up here, since not even the first group gets its room.
        if (m >= n - 1) {
            std::memcpy(bytes + kBlockHeaderBytes, source, n);
            m = n;
        }
    }
    // The length must be in place first because the checksum covers it.
    StoreUInt32(bytes + 4, static_cast<std::uint32_t>(n));
    StoreUInt32(bytes, Adler32(bytes + 4, m + 4));
    return m + kBlockHeaderBytes;
}

bool DecompressBlock(void* destination, const void* block, std::size_t length) noexcept {
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    if (length < kBlockHeaderBytes) return false;
    if (Adler32(bytes + 4, length - 4) != LoadUInt32(bytes)) return false;
    const std::size_t n = BlockUncompressedLength(bytes), m = length - kBlockHeaderBytes;
    if (m < n) return Decompress(bytes + kBlockHeaderBytes, destination, m, n) == 0;
    if (m > n) return false;
    std::memcpy(destination, bytes + kBlockHeaderBytes, n);
    return true;
}

}  // namespace LZJB
