// The previous-generation reader: old reals against the x86-64 long double (the same 80 bits
// without the padding word), documents written from the old layout read back field by field,
// and every damaged or truncated document refused with the format's own error.

#include "map/previousgeneration/Lumora2Reader.h"

#include "Lumora2DocumentWriter.h"

#include "evaluation/interruption/Presets.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/files/FileAccess.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using Lumora2::Extended;
using Lumora2::ExtendedToDouble;
using Lumora2Test::Document;
using Lumora2Test::OldMap;

std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }

Extended Words(std::uint16_t w0, std::uint64_t significand) {
    return {w0, 0x5555, static_cast<std::uint16_t>(significand >> 48), static_cast<std::uint16_t>(significand >> 32),
            static_cast<std::uint16_t>(significand >> 16), static_cast<std::uint16_t>(significand)};
}

// The reference: the same bits as a long double (or, for a significand without its integer bit,
// which the x87 refuses, the value it denotes), cut to a double toward zero; a zero result +0.0,
// the maximal exponent an infinity or the NaN.
double Reference(const Extended& w) {
    const std::uint64_t significand = (std::uint64_t{w[2]} << 48) | (std::uint64_t{w[3]} << 32) |
                                      (std::uint64_t{w[4]} << 16) | w[5];
    const int exponent = w[0] & 0x7fff;
    if (exponent == 0x7fff) {
        if ((significand << 1) != 0) return std::bit_cast<double>(0x7fffffffffffffffULL);
        return (w[0] & 0x8000) ? -INFINITY : INFINITY;
    }
    volatile long double value;
    if (exponent != 0 && (significand >> 63) == 0) {
        const long double magnitude = std::ldexp(static_cast<long double>(significand), exponent - 16383 - 63);
        value = (w[0] & 0x8000) ? -magnitude : magnitude;
    } else {
        unsigned char bytes[sizeof(long double)] = {};
        std::memcpy(bytes, &significand, 8);
        bytes[8] = static_cast<unsigned char>(w[0]);
        bytes[9] = static_cast<unsigned char>(w[0] >> 8);
        long double bitwise;
        std::memcpy(&bitwise, bytes, sizeof bytes);
        value = bitwise;
    }
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    const double cut = static_cast<double>(value);
    std::fesetround(saved);
    return cut == 0 ? 0.0 : cut;
}

TEST(Lumora2Extended, NamedValues) {
    const struct {
        Extended words;
        double expected;
    } cases[] = {
        {Words(0x3fff, 0x8000000000000000ULL), 1.0},
        {Words(0xbfff, 0x8000000000000000ULL), -1.0},
        {Words(0x4000, 0xc000000000000000ULL), 3.0},
        {Words(0x0000, 0), 0.0},
        {Words(0x8000, 0), 0.0},  // the sign of zero is dropped
        // 1 + 2^-60 and -(1 + 2^-52 + 2^-60): the bits beyond the double's are cut, not rounded.
        {Words(0x3fff, 0x8000000000000010ULL), 1.0},
        {Words(0xbfff, 0x8000000000000810ULL), -(1.0 + DBL_EPSILON)},
        {Words(0x3fff, 0xffffffffffffffffULL), 2.0 - DBL_EPSILON},
        // Beyond the largest double: the largest, with the sign; below the smallest denormal: zero.
        {Words(0x43ff, 0x8000000000000000ULL), DBL_MAX},
        {Words(0xc3ff, 0x8000000000000000ULL), -DBL_MAX},
        {Words(0x7ffe, 0xffffffffffffffffULL), DBL_MAX},
        {Words(0x3bcc, 0x8000000000000000ULL), 0.0},
        {Words(0xbbcc, 0x8000000000000000ULL), 0.0},
        // The smallest denormal, the largest denormal, and the smallest normal.
        {Words(0x3bcd, 0x8000000000000000ULL), std::bit_cast<double>(std::uint64_t{1})},
        {Words(0x3c00, 0xffffffffffffffffULL), std::bit_cast<double>(0x000fffffffffffffULL)},
        {Words(0x3c01, 0x8000000000000000ULL), DBL_MIN},
        // An unnormal counts as written: 0.5 * 2 = 1.
        {Words(0x4000, 0x4000000000000000ULL), 1.0},
        {Words(0x7fff, 0x8000000000000000ULL), INFINITY},
        {Words(0xffff, 0x8000000000000000ULL), -INFINITY},
        {Words(0x7fff, 0), INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.words[0] << ' ' << c.words[2] << c.words[3] << c.words[4] << c.words[5]);
        EXPECT_EQ(Bits(ExtendedToDouble(c.words)), Bits(c.expected));
    }
    for (const std::uint64_t nan : {0xc000000000000000ULL, 0x0000000000000001ULL, 0x8000000000000001ULL})
        for (const std::uint16_t w0 : {0x7fff, 0xffff})
            EXPECT_EQ(Bits(ExtendedToDouble(Words(w0, nan))), 0x7fffffffffffffffULL);
}

