// The map settings record's stored forms: the current descriptor round trip, the flat records of
// older releases built field by field, the database list's bytes, and refusals that change
// nothing.

#include "framework/tests/support/map/MapTestSupport.h"

#include "StreamFixture.h"

#include "core/tests/catalogue/support/StoredSpecFields.h"

#include "map/blend/MapBlend.h"
#include "map/settings/DatabaseList.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/persist/PersistStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using MapTest::Built;
using MapTest::Bytes;
using MapTest::ReadError;
using MapTest::Record;
using MapTest::Written;
using Descriptor = MapPageItemChurnDescriptor::Class;

// What the read helpers' result is compared with when a read is expected to succeed; a refused
// read is compared with its message instead.
const std::string kNoError = "no error";

// Passing itself to the base as template argument lets the chained calls go on returning Fixture,
// so V2, Object and With can be mixed with the base's field writers.
class Fixture : public StreamFixture<Fixture> {
public:
    explicit Fixture(bool typed) : StreamFixture(typed), fTypedFlag(typed) {}
    // One tag covers both coordinates, so a vector is not the same bytes as two tagged doubles.
    Fixture& V2(double x, double y) { return Tag(19).Raw(x).Raw(y); }
    // An object as its own writer stores it, class identifier first.
    Fixture& Object(const IPersistable& object) {
        // The nested writer gets the same typed flag as the fixture; a mismatch would put tagged
        // fields inside an untyped record or the reverse.
        return Append(Written([&](PersistOStream& s) { object.WriteWithClassID(s); }, fTypedFlag));
    }
    Fixture& With(const std::function<void(PersistOStream&)>& write) { return Append(Written(write, fTypedFlag)); }

private:
    bool fTypedFlag;
};

Bytes WriteDescriptor(const Descriptor& d, bool typed = true) {
    return Written([&](PersistOStream& s) { d.Write(s); }, typed);
}

// Goes through Descriptor::Read, which rebuilds the layout after reading. Tests that need the
// stored values untouched call ReadStored instead.
std::string Read(const Bytes& bytes, Descriptor& into, bool typed = true) {
    return ReadError(bytes, [&](PersistIStream& s) { into.Read(s); }, typed);
}

// Every stored member of the two records equal: the projection specification's, then the map's.
void ExpectSameStored(const Descriptor& a, const Descriptor& b) {
    FactoryTest::ExpectStoredFieldsEqual(a, b);
    EXPECT_EQ(a.fScale, b.fScale);
    // The boundary, graticule and distortion are compared by value through their pointers, so both
    // records must have all three set.
    EXPECT_TRUE(*a.fUserPathSpec == *b.fUserPathSpec);
    EXPECT_EQ(a.fBoundaryPolicy, b.fBoundaryPolicy);
    EXPECT_EQ(a.fKind, b.fKind);
    EXPECT_EQ(a.fTestMapVariant, b.fTestMapVariant);
    EXPECT_EQ(a.fResolution, b.fResolution);
    EXPECT_TRUE(a.fGraticule->Equals(*b.fGraticule));
    EXPECT_TRUE(a.fDistortionSpec->Equals(*b.fDistortionSpec));
    EXPECT_EQ(a.fRenderQuality, b.fRenderQuality);
    EXPECT_EQ(a.fGeneralizationLevel, b.fGeneralizationLevel);
    EXPECT_EQ(a.fGeneralizationKind, b.fGeneralizationKind);
    EXPECT_EQ(a.fConvertToBezier, b.fConvertToBezier);
    EXPECT_EQ(a.fDatabases, b.fDatabases);
    EXPECT_EQ(a.fShowTissotNetwork, b.fShowTissotNetwork);
}

