// The projection specification's stored form: round trips, the record's bytes, the older
// placement, refusals, atomic reads, and blends read and written through test components.

#include "core/tests/catalogue/support/FactoryTestSupport.h"
#include "core/tests/catalogue/support/StoredSpecFields.h"
#include "core/tests/projection/parameters/ParameterTestSupport.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "catalogue/spec/BlendComponents.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "numerics/geometry/IntRange.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/persist/PersistStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace FactoryTest;
using ParameterTest::Bytes;
using ParameterTest::Fixture;
using ParameterTest::Written;
using ParameterTest::WrittenWithID;

// The least that `Write` accepts: parameters, datum and interruption are present, and the centre
// is a real position. The other fields keep their defaults, so the auxiliary latitude is 1 and
// there is no location, crop or blend.
ProjectionSpec Plain(const char* name) {
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fParameters = Array({});
    spec.fDatum = Sphere();
    spec.fCenter = {0, 0, 0};
    spec.fInterruption = IInterruption::MakeNil();
    return spec;
}

// A specification with every stored field set.
ProjectionSpec Full() {
    // The values differ from the defaults and, within the matrix, centre and rectangle, from each
    // other, so a field that is dropped or swapped with its neighbour shows up. The blend stays
    // unset, because writing one needs installed `BlendComponents`.
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String("Mercator", 3);
    spec.fParameters = Array({RealValue("weight", 0.5), DegreesValue("parallel", 30)});
    spec.fDatum = WGS84();
    spec.fAuxiliaryLatitude = 4;
    spec.fCenter = {0.1, 0.2, 0.3};
    spec.fAffineTransformation = Matrix22(1, 2, 3, 4);
    spec.fHasUndistortedLocation = true;
    spec.fUndistortedLatitude = 40.5;
    spec.fUndistortedLongitude = -20.25;
    spec.fProjectionVersion = 768;
    spec.fInterruption = IInterruption::MakeNil();
    spec.fCropping = std::make_shared<PostProjectionCropping>(PostProjectionCropping{Rect2(-1, 2, 3, -4), true, 1.5});
    return spec;
}

// `typed` picks one of two stream forms. The typed one puts two more bytes in front of a version
// word, a flag or a double, which is why the offsets further down come in pairs.
Bytes Write(const ProjectionSpec& spec, bool typed) {
    return Written([&](PersistOStream& s) { spec.Write(s); }, typed);
}

// Reads `bytes` into `spec`; the whole input must be used. Returns the error text or "no error".
std::string Read(const Bytes& bytes, bool typed, ProjectionSpec& spec) {
    // The check for leftover input throws inside the callback, so `ErrorOf` reports it like a read
    // error. Without it, a reader that stopped too early would pass as "no error".
    return ParameterTest::ErrorOf(bytes, typed, [&](PersistIStream& s) {
        spec.Read(s);
        if (!s.AtEnd()) throw std::runtime_error("input left over");
    });
}

std::string ReadError(const Bytes& bytes, bool typed) {
    ProjectionSpec spec;
    return Read(bytes, typed, spec);
}

TEST(ProjectionSpecPersist, ANewSpecificationAsksForTheAuxiliaryLatitudeToBeChosen) {
    // The unset centre and blend fraction are NaN, so they can be told from a real centre at 0 and
    // a real weight of 0. They are tested with `isnan` because NaN equals nothing, itself
    // included.
    const ProjectionSpec spec;
    EXPECT_EQ(spec.fAuxiliaryLatitude, 1);
    EXPECT_EQ(spec.fProjectionName, UTF8String());
    EXPECT_TRUE(std::isnan(spec.fCenter.GetLatitude()));
    EXPECT_EQ(spec.fAffineTransformation, Matrix22::Identity());
    EXPECT_FALSE(spec.fHasUndistortedLocation);
    EXPECT_EQ(spec.fProjectionVersion, 0);
    EXPECT_TRUE(std::isnan(spec.fBlendFraction));
    EXPECT_EQ(spec.fParameters, nullptr);
    EXPECT_EQ(spec.fFullProjection, nullptr);
}