// A million bit patterns: a quarter fully random, a quarter with exponents about the doubles'
// range and its edges, a quarter of random doubles (which must come back exactly) and a quarter
// with short significands or integer bits cleared.
TEST(Lumora2Extended, MillionPatternsAgainstLongDouble) {
    static_assert(LDBL_MANT_DIG == 64, "the reference needs the x86-64 80-bit long double");
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> nearExponent(16383 - 1100, 16383 + 1100);
    std::size_t mismatches = 0, exact = 0;
    for (int i = 0; i < 1000000; ++i) {
        const std::uint64_t bits = random();
        const auto sign = static_cast<std::uint16_t>(random() & 0x8000);
        Extended words{};
        switch (i % 4) {
        case 0: words = Words(static_cast<std::uint16_t>(random()), bits); break;
        case 1: words = Words(static_cast<std::uint16_t>(sign | nearExponent(random)), bits | (1ULL << 63)); break;
        case 2: {
            const double d = std::bit_cast<double>(bits);
            if (std::isnan(d)) continue;
            words = Lumora2Test::Writer::ExtendedOf(d);
            const double back = ExtendedToDouble(words);
            exact += Bits(back) == Bits(d == 0 ? 0.0 : d);
            EXPECT_EQ(Bits(back), Bits(d == 0 ? 0.0 : d)) << d;
            break;
        }
        default: words = Words(static_cast<std::uint16_t>(sign | nearExponent(random)), bits >> (random() % 64)); break;
        }
        if (Bits(ExtendedToDouble(words)) != Bits(Reference(words)) && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << words[0] << ' ' << bits << ": " << ExtendedToDouble(words) << " against "
                          << Reference(words);
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(exact, 249000u);
    RecordProperty("exact_doubles", static_cast<int>(exact));
}

// The code of the Lumora2::Error the read throws (-1 without one); the maps read so far in `maps`.
int ErrorCode(const std::vector<std::uint8_t>& bytes, std::vector<Lumora2::MapRecord>* maps = nullptr) {
    File::ReadOnlyMemFile file(bytes.data(), bytes.data() + bytes.size(), UTF8String("old document"));
    std::vector<Lumora2::MapRecord> read;
    try {
        Lumora2::ReadDocument(file, read);
    } catch (const Lumora2::Error& e) {
        if (maps) *maps = read;
        return e.Code();
    }
    if (maps) *maps = read;
    return -1;
}

OldMap FullMap() {
    OldMap m;
    m.flags = {true, false, true, false, true, true};
    m.kindCode = 3;
    m.projectionCode = 37;  // equidistant conic
    m.interruptionCode = 0;
    m.boundaryLatitude = 12.5;
    m.boundaryLongitude = -40.25;
    m.boundaryRotation = 15;
    m.valueAt70 = 70.5;
    m.graticuleSpacing1 = 10;
    m.graticuleSpacing2 = 15;
    m.graticuleValue = 75;
    m.semiMinor = 6356752.314245179;
    m.semiMajor = 6378137;
    m.pageRotation = 5;
    m.centerRotation = 7;
    m.valueAt214 = 2.75;
    m.xScale = 1.5;
    m.yScale = 0.75;
    m.extents = {80, -70, -170, 160};
    m.centerLatitude = 33.3;
    m.centerLongitude = -100.1;
    m.valueAt370 = 370.5;
    m.valueAt382 = -382.5;
    m.p = {30, 60, 1, 2, 3, 4};
    m.entries = {{9, {1, 2, 3, 4}}, {200, {-1, 0.1, 1e-300, 1e300}}};
    m.blocks = {"first block", std::string(1000, 'x'), ""};
    m.databaseNames = {"Macintosh HD:Maps:World.tif", "", "coast"};
    return m;
}

TEST(Lumora2Document, EveryFieldLandsInItsRecord) {
    OldMap second;
    second.projectionCode = 6;  // plate carrée
    second.interruptionCode = 6;
    second.centerLongitude = 10;
    const auto bytes = Document({FullMap(), second}, {}, 1);
    File::ReadOnlyMemFile file(bytes.data(), bytes.data() + bytes.size(), UTF8String("old document"));
    std::vector<Lumora2::MapRecord> maps;
    Lumora2::ReadDocument(file, maps);
    EXPECT_EQ(file.GetPointer(), bytes.size());
    ASSERT_EQ(maps.size(), 2u);

    const Lumora2::MapRecord& m = maps[0];
    EXPECT_EQ(m.flags, (std::array<bool, 6>{true, false, true, false, true, true}));
    EXPECT_EQ(m.kindCode, 3);
    EXPECT_TRUE(m.interruption->IsNil());
    EXPECT_EQ(m.boundaryCenter.latitude, 12.5);
    EXPECT_EQ(m.boundaryCenter.longitude, -40.25);
    EXPECT_EQ(m.boundaryCenter.height, 0);
    EXPECT_EQ(m.boundaryRotation, 15);
    EXPECT_EQ(m.valueAt70, 70.5);
    EXPECT_EQ(m.graticuleSpacing1, 10);
    EXPECT_EQ(m.graticuleSpacing2, 15);
    EXPECT_EQ(m.graticuleValue, 75);
    EXPECT_EQ(m.semiMinorAxis, 6356752.314245179);
    EXPECT_EQ(m.semiMajorAxis, 6378137);
    EXPECT_EQ(m.pageRotation, 5);
    EXPECT_EQ(m.centerRotation, 7);
    EXPECT_EQ(m.valueAt214, 2.75);
    EXPECT_EQ(m.xScale, 1.5);
    EXPECT_EQ(m.yScale, 0.75);
    EXPECT_EQ(m.extent1, 80);
    EXPECT_EQ(m.extent2, -70);
    EXPECT_EQ(m.extent3, -170);
    EXPECT_EQ(m.extent4, 160);
    EXPECT_EQ(m.center.latitude, 33.3);
    EXPECT_EQ(m.center.longitude, -100.1);
    EXPECT_EQ(m.valueAt370, 370.5);
    EXPECT_EQ(m.valueAt382, -382.5);
    ASSERT_EQ(m.entries.size(), 2u);
    EXPECT_EQ(m.entries[1].kind, 200);
    EXPECT_EQ(m.entries[1].values, (std::array<double, 4>{-1, 0.1, 1e-300, 1e300}));
    ASSERT_EQ(m.databaseNames.size(), 3u);
    EXPECT_EQ(m.databaseNames[0].s, "Macintosh HD:Maps:World.tif");
    EXPECT_EQ(m.databaseNames[1].s, "");
    EXPECT_EQ(m.databaseNames[2].s, "coast");
    EXPECT_EQ(m.projectionName.s, "equidistant conic");
    ASSERT_EQ(m.parameters->Count(), 3u);
    EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*m.parameters->Value(2)).GetValue(), 60);

    const Lumora2::MapRecord& n = maps[1];
    EXPECT_EQ(n.projectionName.s, "plate carrée");
    EXPECT_EQ(n.parameters->Count(), 0u);
    EXPECT_EQ(n.center.longitude, 10);
    EXPECT_TRUE(n.entries.empty() && n.databaseNames.empty());
    std::uint32_t count = 0;
    bool symmetric = false;
    EXPECT_EQ(IInterruption::Classify(*n.interruption, count, symmetric), IInterruption::kGlobeGores);
    EXPECT_EQ(count, 12u);
}

