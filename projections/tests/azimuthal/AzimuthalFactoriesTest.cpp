// The azimuthal family's factories and filters: what each factory refuses, with the error's class,
// code and text; what each of the family's filters accepts and what it stores for a value it
// refuses; that a factory's clone makes the same projections; and the descriptors' class, group
// and note.

#include "AzimuthalTestSupport.h"

#include "catalogue/registry/ProjectionManagerError.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/azimuthal/AzimuthalFilters.h"
#include "projections/azimuthal/Perspective.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

namespace AzimuthalFactoriesTestFile {
namespace {

using namespace AzimuthalTest;

// A NaN equals nothing, itself included, so tables may propose it freely, but a stored NaN could
// only be recognised by a value that differs from itself, as CheckFilter does.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default parameters of a catalogue entry, changed by `change`.
using Change = std::function<void(std::shared_ptr<ProjectionParameterArray>&)>;

// Works on a clone of the entry's defaults, so one row's change can't leak into the next row that
// asks for the same name. The change gets the pointer by reference and may either edit the clone
// or put a different array in its place; whichever the pointer holds at the end is returned. An
// empty change, which a table row writes as nullptr, leaves the defaults as they are.
std::shared_ptr<ProjectionParameterArray> Changed(const std::string& name, const Change& change) {
    std::shared_ptr<ProjectionParameterArray> parameters = FactoryOf(name)->GetDefaultValues()->Clone();
    if (change) change(parameters);
    return parameters;
}

// One value past the defaults makes the count wrong whatever the entry normally takes, so this
// also serves entries with no parameters of their own. The rows that use it expect code 3.
void AppendReal(std::shared_ptr<ProjectionParameterArray>& parameters) {
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("Extra"), 1.0), 1, 1);
}

// The array with value i replaced.
Change Replace(std::size_t i, std::shared_ptr<ProjectionParameterValue> value) {
    // Both captures are by value because the lambda is kept in a table and runs long after Replace
    // has returned.
    return [i, value](std::shared_ptr<ProjectionParameterArray>& parameters) {
        auto copy = std::make_shared<ProjectionParameterArray>();
        // The count stays the same, so a factory that refuses the result does so for the new
        // value's type or size, not for the number of values. An index past the end would replace
        // nothing and give back a plain copy.
        for (std::size_t k = 0; k < parameters->Count(); ++k) copy->Append(k == i ? value : parameters->Value(k), 1, 1);
        // Assigning through the reference is what hands the rebuilt array back to Changed; the
        // clone it pointed to is dropped.
        parameters = copy;
    };
}

// One attempt to create a projection: which entry, how its default parameters are altered, and the
// datum and centre it is given, with the expected outcome.
struct Refusal {
    const char* name;
    Change change;
    std::shared_ptr<const Datum> datum;
    ProjectionCenter centre;  // both centres
    std::int32_t code;        // -1: accepted
};

// Gives the whole expected what() text, prefix included, for a factory error code. Other codes, -1
// among them, give an empty string, so an accepted row that throws after all fails on its text as
// well as on its code.
const char* Message(std::int32_t code) {
    switch (code) {
    case 3: return "ProjectionFactoryError: Wrong number of parameters supplied.";
    case 4: return "ProjectionFactoryError: Incorrect parameter type supplied.";
    case 5: return "ProjectionFactoryError: Parameter value is outside of legal range for projection.";
    case 6: return "ProjectionFactoryError: This datum isn't allowed for projection.";
    case 7: return "ProjectionFactoryError: This projection center is not allowed for this projection.";
    default: return "";
    }
}