TEST(ProjectionSpecPersist, TypedAndUntypedRoundTrips) {
    for (bool typed : {true, false}) {
        for (const ProjectionSpec& original : {Full(), Plain("Lambert azimuthal equal-area")}) {
            const Bytes bytes = Write(original, typed);
            // The target's earlier contents, built ones included, are replaced.
            ProjectionSpec read = Full();
            // Neither the blend fraction nor the centre rotation has a value in these records.
            // They are set here so that a read which merely skipped them would leave stale values
            // and fail the checks below.
            read.fBlendFraction = 0.5;
            read.fCenterRotation = std::make_shared<CoordinateRotation>(ProjectionCenter(0, 0, 0), ProjectionCenter(1, 0, 0));
            ASSERT_EQ(Read(bytes, typed, read), "no error") << typed;
            ExpectStoredFieldsEqual(read, original);
            EXPECT_EQ(read.fCenterRotation, nullptr);
            EXPECT_TRUE(std::isnan(read.fBlendFraction));
            // Writing the result again covers what a comparison by fields could overlook: the
            // bytes must come out identical.
            EXPECT_EQ(Write(read, typed), bytes) << typed;
        }
    }
}

// The record's items, the embedded objects as their own writers write them.
Bytes Expected(const ProjectionSpec& spec, bool typed, bool withLocation, bool withCrop) {
    // The caller says whether a location and a crop are expected. Taking that from `spec` would
    // repeat the writer's own decision and could hide a wrong flag.
    Fixture f(typed);
    f.Version(0x3000001).Text(spec.fProjectionName.s, spec.fProjectionName.header);
    f.Append(WrittenWithID(*spec.fParameters, typed)).Append(WrittenWithID(*spec.fDatum, typed));
    f.U16(static_cast<std::uint16_t>(spec.fAuxiliaryLatitude));
    f.ClassID("ProjectionCenter").Version(0x3000001);
    f.Double(spec.fCenter.GetLatitude()).Double(spec.fCenter.GetLongitude()).Double(spec.fCenter.GetRotation());
    const Matrix22& m = spec.fAffineTransformation;
    // All four matrix elements are stored, the x and y of element 0 before those of element 1. The
    // older layout has three numbers in this place.
    f.Double(m[0].x).Double(m[0].y).Double(m[1].x).Double(m[1].y);
    f.Bool(withLocation);
    // The two angles exist only after a true flag, so the offsets of everything behind them depend
    // on it.
    if (withLocation) f.Double(spec.fUndistortedLatitude).Double(spec.fUndistortedLongitude);
    f.U16(spec.fProjectionVersion).Append(WrittenWithID(*spec.fInterruption, typed));
    f.Bool(withCrop);
    if (withCrop) {
        const Rect2& r = spec.fCropping->fCropRectangle;
        // The crop has a version word of its own, separate from the specification's. Its rectangle
        // is one item, a single tag followed by four raw coordinates, so it takes 2 + 32 = 34
        // bytes in the typed form and not four times 10.
        f.Version(0x3000000).Tag(20).Raw(r.x0).Raw(r.y0).Raw(r.x1).Raw(r.y1);
        f.Bool(spec.fCropping->fConstrained).Double(spec.fCropping->fWidthRatio);
    }
    // The blend flag, false here: this helper describes specifications without a blend.
    f.Bool(0);
    return f.bytes();
}

TEST(ProjectionSpecPersist, TheRecordsItemsByteForByte) {
    for (bool typed : {true, false}) {
        EXPECT_EQ(Write(Full(), typed), Expected(Full(), typed, true, true)) << typed;
        const ProjectionSpec plain = Plain("stereographic");
        const Bytes bytes = Write(plain, typed);
        EXPECT_EQ(bytes, Expected(plain, typed, false, false)) << typed;
        // Without crop and blend the record ends with two false flags.
        const Bytes end(bytes.end() - (typed ? 6 : 2), bytes.end());
        // A typed flag is the two bytes 15, 0 and then its value, so two false flags take six
        // bytes; untyped, they are just two zero bytes.
        EXPECT_EQ(end, typed ? (Bytes{15, 0, 0, 15, 0, 0}) : (Bytes{0, 0})) << typed;
    }
}