TEST(Lumora2Document, InterruptionCodes) {
    const struct {
        std::uint16_t code;
        IInterruption::Kind kind;
        std::uint32_t count;
    } cases[] = {
        {0, IInterruption::kNone, 1},           {2, IInterruption::kSegmented, 1},  {3, IInterruption::kGoodeContinental, 1},
        {4, IInterruption::kGoodeOceanic, 1},   {5, IInterruption::kMcBryde, 1},    {6, IInterruption::kGlobeGores, 12},
        {7, IInterruption::kSinoidal, 1},       {8, IInterruption::kGlobeGores, 24},
    };
    for (const auto& c : cases) {
        std::uint32_t count = 0;
        bool symmetric = false;
        EXPECT_EQ(IInterruption::Classify(*Lumora2::MakeInterruption(c.code), count, symmetric), c.kind) << c.code;
        EXPECT_EQ(count, c.count) << c.code;
    }
    // The old preset is Boggs with one lobe moved: an interruption, but none of the named kinds.
    const auto legacy = Lumora2::MakeInterruption(1);
    EXPECT_FALSE(legacy->IsNil());
    EXPECT_TRUE(legacy->IsSameKind(*IInterruption::MakeLegacyPreset()));
    for (const std::uint16_t code : {9, 100, 65535}) {
        try {
            Lumora2::MakeInterruption(code);
            ADD_FAILURE() << code;
        } catch (const Lumora2::Error& e) {
            EXPECT_EQ(e.Code(), 7);
            EXPECT_STREQ(e.what(), "Lumora2: Document contains an unknown interruption scheme");
        }
    }
}