TEST(AzimuthalFactories, EachRefusalRaisesTheFactoryErrorWithItsCodeAndText) {
    const ProjectionCenter north(kHalfPi, 0, 0);
    // Put into slots whose factory doesn't take degrees there; the expected code is 4, for the
    // type, and not 5, for the range.
    const auto degrees = std::make_shared<DegreesParameterValue>(UTF8String("Radius of minimum error 0 ≤ β << 180°"), 90.0);
    const auto real = std::make_shared<RealParameterValue>(UTF8String("Distance from center in multiples of radius"), 1.4);
    // Builds a replacement of value 0 that has the right type, so only the number can be refused.
    // Lowry shows both sides: 1.7 gives code 5, while 1.6858 is accepted, even with another datum
    // and an oblique centre.
    const auto distance = [](double d) {
        return Replace(0, std::make_shared<RealParameterValue>(UTF8String(AzimuthalFamily::Perspective::kCentreDistance), d));
    };
    // Rows are independent of each other, and an entry may appear several times. Lorgna has four:
    // with the sphere and a centre of {kHalfPi, 1.0, 0} it is accepted, and the other three change
    // the datum, the first centre value or the third, to tell code 6 from code 7.
    const std::vector<Refusal> refusals = {
        {"azimuthal equidistant", AppendReal, Sphere(), north, 3},
        {"Wiechel", AppendReal, Sphere(), north, 3},
        {"Airy", [](std::shared_ptr<ProjectionParameterArray>& p) { p = std::make_shared<ProjectionParameterArray>(); }, Sphere(), north, 3},
        {"Airy", Replace(0, real), Sphere(), north, 4},
        {"far-side perspective", Replace(0, degrees), Sphere(), north, 4},
        {"James far-side perspective", Replace(0, real), Sphere(), north, 4},
        {"tilted perspective", Replace(1, degrees), Sphere(), north, 4},
        {"two-point azimuthal", Replace(1, degrees), Sphere(), north, 4},
        {"two-point equidistant", AppendReal, Sphere(), north, 3},
        {"Chamberlin trimetric", AppendReal, Sphere(), north, 3},
        {"Chamberlin trimetric", [](std::shared_ptr<ProjectionParameterArray>& p) {
             // Keeps the first two values and drops the rest, so the count is too small where
             // AppendReal makes it too large; both must give code 3.
             auto two = std::make_shared<ProjectionParameterArray>();
             for (std::size_t k = 0; k < 2; ++k) two->Append(p->Value(k), 1, 1);
             p = two;
         }, Sphere(), north, 3},
        {"Chamberlin trimetric", Replace(2, degrees), Sphere(), north, 4},
        {"Chamberlin trimetric", nullptr, Sphere(), {0.2, -1.0, 0.5}, -1},
        // The presets fix their distance (centre and datum stay free) ...
        {"Lowry", distance(1.7), Sphere(), north, 5},
        {"AMS lunar", distance(1.4), Sphere(), {0, 0, 0}, 5},
        {"Lowry", distance(1.6858), WGS84(), {0.3, 1.0, 0.2}, -1},
        {"Gretschel", nullptr, WGS84(), {-0.5, 2.0, 0}, -1},
        // ... Lorgna its datum and centre but its longitude.
        {"Lorgna", nullptr, WGS84(), north, 6},
        {"Lorgna", nullptr, Sphere(), {0, 0, 0}, 7},
        {"Lorgna", nullptr, Sphere(), {kHalfPi, 0, 0.3}, 7},
        {"Lorgna", nullptr, Sphere(), {kHalfPi, 1.0, 0}, -1},
        // A plain aspect restricts neither (a map gives a sphere-only aspect a sphere itself).
        {"Wiechel", nullptr, WGS84(), {0.2, 0.3, 0.4}, -1},
        {"stereographic", nullptr, WGS84(), {0.2, 0.3, 0.4}, -1},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(std::string(r.name) + " code " + std::to_string(r.code));
        const auto factory = FactoryOf(r.name);
        const auto parameters = Changed(r.name, r.change);
        // Only Create stands inside the try. The lookup and the parameter change come before it,
        // so an error from them can't pass for the refusal under test. An exception of another
        // type isn't caught here and ends the test before the remaining rows.
        try {
            const auto p = factory->Create(r.datum, r.centre, r.centre, parameters);
            // Reached only when nothing was thrown, so a row that expects a refusal fails here
            // with "made".
            EXPECT_EQ(r.code, -1) << "made";
            EXPECT_TRUE(p);
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), r.code);
            EXPECT_STREQ(e.what(), Message(r.code));
        }
    }
}