// A record of the older layout: the placement as the scales s1, s2 and a turn r in degrees.
Bytes Older(bool typed, double s1, double s2, double r) {
    // `spec` only lends its parameters, datum and interruption. The name, auxiliary latitude and
    // centre are put in by hand, with values that differ from the defaults so that the test can
    // see them arrive.
    const ProjectionSpec spec = Plain("Braun");
    Fixture f(typed);
    f.Version(0x3000000).Text("Braun", 5);
    f.Append(WrittenWithID(*spec.fParameters, typed)).Append(WrittenWithID(*spec.fDatum, typed)).U16(3);
    f.ClassID("ProjectionCenter").Version(0x3000001).Double(0.5).Double(0.25).Double(0);
    // Besides having three placement numbers instead of four, this layout has no location flag:
    // the projection version follows the turn directly. A reader has to choose the layout by the
    // version word, since nothing else in the record announces it.
    f.Double(s1).Double(s2).Double(r).U16(0).Append(WrittenWithID(*spec.fInterruption, typed)).Bool(0).Bool(0);
    return f.bytes();
}

TEST(ProjectionSpecPersist, TheOlderLayoutsPlacement) {
    for (bool typed : {true, false}) {
        ProjectionSpec spec;
        ASSERT_EQ(Read(Older(typed, 2, 3, 0), typed, spec), "no error");
        // The unequal scales show which goes where: s1 = 2 ends up on y and s2 = 3 on x, the
        // reverse of the order they are stored in.
        EXPECT_EQ(spec.fAffineTransformation, Matrix22(3, 0, 0, 2));
        EXPECT_FALSE(spec.fHasUndistortedLocation);
        EXPECT_EQ(spec.fAuxiliaryLatitude, 3);
        EXPECT_TRUE(spec.fCenter.Equals({0.5, 0.25, 0}));
        // The name takes its current spelling; its header stays.
        EXPECT_EQ(spec.fProjectionName, UTF8String("Braun cylindric", 5));
        // A quarter turn: (1, 0) goes to (0, 1).
        ASSERT_EQ(Read(Older(typed, 1, 1, 90), typed, spec), "no error");
        // The tolerance is needed because 90 degrees has no exact value in radians; the cosine of
        // the nearest double is about 6e-17, not 0.
        EXPECT_NEAR(spec.fAffineTransformation[0].x, 0, 1e-15);
        EXPECT_NEAR(spec.fAffineTransformation[0].y, 1, 1e-15);
        EXPECT_NEAR(spec.fAffineTransformation[1].x, -1, 1e-15);
        EXPECT_NEAR(spec.fAffineTransformation[1].y, 0, 1e-15);
        // Written again, the record has today's layout.
        EXPECT_EQ(Write(spec, typed)[typed ? 2 : 0], 1);
    }
}

TEST(ProjectionSpecPersist, OtherVersionWordsAreRefused) {
    // The accepted words are 0x3000000 and 0x3000001. The first two cases lie directly above and
    // below that pair, so a bound that is off by one is caught. The message shows the word byte by
    // byte, highest first: 0x2FFFFFF becomes 2.255.255.255.
    const struct {
        std::uint32_t word;
        const char* shown;
    } cases[] = {{0x3000002, "3.0.0.2"}, {0x2FFFFFF, "2.255.255.255"}, {0x4000001, "4.0.0.1"}, {0, "0.0.0.0"}};
    for (bool typed : {true, false}) {
        for (const auto& c : cases) {
            // The version word opens the record, after a two-byte tag in the typed form. The rest
            // of the record stays valid, so the word alone can cause the refusal.
            const Bytes bytes = ParameterTest::Patched(Write(Full(), typed), typed ? 2 : 0, c.word);
            EXPECT_EQ(ReadError(bytes, typed), std::string("Found unexpected object version ") + c.shown +
                                                   ".  You may need a newer version of Lumora to read this data.");
        }
    }
}

