// Packing of geographic points against a table computed independently (make-packing-table.py,
// in the same double arithmetic with Python's round-half-even), bit for bit, and the format's
// own landmarks.

#include "mapdata/segments/PackedSpherical.h"

#include "ReferenceTable.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using lum::kPi;
using lum::kHalfPi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Table cells hold 64-bit words in base 16; a cell that does not start with a hex number makes
// stoull throw.
std::uint64_t Hex(const std::string& cell) { return std::stoull(cell, nullptr, 16); }
// Doubles are stored as their bit patterns, so no digits are lost in decimal text:
// 3ff0000000000000 is exactly 1.0.
double HexDouble(const std::string& cell) { return std::bit_cast<double>(Hex(cell)); }

// The word holds the latitude in its top 30 bits, the longitude in the next 31 and three low bits
// outside both fields.
std::uint64_t LatitudeField(PackedSpherical p) { return p.Word() >> 34; }
// Shifting by 3 drops the low bits, and the 31-bit mask cuts off the latitude above.
std::uint64_t LongitudeField(PackedSpherical p) { return (p.Word() >> 3) & 0x7FFFFFFF; }

// Bit-for-bit equality, NaN equal to NaN.
bool Same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (a != a && b != b); }

TEST(PackedSpherical, AgreesBitForBitWithTheReferenceTable) {
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/packing.csv");
    // Guards against a cut or empty table, with which the loop would pass without checking much.
    ASSERT_GT(rows.size(), 3000u);
    int counted[4] = {};
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        // The first cell names the operation and so decides whether the other three are decimal
        // integers, words or double patterns.
        const std::string& op = row[0];
        if (op == "pack") {
            ++counted[0];
            const double lat = HexDouble(row[1]), lon = HexDouble(row[2]);
            EXPECT_EQ(PackedSpherical::Pack(lat, lon).Word(), Hex(row[3])) << "Pack(" << lat << ", " << lon << ")";
        } else if (op == "arcmin") {
            ++counted[1];
            EXPECT_EQ(PackedSpherical::PackArcMinutes(std::stoi(row[1]), std::stoi(row[2])).Word(), Hex(row[3]))
                << "PackArcMinutes(" << row[1] << ", " << row[2] << ")";
        } else if (op == "unpack") {
            ++counted[2];
            const Spherical s = PackedSpherical::Unpack(PackedSpherical(Hex(row[1])));
            EXPECT_TRUE(Same(s.latitude, HexDouble(row[2])) && Same(s.longitude, HexDouble(row[3])))
                << "Unpack(" << row[1] << ") = " << s.latitude << ", " << s.longitude;
            // The word has no room for a height, so unpacking gives 0.
            EXPECT_EQ(s.height, 0.0);
        } else if (op == "quantize") {
            ++counted[3];
            EXPECT_EQ(PackedSpherical::Quantize(PackedSpherical(Hex(row[1])), HexDouble(row[2])).Word(), Hex(row[3]))
                << "Quantize(" << row[1] << ", " << HexDouble(row[2]) << ")";
        } else {
            ADD_FAILURE() << "unknown row " << op;
        }
    }
    // Each of the four operations needs more than 100 rows, so a table that lost one kind cannot
    // pass on its total alone.
    for (int c : counted) EXPECT_GT(c, 100);
}

