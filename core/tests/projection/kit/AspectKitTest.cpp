// The shapes of the projection kit: what the formulas declare decides the inverse, the domain, the
// version and the centre; both constructors make the formulas afresh from the parameters; a clone
// is of the declaring class. The formulas' list of hooks must agree with what they have: a
// misspelt name, a wrong signature or a list inherited from a base is refused at compile time
// (nocompile/MisspeltInverse.cxx shows a whole class refused).

#include "core/tests/projection/support/TestProjections.h"

#include "numerics/geometry/UnitVector.h"
#include "projection/kit/AspectKit.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using TestProjections::Sphere;
using lum::kHalfPi;
using lum::kPi;

// x = lambda k, y = sin phi / k, k the parameter "k"; the parameters made from: counted.
int gMade = 0;

struct Base {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    explicit Base(const kit::Inputs& in) : k(in.parameters.Real("k")) { ++gMade; }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        return Projection::MakeOutlineLinePoles(projection);
    }
    Vector2 Forward(double phi, double lambda) const { return {lambda * k, lum::Sin(phi) / k}; }
    double k;
};

struct Closed : Base {
    static constexpr auto kHooks = kit::Provides<Closed>(kit::Hook::kInverse);
    using Base::Base;
    Spherical Inverse(const Vector2& p) const { return {lum::Asin(p.y * k).ToScalar(), p.x / k, 0}; }
};
struct Searched : Base {
    static constexpr auto kHooks = kit::Provides<Searched>(kit::Hook::kSearch);
    using Base::Base;
    double Ordinate(double phi) const { return lum::Sin(phi) / k; }
    double Longitude(double x, double) const { return x / k; }
};
// A closed form that serves only k >= 1 and answers a point off by 1 rad elsewhere, to show when it
// was asked; the generic inverse's answers pass through Refine, counted.
int gRefined = 0;
struct Deferring : Base {
    static constexpr auto kHooks = kit::Provides<Deferring>(kit::Hook::kInverse, kit::Hook::kInverseServes, kit::Hook::kRefine);
    using Base::Base;
    Spherical Inverse(const Vector2& p) const { return {lum::Asin(p.y * k).ToScalar(), p.x / k + (k >= 1 ? 0 : 1), 0}; }
    bool InverseServes() const { return k >= 1; }
    Spherical Refine(const Vector2&, const Spherical& guess) const {
        ++gRefined;
        return guess;
    }
};
struct Numeric : Base {
    static constexpr auto kHooks = kit::Provides<Numeric>(kit::Hook::kInDomain, kit::Hook::kVersion, kit::Hook::kImposedCenter);
    using Base::Base;
    static bool InDomain(const Spherical& p) { return std::fabs(p.latitude) <= 1; }
    static std::uint16_t Version() { return 769; }
    static ProjectionCenter ImposedCenter(const ProjectionParameterArray&) { return {0.5, 0.25, 0}; }
};