TEST(ProjectionSpecPersist, ACropRecordOfAnotherVersionIsRefused) {
    for (bool typed : {true, false}) {
        const Bytes good = Write(Full(), typed);
        // The crop record's word follows its flag; the record's last items are the rectangle, the
        // flag, the ratio and the blend flag.
        const std::size_t cropEnd = good.size() - (typed ? 3 : 1);
        // The sizes in bytes of the record's last items, tags included.
        const std::size_t ratio = typed ? 10 : 8, flag = typed ? 3 : 1, rect = typed ? 34 : 32, word = typed ? 6 : 4;
        // Counted back from the end, because the name and the embedded objects in front vary in
        // length. Typed, the word lies 3 + 10 + 3 + 34 + 6 - 2 = 54 bytes before the end, where
        // the 2 steps over its tag; untyped, it is 1 + 8 + 1 + 32 + 4 = 46.
        const std::size_t at = cropEnd - ratio - flag - rect - word + (typed ? 2 : 0);
        // A check on the offset itself: writing the value that should already be there must leave
        // a readable record. If `at` pointed elsewhere, the refusal below could come from damage
        // to another item.
        ASSERT_EQ(ReadError(ParameterTest::Patched(good, at, 0x3000000), typed), "no error");
        // 0x3000001 is a valid word for the specification but not for the crop, so the two
        // versions have to be checked separately.
        EXPECT_EQ(ReadError(ParameterTest::Patched(good, at, 0x3000001), typed), ParameterTest::kVersionError);
    }
}

TEST(ProjectionSpecPersist, StoredObjectsOfTheWrongClassAreRefused) {
    const ProjectionSpec spec = Full();
    for (bool typed : {true, false}) {
        // Each slot in turn holds the datum, or the parameters where the datum belongs.
        const auto record = [&](const IPersistable& parameters, const IPersistable& datum, const IPersistable& interruption) {
            Fixture f(typed);
            // The record is put together by hand from `IPersistable` references, so that an object
            // of one class can be placed in the slot of another. The other items are plain valid
            // values.
            f.Version(0x3000001).Text("x").Append(WrittenWithID(parameters, typed)).Append(WrittenWithID(datum, typed)).U16(1);
            f.ClassID("ProjectionCenter").Version(0x3000001).Double(0).Double(0).Double(0);
            f.Double(1).Double(0).Double(0).Double(1).Bool(0).U16(0).Append(WrittenWithID(interruption, typed)).Bool(0).Bool(0);
            return f.bytes();
        };
        const std::string found = "Error reading object stream.  Found ClassID(";
        // The same builder with the right object in each slot must read without error; otherwise
        // the refusals below could be due to the handmade record itself.
        EXPECT_EQ(ReadError(record(*spec.fParameters, *spec.fDatum, *spec.fInterruption), typed), "no error");
        EXPECT_EQ(ReadError(record(*spec.fDatum, *spec.fDatum, *spec.fInterruption), typed),
                  found + "Datum) but expected ClassID(ProjectionParameterArray).");
        EXPECT_EQ(ReadError(record(*spec.fParameters, *spec.fParameters, *spec.fInterruption), typed),
                  found + "ProjectionParameterArray) but expected ClassID(Datum).");
        EXPECT_EQ(ReadError(record(*spec.fParameters, *spec.fDatum, *spec.fDatum), typed),
                  found + "Datum) but expected ClassID(IInterruption).");
    }
}

TEST(ProjectionSpecPersist, AFailedReadChangesNothing) {
    // A typed record ends with the 10-byte width ratio and the 3-byte blend flag. Taking off 12
    // bytes removes the flag and nine bytes of the ratio, so the read fails almost at the very
    // end, when nearly every field has been parsed.
    const Bytes good = Write(Full(), true);
    // Cut short inside the crop record: everything before it was read.
    const Bytes cut(good.begin(), good.end() - 12);
    ProjectionSpec target = Plain("kept");
    target.fBlendFraction = 0.25;
    // The copy holds the same pointers as `target`, so the pointer comparisons below prove that
    // the very same objects are still in place, not merely equal ones.
    const ProjectionSpec before = target;
    EXPECT_NE(Read(cut, true, target), "no error");
    EXPECT_EQ(target.fProjectionName, before.fProjectionName);
    EXPECT_EQ(target.fParameters, before.fParameters);
    EXPECT_EQ(target.fDatum, before.fDatum);
    EXPECT_TRUE(target.fCenter.Equals(before.fCenter));
    EXPECT_EQ(target.fInterruption, before.fInterruption);
    // A read that stored fields as it went would have left `Full`'s 4 here, and a crop in the
    // field checked next.
    EXPECT_EQ(target.fAuxiliaryLatitude, 1);
    EXPECT_EQ(target.fCropping, nullptr);
    // The record has no blend, so a completed read would have set this to NaN.
    EXPECT_EQ(target.fBlendFraction, 0.25);
}

