// The empty interruption scheme: what every projection's descriptor names by default.

#include "evaluation/full/Interceptors.h"
#include "evaluation/interruption/IInterruption.h"
#include "runtime/persist/PersistMemStream.h"

#include "InterruptionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const IPersistable& object) {
    PersistMemIOBuffer buffer;
    {
        // The inner scope destroys the stream before fBytes is copied, so whatever its destructor
        // still does to the buffer is in the result.
        PersistMemOStream out(buffer);
        object.WriteWithClassID(out);
    }
    return buffer.fBytes;
}

// Only the read sits inside the try, and the object it builds is dropped at once. Bytes left over
// after a successful read are not noticed, and still give "no error".
std::string ErrorOf(const Bytes& bytes) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    try {
        IPersistable::ConstructExpecting<IInterruption::Base>(in, "IInterruption");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

class PlateCarree final : public ForwardTransformation {
public:
    // Longitude becomes x and latitude y, with no scaling.
    Vector2 Forward(const Spherical& p) const override { return {p.longitude, p.latitude}; }
};

TEST(NilInterruption, PersistsAsItsIdentifierAndVersionAlone) {
    const auto nil = IInterruption::MakeNil();
    const Bytes bytes = Written(*nil);
    // 33 is 9 bytes up to and including the length, 18 characters of the identifier and 6 bytes
    // for the scheme's version.
    ASSERT_EQ(bytes.size(), 33u);
    Bytes expected = {0x10, 0, 0x11, 0, 0, 0, 0, 3, 18};  // class identifier: tag, version, length
    for (char c : std::string("IInterruption::Nil")) expected.push_back(static_cast<std::uint8_t>(c));
    for (std::uint8_t b : {0x11, 0, 0, 0, 0, 3}) expected.push_back(b);  // the scheme's version word
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes, Committed(LUM_TEST_DATA_DIR "/nil.bin", bytes));

    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    const auto back = IPersistable::ConstructExpecting<IInterruption::Base>(in, "IInterruption");
    EXPECT_TRUE(back->IsNil());
    // Reading must consume exactly what writing produced, so a field added to only one side fails
    // here.
    EXPECT_TRUE(in.AtEnd());

    Bytes later = bytes;
    // Offset 29 is the low byte of the scheme's own version, so the class identifier stays intact
    // and the error comes from the scheme's version. The message prints the high byte first.
    later[later.size() - 4] = 1;  // the version word 0x3000001, little-endian
    EXPECT_EQ(ErrorOf(later), "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
}

TEST(NilInterruption, AddsNothingAndFixesNoCentre) {
    const auto nil = IInterruption::MakeNil();
    EXPECT_TRUE(nil->IsNil());
    EXPECT_EQ(nil->GetVersion(), 1);
    EXPECT_EQ(std::string(nil->GetName()), "IInterruption::Nil");
    EXPECT_TRUE(nil->IsSameKind(*nil->Clone()));
    EXPECT_TRUE(nil->Clone()->IsNil());

    const PlateCarree plateCarree;
    EXPECT_EQ(nil->BuildBoundary(plateCarree), nullptr);

    // Three different non-zero values, so a reset or swapped component would show after the call
    // returns false.
    ProjectionCenter center(0.1, 0.2, 0.3);
    EXPECT_FALSE(nil->GetFixedCenter(center));
    EXPECT_TRUE(center.Equals(ProjectionCenter(0.1, 0.2, 0.3)));
}

TEST(InterruptionError, TextsByCode) {
    // Codes 3 and -1 lie just outside the known range 0 to 2, one on each side, and must both
    // reach the fallback text.
    const std::pair<int, const char*> cases[] = {
        {0, "IInterruption: Longitude pairs are unordered"},
        {1, "IInterruption: Gore count must be between 3 and 45"},
        {2, "IInterruption: Gore count must be between 2 and 45"},
        {3, "IInterruption::Error: unknown error"},
        {-1, "IInterruption::Error: unknown error"},
    };
    for (const auto& [code, text] : cases) EXPECT_STREQ(IInterruption::Error(code).what(), text) << code;
}

}  // namespace