TEST(PackedSpherical, Landmarks) {
    // Both products of (0, 0) are exact halves and go to the even field.
    EXPECT_EQ(LatitudeField(PackedSpherical::Pack(0, 0)), 1u << 29);
    // Half of 2147483647 is 1073741823.5, which rounds to the even 1073741824, or 1 << 30. The
    // latitude does the same one bit lower.
    EXPECT_EQ(LongitudeField(PackedSpherical::Pack(0, 0)), 1u << 30);
    // The upper ends of both ranges fill their fields with ones, and the lower ends give 0.
    EXPECT_EQ(LatitudeField(PackedSpherical::Pack(kHalfPi, 0)), 0x3FFFFFFFu);
    EXPECT_EQ(LongitudeField(PackedSpherical::Pack(0, kPi)), 0x7FFFFFFFu);
    EXPECT_EQ(PackedSpherical::Pack(-kHalfPi, -kPi).Word(), 0u);
    // The very next double past the pole is already refused; latitudes do not wrap.
    EXPECT_EQ(PackedSpherical::Pack(std::nextafter(kHalfPi, 4.0), 0), PackedSpherical::kInvalid);
    EXPECT_EQ(PackedSpherical::Pack(kNaN, 0), PackedSpherical::kInvalid);
    EXPECT_EQ(PackedSpherical::Pack(0, kNaN), PackedSpherical::kInvalid);
    EXPECT_EQ(PackedSpherical::Pack(0, std::numeric_limits<double>::infinity()), PackedSpherical::kInvalid);
    // Longitudes do wrap: 1.5 pi less a full turn is -pi/2, and both give the same word.
    EXPECT_EQ(PackedSpherical::Pack(0.3, 1.5 * kPi), PackedSpherical::Pack(0.3, -kHalfPi));
    // Clear low bits keep a packed point apart from the codes 1 to 7, which unpack to NaN below.
    for (std::uint64_t w = 0; w <= 7; ++w) EXPECT_EQ(PackedSpherical::Pack(0.1, 0.2).Word() & w, 0u);

    for (std::uint64_t code = 1; code <= 7; ++code) {
        const Spherical s = PackedSpherical::Unpack(PackedSpherical(code));
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << code;
    }
    // Word 0 is a real point, the south pole at longitude -pi, and not a code.
    const Spherical south = PackedSpherical::Unpack(PackedSpherical(0));
    EXPECT_EQ(south.latitude, -kHalfPi);
    EXPECT_EQ(south.longitude, -kPi);
    const Spherical origin = PackedSpherical::Unpack(PackedSpherical::Pack(0, 0));
    // Rounding the half up puts the origin half a step from zero, about 1.46e-9, so the bound is
    // just above that.
    EXPECT_LT(std::fabs(origin.latitude), 1.5e-9);
    EXPECT_LT(std::fabs(origin.longitude), 1.5e-9);
}

TEST(PackedSpherical, UnpackingGivesThePointBackWithinHalfAStep) {
    // The fields count 2^30 - 1 steps over pi and 2^31 - 1 over two pi, so rounding to the nearest
    // step errs by at most half of one.
    const double halfLatStep = kPi / 1073741823.0 / 2, halfLonStep = 2 * kPi / 2147483647.0 / 2;
    // Tenths of a degree: latitudes run from -90 to 89.9, longitudes from -180 to 178.8.
    for (int i = -900; i <= 900; i += 7) {
        for (int j = -1800; j <= 1800; j += 13) {
            const double lat = i * 0.1 * 0.017453292519943295, lon = j * 0.1 * 0.017453292519943295;
            const Spherical s = PackedSpherical::Unpack(PackedSpherical::Pack(lat, lon));
            // The small factor leaves room for rounding in the double arithmetic.
            EXPECT_LE(std::fabs(s.latitude - lat), halfLatStep * 1.0000001) << lat;
            EXPECT_LE(std::fabs(s.longitude - lon), halfLonStep * 1.0000001) << lon;
        }
    }
}

TEST(PackedSpherical, QuantizeClearsTheLowBitsOfBothFields) {
    // With every bit set, each bit that Quantize clears is visible.
    const PackedSpherical all(~std::uint64_t{0});
    const double step = 2 * kPi / 2147483647.0;
    struct Case { int n; int lonBits; int latBits; };
    for (const Case c : {Case{1, 1, 2}, Case{2, 2, 3}, Case{9, 5, 6}}) {
        // An angle a little above n steps truncates to n.
        const PackedSpherical q = PackedSpherical::Quantize(all, (c.n + 0.5) * step);
        // For n = 9 the low five bits go, leaving 0x7FFFFFE0; the latitude loses six and becomes
        // 0x3FFFFFC0.
        EXPECT_EQ(LongitudeField(q), 0x7FFFFFFFu & ~((1u << c.lonBits) - 1)) << c.n;
        EXPECT_EQ(LatitudeField(q), 0x3FFFFFFFu & ~((1u << c.latBits) - 1)) << c.n;
        // The three low bits belong to neither field and must come through unchanged.
        EXPECT_EQ(q.Word() & 7, 7u) << c.n;
    }
    // A cell finer than one step leaves every point where it is, rather than merging all of them.
    EXPECT_EQ(PackedSpherical::Quantize(all, step / 2), all);
    // A NaN cell size likewise leaves the word as it was.
    EXPECT_EQ(PackedSpherical::Quantize(all, kNaN), all);
}

}  // namespace