TEST(ProjectionSpecPersist, WriteRefusesAMissingMemberAndWritesNothing) {
    const struct {
        const char* what;
        void (*remove)(ProjectionSpec&);
    } cases[] = {
        {"parameters", [](ProjectionSpec& s) { s.fParameters.reset(); }},
        {"datum", [](ProjectionSpec& s) { s.fDatum.reset(); }},
        {"interruption", [](ProjectionSpec& s) { s.fInterruption.reset(); }},
    };
    for (const auto& c : cases) {
        // Everything else is present, so the refusal can only be due to the one member removed.
        ProjectionSpec spec = Full();
        c.remove(spec);
        PersistMemIOBuffer buffer;
        {
            // The stream lives in this inner block and is destroyed before the buffer is examined,
            // so bytes it might hold until then would still be noticed.
            PersistMemOStream out(buffer);
            try {
                spec.Write(out);
                // Reached only when `Write` returns without throwing.
                ADD_FAILURE() << c.what;
            } catch (const IPersistable::Error& e) {
                EXPECT_STREQ(e.what(),
                             "ProjectionSpec: a specification is written only with its parameters, datum and interruption.");
            }
        }
        // The members have to be checked before the first item goes out: a refusal halfway would
        // leave part of a record in a stream that may already hold other data.
        EXPECT_TRUE(buffer.fBytes.empty()) << c.what;
    }
}

TEST(ProjectionSpecPersist, NormalizeNameUsesTheRenamingRules) {
    // A known name inside a longer one must not trigger a rule: "Braun" and "equal-area cylindric"
    // are renamed, while "Braun stereographic conic" and "Lambert equal-area cylindric" stay as
    // they are. The header number is kept in both cases.
    const struct {
        UTF8String name;
        UTF8String expected;
    } cases[] = {
        {UTF8String("Braun"), UTF8String("Braun cylindric")},
        {UTF8String("Braun stereographic conic", 2), UTF8String("Braun stereographic conic", 2)},
        {UTF8String("Kavraiskiy VII", 9), UTF8String("Kavrayskiy VII", 9)},
        {UTF8String("equal-area cylindric"), UTF8String("cylindric equal-area")},
        {UTF8String("Lambert equal-area cylindric"), UTF8String("Lambert equal-area cylindric")},
    };
    for (const auto& c : cases) {
        ProjectionSpec spec;
        spec.fProjectionName = c.name;
        spec.NormalizeName();
        EXPECT_EQ(spec.fProjectionName, c.expected) << c.name.s;
    }
}

// ---- blends ----

struct SpecBlock final : BlendComponents::Block {
    ProjectionSpec spec;
};

// What the blend keeps: its two components, its centre and its weight.
class TestBlend final : public Projection {
public:
    TestBlend(BlendComponents::SharedBlock a, BlendComponents::SharedBlock b, const ProjectionCenter& center, double w)
        : Projection(Sphere(), center, center, Array({}), 0), first(std::move(a)), second(std::move(b)), weight(w) {
        // Called here and again in the copy constructor, because a virtual call made while the
        // base is being constructed would not reach this class's override.
        BuildBoundary();
    }
    // `IProjection` is a virtual base, so the most derived class has to copy it; left out of the
    // list, it would be default-constructed. The component blocks are shared with the original,
    // not duplicated.
    TestBlend(const TestBlend& o) : IProjection(o), Projection(o), first(o.first), second(o.second), weight(o.weight) {
        BuildBoundary();
    }
    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<TestBlend>(*this); }

    // The cast is unchecked and relies on the blocks being `SpecBlock`s, the one kind that `Block`
    // and `TestComponents` create.
    const ProjectionSpec& First() const { return static_cast<const SpecBlock&>(*first).spec; }
    const ProjectionSpec& Second() const { return static_cast<const SpecBlock&>(*second).spec; }

    BlendComponents::SharedBlock first, second;
    double weight;

protected:
    // A constant is enough, since the tests examine what the blend holds and not where it maps
    // points.
    Vector2 ForwardImpl(const Spherical&) const override { return {0, 0}; }
    void BuildBoundary() override { StoreBoundary(std::make_shared<IPlanePath::ReadableList>()); }
};

// Map-settings records made of a version word and a specification.
class TestComponents final : public BlendComponents {
public:
    // Mutable because `ReadRebuilt` is const; tests use the count to see how far a read got.
    mutable int reads = 0;

    SharedBlock ReadRebuilt(PersistIStream& stream) const override {
        // Counted before anything is taken from the stream, so a component whose read fails later
        // is included. The nesting test depends on that.
        ++reads;
        if (const PersistObjectVersion v = stream.ReadVersion(); v != 0x3000000) PersistIStream::RaiseUnexpectedVersion(v);
        auto block = std::make_shared<SpecBlock>();
        // This is where nesting recurses: the component's specification may hold a blend itself,
        // and reading that blend comes back to `ReadRebuilt`.
        block->spec.Read(stream);
        return block;
    }
    void Write(PersistOStream& stream, const Block& block) const override {
        // Must match what `ReadRebuilt` expects: the version word first, then the specification.
        stream.WriteVersion(0x3000000);
        static_cast<const SpecBlock&>(block).spec.Write(stream);
    }
    std::shared_ptr<IProjection> MakeBlend(const SharedBlock& first, const SharedBlock& second, const ProjectionCenter& center,
                                           double weight) const override {
        return std::make_shared<TestBlend>(first, second, center, weight);
    }
    std::pair<SharedBlock, SharedBlock> Components(const IProjection& blend) const override {
        // Casting to a reference throws `std::bad_cast` for another kind of projection, so the
        // members below are used only on a `TestBlend`.
        const auto& b = dynamic_cast<const TestBlend&>(blend);
        // The caller gets copies of the blocks, so changing a returned specification's own fields
        // leaves the blend's components as they were.
        auto first = std::make_shared<SpecBlock>(static_cast<const SpecBlock&>(*b.first));
        auto second = std::make_shared<SpecBlock>(static_cast<const SpecBlock&>(*b.second));
        return {first, second};
    }
};

class Installation {
public:
    explicit Installation(std::shared_ptr<const BlendComponents> components) { BlendComponents::Install(std::move(components)); }
    // The installed components are shared state that outlives a test, so they are removed in a
    // destructor, which also runs when an `ASSERT` returns early. It installs null and not the
    // previous components, so two installations must not overlap.
    ~Installation() { BlendComponents::Install(nullptr); }
};

BlendComponents::SharedBlock Block(ProjectionSpec spec) {
    auto block = std::make_shared<SpecBlock>();
    block->spec = std::move(spec);
    return block;
}

// A blend of `first` and a plain second component.
ProjectionSpec Blended(const char* name, ProjectionSpec first, double weight) {
    ProjectionSpec spec = Plain(name);
    spec.fCenter = {0.5, 0.25, 0};
    spec.fBlendFraction = weight;
    // The centre and the weight go into both the specification and the blend, so the two agree at
    // first; `WithWeight` later separates the weights on purpose.
    spec.fBlendedProjection = std::make_shared<TestBlend>(Block(std::move(first)), Block(Plain("second")), spec.fCenter, weight);
    return spec;
}

// A chain of `levels` blends, each the first component of the one before.
ProjectionSpec Nest(int levels) {
    ProjectionSpec spec = Plain("innermost");
    // Built from the inside out. For two levels, the first pass wraps "innermost" in "level 2" and
    // the second wraps that in "level 1", so the outermost map is "level 1".
    for (int level = levels; level >= 1; --level) spec = Blended(("level " + std::to_string(level)).c_str(), spec, 0.5);
    return spec;
}

// The weight stored in a blended record (the first blend flag and weight of the outer spec).
Bytes WithWeight(const ProjectionSpec& blended, double weight, bool typed) {
    ProjectionSpec spec = blended;
    // Only the specification's field changes; the blend object keeps its own weight. The writer
    // stores the field as it is, which is how a record with a weight outside 0 to 1 can be made at
    // all.
    spec.fBlendFraction = weight;
    return Write(spec, typed);
}

TEST(ProjectionSpecBlend, WithoutComponentsABlendIsNeitherReadNorWritten) {
    const ProjectionSpec blended = Blended("blend", Plain("first"), 0.5);
    Bytes bytes;
    {
        // Installed just long enough to obtain a valid record. It is gone again at the end of the
        // block, so the read and write below run without components.
        const Installation installed(std::make_shared<TestComponents>());
        bytes = Write(blended, true);
    }
    EXPECT_EQ(ReadError(bytes, true), "ProjectionError: Can't find dependent projection.");
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        try {
            blended.Write(out);
            ADD_FAILURE();
        } catch (const ProjectionError& e) {
            EXPECT_EQ(e.Code(), 1);
        }
    }
    // The missing components have to be noticed before the name or another leading item is
    // written.
    EXPECT_TRUE(buffer.fBytes.empty());
}