// A built record with every drawing setting away from its default.
Descriptor Varied() {
    // Scale 1.5 and resolution 2 come from this call and reappear in the layout test, so changing
    // a value here means changing the literal bytes there.
    Descriptor d = Built("Mercator", 1.5, 2, MapTest::WGS84(), std::make_shared<CornersUserPathSpec>(70, -60, -150, 120));
    d.fTestMapVariant = 3;
    d.fRenderQuality = 1;
    d.fGeneralizationLevel = 2.5;
    d.fGeneralizationKind = kVisvalingamWhyatt;
    d.fConvertToBezier = true;
    d.fShowTissotNetwork = 1;
    d.fBoundaryPolicy = 0;
    DatabaseAttr::Class database;
    database.fKind = DatabaseAttr::kVectorDatabase;
    database.fActive = true;
    database.fCoverageMode = DatabaseAttr::kAssignedCoverage;
    database.fCoverage = UTF8String("Coverage/Drainage/River");
    // One filled entry and one default entry, so the stored list has a count of 2 and both kinds
    // of entry pass through the reader.
    d.fDatabases = {database, DatabaseAttr::Class()};
    return d;
}

TEST(MapPersist, TheDescriptorRoundTripsByteForByteWithItsLayout) {
    for (const bool typed : {true, false}) {
        const Descriptor original = Varied();
        const Bytes bytes = WriteDescriptor(original, typed);
        Descriptor read;
        ASSERT_EQ(Read(bytes, read, typed), kNoError) << typed;
        ExpectSameStored(read, original);
        // Width and height are not among the map fields spelled out in the layout test; equal
        // values here show that the rebuild after reading arrives at the same layout.
        EXPECT_EQ(read.fWidth, original.fWidth);
        EXPECT_EQ(read.fHeight, original.fHeight);
        EXPECT_EQ(read.fExtentMin.x, original.fExtentMin.x);
        EXPECT_EQ(read.fExtentMax.y, original.fExtentMax.y);
        EXPECT_EQ(read.fImageOrigin.x, original.fImageOrigin.x);
        EXPECT_NE(read.fRangeMap, nullptr);
        EXPECT_FALSE(read.fRebuilding);
        // Writing the read record again also covers stored bytes that no comparison above looks
        // at.
        EXPECT_EQ(WriteDescriptor(read, typed), bytes) << typed;
    }
}

TEST(MapPersist, TheDescriptorsBytesFollowTheLayout) {
    const Descriptor d = Varied();
    Fixture f(true);
    // Three nested version words: the descriptor's, its body's and the geometry's. In a typed
    // stream each takes a 2-byte tag and a 4-byte word, so the words lie at offsets 2, 8 and 14,
    // where the version test patches them.
    f.Version(0x3000017).Version(0x3000000);
    f.Version(0x3000000).With([&](PersistOStream& s) { d.ProjectionSpec::Write(s); });
    // After the requested size come the fit flag, off here, and the boundary policy, which Varied
    // sets to 0.
    f.Double(d.fScale).Object(*d.fUserPathSpec).V2(d.fRequestedSize.x, d.fRequestedSize.y).Bool(0).U16(0);
    f.V2(d.fImageOrigin.x, d.fImageOrigin.y).V2(d.fExtentMin.x, d.fExtentMin.y).V2(d.fExtentMax.x, d.fExtentMax.y);
    // In order: kind 1, variant 3, resolution 2, the graticule and distortion objects, render
    // quality 1, level 2.5, generalisation kind 2 and the Bezier flag.
    f.U16(1).U16(3).Double(2).Object(*d.fGraticule).Object(*d.fDistortionSpec).U16(1).Double(2.5).U16(2).Bool(1);
    // The list header: the container's tag, a version, the element tag, an untagged 64-bit count
    // of 2 and one closing byte. The entries follow with nothing between them.
    f.Tag(1).Version().Tag(0).Raw(std::uint64_t{2}).Raw(std::uint8_t{1});
    for (const auto& database : d.fDatabases) f.With([&](PersistOStream& s) { database.Write(s); });
    f.Object(*d.fLineStyles).U16(1);
    EXPECT_EQ(WriteDescriptor(d), f.bytes());
}