TEST(Lumora2Document, ErrorsAndWhereTheyStop) {
    OldMap plain;
    std::vector<Lumora2::MapRecord> maps;

    EXPECT_EQ(ErrorCode(std::vector<std::uint8_t>(171, 0)), 1);
    EXPECT_EQ(ErrorCode(Document({})), 3);
    EXPECT_EQ(ErrorCode(Document({plain}, 1, 1)), 3);
    EXPECT_EQ(ErrorCode(Document({plain}, 101, 0)), 2);

    // 100 maps, the current one the last: read.
    EXPECT_EQ(ErrorCode(Document(std::vector<OldMap>(100, plain), {}, 99), &maps), -1);
    EXPECT_EQ(maps.size(), 100u);

    // A wrong version in the second map: the first is complete, the second is as made.
    for (const std::uint16_t version : {1, 3}) {
        OldMap bad = plain;
        bad.version = version;
        EXPECT_EQ(ErrorCode(Document({FullMap(), bad}), &maps), 5);
        ASSERT_EQ(maps.size(), 2u);
        EXPECT_EQ(maps[0].projectionName.s, "equidistant conic");
        EXPECT_TRUE(std::isnan(maps[1].center.latitude));
        EXPECT_EQ(maps[1].interruption, nullptr);
    }

    // The interruption code fails before the map's numbers are read.
    OldMap interrupted = FullMap();
    interrupted.interruptionCode = 9;
    EXPECT_EQ(ErrorCode(Document({interrupted}), &maps), 7);
    EXPECT_TRUE(std::isnan(maps[0].center.latitude));

    // 1000 database names: refused after the entries and blocks, before the names.
    OldMap databases = FullMap();
    databases.databaseCount = 1000;
    EXPECT_EQ(ErrorCode(Document({databases}), &maps), 4);
    EXPECT_EQ(maps[0].entries.size(), 2u);
    databases.databaseCount = 999;
    EXPECT_EQ(ErrorCode(Document({databases})), 1);

    for (const std::uint16_t code : {0, 2, 3, 9, 45, 84, 92, 496, 681, 991, 1000, 65535}) {
        OldMap unknown = plain;
        unknown.projectionCode = code;
        EXPECT_EQ(ErrorCode(Document({unknown}), &maps), 6) << code;
        EXPECT_EQ(maps[0].center.latitude, 0) << "read completely first";
    }
    EXPECT_STREQ(Lumora2::Error(6).what(), "Lumora2: Document contains an unknown projection");
    EXPECT_STREQ(Lumora2::Error(8).what(), "Lumora2: unknown error");
    EXPECT_STREQ(Lumora2::Error(-1).what(), "Lumora2: unknown error");
}