TEST(AzimuthalFactories, AnUnknownNameIsRefusedNamingIt) {
    // Near misses of real entries: a misspelling of Wiechel, Lambert's entry without its first
    // word, and gnomonic with a capital. The lookup must therefore match the whole name, case
    // included.
    for (const char* name : {"Weichel", "azimuthal equal-area", "Gnomonic"}) {
        try {
            ProjectionManager::FindDescriptor(UTF8String(name));
            // This failure isn't fatal, so the other names are still tried.
            ADD_FAILURE() << name << " found";
        } catch (const ProjectionManagerError& e) {
            EXPECT_EQ(e.Code(), 1);
            EXPECT_EQ(std::string(e.what()), std::string("ProjectionManagerError: No projection by that name (") + name + ").");
        }
    }
}

TEST(AzimuthalFactories, ACloneMakesTheSameProjections) {
    // The aspect number picks the factory and also the datum below: 0 is tested on the sphere, any
    // other on WGS84. Gnomonic is listed with three aspects, so its clones must keep the aspect
    // they came from.
    const struct {
        const char* name;
        std::uint64_t aspect;
    } entries[] = {{"azimuthal equidistant", 0}, {"Airy", 0}, {"gnomonic", 0}, {"gnomonic", 1}, {"gnomonic", 2},
                   {"Lambert azimuthal equal-area", 0}, {"Lorgna", 0}, {"orthographic", 0}, {"vertical perspective", 0},
                   {"far-side perspective", 0}, {"James far-side perspective", 0}, {"Clarke twilight", 0}, {"stereographic", 0},
                   {"tilted perspective", 0}, {"two-point azimuthal", 0}, {"two-point equidistant", 0}, {"Wiechel", 0}};
    for (const auto& e : entries) {
        SCOPED_TRACE(std::string(e.name) + " aspect " + std::to_string(e.aspect));
        const auto factory = FactoryOf(e.name, e.aspect);
        const auto clone = factory->Clone();
        // Compares pointers. Were the clone the same object, every later check would compare the
        // factory with itself and pass, so the test stops here.
        ASSERT_NE(clone, factory);
        EXPECT_EQ(clone->GetVersion(), factory->GetVersion());
        EXPECT_EQ(clone->GetProperties(), factory->GetProperties());
        EXPECT_EQ(clone->GetAspectCode(), factory->GetAspectCode());
        EXPECT_EQ(clone->GetAspect()->GetKind(), factory->GetAspect()->GetKind());
        EXPECT_TRUE(clone->GetDefaultCenter().Equals(factory->GetDefaultCenter()));
        const auto datum = e.aspect ? WGS84() : Sphere();
        const ProjectionCenter centre = factory->GetDefaultCenter();
        // Each side uses its own default values, so a clone that lost or altered them shows up in
        // the projected points.
        const auto a = factory->Create(datum, centre, centre, factory->GetDefaultValues());
        const auto b = clone->Create(datum, centre, centre, clone->GetDefaultValues());
        // Compares the classes of the objects made, not the declared pointer types, which are
        // equal anyway.
        EXPECT_EQ(typeid(*a), typeid(*b));
        for (const Spherical& q : {Spherical(1.2, 0.4, 0), Spherical(0.7, -2.0, 0), Spherical(-0.3, 3.0, 0)}) {
            const Vector2 u = a->Forward(q), v = b->Forward(q);
            // Equality is exact, with no tolerance, since both sides should run the same
            // arithmetic on the same numbers. A point that can't be shown may come out as NaN,
            // which never equals itself; the second clause accepts it when both x values are NaN.
            EXPECT_TRUE(u == v || (u.x != u.x && v.x != v.x)) << u << " " << v;
        }
    }
}

// ---- the family's filters ----

template <class F, class T>
void CheckFilter(const char* id, const std::vector<std::tuple<T, bool, T>>& cases) {
    // Each case is the proposed value, whether it is valid, and what must be stored. IsValid and
    // the result of Filter are held to the same flag, so this suits only filters where the two
    // agree.
    const F filter;
    EXPECT_EQ(std::string(filter.GetClassID()), id);
    for (const auto& [proposed, valid, stored] : cases) {
        SCOPED_TRACE(std::string(id) + " " + std::to_string(static_cast<double>(proposed)));
        EXPECT_EQ(filter.IsValid(proposed), valid);
        // 12345 appears in no table as a stored value, so a filter that leaves its output
        // untouched on refusal is caught.
        T out = T(12345);
        EXPECT_EQ(filter.Filter(proposed, out), valid);
        // Going through double lets one comparison serve both value types; every 32-bit whole
        // number is exact in a double.
        const double got = static_cast<double>(out), want = static_cast<double>(stored);
        EXPECT_TRUE(got == want || (got != got && want != want)) << got << " for " << want;
    }
}

template <class F>
void CheckDegreesFilter(const char* id, const std::vector<std::tuple<double, bool, double>>& cases) {
    // The same checks for filters that take lum::Degrees, which has to be wrapped on the way in
    // and read back with ToScalar. The comparison is plain equality, so a table here can't expect
    // a stored NaN.
    const F filter;
    EXPECT_EQ(std::string(filter.GetClassID()), id);
    for (const auto& [proposed, valid, stored] : cases) {
        SCOPED_TRACE(std::string(id) + " " + std::to_string(proposed));
        EXPECT_EQ(filter.IsValid(lum::Degrees(proposed)), valid);
        lum::Degrees out(12345.0);
        EXPECT_EQ(filter.Filter(lum::Degrees(proposed), out), valid);
        EXPECT_EQ(out.ToScalar(), stored);
    }
}

TEST(AzimuthalFactories, FiltersKeepWhatTheyAcceptAndStoreTheirDefaultForTheRest) {
    // The limit lies just under 179: 178.9 passes and 179 doesn't, whereas the next filter still
    // takes 179 and refuses 180.
    CheckDegreesFilter<AiryRadiusFilter>("AiryRadiusFilter",
                                         {{0, true, 0}, {178.9, true, 178.9}, {179, false, 90}, {-0.1, false, 90}, {kNaN, false, 90}});
    CheckDegreesFilter<BreusingOptimFilter>("BreusingOptimFilter", {{0, true, 0}, {179, true, 179}, {180, false, 90}, {kNaN, false, 90}});
    // The radius base keeps the degree filter's storing: NaN refused with 0, any other value
    // wrapped into [-180, 180] and accepted; only its validity test is its own.
    const MillerRadiusFilter radius;
    EXPECT_EQ(std::string(radius.GetClassID()), "MillerRadiusFilter");
    // The ends 0 and 90 are both invalid. For 200, IsValid says no while Filter below accepts it,
    // which is why this filter can't go through CheckDegreesFilter.
    for (const double x : {0.0, 90.0, -1.0, 200.0, kNaN}) EXPECT_FALSE(radius.IsValid(lum::Degrees(x))) << x;
    EXPECT_TRUE(radius.IsValid(lum::Degrees(45)));
    const struct {
        double proposed;
        bool accepted;
        double stored;
    } stores[] = {{45, true, 45}, {100, true, 100}, {200, true, -160}, {kNaN, false, 0}};
    // For example, 200 is stored as 200 - 360 = -160 and reported as accepted, while NaN replaces
    // the 12345 with 0 and is reported as refused.
    for (const auto& c : stores) {
        lum::Degrees out(12345.0);
        EXPECT_EQ(radius.Filter(lum::Degrees(c.proposed), out), c.accepted) << c.proposed;
        EXPECT_EQ(out.ToScalar(), c.stored) << c.proposed;
    }
    // Refused values all store this filter's own default, whichever end they miss; the north-south
    // filter does the same with a different default.
    CheckDegreesFilter<MillerEastWestFilter>(
        "MillerEastWestFilter", {{0, false, 39.95694444444}, {90, false, 39.95694444444}, {45, true, 45}, {kNaN, false, 39.95694444444}});
    CheckDegreesFilter<MillerNorthSouthFilter>(
        "MillerNorthSouthFilter", {{90, false, 52.94166666667}, {1, true, 1}, {89.99, true, 89.99}, {kNaN, false, 52.94166666667}});

    CheckFilter<FisheyeMagnificationFilter, double>("FisheyeMagnificationFilter",
                                                    {{1, true, 1}, {7.5, true, 7.5}, {0.5, false, 5}, {kNaN, false, 5}});
    // Whole numbers: n - 3 in unsigned arithmetic, so 0 to 2 fail as numbers above the range.
    CheckFilter<StarFilter, std::uint32_t>("StarFilter", {{3, true, 3}, {24, true, 24}, {2, false, 6}, {25, false, 6}, {0, false, 6}});
    // 999 is the last value accepted. The largest 32-bit number is tried too, as it must fail like
    // 1000 and not be taken for -1.
    CheckFilter<PolygonFilter, std::uint32_t>("PolyonFilter",
                                              {{3, true, 3}, {999, true, 999}, {1000, false, 5}, {2, false, 5}, {0xFFFFFFFFu, false, 5}});
    // Nothing is refused here, so no default is checked. 4000000000 is beyond the signed 32-bit
    // range and must come back unchanged.
    CheckFilter<FisheyeSpreadFilter, std::uint32_t>("FisheyeSpreadFilter", {{0, true, 0}, {4000000000u, true, 4000000000u}});
}