TEST(MapPersist, AnEmptyDatabaseListIsItsHeaderAlone) {
    for (const bool typed : {true, false}) {
        Fixture f(typed);
        // Same header as for a filled list with the count at 0; the closing byte is written even
        // when no entry follows.
        f.Tag(1).Version().Tag(0).Raw(std::uint64_t{0}).Raw(std::uint8_t{1});
        EXPECT_EQ(Written([](PersistOStream& s) { DatabaseList::Write(s, {}); }, typed), f.bytes());
    }
}

TEST(MapPersist, AWrongDatabaseListHeaderChangesNothing) {
    // Starts with one entry, so the size check at the end notices a refused read that cleared the
    // list or replaced it with an empty one.
    std::vector<DatabaseAttr::Class> kept(1);
    const auto read = [&](const Bytes& bytes) {
        return ReadError(bytes, [&](PersistIStream& s) { DatabaseList::Read(s, kept); }, true, false);
    };
    // Each case spoils one part of the header and leaves what precedes it valid, so the message
    // shows which check refused it. Here the container tag is 2 instead of 1.
    EXPECT_EQ(read(Fixture(true).Tag(2).Version().Tag(0).Raw(std::uint64_t{0}).Raw(std::uint8_t{1}).bytes()),
              "Error reading object stream.  Found type(std::deque) but expected type(std::vector).");
    EXPECT_EQ(read(Fixture(true).Tag(1).Version().Tag(8).Raw(std::uint64_t{0}).Raw(std::uint8_t{1}).bytes()),
              "Error reading object stream.  Found type(uint16_t) but expected type(none).");
    // The stream stops right after the version, so the reader must refuse the version before it
    // asks for more, or the message would be about reading past the end.
    EXPECT_EQ(read(Fixture(true).Tag(1).Version(0x3000001).bytes()),
              "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.");
    // A count the stream cannot hold is refused before anything is allocated.
    EXPECT_EQ(read(Fixture(true).Tag(1).Version().Tag(0).Raw(std::uint64_t{1} << 60).Raw(std::uint8_t{1}).bytes()),
              "Read past end of memory stream");
    EXPECT_EQ(kept.size(), 1u);
}

TEST(MapPersist, AStoredFitRequestSurvivesAndIsConsumedByTheRebuild) {
    Descriptor d = Varied();
    // Only the width is requested, at twice the current one; the height of 0 is not checked.
    d.fRequestedSize = Vector2(2.0 * d.fWidth, 0);
    d.fFitToRequestedSize = true;
    Descriptor read;
    ASSERT_EQ(Read(WriteDescriptor(d), read), kNoError);
    // Read rebuilds, and the rebuild clears the flag once it has used the request. The width may
    // miss the target by less than 2% of the original: for a width of 400, a result between 792
    // and 808 passes.
    EXPECT_FALSE(read.fFitToRequestedSize);
    EXPECT_LT(std::fabs(read.fWidth - 2.0 * d.fWidth), 0.02 * d.fWidth);
}

TEST(MapPersist, ARecordNeverLaidOutMeasuresItsExtentWhenRead) {
    const Descriptor laidOut = Varied();
    Descriptor d = laidOut;
    // NaN in the extent marks it as unmeasured. The record still stores these NaNs, and the
    // rebuild inside Read has to measure the same extent the laid-out record had.
    d.fExtentMin = d.fExtentMax = d.fImageOrigin = Vector2(std::nan(""), std::nan(""));
    Descriptor read;
    ASSERT_EQ(Read(WriteDescriptor(d), read), kNoError);
    EXPECT_EQ(read.fWidth, laidOut.fWidth);
    EXPECT_EQ(read.fExtentMin.x, laidOut.fExtentMin.x);
}