// The mistakes the hook list catches, each against the list its formulas give.
struct MisspeltInverse {
    static constexpr auto kHooks = kit::Provides<MisspeltInverse>(kit::Hook::kInverse);
    Spherical Invers(const Vector2&) const;
};
struct LowerCaseInverse {
    static constexpr auto kHooks = kit::Provides<LowerCaseInverse>(kit::Hook::kInverse);
    Spherical inverse(const Vector2&) const;
};
struct InverseOfTwoNumbers {  // the name of the hook, not its signature; not listed
    static constexpr auto kHooks = kit::Provides<InverseOfTwoNumbers>();
    Spherical Inverse(double x, double y) const;
};
struct NonConstInverse {
    static constexpr auto kHooks = kit::Provides<NonConstInverse>(kit::Hook::kInverse);
    Spherical Inverse(const Vector2&);
};
struct UnlistedInverse {
    static constexpr auto kHooks = kit::Provides<UnlistedInverse>();
    Spherical Inverse(const Vector2&) const;
};
struct DomainOfAnotherType {
    static constexpr auto kHooks = kit::Provides<DomainOfAnotherType>(kit::Hook::kInDomain);
    int InDomain(const Spherical&) const;
};
struct VersionOfAnotherType {
    static constexpr auto kHooks = kit::Provides<VersionOfAnotherType>(kit::Hook::kVersion);
    static int Version();
};
struct ServesWithoutInverse {  // InverseServes says when F's own Inverse serves: here none
    static constexpr auto kHooks = kit::Provides<ServesWithoutInverse>(kit::Hook::kInverseServes);
    bool InverseServes() const;
};
struct ServesOfAnotherType {
    static constexpr auto kHooks = kit::Provides<ServesOfAnotherType>(kit::Hook::kInverseServes);
    int InverseServes() const;
};
struct InheritsItsList : Closed {  // states no list of its own
    using Closed::Closed;
};
using kit::Hook;
namespace h = kit::hooks;
static_assert(h::Agrees<Closed>(Hook::kInverse, h::Inverse<Closed>, h::NamesInverse<Closed>));
static_assert(h::Agrees<Searched>(Hook::kSearch, h::Search<Searched>, h::NamesSearch<Searched>));
static_assert(h::Agrees<Numeric>(Hook::kImposedCenter, h::ImposedCenter<Numeric>, h::NamesImposedCenter<Numeric>));
static_assert(!h::Agrees<MisspeltInverse>(Hook::kInverse, h::Inverse<MisspeltInverse>, h::NamesInverse<MisspeltInverse>));
static_assert(!h::Agrees<LowerCaseInverse>(Hook::kInverse, h::Inverse<LowerCaseInverse>, h::NamesInverse<LowerCaseInverse>));
static_assert(!h::Agrees<InverseOfTwoNumbers>(Hook::kInverse, h::Inverse<InverseOfTwoNumbers>, h::NamesInverse<InverseOfTwoNumbers>));
static_assert(!h::Agrees<NonConstInverse>(Hook::kInverse, h::Inverse<NonConstInverse>, h::NamesInverse<NonConstInverse>));
static_assert(!h::Agrees<UnlistedInverse>(Hook::kInverse, h::Inverse<UnlistedInverse>, h::NamesInverse<UnlistedInverse>));
static_assert(!h::Agrees<DomainOfAnotherType>(Hook::kInDomain, h::InDomain<DomainOfAnotherType>, h::NamesInDomain<DomainOfAnotherType>));
static_assert(!h::Agrees<VersionOfAnotherType>(Hook::kVersion, h::Version<VersionOfAnotherType>, h::NamesVersion<VersionOfAnotherType>));
static_assert(h::Agrees<Deferring>(Hook::kInverseServes, h::InverseServes<Deferring>, h::NamesInverseServes<Deferring>));
static_assert(h::InverseServes<ServesWithoutInverse> && !h::Inverse<ServesWithoutInverse>);
static_assert(!h::Agrees<ServesOfAnotherType>(Hook::kInverseServes, h::InverseServes<ServesOfAnotherType>,
                                              h::NamesInverseServes<ServesOfAnotherType>));
static_assert(kit::DeclaresHooks<Closed> && !kit::DeclaresHooks<InheritsItsList> && !kit::DeclaresHooks<Base>);

class ClosedClass final : public kit::Aspect<ClosedClass, Closed> {
public:
    using Aspect::Aspect;
};
class SearchedClass final : public kit::Aspect<SearchedClass, Searched> {
public:
    using Aspect::Aspect;
};
class DeferringClass final : public kit::Aspect<DeferringClass, Deferring> {
public:
    using Aspect::Aspect;
};
class NumericClass final : public kit::Aspect<NumericClass, Numeric> {
public:
    using Aspect::Aspect;
};

std::shared_ptr<const ProjectionParameterArray> K(double k) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String("k"), k), 1, 1);
    return parameters;
}

template <class T>
std::shared_ptr<T> Made(std::uint8_t flags, double k = 2) {
    return std::make_shared<T>(Sphere(), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0), K(k), flags);
}

TEST(AspectKit, TheFormulasDeclaredPickTheInverse) {
    const Vector2 xy(0.5, 0.3);
    const auto closed = Made<ClosedClass>(Projection::kHasInverse);
    EXPECT_TRUE(closed->InvertsDirectly());
    // A closed form the property byte withholds (a preset's) serves all the same; the byte keeps
    // its value.
    const auto withheld = Made<ClosedClass>(0);
    EXPECT_TRUE(withheld->InvertsDirectly());
    EXPECT_FALSE(withheld->HasInverse());
    EXPECT_EQ(closed->Inverse(xy).latitude, lum::Asin(0.6).ToScalar());
    const auto searched = Made<SearchedClass>(0);
    EXPECT_TRUE(searched->InvertsDirectly());
    EXPECT_NEAR(searched->Inverse(xy).latitude, std::asin(0.6), 1e-15);
    EXPECT_EQ(searched->Inverse(xy).longitude, 0.25);
    const auto numeric = Made<NumericClass>(0);
    EXPECT_FALSE(numeric->InvertsDirectly());
    EXPECT_NEAR(numeric->Inverse(numeric->Forward({0.5, 0.25, 0})).latitude, 0.5, 1e-7);
}

// Where InverseServes says no, the generic inverse answers, through Refine; where it says yes,
// the formulas' own Inverse, without Refine.
TEST(AspectKit, AnInverseThatDoesNotServeTheParametersDefersToTheGenericInverse) {
    const Spherical p(0.5, 0.25, 0);
    for (const double k : {2.0, 0.5}) {
        SCOPED_TRACE(k);
        const auto deferring = Made<DeferringClass>(0, k);
        EXPECT_TRUE(deferring->InvertsDirectly());
        gRefined = 0;
        const Spherical back = deferring->Inverse(deferring->Forward(p));
        EXPECT_NEAR(back.latitude, p.latitude, 1e-7);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-7);
        EXPECT_EQ(gRefined, k >= 1 ? 0 : 1);
    }
}

TEST(AspectKit, DomainVersionAndCentreFollowTheFormulas) {
    const auto closed = Made<ClosedClass>(0);
    const auto numeric = Made<NumericClass>(0);
    EXPECT_TRUE(closed->IsForwardDefined({1.5, 0, 0}));  // both coordinates numbers
    EXPECT_FALSE(numeric->IsForwardDefined({1.5, 0, 0}));
    EXPECT_EQ(closed->GetVersion(), Projection::kVersion);
    EXPECT_EQ(numeric->GetVersion(), 769);
    EXPECT_TRUE(closed->GetCenter().Equals({0, 0, 0}));
    EXPECT_TRUE(numeric->GetCenter().Equals({0.5, 0.25, 0}));
    EXPECT_TRUE(numeric->GetCenter2().Equals({0.5, 0.25, 0}));
    EXPECT_EQ(closed->GetBoundary()->size(), 1u);
}

// Infinity is no point of the plane or of the globe: where the formulas reach one (k = 0 here:
// y = sin phi / 0, lambda = x / 0) the kit answers NaN, in both coordinates, through every way
// in; and no infinite or NaN angle lies in a domain, whatever the formulas' test reads of it.
TEST(AspectKit, InfinitiesAreNoPoints) {
    const auto flat = Made<ClosedClass>(Projection::kHasInverse, 0);
    const Spherical p(0.5, 1, 0);
    for (const Vector2& image : {flat->Forward(p), flat->ForwardUnitVector(UnitVectorOf(p))}) {
        EXPECT_TRUE(std::isnan(image.x) && std::isnan(image.y)) << image;
    }
    EXPECT_FALSE(flat->IsForwardDefined(p));
    const Spherical back = flat->Inverse({1, 0});
    EXPECT_TRUE(std::isnan(back.latitude) && std::isnan(back.longitude));
    EXPECT_FALSE(flat->IsInverseDefined({1, 0}));
    // The formulas' domain reads the latitude alone.
    const auto numeric = Made<NumericClass>(0);
    EXPECT_TRUE(numeric->IsForwardDefined({0.5, 1e300, 0}));
    for (const double bad : {INFINITY, -INFINITY, NAN}) EXPECT_FALSE(numeric->IsForwardDefined({0.5, bad, 0})) << bad;
}

TEST(AspectKit, CopiesAndClonesMakeTheFormulasAgainFromTheParameters) {
    const auto closed = Made<ClosedClass>(Projection::kHasInverse, 4);
    gMade = 0;
    const ClosedClass copy(*closed);
    const std::shared_ptr<IProjection> clone = closed->Clone();
    EXPECT_EQ(gMade, 2);
    EXPECT_NE(dynamic_cast<const ClosedClass*>(clone.get()), nullptr);
    EXPECT_EQ(copy.GetFormulas().k, 4);
    EXPECT_EQ(clone->Forward({0.5, 1, 0}), closed->Forward({0.5, 1, 0}));
    EXPECT_EQ(clone->GetParameters(), closed->GetParameters());
    EXPECT_NE(clone->GetBoundary(), closed->GetBoundary());  // its own outline, over itself
}

}  // namespace
