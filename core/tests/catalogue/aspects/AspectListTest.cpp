/*
 * Exercises the list that holds projection factories in order and picks one for a user's centre,
 * datum mode and version. Build rates the entries by how their aspect's centre and kind suit the
 * user and by whether the datum meets the aspect's requirement, then looks for the wanted version
 * of the chosen entry. The positional queries share one cursor, so their order within a test
 * matters. The later tests cover what Build rests on: the centre each aspect kind yields, and
 * which datums a requirement accepts or makes. Factories are compared by pointer, which keeps
 * entries with equal aspects apart.
 */
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/factories/ParametricCenter.h"
#include "earth/Datum.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace AspectListTestFile {
namespace {

using lum::kHalfPi;

// Each call makes a new empty array, so aspects built from separate calls do not share one. Where
// such aspects compare equal below, the contents were compared and not the pointers.
std::shared_ptr<const ProjectionParameterArray> NoParameters() { return std::make_shared<const ProjectionParameterArray>(); }

// A factory that answers what the aspect list asks: its aspect, its defaults and its version.
class TestFactory final : public IProjectionFactory {
public:
    TestFactory(std::shared_ptr<const Aspect> aspect, std::uint16_t version = 0,
                std::shared_ptr<const ProjectionParameterArray> defaults = NoParameters())
        : fAspect(std::move(aspect)), fDefaults(std::move(defaults)), fVersion(version) {}

    std::shared_ptr<const Aspect> GetAspect() const override { return fAspect; }
    std::shared_ptr<const ProjectionParameterArray> GetDefaultValues() const override { return fDefaults; }
    std::uint16_t GetVersion() const override { return fVersion; }

    // Being noreturn, Unasked lets this body end without a return value.
    std::unique_ptr<IProjection> Create(std::shared_ptr<const Datum>, const ProjectionCenter&, const ProjectionCenter&,
                                        std::shared_ptr<const ProjectionParameterArray>) const override { Unasked(); }
    std::shared_ptr<IProjectionFactory> Clone() const override { Unasked(); }

private:
    // Throwing makes the test fail if the list ever starts to create or clone; a null result could
    // slip through unnoticed.
    [[noreturn]] static void Unasked() { throw std::logic_error("the aspect list does not ask this"); }

    std::shared_ptr<const Aspect> fAspect;
    std::shared_ptr<const ProjectionParameterArray> fDefaults;
    std::uint16_t fVersion;
};

// datumKind is the requirement code: 0 asks for a sphere, 1 for an ellipsoid. Version 0 marks an
// ordinary entry.
std::shared_ptr<TestFactory> Factory(std::int32_t kind, std::int32_t datumKind, std::uint16_t version = 0) {
    return std::make_shared<TestFactory>(std::make_shared<Aspect>(kind, AspectDatum(datumKind)), version);
}

// The static object is built once and keeps its address, which the tables of datum pointers below
// rely on.
const Datum& Sphere() {
    static const Datum sphere = Datum::DefaultSphere();
    return sphere;
}

// Callers also compare this address with that of a made datum to prove that a copy was taken, so
// it must stay one object and not be returned by value.
const Datum& Ellipsoid() {
    static const Datum clarke = Datum::FromName("Clarke 1866");
    return clarke;
}

// ---- the positional queries ----

TEST(AspectList, PositionalQueries) {
    // On an empty list each of the four cursor moves answers null and does not throw.
    AspectList list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Previous(), nullptr);
    const auto a = Factory(1, 0), b = Factory(0, 0), c = Factory(3, 1), v1 = Factory(1, 0, 768), v2 = Factory(1, 0, 5);
    // Append returns the index of the new entry, which AddVersion and AtVersion take later.
    EXPECT_EQ(list.Append(a), 0u);
    EXPECT_EQ(list.Append(b), 1u);
    EXPECT_EQ(list.Append(c), 2u);
    EXPECT_EQ(list.Count(), 3u);
    // The cursor stands on the last entry appended.
    EXPECT_EQ(list.Next(), nullptr);
    // From entry 2 the cursor goes to 1, then to 0; the third Previous finds nothing and leaves it
    // at 0, so the following Next gives entry 1.
    EXPECT_EQ(list.Previous(), b);
    EXPECT_EQ(list.Previous(), a);
    EXPECT_EQ(list.Previous(), nullptr);  // the cursor stays on the first entry
    EXPECT_EQ(list.Next(), b);
    // Last moves the cursor to entry 2. The failed Next leaves it there, and Previous then gives
    // entry 1.
    EXPECT_EQ(list.Last(), c);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Previous(), b);
    EXPECT_EQ(list.First(), a);
    // A successful At moves the cursor. First had left it on entry 0, where Previous would give
    // null; that Previous below gives b shows it stood on entry 2.
    EXPECT_EQ(list.At(2), c);
    EXPECT_EQ(list.At(3), nullptr);
    EXPECT_EQ(list.Previous(), b);  // At(3) did not move the cursor

    list.AddVersion(0, 768, v1);
    list.AddVersion(0, 5, v2);
    list.AddVersion(3, 768, v1);  // no such entry: ignored
    // Versions come back in ascending order, though 768 was added before 5. The extra parentheses
    // keep the macro from splitting its argument at the comma in the braces.
    EXPECT_EQ(list.Versions(0), (std::vector<std::uint16_t>{5, 768}));
    EXPECT_TRUE(list.Versions(1).empty());
    EXPECT_TRUE(list.Versions(3).empty());
    // Version 0 names the entry itself, not one of its alternatives.
    EXPECT_EQ(list.AtVersion(0, 0), list.At(0));
    EXPECT_EQ(list.AtVersion(0, 768), v1);
    EXPECT_EQ(list.AtVersion(0, 6), nullptr);
    EXPECT_EQ(list.AtVersion(1, 768), nullptr);
    EXPECT_EQ(list.AtVersion(3, 0), nullptr);
    EXPECT_EQ(list.Next(), c);  // AtVersion(1, ...) moved the cursor to entry 1 though it found nothing
    const auto replacement = Factory(1, 0, 768);
    // Adding a version that the entry already has replaces the earlier factory.
    list.AddVersion(0, 768, replacement);
    EXPECT_EQ(list.AtVersion(0, 768), replacement);
}

// ---- choosing an aspect ----

TEST(AspectList, ClassifiesTheUserCentre) {
    struct Row {
        ProjectionCenter user;
        std::int32_t kind;
    };
    // A centre is latitude, longitude, rotation. Latitude is looked at first: a pole gives kind 0
    // even with a rotation of 0.7. On the equator, rotation 0 gives 1, a quarter turn either way 2
    // and anything else 4; at other latitudes rotation 0 gives 3 and anything else 4. The last row
    // shows that negative zero counts as zero.
    const Row rows[] = {
        {{0, 1.0, 0}, 1},         {{0, 1.0, -kHalfPi}, 2}, {{0, 1.0, kHalfPi}, 2}, {{0, 1.0, 0.3}, 4},
        {{-kHalfPi, 0, 0.7}, 0},  {{kHalfPi, 2, 0}, 0},    {{0.5, 1.0, 0}, 3},       {{0.5, 1.0, 0.2}, 4},
        {{-0.0, 0.3, -0.0}, 1},
    };
    for (const Row& row : rows) EXPECT_EQ(AspectList::Classify(row.user), row.kind) << row.user.GetLatitude() << " " << row.user.GetRotation();
}