// A flat record of `version` built field by field from `d`, its generalisation kind stored as
// `kindWord`.
Bytes Flat(std::uint32_t version, const Descriptor& d, std::uint16_t kindWord, bool typed = true) {
    // Fields are written in stored order and the version tests add those that came later: the
    // Tissot word from 0x3000013, the projection version from 0x3000014, the generalisation level
    // from 0x3000015 and a separate Bezier flag from 0x3000016.
    Fixture f(typed);
    f.Version(version).U16(1).Text(d.fProjectionName.s, d.fProjectionName.header).U16(0).Double(d.fScale).Double(1);
    f.Object(*d.fParameters).Object(*d.fDatum).With([&](PersistOStream& s) { d.fCenter.Write(s); });
    f.Object(*d.fUserPathSpec).Object(*d.fGraticule).Object(*d.fInterruption);
    f.Double(2).Double(1).Double(0);  // y scale 2, x scale 1, no rotation
    f.Object(*d.fDistortionSpec).U16(0);
    if (version >= 0x3000015) f.Double(3);
    // In 0x3000015 the Bezier flag shares this word as its top bit: 0x8001 is kind 1 with the flag
    // on, 0x0001 the same kind with it off.
    f.U16(kindWord);
    if (version >= 0x3000016) f.Bool(1);
    f.V2(d.fImageOrigin.x, d.fImageOrigin.y).V2(d.fExtentMin.x, d.fExtentMin.y).V2(d.fExtentMax.x, d.fExtentMax.y);
    // The 4 at the end of this line is what the reader returns as fAuxiliaryLatitude.
    f.V2(std::nan(""), std::nan("")).Bool(0).U16(0).U16(4);
    f.Tag(1).Version().Tag(0).Raw(std::uint64_t{0}).Raw(std::uint8_t{1});
    f.Object(*d.fLineStyles).Bool(0);
    if (version >= 0x3000013) f.U16(1);
    if (version >= 0x3000014) f.U16(0);
    return f.bytes();
}

TEST(MapPersist, OlderFlatRecordsReadWithTheirDefaults) {
    struct Row {
        std::uint32_t version;
        std::uint16_t kindWord;
        double level;
        std::int32_t kind;
        bool bezier;
        std::uint16_t tissot;
        std::uint16_t projectionVersion;
    };
    // Fields a version lacks take defaults: level 1 before 0x3000015, no Bezier before it either,
    // Tissot 0 in 0x3000012, and projection version 768 before 0x3000014. From there on the stored
    // 0 is kept, so default and stored value can be told apart.
    const Row rows[] = {
        {0x3000012, 1, 1, 1, false, 0, 768},
        {0x3000013, 1, 1, 1, false, 1, 768},
        {0x3000014, 2, 1, 2, false, 1, 0},
        {0x3000015, 0x8001, 3, 1, true, 1, 0},
        {0x3000015, 0x0001, 3, 1, false, 1, 0},
        {0x3000016, 2, 3, 2, true, 1, 0},
    };
    const Descriptor source = Built("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    for (const Row& row : rows) {
        for (const bool typed : {true, false}) {
            // The reader alone: the rebuild would take the built projection's own version.
            Descriptor read;
            ASSERT_EQ(ReadError(Flat(row.version, source, row.kindWord, typed),
                                [&](PersistIStream& s) { read.ReadStored(s); }, typed),
                      kNoError)
                << std::hex << row.version;
            EXPECT_EQ(read.fKind, 1);
            EXPECT_EQ(read.fResolution, 1);
            EXPECT_EQ(read.fGeneralizationLevel, row.level) << std::hex << row.version;
            EXPECT_EQ(read.fGeneralizationKind, row.kind) << std::hex << row.version;
            EXPECT_EQ(read.fConvertToBezier, row.bezier) << std::hex << row.version;
            EXPECT_EQ(read.fShowTissotNetwork, row.tissot) << std::hex << row.version;
            EXPECT_EQ(read.fProjectionVersion, row.projectionVersion) << std::hex << row.version;
            EXPECT_EQ(read.fAuxiliaryLatitude, 4);
            // The record stores the y scale first, 2 and then 1, while the matrix has x first;
            // swapped scales would give (2, 0, 0, 1).
            EXPECT_EQ(read.fAffineTransformation, Matrix22(1, 0, 0, 2));
            EXPECT_FALSE(read.fHasUndistortedLocation);
            EXPECT_EQ(read.fCropping, nullptr);
            EXPECT_EQ(read.fExtentMin.x, source.fExtentMin.x);
        }
    }
    // Read rebuilds over the stored layout.
    Descriptor read;
    // The flat record holds the extent but no width, so a matching width shows that the rebuild
    // worked from the stored extent.
    ASSERT_EQ(Read(Flat(0x3000012, source, 1), read), kNoError);
    EXPECT_EQ(read.fWidth, source.fWidth);
    EXPECT_EQ(read.fExtentMax.y, source.fExtentMax.y);
    EXPECT_EQ(read.fProjectionVersion, 768);
}

TEST(MapPersist, AFlatRecordsPlacementTurnsByItsRotation) {
    const Descriptor source = Built("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    Bytes bytes = Flat(0x3000016, source, 1);
    // The rotation is the third of the three placement doubles; patch 90 degrees into it.
    Fixture placement(true);
    // The same three doubles that Flat writes for the placement, used as a search pattern so the
    // test need not know the offset of the fields before them.
    placement.Double(2).Double(1).Double(0);
    const Bytes& p = placement.bytes();
    const auto at = std::search(bytes.begin(), bytes.end(), p.begin(), p.end());
    ASSERT_NE(at, bytes.end());
    const double quarter = 90;
    // A typed double is a 2-byte tag and 8 bytes of value. Skipping two of them and the third's
    // tag gives offset 2 * 10 + 2 = 22, the first value byte of the rotation.
    std::memcpy(&*(at + 2 * 10 + 2), &quarter, sizeof quarter);
    Descriptor read;
    ASSERT_EQ(ReadError(bytes, [&](PersistIStream& s) { read.ReadStored(s); }), kNoError);
    const Matrix22 m = read.fAffineTransformation;
    // diag(1, 2) (x scale 1, y scale 2), then the quarter turn.
    EXPECT_NEAR(std::fabs(m[0].y), 1, 1e-12);
    // Absolute values leave the direction of the turn open; the test fixes only that the scales 1
    // and 2 move to the off-diagonal places.
    EXPECT_NEAR(std::fabs(m[1].x), 2, 1e-12);
    EXPECT_NEAR(m[0].x, 0, 1e-12);
}

TEST(MapPersist, VersionsOutsideTheKnownOnesAreRefusedAndChangeNothing) {
    const Descriptor original = Varied();
    const Bytes good = WriteDescriptor(original);
    const auto patched = [&](std::uint32_t word, std::size_t at) {
        // Patches a copy, so each row starts again from the intact record and has just one wrong
        // word.
        Bytes b = good;
        std::memcpy(b.data() + at, &word, 4);
        return b;
    };
    struct Row {
        std::uint32_t word;
        std::size_t at;  // 2: the descriptor's word, 8: the body's, 14: the geometry's
        const char* text;
    };
    // The last byte is printed in decimal: 0x19 gives 25 and 0x11 gives 17. These two sit just
    // outside the accepted descriptor versions, which run from 0x3000012 to 0x3000018.
    const Row rows[] = {
        {0x3000019, 2, "3.0.0.25"}, {0x3000011, 2, "3.0.0.17"}, {0x3000001, 8, "3.0.0.1"}, {0x3000001, 14, "3.0.0.1"},
    };
    for (const Row& row : rows) {
        Descriptor target = Varied();
        // A scale of 7 differs from the 1.5 in the stream, so a reader that assigned fields before
        // refusing would be caught. The unchanged range map pointer shows that no rebuild ran
        // either.
        target.fScale = 7;
        const auto range = target.fRangeMap;
        EXPECT_EQ(Read(patched(row.word, row.at), target),
                  std::string("Found unexpected object version ") + row.text +
                      ".  You may need a newer version of Lumora to read this data.");
        EXPECT_EQ(target.fScale, 7);
        EXPECT_EQ(target.fRangeMap, range);
    }
    // 0x3000018 carries the current body.
    Descriptor read;
    EXPECT_EQ(Read(patched(0x3000018, 2), read), kNoError);
    ExpectSameStored(read, original);
}

TEST(MapPersist, ATruncatedDescriptorChangesNothing) {
    const Bytes good = WriteDescriptor(Varied());
    // Cuts at 0, 37, 74 and so on, beginning with an empty stream. The loop stops short of the
    // full size, so a complete record, which would read without error, is not tried.
    for (std::size_t n = 0; n < good.size(); n += 37) {
        Descriptor target = Varied();
        const Bytes before = WriteDescriptor(target);
        EXPECT_NE(Read(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)), target), kNoError) << n;
        // Comparing the written bytes before and after covers every stored field at once.
        EXPECT_EQ(WriteDescriptor(target), before) << n;
    }
}

