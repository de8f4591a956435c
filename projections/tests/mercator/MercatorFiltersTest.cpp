// The Mercator family's two parameter filters: their ranges, the zone grammar, their stored bytes
// and how they are read back.

#include "projections/mercator/MercatorFilters.h"

#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MercatorNominalScale, PositiveScalesPassOthersBecomeOne) {
    const Mercator::MercatorNominalScale filter;
    // NaN is in the list because every ordered comparison with it is false, so a check written as
    // "refuse if value <= 0" would let it through.
    for (double refused : {0.0, -0.0, -2.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        // 7 is neither an input nor the fallback, so a filter that left its output unwritten would
        // fail the next check.
        double stored = 7;
        EXPECT_FALSE(filter.Filter(refused, stored)) << refused;
        EXPECT_EQ(stored, 1.0) << refused;
        EXPECT_FALSE(filter.IsValid(refused)) << refused;
    }
    // 1e-300 shows that there is no lower bound beyond being positive, and accepted values come
    // back bit for bit.
    for (double accepted : {0.9996, 1.0, 1e-300, 2.5}) {
        double stored = 7;
        EXPECT_TRUE(filter.Filter(accepted, stored)) << accepted;
        EXPECT_EQ(stored, accepted);
    }
    // Its own kind only; the plain real filter is not one.
    EXPECT_TRUE(filter.SameKind(Mercator::MercatorNominalScale()));
    // Kinds are compared from both sides, so neither filter may take the other for its own.
    EXPECT_FALSE(filter.SameKind(RealFilter()));
    EXPECT_FALSE(RealFilter().SameKind(filter));
    EXPECT_EQ(typeid(*filter.Clone()), typeid(Mercator::MercatorNominalScale));
}

TEST(MercatorZoneFilter, TheZoneGrammar) {
    const Mercator::MercatorZoneFilter filter;
    for (const char* valid : {"1C", "9X", "10T", "01C", "33U", "7c", "31n", "38X", "38x", "60X", "61N", "99M", "10x", "33X",
                              "35X", "37X", "31V", "1D", "1H", "1J", "1N", "1P", "1W"}) {
        UTF8String stored("before");
        EXPECT_TRUE(filter.Filter(UTF8String(valid), stored)) << valid;
        EXPECT_EQ(stored, UTF8String(valid)) << valid;
    }
    // X is refused with 32, 34 and 36 only. The last entry ends in a two-byte UTF-8 letter.
    for (const char* invalid : {"0C", "00C", "1I", "1O", "1i", "1o", "1Y", "1B", "1A", "123C", "A1C", "32X", "34X", "36X", "32x",
                                "34x", "36x", "", "1", "C", "10", "1CC", "1 C", " 1C", "1C ", "0X", "-1C", "1\xC3\x9C"}) {
        UTF8String stored("before");
        EXPECT_FALSE(filter.Filter(UTF8String(invalid), stored)) << "'" << invalid << "'";
        // A refused text is replaced by "10T", not left as it was.
        EXPECT_EQ(stored, UTF8String("10T")) << "'" << invalid << "'";
    }
    EXPECT_TRUE(filter.SameKind(Mercator::MercatorZoneFilter()));
    EXPECT_FALSE(filter.SameKind(StringFilter()));
    EXPECT_EQ(typeid(*filter.Clone()), typeid(Mercator::MercatorZoneFilter));
}

Bytes Written(const IPersistable& object) {
    PersistMemIOBuffer buffer;
    {
        // The inner scope destroys the stream before the buffer's bytes are taken.
        PersistMemOStream out(buffer);
        out.fTyped = true;
        object.WriteWithClassID(out);
    }
    return buffer.fBytes;
}

// Tag 16, version 0x3000000, the identifier's length and bytes; then tag 17 and the body's version.
Bytes Expected(const std::string& id) {
    // Numbers are stored low byte first: 11 00 is 17, and 00 00 00 03 is 0x3000000.
    Bytes b = {0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x03, static_cast<std::uint8_t>(id.size())};
    for (char c : id) b.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t v : {0x11, 0x00, 0x00, 0x00, 0x00, 0x03}) b.push_back(v);
    return b;
}

std::unique_ptr<IPersistable> ReadBack(const Bytes& bytes) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = true;
    std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(in));
    // Leftover bytes mean that reader and writer disagree on the layout. If construction throws,
    // this line is not reached.
    EXPECT_TRUE(in.AtEnd());
    return object;
}

TEST(MercatorFilters, StoredBytesAndReadingBack) {
    const Bytes scale = Written(Mercator::MercatorNominalScale());
    // 9 bytes up to and including the length, 20 of identifier, 6 of tag and body version.
    EXPECT_EQ(scale.size(), 35u);
    EXPECT_EQ(scale, Expected("MercatorNominalScale"));
    EXPECT_EQ(scale[8], 0x14);
    const Bytes zone = Written(Mercator::MercatorZoneFilter());
    EXPECT_EQ(zone.size(), 33u);
    EXPECT_EQ(zone, Expected("MercatorZoneFilter"));
    EXPECT_EQ(zone[8], 0x12);

    const auto a = ReadBack(scale);
    const auto b = ReadBack(zone);
    // Fatal on purpose, since the lines below dereference both pointers.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(typeid(*a), typeid(Mercator::MercatorNominalScale));
    EXPECT_EQ(typeid(*b), typeid(Mercator::MercatorZoneFilter));
    // What is read filters as the class does.
    double stored = 0;
    EXPECT_FALSE(dynamic_cast<const Mercator::MercatorNominalScale&>(*a).Filter(-1, stored));
    EXPECT_EQ(stored, 1);
}

TEST(MercatorFilters, AnotherVersionIsRefused) {
    for (const std::string id : {"MercatorNominalScale", "MercatorZoneFilter"}) {
        Bytes bytes = Expected(id);
        bytes.back() = 0x03;
        // The last four bytes become 01 00 00 03. The version ahead of the identifier stays as
        // written, so only the body's version differs.
        bytes[bytes.size() - 4] = 0x01;  // 0x3000001
        try {
            ReadBack(bytes);
            ADD_FAILURE() << id << " read";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.")
                << id;
        }
    }
}

}  // namespace