TEST(AspectList, BuildOnTheDefaultSphere) {
    // Datum mode 0 ignores the source: on the sphere a spherical aspect beats an ellipsoidal one,
    // which fits only as second best. Either order.
    const ProjectionCenter user(0, 0.4, 0);
    // Running both orders shows that the datum decides, not the position: the two entries have the
    // same kind and so the same centre.
    for (bool sphericalFirst : {true, false}) {
        AspectList list;
        const auto spherical = Factory(1, 0), ellipsoidal = Factory(1, 1);
        list.Append(sphericalFirst ? spherical : ellipsoidal);
        list.Append(sphericalFirst ? ellipsoidal : spherical);
        EXPECT_EQ(list.Build(user, Ellipsoid(), 0, 0), spherical);
        // Mode 7 acts as mode 0 does, so the source ellipsoid is ignored again.
        EXPECT_EQ(list.Build(user, Ellipsoid(), 7, 0), spherical);
        // Modes 1 and 2 take the source datum: the ellipsoid.
        EXPECT_EQ(list.Build(user, Ellipsoid(), 1, 0), ellipsoidal);
        EXPECT_EQ(list.Build(user, Ellipsoid(), 2, 0), ellipsoidal);
    }
}

TEST(AspectList, BuildOnAnEllipsoid) {
    const ProjectionCenter equator(0, 0.4, 0);  // asks for kind 1
    {
        // Entry 0 does not fit but is exact: the fitting entry 1 wins.
        AspectList list;
        // Both entries are equatorial and match the centre equally well; they differ only in the
        // requirement code, and code 0 refuses the ellipsoid.
        list.Append(Factory(Aspect::kEquatorial, 0));
        const auto fitting = Factory(Aspect::kEquatorial, 1);
        list.Append(fitting);
        EXPECT_EQ(list.Build(equator, Ellipsoid(), 1, 0), fitting);
    }
    {
        // Neither oblique entry is exact: the fitting one wins only over an exact best.
        AspectList list;
        const auto first = Factory(Aspect::kOblique, 0);
        list.Append(first);
        list.Append(Factory(Aspect::kOblique, 1));
        // The chosen factory asks for a sphere while the datum is an ellipsoid, so a result from
        // Build does not by itself prove that the datum fits.
        EXPECT_EQ(list.Build(equator, Ellipsoid(), 1, 0), first);
    }
}

TEST(AspectList, BuildPrefersTheCentreAndThenTheKind) {
    // The pole and transverse centres have longitudes 0.2 and 1.0, while the fixed aspects centre
    // on longitude 0. Their expected matches therefore rest on latitude and rotation.
    const ProjectionCenter pole(kHalfPi, 0.2, 0), transverse(0, 1.0, kHalfPi), oblique(0.6, 1.0, 0);
    AspectList list;
    const auto equatorial = Factory(Aspect::kEquatorial, 0), polar = Factory(Aspect::kPolar, 0),
               transverseAspect = Factory(Aspect::kTransverse, 0), obliqueAspect = Factory(Aspect::kOblique, 0),
               fullyOblique = Factory(Aspect::kFullyOblique, 0);
    // All five ask for a sphere and get one, which takes the datum out of the choice and leaves
    // centre and kind to decide.
    for (const auto& f : {equatorial, polar, transverseAspect, obliqueAspect, fullyOblique}) list.Append(f);
    EXPECT_EQ(list.Build(pole, Sphere(), 0, 0), polar);                 // latitude match
    EXPECT_EQ(list.Build(transverse, Sphere(), 0, 0), transverseAspect);  // rotation match
    EXPECT_EQ(list.Build(oblique, Sphere(), 0, 0), obliqueAspect);        // the oblique centre is the user's
    EXPECT_EQ(list.Build({0, 2.0, 0}, Sphere(), 0, 0), equatorial);       // exact at once: no further entry rated
    // The rotation of 0.5 moves this centre from kind 3 to kind 4, so the fully oblique entry now
    // beats the oblique one.
    EXPECT_EQ(list.Build({0.6, 1.0, 0.5}, Sphere(), 0, 0), fullyOblique);
}