TEST(MapPersist, ABoundarySlotHoldingAnotherClassIsRefused) {
    const Descriptor d = Varied();
    Fixture f(true);
    f.Version(0x3000017).Version(0x3000000).Version(0x3000000).With([&](PersistOStream& s) { d.ProjectionSpec::Write(s); });
    // A graticule stands where the boundary object belongs. It is a valid object with its own
    // class identifier, so the refusal comes from the class check and not from damaged bytes.
    f.Double(d.fScale).Object(*d.fGraticule);
    Descriptor target;
    EXPECT_EQ(Read(f.bytes(), target),
              "Error reading object stream.  Found ClassID(Graticule::Impl) but expected ClassID(UserPathSpec).");
}

TEST(MapPersist, WritingARecordWithoutItsDrawingSettingsWritesNothing) {
    // A caller's mistake: the writer asserts (on standard error, captured here) and refuses.
    Descriptor d = Varied();
    d.fLineStyles = nullptr;
    Bytes bytes;
    // Capture has to start before the write, because the assertion text is printed before the
    // exception arrives.
    testing::internal::CaptureStderr();
    EXPECT_THROW(bytes = WriteDescriptor(d), IPersistable::Error);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("Assertion failed: 'complete'"), std::string::npos) << report;
    EXPECT_TRUE(bytes.empty());
}

}  // namespace

namespace {

// The stored records committed beside the tests (written with LUM_WRITE_FIXTURES set): the
// current descriptor typed and untyped, a blended map, and each flat version. They seed the descriptor reader's
// fuzz target (fuzz/map/make_seeds.py), and every release must go on reading them.
TEST(MapPersist, TheCommittedRecordsStillRead) {
    const Descriptor source = Built("Mercator", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(60, -60, -90, 90));
    const std::string data = "framework/tests/map/data/";
    // Each file name is paired with bytes made by the current writers; Flat supplies the old
    // layouts that the descriptor's own writer no longer produces.
    std::vector<std::pair<std::string, Bytes>> records = {
        {"descriptor-typed.bin", WriteDescriptor(Varied(), true)},
        {"descriptor-untyped.bin", WriteDescriptor(Varied(), false)},
        // A blended map stores its blended projection with both sources.
        {"descriptor-blended.bin",
         WriteDescriptor(*BlendedProjection::BlendMaps(Built("Mercator"), Built("Lambert azimuthal equal-area"), 0.3), true)},
    };
    for (std::uint32_t version = 0x3000012; version <= 0x3000016; ++version) {
        char name[32];
        std::snprintf(name, sizeof name, "flat-%x.bin", version);
        // Only 0x3000015 packs the Bezier flag into the kind word, so it alone gets the top bit;
        // the other versions store plain kind 1. The names come out as flat-3000012.bin to
        // flat-3000016.bin.
        records.emplace_back(name, Flat(version, source, version == 0x3000015 ? 0x8001 : 1));
    }
    for (const auto& [name, bytes] : records) {
        const Bytes committed = Committed(data + name, bytes);
        ASSERT_FALSE(committed.empty()) << name;
        // Looks for "untyped" because "typed" occurs in both descriptor names. The blended and
        // flat names contain neither and count as typed, which is how they are written.
        const bool typed = name.find("untyped") == std::string::npos;
        Descriptor read;
        // ReadStored decodes without rebuilding, so this checks that the stored form is still
        // accepted, not that the layout comes out the same.
        EXPECT_EQ(ReadError(committed, [&](PersistIStream& s) { read.ReadStored(s); }, typed), kNoError) << name;
    }
}

}  // namespace