TEST(ProjectionSpecBlend, WeightsFrom0To1AreRead) {
    const auto components = std::make_shared<TestComponents>();
    const Installation installed(components);
    for (bool typed : {true, false}) {
        // Both ends belong to the allowed range: a weight of 0 or 1 still makes a blend with two
        // components.
        for (double weight : {0.0, 1.0, 0.25}) {
            const ProjectionSpec original = Blended("blend", Plain("first"), weight);
            ProjectionSpec read;
            ASSERT_EQ(Read(Write(original, typed), typed, read), "no error") << weight;
            EXPECT_EQ(read.fBlendFraction, weight);
            const auto* blend = dynamic_cast<const TestBlend*>(read.fBlendedProjection.get());
            ASSERT_NE(blend, nullptr);
            EXPECT_EQ(blend->weight, weight);
            // The centre comes from the outer specification and is passed on when the blend is
            // rebuilt.
            EXPECT_TRUE(blend->GetCenter().Equals({0.5, 0.25, 0}));
            EXPECT_EQ(blend->First().fProjectionName, UTF8String("first"));
            EXPECT_EQ(blend->Second().fProjectionName, UTF8String("second"));
            EXPECT_EQ(Write(read, typed), Write(original, typed));
        }
        // Both weights miss the range by very little, so the limits have to be applied exactly: a
        // tolerance, or rounding -1e-300 to 0, would let them through.
        const struct {
            double weight;
            std::string error;
        } refused[] = {{1.0000001, "RangeError: rangeOverflow"}, {-1e-300, "RangeError: rangeUnderflow"}};
        for (const auto& r : refused) {
            // The counter runs on through the whole test, so it is compared with its value just
            // before this read.
            const int readsBefore = components->reads;
            const Bytes bytes = WithWeight(Blended("blend", Plain("first"), 0.5), r.weight, typed);
            EXPECT_EQ(ReadError(bytes, typed), r.error) << r.weight;
            // Nothing after the weight was read.
            EXPECT_EQ(components->reads, readsBefore);
        }
    }
    // Read once more without `ErrorOf`, which returns only text, so that the exception's type and
    // code can be checked too.
    try {
        const Bytes bytes = WithWeight(Blended("blend", Plain("first"), 0.5), 1.0000001, true);
        PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
        PersistMemIStream in(buffer);
        ProjectionSpec().Read(in);
        ADD_FAILURE();
    } catch (const IntRangeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

TEST(ProjectionSpecBlend, ThirtyTwoLevelsAreReadAndTheThirtyThirdIsRefusedAtOnce) {
    const auto components = std::make_shared<TestComponents>();
    const Installation installed(components);
    const Bytes deepest = Write(Nest(32), true);
    // Writing has no such limit: a chain of 33 is written without complaint, and the refusal comes
    // only when it is read.
    const Bytes tooDeep = Write(Nest(33), true);

    ProjectionSpec read;
    ASSERT_EQ(Read(deepest, true, read), "no error");
    const ProjectionSpec* level = &read;
    int depth = 0;
    // At the innermost specification the pointer is null, the cast of null gives null, and the
    // walk ends. `level` points into blocks kept alive by `read`, so `read` must not change during
    // the loop.
    while (const auto* blend = dynamic_cast<const TestBlend*>(level->fBlendedProjection.get())) {
        level = &blend->First();
        ++depth;
    }
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(level->fProjectionName, UTF8String("innermost"));

    // The successful read above was counted as well, so the counter starts again from 0.
    components->reads = 0;
    EXPECT_EQ(ReadError(tooDeep, true),
              "Error reading object stream.  Blended projections nested deeper than 32 levels.");
    // The first components of the 32 levels above were being read; nothing else.
    EXPECT_EQ(components->reads, 32);
    // The reading thread's count is back at the top: a deep nest reads again.
    ASSERT_EQ(Read(deepest, true, read), "no error");
}

}  // namespace