TEST(AspectList, BuildWithAVersion) {
    AspectList list;
    const auto main = Factory(Aspect::kEquatorial, 0), other = Factory(Aspect::kPolar, 0);
    const auto variant = Factory(Aspect::kEquatorial, 0, 768);
    list.Append(main);
    list.Append(other);
    list.AddVersion(0, 768, variant);
    const ProjectionCenter equator(0, 0, 0), pole(kHalfPi, 0, 0);
    // The entry is chosen first by centre and datum, and only then is its alternative for version
    // 768 looked up.
    EXPECT_EQ(list.Build(equator, Sphere(), 0, 768), variant);
    EXPECT_EQ(list.Build(equator, Sphere(), 0, 0), main);
    EXPECT_EQ(list.Build(pole, Sphere(), 0, 768), other);  // entry 1 has no alternative
    // A chosen factory that already has the version is kept.
    AspectList versioned;
    versioned.Append(variant);
    // The alternative filed under 768 is deliberately a different factory: getting variant back
    // shows that no lookup replaces a factory whose own version already matches.
    versioned.AddVersion(0, 768, main);
    EXPECT_EQ(versioned.Build(equator, Sphere(), 0, 768), variant);
}

TEST(AspectList, BuildOnAnEmptyListGivesNoFactory) {
    AspectList list;
    // Callers must be ready for null, the answer when there is nothing to choose from.
    EXPECT_EQ(list.Build({0, 0, 0}, Sphere(), 0, 0), nullptr);
}

TEST(AspectList, DatumFitsAspect) {
    const auto clarke = std::make_shared<const Datum>(Ellipsoid());
    const CustomAspectDatum custom(clarke);
    struct Row {
        const Datum* datum;
        const AspectDatum* requirement;
        bool fits, secondBest;
    };
    // plainCustom has the custom code but holds no datum to compare with, so it does not fit even
    // an ellipsoid.
    const AspectDatum sphere(0), ellipsoid(1), plainCustom(2);
    const CustomAspectDatum sphericalCustom(std::make_shared<const Datum>(Sphere()));
    const Datum wgs84 = Datum::WGS84();
    // The relation is lopsided: a sphere fits an ellipsoidal requirement as second best, but an
    // ellipsoid does not fit a spherical one at all.
    const Row rows[] = {
        {&Sphere(), &sphere, true, false},       {&Sphere(), &ellipsoid, true, true},
        {&Sphere(), &custom, false, false},      {&Sphere(), &sphericalCustom, false, false},  // a sphere never fits a custom
        {&Ellipsoid(), &sphere, false, false},   {&Ellipsoid(), &ellipsoid, true, false},
        {&Ellipsoid(), &custom, true, false},    {&wgs84, &custom, false, false},
        {&Ellipsoid(), &plainCustom, false, false},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected value, so the check passes only if the function
        // writes the flag, also when the datum does not fit.
        bool secondBest = !row.secondBest;
        EXPECT_EQ(DatumFitsAspect(*row.datum, *row.requirement, secondBest), row.fits);
        EXPECT_EQ(secondBest, row.secondBest);
    }
}

TEST(AspectList, SameAspect) {
    const ProjectionCenter a(0.1, 0.2, 0.3), b(0.1, 0.2, 0.3), c(0.1, 0.2, 0.4);
    // Equal kinds of 3 match although the rotations are 0.3 and 0.4. Kinds 3 and 4 differ even
    // with equal centres, whereas among 4, 5 and 6 different kinds match when their centres are
    // equal.
    EXPECT_TRUE(SameAspect(3, a, 3, c));
    EXPECT_FALSE(SameAspect(3, a, 4, b));
    EXPECT_TRUE(SameAspect(5, a, 4, b));
    EXPECT_TRUE(SameAspect(4, a, 6, b));
    EXPECT_FALSE(SameAspect(5, a, 4, c));
    EXPECT_FALSE(SameAspect(5, ProjectionCenter(), 4, ProjectionCenter()));  // NaN centres are never equal
}

// ---- aspects and requirements ----

class HalfLatitude final : public ParametricCenter {
public:
    // The latitude depends on how many parameters are passed in, which lets a test tell which
    // array reached this method.
    void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const override {
        center.Set(0.5 * static_cast<double>(parameters.Count()), 0.25, 0);
    }
};

TEST(Aspect, CentresByKind) {
    const ProjectionParameterArray none;
    const ProjectionCenter user(0.3, -2.0, 0.7);
    struct Row {
        std::int32_t kind;
        ProjectionCenter center;
    };
    // Kind 3 takes the user's latitude and longitude but drops the rotation of 0.7; kind 4 keeps
    // it. The first three kinds ignore the user's centre.
    const Row rows[] = {{0, {kHalfPi, 0, 0}}, {1, {0, 0, 0}}, {2, {0, 0, kHalfPi}}, {3, {0.3, -2.0, 0}}, {4, {0.3, -2.0, 0.7}}};
    for (const Row& row : rows) EXPECT_TRUE(Aspect(row.kind, AspectDatum(0)).GetCenter(user, none).Equals(row.center)) << row.kind;
    // A plain Aspect has no centre of its own for these kinds, even for 5 and 6, which
    // CustomAspect and ParametricAspect report. NaN never equals itself, so each part is tested
    // with isnan and not with Equals.
    for (std::int32_t kind : {5, 6, 7, -1}) {
        const ProjectionCenter c = Aspect(kind, AspectDatum(0)).GetCenter(user, none);
        EXPECT_TRUE(std::isnan(c.GetLatitude()) && std::isnan(c.GetLongitude()) && std::isnan(c.GetRotation())) << kind;
    }
    const CustomAspect custom({0.1, 0.2, 0.3}, AspectDatum(1));
    EXPECT_EQ(custom.GetKind(), 5);
    EXPECT_TRUE(custom.GetCenter(user, none).Equals({0.1, 0.2, 0.3}));
    ProjectionParameterArray two;
    two.Append(std::make_shared<RealParameterValue>(UTF8String("a"), 1.0), 1, 1);
    two.Append(std::make_shared<RealParameterValue>(UTF8String("b"), 2.0), 1, 1);
    const ParametricAspect parametric(std::make_shared<HalfLatitude>(), NoParameters(), AspectDatum(0));
    EXPECT_EQ(parametric.GetKind(), 6);
    // Two parameters give 0.5 * 2 = 1. The aspect's own defaults are empty and would give 0, so
    // the array passed to GetCenter is the one used.
    EXPECT_TRUE(parametric.GetCenter(user, two).Equals({1.0, 0.25, 0}));
}

TEST(Aspect, Equality) {
    const Aspect aspect(3, AspectDatum(0));
    EXPECT_TRUE(aspect.Equals(aspect));
    const auto clone = aspect.Clone();
    EXPECT_EQ(clone->GetKind(), 3);
    EXPECT_NE(clone->GetAspectDatum(), aspect.GetAspectDatum());  // its own requirement
    // Kind and requirement code are the same, yet the clone is unequal because it holds a separate
    // requirement object. Equals therefore cannot be used to recognise a clone of a plain aspect.
    EXPECT_FALSE(aspect.Equals(*clone));
    EXPECT_TRUE(aspect.NotEquals(*clone));
    const CustomAspect custom({0.1, 0.2, 0.3}, AspectDatum(0));
    EXPECT_TRUE(custom.Equals(custom));
    EXPECT_FALSE(custom.Equals(*custom.Clone()));
    EXPECT_FALSE(custom.Equals(aspect));
    // Parametric aspects compare their default parameters only.
    const auto centre = std::make_shared<HalfLatitude>();
    const ParametricAspect p1(centre, NoParameters(), AspectDatum(0));
    const ParametricAspect p2(std::make_shared<HalfLatitude>(), NoParameters(), AspectDatum(1));
    // The two differ in centre object and in requirement code and still compare equal; for the
    // same reason a parametric aspect equals its clone.
    EXPECT_TRUE(p1.Equals(p2));
    EXPECT_TRUE(p1.Equals(*p1.Clone()));
    auto one = std::make_shared<ProjectionParameterArray>();
    one->Append(std::make_shared<RealParameterValue>(UTF8String("a"), 1.0), 1, 1);
    EXPECT_FALSE(p1.Equals(ParametricAspect(centre, one, AspectDatum(0))));
    // Sharing kind 6 is not enough: the other side must be a parametric aspect too.
    EXPECT_FALSE(p1.Equals(Aspect(6, AspectDatum(0))));
}

TEST(AspectDatum, AcceptsAndMakesDatums) {
    const AspectDatum sphere(0), ellipsoid(1);
    const Datum wgs84 = Datum::FromGeodeticDatum(GeodeticDatum::FromName("WGS 84"));
    EXPECT_TRUE(sphere.Accepts(Sphere()));
    EXPECT_FALSE(sphere.Accepts(Ellipsoid()));
    EXPECT_TRUE(ellipsoid.Accepts(Ellipsoid()));
    EXPECT_FALSE(ellipsoid.Accepts(Sphere()));
    EXPECT_FALSE(AspectDatum(2).Accepts(Ellipsoid()));
    // Code 1 given a sphere: WGS 84.
    const auto made = ellipsoid.MakeDatum(Sphere());
    EXPECT_TRUE(made->Equals(wgs84));
    EXPECT_EQ(made->GetTransformRecord().GetName(), UTF8String("WGS 84"));
    EXPECT_EQ(made->GetTransformRecord().GetMethodName(), UTF8String());
    // Code 0 given an ellipsoid: a copy of it; code 1 given one: a copy too.
    for (const AspectDatum* requirement : {&sphere, &ellipsoid}) {
        // MakeDatum does not enforce Accepts: code 0 refuses this ellipsoid above but still
        // returns a copy of it here.
        const auto copy = requirement->MakeDatum(Ellipsoid());
        EXPECT_NE(copy.get(), &Ellipsoid());
        EXPECT_TRUE(copy->Equals(Ellipsoid()));
    }
    // Code 7 yields WGS 84 even though the source is already an ellipsoid, unlike code 1, which
    // would copy the source.
    EXPECT_TRUE(AspectDatum(7).MakeDatum(Ellipsoid())->Equals(wgs84));
    // A custom requirement: only its own datum, and a copy of it whatever the source.
    const auto clarke = std::make_shared<const Datum>(Ellipsoid());
    const CustomAspectDatum custom(clarke);
    EXPECT_EQ(custom.GetKind(), 2);
    EXPECT_TRUE(custom.Accepts(Ellipsoid()));
    EXPECT_FALSE(custom.Accepts(wgs84));
    const auto held = custom.MakeDatum(Sphere());
    EXPECT_NE(held.get(), clarke.get());
    EXPECT_TRUE(held->Equals(*clarke));
    // A clone shares the held datum by pointer, whereas MakeDatum hands out a new one.
    EXPECT_EQ(dynamic_cast<const CustomAspectDatum&>(*custom.Clone()).GetDatum(), clarke);
    // Equality: the code, and for custom requirements the held datum.
    EXPECT_TRUE(sphere.Equals(AspectDatum(0)));
    EXPECT_TRUE(sphere.NotEquals(ellipsoid));
    // Held datums are compared by value, so a separate copy of the same ellipsoid still matches.
    EXPECT_TRUE(custom.Equals(CustomAspectDatum(std::make_shared<const Datum>(Ellipsoid()))));
    EXPECT_FALSE(custom.Equals(CustomAspectDatum(std::make_shared<const Datum>(wgs84))));
    // The object on the left picks the comparison, so Equals is not symmetric between a custom and
    // a plain requirement: swapping the sides turns false into true.
    EXPECT_FALSE(custom.Equals(AspectDatum(2)));
    EXPECT_TRUE(AspectDatum(2).Equals(custom));  // the base compares codes only
    // An aspect makes its datum through its requirement.
    EXPECT_TRUE(Aspect(1, ellipsoid).MakeDatum(Sphere())->Equals(wgs84));
}

}  // namespace

}  // namespace AspectListTestFile