// Every prefix of a document is refused as ending early, and nothing but the format's error
// leaves the reader; a byte past the end changes nothing.
TEST(Lumora2Document, EveryTruncationEndsEarly) {
    const auto whole = Document({FullMap(), OldMap()});
    ASSERT_EQ(ErrorCode(whole), -1);
    for (std::size_t size = 176; size < whole.size(); size += size < 1000 ? 1 : 97) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(ErrorCode(cut), 1) << size;
    }
    EXPECT_EQ(ErrorCode(std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)), 1);
    auto longer = whole;
    longer.push_back(0);
    EXPECT_EQ(ErrorCode(longer), -1);
}

// Damaged counts cost neither memory nor time: four billion entries or 65535 blocks in a small
// file end at once.
TEST(Lumora2Document, HugeCountsAreRefusedBeforeAnythingIsMade) {
    OldMap entries = FullMap();
    entries.entryCount = 0xffffffffu;
    EXPECT_EQ(ErrorCode(Document({entries})), 1);
    OldMap blocks = FullMap();
    blocks.blocks.assign(3, std::string(1, 'b'));
    auto bytes = Document({blocks});
    bytes[712 + 18] = 0xff;
    bytes[712 + 19] = 0xff;
    EXPECT_EQ(ErrorCode(bytes), 1);
    // A block claiming 4 GiB of data.
    bytes = Document({blocks});
    const std::size_t firstLength = 712 + 4734 + 50 * 2 + 40;
    for (int i = 0; i < 4; ++i) bytes[firstLength + i] = 0xff;
    EXPECT_EQ(ErrorCode(bytes), 1);
}

}  // namespace

namespace {

// Writes the fuzz target's seeds and the built-in test's sample document from the old layout.
// Run from the checkout: test_map --gtest_also_run_disabled_tests --gtest_filter=*WriteFuzzSeeds*
TEST(Lumora2Document, DISABLED_WriteFuzzSeedsAndSample) {
    OldMap anchors;
    anchors.projectionCode = 55;
    anchors.p = {0, -20, 0, 20, 0, 0};
    OldMap enumerated;
    enumerated.projectionCode = 32;
    enumerated.p = {2, 0, 0, 0, 0, 0};
    enumerated.interruptionCode = 8;
    std::vector<std::uint8_t> header = Document({OldMap()});
    header.resize(200);
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"fuzz/map/lumora2-seeds/one-map", Document({OldMap()})},
        {"fuzz/map/lumora2-seeds/full-and-plain", Document({FullMap(), OldMap()}, {}, 1)},
        {"fuzz/map/lumora2-seeds/anchors-and-enumeration", Document({anchors, enumerated})},
        {"fuzz/map/lumora2-seeds/header-only", header},
        {"Testfiles/Lumora2/Sample document", Document({FullMap(), anchors, enumerated}, {}, 2)},
    };
    for (const auto& [path, bytes] : files) {
        std::FILE* f = std::fopen(path, "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace
