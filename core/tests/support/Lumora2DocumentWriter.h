#pragma once
// Writes previous-generation documents for the tests from the old layout, byte by byte: the file
// header with its map count and current map, then each map with its fixed part, entries, block
// headers and data, database names and trailing items. Reals are written as the old 96-bit
// format (sign and 15-bit exponent, a padding word, the 64-bit significand with its integer bit),
// exactly for every double.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumora2Test {

struct OldEntry {
    std::uint8_t kind = 0;
    std::array<double, 4> values{};
};

struct OldMap {
    std::uint16_t version = 2;
    std::array<bool, 6> flags{};
    std::uint8_t kindCode = 0;
    std::uint16_t projectionCode = 19;  // Mollweide
    std::uint16_t interruptionCode = 0;
    double boundaryLatitude = 0, boundaryLongitude = 0, boundaryRotation = 0;
    double valueAt70 = 0;
    double graticuleSpacing1 = 30, graticuleSpacing2 = 30, graticuleValue = 0;
    double semiMinor = 6371007.181, semiMajor = 6371007.181;
    double pageRotation = 0, centerRotation = 0, valueAt214 = 1, xScale = 1, yScale = 1;
    std::array<double, 4> extents{90, -90, -180, 180};
    double centerLatitude = 0, centerLongitude = 0;
    double valueAt370 = 0, valueAt382 = 0;
    std::array<double, 6> p{};
    std::vector<OldEntry> entries;
    std::vector<std::string> blocks;  // each block's data
    std::vector<std::string> databaseNames;
    // Written in place of the true counts, when set.
    std::optional<std::uint16_t> databaseCount;
    std::optional<std::uint32_t> entryCount;
};

class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v >> 8));
        U8(static_cast<std::uint8_t>(v));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v >> 16));
        U16(static_cast<std::uint16_t>(v));
    }
    void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    void Words(const std::array<std::uint16_t, 6>& words) {
        for (const std::uint16_t w : words) U16(w);
    }
    // The old real of a double: exact for every finite double.
    static std::array<std::uint16_t, 6> ExtendedOf(double d) {
        std::array<std::uint16_t, 6> w{};
        const std::uint16_t sign = std::signbit(d) ? 0x8000 : 0;
        if (std::isnan(d)) return {0x7fff, 0, 0xc000, 0, 0, 0};
        if (std::isinf(d)) return {static_cast<std::uint16_t>(sign | 0x7fff), 0, 0x8000, 0, 0, 0};
        if (d == 0) {
            w[0] = sign;
            return w;
        }
        int e = 0;
        const double m = std::frexp(std::fabs(d), &e);  // [0.5, 1)
        const auto significand = static_cast<std::uint64_t>(std::ldexp(m, 64));
        w[0] = static_cast<std::uint16_t>(sign | (e - 1 + 16383));
        w[2] = static_cast<std::uint16_t>(significand >> 48);
        w[3] = static_cast<std::uint16_t>(significand >> 32);
        w[4] = static_cast<std::uint16_t>(significand >> 16);
        w[5] = static_cast<std::uint16_t>(significand);
        return w;
    }
    void Real(double d) { Words(ExtendedOf(d)); }

    void Map(const OldMap& m) {
        U16(m.version);
        Zeros(3);
        U8(m.flags[1]);
        Zeros(1);
        U8(m.flags[2]);
        U8(m.flags[3]);
        U8(m.flags[4]);
        U8(m.flags[5]);
        Zeros(1);
        U8(m.flags[0]);
        Zeros(1);
        U8(m.kindCode);
        Zeros(1);
        U16(m.databaseCount.value_or(static_cast<std::uint16_t>(m.databaseNames.size())));
        U16(static_cast<std::uint16_t>(m.blocks.size()));
        Zeros(2);
        U16(m.projectionCode);
        Zeros(4);
        U16(m.interruptionCode);
        U32(m.entryCount.value_or(static_cast<std::uint32_t>(m.entries.size())));
        for (const double d : {m.boundaryLatitude, m.boundaryLongitude, m.boundaryRotation, m.valueAt70,
                               m.graticuleSpacing1, m.graticuleSpacing2, m.graticuleValue, m.semiMinor, m.semiMajor})
            Real(d);
        for (int i = 0; i < 4; ++i) Real(1e300);  // not used
        for (const double d : {m.pageRotation, m.centerRotation, m.valueAt214, m.xScale, m.yScale})
            Real(d);
        for (const double d : m.extents) Real(d);
        Real(m.centerLatitude);
        Real(m.centerLongitude);
        for (int i = 0; i < 4; ++i) Real(-1e300);  // not used
        Real(m.valueAt370);
        Real(m.valueAt382);
        U32(0xdeadbeef);
        for (const double d : m.p) Real(d);
        Zeros(256 + 4 + 4000 + 4);
        for (const OldEntry& entry : m.entries) {
            U8(entry.kind);
            U8(0xaa);
            for (const double d : entry.values) Real(d);
        }
        for (const std::string& block : m.blocks) {
            Zeros(2 + 14);
            Real(7);
            Real(8);
            U32(static_cast<std::uint32_t>(block.size()));
            U32(0x01020304);
            Zeros(12);
        }
        for (const std::string& block : m.blocks) bytes.insert(bytes.end(), block.begin(), block.end());
        for (const std::string& name : m.databaseNames) {
            U8(static_cast<std::uint8_t>(name.size()));
            bytes.insert(bytes.end(), name.begin(), name.end());
        }
        for (int i = 0; i < 64 * 42; ++i) U8(static_cast<std::uint8_t>(i));
    }
};

// A whole document: the header (with `count` and `current` in place of the true values when
// given), then the maps.
inline std::vector<std::uint8_t> Document(const std::vector<OldMap>& maps, std::optional<std::uint16_t> count = {},
                                          std::uint16_t current = 0) {
    Writer w;
    for (int i = 0; i < 172; ++i) w.U8(static_cast<std::uint8_t>(0x40 + i % 26));
    w.U16(count.value_or(static_cast<std::uint16_t>(maps.size())));
    w.U16(current);
    w.Zeros(100);
    for (int i = 0; i < 4; ++i) w.Real(0.5);
    w.Zeros(8 + 120 + 256 + 4);
    for (const OldMap& map : maps) w.Map(map);
    return w.bytes;
}

}  // namespace Lumora2Test