// ---- the descriptors ----

TEST(AzimuthalFactories, DescriptorsAreAzimuthalInTheirGroupsAndPresetsNoteTheirBase) {
    // A null base marks an entry that isn't a preset. James is one, although its name contains
    // that of the far-side perspective: its note must be empty.
    const struct {
        const char* name;
        const char* shortName;
        const char* group;
        const char* base;  // a preset's
    } descriptors[] = {
        {"AMS lunar", "AMS lunar", "perspective", "far-side perspective"},
        {"James far-side perspective", "James", "perspective", nullptr},
        {"Fischer far-side perspective", "Fischer", "perspective", "far-side perspective"},
        {"Lowry", "Lowry", "perspective", "far-side perspective"},
        {"Gretschel", "Gretschel", "perspective", "far-side perspective"},
        {"Clarke twilight", "Clarke twilight", "perspective", "far-side perspective"},
        {"far-side perspective", "far-side perspective", "perspective", nullptr},
        {"Lambert azimuthal equal-area", "Lambert equal-area", "", nullptr},
        {"Wiechel", "Wiechel", "", nullptr},
        {"stereographic", "stereographic", "perspective", nullptr},
        {"Lorgna", "Lorgna", "", "Lambert azimuthal equal-area"},
        {"azimuthal equidistant", "equidistant", "", nullptr},
        {"Airy", "Airy", "", nullptr},
        {"orthographic", "orthographic", "perspective", nullptr},
        {"gnomonic", "gnomonic", "perspective", nullptr},
        {"two-point equidistant", "two-point equidistant", "", nullptr},
        {"two-point azimuthal", "two-point azimuthal", "", nullptr},
        {"vertical perspective", "vertical perspective", "perspective", nullptr},
        {"tilted perspective", "tilted perspective", "perspective", nullptr},
    };
    for (const auto& d : descriptors) {
        SCOPED_TRACE(d.name);
        const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(d.name));
        EXPECT_EQ(descriptor->GetName(), UTF8String(d.name));
        EXPECT_EQ(descriptor->GetShortName(), UTF8String(d.shortName));
        EXPECT_EQ(descriptor->GetGroupName(), UTF8String(d.group));
        EXPECT_EQ(descriptor->GetKind(), 768);
        // Fatal, because the next check dereferences the class.
        ASSERT_TRUE(descriptor->GetProjectionClass());
        EXPECT_EQ(descriptor->GetProjectionClass()->GetName(), UTF8String("Azimuthal"));
        EXPECT_EQ(descriptor->GetNote(), UTF8String(d.base ? d.base : ""));
        if (d.base) {
            // A preset offers exactly one aspect; for the other entries the number isn't checked.
            EXPECT_EQ(descriptor->GetAspectList()->Count(), 1u);
        }
    }
}

}  // namespace

}  // namespace AzimuthalFactoriesTestFile
