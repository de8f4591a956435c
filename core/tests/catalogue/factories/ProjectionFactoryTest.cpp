// Projection factories: initialisation and its errors, the accessors, validation in its fixed
// order, centres, injections, clones, name lists and the error texts.

#include "core/tests/catalogue/support/FactoryTestSupport.h"

#include "catalogue/factories/ParametricCenter.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace ProjectionFactoryTestFile {
namespace {

using namespace FactoryTest;
using TestAspects::PlateCarree;

using lum::kPi;

// The code of the ProjectionFactoryError the call throws, or -1.
int CodeOf(const std::function<void()>& call) {
    // Only ProjectionFactoryError is turned into a code. Any other exception passes through and
    // fails the test, so it can't be mistaken for the -1 that means nothing was thrown.
    try {
        call();
    } catch (const ProjectionFactoryError& e) {
        return e.Code();
    }
    return -1;
}

// Reduces a name list to its strings for comparison, and checks on the way that each name carries
// header 0. A wrong header is reported without stopping the loop.
std::vector<std::string> Texts(const NameList& names) {
    std::vector<std::string> out;
    for (const auto& n : names) {
        EXPECT_EQ(n.header, 0u);
        out.push_back(n.s);
    }
    return out;
}

class FixedCenter final : public ParametricCenter {
public:
    // The centre at (first parameter, 2 x first parameter, 0), in radians.
    void Compute(const ProjectionParameterArray& parameters, ProjectionCenter& center) const override {
        // The first parameter must exist and be a scalar; the cast to a reference throws
        // std::bad_cast for another type. A value of 0.125 gives the centre (0.125, 0.25, 0),
        // which differs from the constant centres used in these tests.
        const double v = dynamic_cast<const ScalarParameterValue&>(*parameters.Value(0)).GetValue();
        center.Set(v, 2 * v, 0);
    }
};

TEST(ProjectionFactoryError, EveryText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "ProjectionFactoryError: Unable to find base projection."},
        {1, "ProjectionFactoryError: A projection aspect declared a different number of menu names than full names."},
        {2, "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match."},
        {3, "ProjectionFactoryError: Wrong number of parameters supplied."},
        {4, "ProjectionFactoryError: Incorrect parameter type supplied."},
        {5, "ProjectionFactoryError: Parameter value is outside of legal range for projection."},
        {6, "ProjectionFactoryError: This datum isn't allowed for projection."},
        {7, "ProjectionFactoryError: This projection center is not allowed for this projection."},
        {8, "ProjectionFactoryError: unknown error"},
        {-1, "ProjectionFactoryError: unknown error"},
    };
    // Codes 0 to 7 have their own texts. The neighbours on both sides, 8 and -1, share the
    // fallback text, but Code() must still return the number that was passed in.
    for (const auto& c : cases) {
        const ProjectionFactoryError error(c.code);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_STREQ(error.what(), c.text) << c.code;
    }
}

TEST(MakeProjectionNameList, StopsAtTheFirstNullAndAfterTwelve) {
    // The null ends the list, so "c" behind it is dropped rather than moved up.
    EXPECT_EQ(Texts(*MakeProjectionNameList({"a", nullptr, "c"})), std::vector<std::string>{"a"});
    EXPECT_EQ(Texts(*MakeProjectionNameList({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr})),
              std::vector<std::string>{});
    EXPECT_EQ(Texts(*MakeProjectionNameList({})), std::vector<std::string>{});
    // Twelve names are the limit: the thirteenth is left out silently, with no exception.
    EXPECT_EQ(Texts(*MakeProjectionNameList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"})),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
    // UTF-8 bytes are taken as they are; empty names stay.
    EXPECT_EQ(Texts(*MakeProjectionNameList({"Hufnagel/Hufnagel II", "", "plani\xC2\xADsph\xC3\xA6rium"})),
              (std::vector<std::string>{"Hufnagel/Hufnagel II", "", "plani\xC2\xADsph\xC3\xA6rium"}));
    // Every call makes a new list.
    EXPECT_NE(MakeProjectionNameList({"a"}), MakeProjectionNameList({"a"}));
}

TEST(ProjectionFactory, AFreshFactoryHoldsNothingAndNaNCentreAndMeridian) {
    const ProjectionFactory<PlateCarree> fresh;
    const ProjectionCenter center = fresh.GetDefaultCenter();
    // NaN is unequal even to itself, so the centre has to be tested with isnan; an equality check
    // against NaN would fail for a correct factory.
    EXPECT_TRUE(std::isnan(center.GetLatitude()) && std::isnan(center.GetLongitude()) && std::isnan(center.GetRotation()));
    EXPECT_TRUE(std::isnan(fresh.GetPrimeMeridian()));
    EXPECT_EQ(fresh.GetAspect(), nullptr);
    EXPECT_EQ(fresh.GetDefaultValues(), nullptr);
    EXPECT_EQ(fresh.GetExtentSpec(), nullptr);
    EXPECT_EQ(fresh.GetDefaultInterruption(), nullptr);
    EXPECT_EQ(fresh.GetParameterInjections(), nullptr);
    EXPECT_EQ(fresh.MenuNameCount(), 0u);
    // With no name list stored, a lookup must still return an empty name instead of failing.
    EXPECT_EQ(fresh.MenuName(0), UTF8String());
    EXPECT_EQ(fresh.FullName(0), UTF8String());
    EXPECT_EQ(fresh.GetProperties(), 0);
    EXPECT_EQ(fresh.GetDefaultBoundaryPolicy(), 0);
    EXPECT_EQ(fresh.GetAspectFlags().Size(), 0u);
}

TEST(ProjectionFactory, AccessorsGiveWhatInitializeStored) {
    // One default and a mask with the single entry false: nothing is invariant, which is why the
    // stored array can be compared by pointer further down.
    const auto defaults = Array({RealValue("w", 0.5)});
    const auto menu = MakeProjectionNameList({"Wagner IV", "Hufnagel/Hufnagel VI"});
    const auto full = MakeProjectionNameList({"IV", "VI"});
    const auto extent = std::make_shared<CornersUserPathSpec>(80, -80, -180, 180);
    const auto interruption = IInterruption::MakeNil();
    const AspectFlags flags = AspectFlags::Make(true, true, false, defaults, {false});
    ProjectionFactory<PlateCarree> factory;
    IProjectionFactory& returned = factory.Initialize(768, 3, AspectDatum(AspectDatum::kEllipsoid), defaults, menu, full, flags,
                                                      extent, 7, {0.1, 0.2, 0.3}, 9, interruption, -0.30827362727030955, nullptr);
    // Comparing addresses shows that Initialize returns the factory itself and not a copy, so
    // calls can be chained on it.
    EXPECT_EQ(&returned, &factory);
    EXPECT_EQ(factory.GetVersion(), 768);
    EXPECT_EQ(factory.GetAspect()->GetKind(), 3);
    EXPECT_EQ(factory.GetAspect()->GetAspectDatum()->GetKind(), AspectDatum::kEllipsoid);
    EXPECT_EQ(factory.GetDefaultValues(), defaults);  // no invariant parameter: the array itself
    EXPECT_EQ(factory.GetExtentSpec(), extent);
    EXPECT_EQ(factory.GetDefaultInterruption(), interruption);
    EXPECT_EQ(factory.GetAspectCode(), 7);
    // Any non-zero code means the extent follows the centre: the policy a map stores for that.
    EXPECT_EQ(factory.GetDefaultBoundaryPolicy(), 1);
    EXPECT_TRUE(factory.GetDefaultCenter().Equals({0.1, 0.2, 0.3}));
    // Exact equality is intended for this double: the meridian is only stored and returned, and no
    // arithmetic may round it.
    EXPECT_EQ(factory.GetPrimeMeridian(), -0.30827362727030955);
    EXPECT_EQ(factory.GetAspectFlags(), flags);
    EXPECT_EQ(factory.MenuNameCount(), 2u);
    EXPECT_EQ(factory.MenuName(1), UTF8String("Hufnagel/Hufnagel VI"));
    EXPECT_EQ(factory.FullName(1), UTF8String("VI"));
    // At the count and beyond: an empty name with header 0.
    EXPECT_EQ(factory.MenuName(2), UTF8String());
    EXPECT_EQ(factory.FullName(2), UTF8String());
    // The inverted zero is the largest 64-bit index. A bounds check that added 1 to it would wrap
    // to 0 and let it through.
    EXPECT_EQ(factory.MenuName(~std::uint64_t{0}), UTF8String());
    // The property byte 9: a closed-form inverse and equal-area.
    EXPECT_EQ(factory.GetProperties(), 9);
    EXPECT_TRUE(factory.HasInverse());
    EXPECT_FALSE(factory.HasFlag1());
    EXPECT_FALSE(factory.IsConformal());
    EXPECT_TRUE(factory.IsEqualArea());
    EXPECT_FALSE(factory.IsEquidistant());
}

TEST(ProjectionFactory, InitializeMakesTheAspectOfItsKind) {
    const auto defaults = Array({RealValue("w", 0.25)});
    const ProjectionCenter center(0.1, 0.2, 0.3);
    const auto centerFunction = std::make_shared<FixedCenter>();
    // Builds a factory of the given kind and returns its aspect. The factory is destroyed on
    // return, so the returned pointer must keep the aspect alive by itself. The same centre and
    // centre function go to each kind, so the kind alone decides which of them is used.
    const auto aspectOf = [&](std::int32_t kind) {
        ProjectionFactory<PlateCarree> factory;
        factory.InitializeFrom(0, kind, AspectDatum(AspectDatum::kSphere), defaults, MakeProjectionNameList({"a"}),
                               MakeProjectionNameList({"a"}), nullptr, 0, center, 0, nullptr, 0, centerFunction);
        return factory.GetAspect();
    };
    for (std::int32_t kind : {0, 1, 2, 3, 4}) {
        const auto aspect = aspectOf(kind);
        EXPECT_EQ(aspect->GetKind(), kind);
        // Kinds 0 to 4 are neither custom nor parametric, although a centre and a centre function
        // were supplied for them too.
        EXPECT_EQ(dynamic_cast<const CustomAspect*>(aspect.get()), nullptr) << kind;
        EXPECT_EQ(dynamic_cast<const ParametricAspect*>(aspect.get()), nullptr) << kind;
    }
    const auto custom = aspectOf(5);
    ASSERT_NE(dynamic_cast<const CustomAspect*>(custom.get()), nullptr);
    // The centre passed in, (1, 1, 1), is ignored: a custom aspect answers with the (0.1, 0.2,
    // 0.3) it was initialised with.
    EXPECT_TRUE(custom->GetCenter({1, 1, 1}, *defaults).Equals(center));
    const auto parametric = aspectOf(6);
    ASSERT_NE(dynamic_cast<const ParametricAspect*>(parametric.get()), nullptr);
    // The centre is computed from the array given in this call: w = 0.125 gives (0.125, 0.25, 0).
    // Using the defaults' 0.25 would give (0.25, 0.5, 0) instead.
    EXPECT_TRUE(parametric->GetCenter({1, 1, 1}, *Array({RealValue("w", 0.125)})).Equals({0.125, 0.25, 0}));
}

TEST(ProjectionFactory, InitializeFromFixesNothing) {
    const struct {
        int values;
    } cases[] = {{0}, {1}, {3}};
    // InitializeFrom takes no flags, so the factory has to derive them from the defaults. Array
    // lengths 0, 1 and 3 include the empty array, which needs a result of its own.
    for (const auto& c : cases) {
        auto defaults = std::make_shared<ProjectionParameterArray>();
        for (int i = 0; i < c.values; ++i) defaults->Append(RealValue("p", i), 1, 1);
        ProjectionFactory<PlateCarree> factory;
        factory.InitializeFrom(0, 1, AspectDatum(0), defaults, MakeProjectionNameList({"a"}), MakeProjectionNameList({"a"}),
                               nullptr, 0, {0, 0, 0}, 0, nullptr, 0, nullptr);
        // The expected flags restrict neither datum, centre nor longitude, and their mask holds
        // one false per default value.
        EXPECT_EQ(factory.GetAspectFlags(),
                  AspectFlags::Make(false, false, false, defaults, AspectFlags::Mask(c.values, false)));
        // Bit 0 is set only for the empty array. With 1 or 3 values, none of them invariant, it
        // must be clear.
        EXPECT_EQ(factory.GetAspectFlags().Bit(0), c.values == 0) << c.values;
        EXPECT_EQ(factory.GetDefaultValues(), defaults);
    }
}

TEST(ProjectionFactory, InitializeErrors) {
    const auto two = Array({RealValue("a", 1), RealValue("b", 2)});
    // Two menu names, one full name: filled in, then code 1.
    ProjectionFactory<PlateCarree> names;
    EXPECT_EQ(CodeOf([&] {
                  names.InitializeFrom(5, 1, AspectDatum(0), two, MakeProjectionNameList({"a", "b"}),
                                       MakeProjectionNameList({"a"}), nullptr, 0, {0, 0, 0}, 3, nullptr, 0, nullptr);
              }),
              1);
    // The name counts are compared after the fields are stored, so a caller that catches code 1
    // holds a factory that is already filled in. The version, both name lists, the properties and
    // the aspect can all be read back.
    EXPECT_EQ(names.GetVersion(), 5);
    EXPECT_EQ(names.MenuNameCount(), 2u);
    // Index 1 is valid for the menu names but beyond the single full name, so it gives an empty
    // name.
    EXPECT_EQ(names.FullName(1), UTF8String());
    EXPECT_EQ(names.GetProperties(), 3);
    EXPECT_NE(names.GetAspect(), nullptr);

    // Flags for three parameters, parameter 1 invariant, two values: code 2, nothing stored.
    ProjectionFactory<PlateCarree> invariant;
    EXPECT_EQ(CodeOf([&] {
                  invariant.Initialize(5, 1, AspectDatum(0), two, MakeProjectionNameList({"a"}), MakeProjectionNameList({"a"}),
                                       AspectFlags::Make(false, false, false, two, {false, true, false}), nullptr, 0,
                                       {0, 0, 0}, 3, nullptr, 0, nullptr);
              }),
              2);
    // Unlike the name mismatch above, this failure comes before anything is stored, so the factory
    // still looks freshly constructed.
    EXPECT_EQ(invariant.GetAspect(), nullptr);
    EXPECT_EQ(invariant.GetDefaultValues(), nullptr);
    EXPECT_EQ(invariant.MenuNameCount(), 0u);

    // Flags for three parameters, none invariant: the two-value array is stored as it is.
    ProjectionFactory<PlateCarree> lenient;
    // The mask is as much too long as in the previous case. The difference in length is only an
    // error when a parameter is marked invariant, so this call must go through.
    EXPECT_EQ(CodeOf([&] {
                  lenient.Initialize(0, 1, AspectDatum(0), two, MakeProjectionNameList({"a"}), MakeProjectionNameList({"a"}),
                                     AspectFlags::Make(false, false, false, two, {false, false, false}), nullptr, 0,
                                     {0, 0, 0}, 0, nullptr, 0, nullptr);
              }),
              -1);
    EXPECT_EQ(lenient.GetDefaultValues(), two);
}

TEST(ProjectionFactory, InvariantParametersAreHiddenInACloneOfTheDefaults) {
    const auto passed = Array({RealValue("a", 1), RealValue("b", 2), RealValue("c", 3)});
    // Parameter 2 is hidden by the caller and parameter 1 by the factory, so the test can tell a
    // kept state from an added one.
    passed->Hide(2);
    // A snapshot taken before the factory is made. Comparing the passed array with itself
    // afterwards could not reveal a change.
    const auto before = passed->Clone();
    const auto factory = Make(passed, AspectFlags::Make(false, false, false, passed, {false, true, false}));
    const auto defaults = factory->GetDefaultValues();
    EXPECT_NE(defaults, passed);
    EXPECT_TRUE(defaults->IsVisible(0));
    EXPECT_FALSE(defaults->IsVisible(1));
    EXPECT_FALSE(defaults->IsVisible(2));  // as it was passed
    for (std::uint16_t i = 0; i < 3; ++i) {
        // Hiding must not touch the active state. The values must be equal in content but separate
        // objects, so the clone is deep: editing a factory default can't reach the caller's array.
        EXPECT_EQ(defaults->IsActive(i), passed->IsActive(i));
        EXPECT_FALSE(defaults->Value(i)->Differs(*passed->Value(i)));
        EXPECT_NE(defaults->Value(i), passed->Value(i));
    }
    // The array passed is unchanged.
    EXPECT_TRUE(passed->Equals(*before));
    EXPECT_TRUE(passed->IsVisible(1));
}

// The order under test is the parameter count, then each parameter in turn with its kind before
// its value, then the datum, and last the centre. The first failure decides the code, so several
// rows break two rules at once and expect the earlier one.
TEST(ProjectionFactory, ValidationTestsInAFixedOrder) {
    const ProjectionCenter standard(0.5, 1.0, 0.25);
    const auto defaults = Array({RealValue("w", 0.5), DegreesValue("lat", 30)});
    const auto with = [](std::initializer_list<std::shared_ptr<ProjectionParameterValue>> values) { return Array(values); };
    // Builds the flags for a row: the three switches restrict the datum, the centre and the
    // centre's longitude, and the mask marks the invariant parameters.
    const auto flags = [&](bool datum, bool center, bool longitude, std::vector<bool> mask) {
        return AspectFlags::Make(datum, center, longitude, defaults, mask);
    };
    const struct {
        const char* what;
        AspectFlags flags;
        std::shared_ptr<ProjectionParameterArray> parameters;
        std::shared_ptr<const Datum> datum;
        // The centre to be validated. Longitude is compared only when both centre and longitude
        // are fixed, so -2.5 against 1.0 passes in one row and gives 7 in another.
        ProjectionCenter center;
        // The expected error code, with -1 for a row that must be accepted. For example, lat = 31
        // against an invariant 30 gives 5, while w = 0.7 against a free 0.5 gives -1.
        int code;
    } cases[] = {
        {"all free, equal values", flags(false, false, false, {false, false}), with({RealValue("w", 0.7), DegreesValue("x", -5)}),
         WGS84(), {0, 0, 0}, -1},
        {"one value short, of the wrong kind too", flags(true, true, true, {true, true}), with({DegreesValue("w", 1)}), WGS84(),
         {0, 0, 0}, 3},
        {"one value more", flags(false, false, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30), RealValue("x", 0)}), Sphere(), standard, 3},
        {"parameter 0 of the wrong kind, though invariant", flags(false, false, false, {true, false}),
         with({DegreesValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), standard, 4},
        {"an absent value", flags(false, false, false, {false, false}), with({RealValue("w", 0.5), nullptr}), Sphere(), standard, 4},
        {"an invariant value equal to its default", flags(false, false, false, {true, true}),
         with({RealValue("other label", 0.5), DegreesValue("lat", 30)}), Sphere(), standard, -1},
        {"an invariant value that differs", flags(false, false, false, {false, true}),
         with({RealValue("w", 0.5), DegreesValue("lat", 31)}), Sphere(), standard, 5},
        {"a range failure at 0 comes before a kind failure at 1", flags(false, false, false, {true, false}),
         with({RealValue("w", 0.6), RealValue("lat", 30)}), Sphere(), standard, 5},
        {"a kind failure at 0 comes before a range failure at 1", flags(false, false, false, {false, true}),
         with({DegreesValue("w", 0.6), DegreesValue("lat", 31)}), Sphere(), standard, 4},
        {"an ellipsoid on a sphere-only aspect, datum free", flags(false, false, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), WGS84(), standard, -1},
        {"an ellipsoid on a sphere-only aspect, datum restricted", flags(true, false, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), WGS84(), standard, 6},
        {"the datum only after the parameters", flags(true, false, false, {false, true}),
         with({RealValue("w", 0.5), DegreesValue("lat", 0)}), WGS84(), standard, 5},
        {"the datum before the centre", flags(true, true, true, {false, false}), with({RealValue("w", 0.5), DegreesValue("lat", 30)}),
         WGS84(), {0, 0, 0}, 6},
        {"centre fixed, another longitude", flags(false, true, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), {0.5, -2.5, 0.25}, -1},
        {"centre fixed, another rotation", flags(false, true, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), {0.5, 1.0, 0.26}, 7},
        {"centre fixed, another latitude", flags(false, true, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), {0.4, 1.0, 0.25}, 7},
        {"centre fixed, a NaN rotation", flags(false, true, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), {0.5, 1.0, std::nan("")}, 7},
        {"centre and longitude fixed, another longitude", flags(false, true, true, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), {0.5, -2.5, 0.25}, 7},
        {"centre and longitude fixed, the same centre", flags(false, true, true, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), standard, -1},
        {"centre free, any centre", flags(false, false, false, {false, false}),
         with({RealValue("w", 0.5), DegreesValue("lat", 30)}), Sphere(), {std::nan(""), 9, 9}, -1},
    };
    for (const auto& c : cases) {
        // One defaults array can serve all the rows, because a factory with invariant parameters
        // hides them in its own clone. The aspect is sphere-only and the default centre is (0.5,
        // 1.0, 0.25).
        const auto factory = Make(defaults, c.flags, AspectDatum::kSphere, standard);
        EXPECT_EQ(CodeOf([&] { factory->ValidateParameters(*c.datum, c.center, *c.parameters); }), c.code) << c.what;
        // Create validates the second centre the same way.
        EXPECT_EQ(CodeOf([&] { factory->Create(c.datum, {9, 9, 9}, c.center, c.parameters); }), c.code) << c.what;
    }
}

TEST(ProjectionFactory, MinusPiAgainstADefaultOfPiPasses) {
    const auto defaults = Array({});
    const auto fixed = Make(defaults, AspectFlags::Make(false, true, true, defaults, {}), AspectDatum::kSphere, {0.5, kPi, 0.25});
    // -pi and pi name the same meridian, so this longitude is accepted although the numbers
    // differ.
    EXPECT_EQ(CodeOf([&] { fixed->ValidateParameters(*Sphere(), {0.5, -kPi, 0.25}, *defaults); }), -1);
    // 3 pi is a full turn away from pi, yet it is refused. Longitudes are therefore not reduced by
    // whole turns before they are compared.
    EXPECT_EQ(CodeOf([&] { fixed->ValidateParameters(*Sphere(), {0.5, 3 * kPi, 0.25}, *defaults); }), 7);
    // The tolerance for the opposite sign belongs to the longitude alone: -0.25 against a default
    // rotation of 0.25 still gives 7.
    EXPECT_EQ(CodeOf([&] { fixed->ValidateParameters(*Sphere(), {0.5, -kPi, -0.25}, *defaults); }), 7);
}

TEST(ProjectionFactory, AnAbsentDefaultValueIsAKindMismatch) {
    const auto defaults = Array({RealValue("w", 0.5)});
    // The default is cleared before the factory is made. No parameter is invariant, so the factory
    // keeps this very array, null entry included.
    defaults->Value(0) = nullptr;
    const auto factory = Make(defaults, AspectFlags::Make(false, false, false, defaults, {false}));
    // The supplied value is valid in itself. With no default to compare its kind to, validation
    // must report 4 instead of dereferencing the null.
    EXPECT_EQ(CodeOf([&] { factory->ValidateParameters(*Sphere(), {0, 0, 0}, *Array({RealValue("w", 0.5)})); }), 4);
}

TEST(ProjectionFactory, CreateHandsEverythingToTheAspectClass) {
    const auto defaults = Array({RealValue("w", 0.5)});
    // 19 is 16 + 2 + 1. It shares only the 1 with the 9 used elsewhere, and the inverse is the
    // only property expected for both.
    const auto factory = Make(defaults, AspectFlags::AllFree(*defaults), AspectDatum::kSphere, {0.5, 1.0, 0.25}, 19);
    const auto parameters = Array({RealValue("w", 0.75)});
    // The two centres have no component in common, so swapping them on the way to the constructor
    // would show up below.
    const auto made = factory->Create(Sphere(), {0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, parameters);
    EXPECT_NE(dynamic_cast<const PlateCarree*>(made.get()), nullptr);
    // This compares pointers, so it relies on Sphere() returning the same object at each call.
    EXPECT_EQ(made->GetDatum(), Sphere());
    EXPECT_TRUE(made->GetCenter().Equals({0.1, 0.2, 0.3}));
    EXPECT_TRUE(made->GetCenter2().Equals({0.4, 0.5, 0.6}));
    // The projection holds the caller's array itself, not a copy of it, when no injection is set.
    EXPECT_EQ(made->GetParameters(), parameters);
    EXPECT_TRUE(made->HasInverse() && made->HasFlag1() && made->IsEquidistant());
    EXPECT_FALSE(made->IsConformal() || made->IsEqualArea());
}

TEST(ProjectionFactory, ConstrainCenter) {
    const auto defaults = Array({RealValue("w", 0.5)});
    const auto plain = Make(defaults, AspectFlags::AllFree(*defaults), AspectDatum::kSphere, {0.5, 1.0, 0.25});
    // An empty array, one matching value and two values of another kind: none of them may
    // influence the centre of an aspect that isn't parametric, and none is rejected here.
    for (const auto& parameters : {Array({}), Array({RealValue("w", 0.1)}), Array({DegreesValue("x", 1), DegreesValue("y", 2)})}) {
        // Starts from values that differ from the expected centre in each component, so a
        // component left unwritten is noticed.
        ProjectionCenter center(9, 9, 9);
        plain->ConstrainCenter(center, *parameters);
        EXPECT_TRUE(center.Equals({0.5, 1.0, 0.25}));
    }
    ProjectionFactory<PlateCarree> parametric;
    // Kind 6 takes its centre from the centre function, so the stored centre (0.5, 1.0, 0.25) must
    // not appear in the result.
    parametric.InitializeFrom(0, 6, AspectDatum(0), defaults, MakeProjectionNameList({"a"}), MakeProjectionNameList({"a"}),
                              nullptr, 0, {0.5, 1.0, 0.25}, 0, nullptr, 0, std::make_shared<FixedCenter>());
    ProjectionCenter center;
    parametric.ConstrainCenter(center, *Array({RealValue("w", 0.3)}));
    // Doubling is exact in binary floating point, so 2 x 0.3 is the same double as the literal
    // 0.6.
    EXPECT_TRUE(center.Equals({0.3, 0.6, 0}));
}

// Converts any array into (w = 0.25) and counts its calls.
class OneWeight final : public ParameterInjections {
public:
    // Convert is const, so the two records it keeps have to be mutable.
    mutable int calls = 0;
    // The array returned by the latest call, kept so a test can check by pointer that the
    // projection was built with exactly that one.
    mutable std::shared_ptr<const ProjectionParameterArray> last;
    std::shared_ptr<const ProjectionParameterArray> Convert(std::shared_ptr<const ProjectionParameterArray>) const override {
        ++calls;
        // The argument is ignored and a new array is made at each call, so a second conversion
        // would leave a different pointer here.
        last = Array({RealValue("w", 0.25)});
        return last;
    }
};

TEST(ProjectionFactory, CreateValidatesAndBuildsWithTheInjectedArray) {
    const auto defaults = Array({RealValue("w", 0.25)});
    // w is invariant, so the injected 0.25 must equal the default 0.25. Changing only one of the
    // two numbers would make Create fail with code 5.
    const auto factory = Make(defaults, AspectFlags::Make(false, false, false, defaults, {true}));
    const auto injections = std::make_shared<OneWeight>();
    factory->SetParameterInjections(injections);
    EXPECT_EQ(factory->GetParameterInjections(), injections);
    // The array passed would fail (wrong count); the injected one passes and is the one used.
    const auto made = factory->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, Array({}));
    // One conversion has to serve both validation and construction. Converting twice could
    // validate one array and build with another.
    EXPECT_EQ(injections->calls, 1);
    EXPECT_EQ(made->GetParameters(), injections->last);
    // ValidateParameters itself applies no injection.
    EXPECT_EQ(CodeOf([&] { factory->ValidateParameters(*Sphere(), {0, 0, 0}, *Array({})); }), 3);
}

TEST(ProjectionFactory, AReinitialisedCloneLeavesItsSourceUnchanged) {
    const auto defaults = Array({DegreesValue("standard parallel", 30)});
    const auto source = Make(defaults, AspectFlags::AllFree(*defaults), AspectDatum::kEllipsoid, {0, 0, 0}, 9);
    // These pointers are taken before cloning, to show that the clone has its own objects and, for
    // the aspect, that the source still holds the same one at the end.
    const auto sourceAspect = source->GetAspect();
    const auto sourceInterruption = source->GetDefaultInterruption();
    const auto sourceExtent = source->GetExtentSpec();

    const auto clone = source->Clone();
    // The clone must keep the concrete factory type, or its Create would build a projection of
    // another class.
    EXPECT_NE(dynamic_cast<ProjectionFactory<PlateCarree>*>(clone.get()), nullptr);
    // Its own aspect, interruption and extent, equal to the source's; the defaults shared.
    EXPECT_NE(clone->GetAspect(), sourceAspect);
    EXPECT_EQ(clone->GetAspect()->GetKind(), sourceAspect->GetKind());
    EXPECT_EQ(clone->GetAspect()->GetAspectDatum()->GetKind(), AspectDatum::kEllipsoid);
    EXPECT_NE(clone->GetDefaultInterruption(), sourceInterruption);
    EXPECT_TRUE(clone->GetDefaultInterruption()->IsNil());
    EXPECT_NE(clone->GetExtentSpec(), sourceExtent);
    EXPECT_TRUE(*clone->GetExtentSpec() == *sourceExtent);
    EXPECT_EQ(clone->GetDefaultValues(), defaults);
    EXPECT_EQ(clone->GetAspectFlags(), source->GetAspectFlags());
    EXPECT_EQ(clone->GetProperties(), 9);

    // A preset's way: a copy of the defaults with its own value, its names, all fixed.
    const std::shared_ptr<ProjectionParameterArray> presetValues = clone->GetDefaultValues()->Clone();
    dynamic_cast<ScalarParameterValue&>(*presetValues->Value(0)).SetValue(50);
    // Holding a pointer to the old aspect keeps it alive while Initialize, which reads its datum,
    // puts a new aspect into the clone.
    const auto aspect = clone->GetAspect();
    // Reinitialising replaces the fields of the clone, so whatever should stay has to be read from
    // the clone and passed back in. The version, values, names, flags and properties are the ones
    // that change.
    clone->Initialize(768, aspect->GetKind(), *aspect->GetAspectDatum(), presetValues, MakeProjectionNameList({"Preset"}),
                      MakeProjectionNameList({"Preset"}), AspectFlags::AllFixed(*presetValues), clone->GetExtentSpec(),
                      clone->GetAspectCode(), clone->GetDefaultCenter(), 8, clone->GetDefaultInterruption(),
                      clone->GetPrimeMeridian(), clone->GetParametricCenter());

    EXPECT_EQ(source->GetVersion(), 0);
    EXPECT_EQ(source->MenuName(0), UTF8String("Test"));
    EXPECT_EQ(source->FullName(0), UTF8String("test"));
    EXPECT_EQ(source->GetAspect(), sourceAspect);
    EXPECT_EQ(source->GetDefaultValues(), defaults);
    EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*defaults->Value(0)).GetValue(), 30);
    // Fixing the preset's parameter hides it in the clone's defaults only; the source's parameter
    // stays visible.
    EXPECT_TRUE(defaults->IsVisible(0));
    EXPECT_EQ(source->GetProperties(), 9);
    EXPECT_EQ(source->GetAspectFlags(), AspectFlags::AllFree(*defaults));

    EXPECT_EQ(clone->GetVersion(), 768);
    EXPECT_EQ(clone->MenuName(0), UTF8String("Preset"));
    EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*clone->GetDefaultValues()->Value(0)).GetValue(), 50);
    // AllFixed makes the parameter invariant, so Initialize hid it in its own copy of
    // presetValues, which still carries the 50.
    EXPECT_FALSE(clone->GetDefaultValues()->IsVisible(0));
    EXPECT_EQ(clone->GetProperties(), 8);
}

}  // namespace

}  // namespace ProjectionFactoryTestFile
