// The cylindric family's formulas at the points that pin them down: the worked values, the pole
// ordinates, the domain edges, wrapped longitudes, NaN input, the inverses' limits, copies and
// clones, and the ellipsoidal aspects against independent forms of their formulas.

#include "CylindricTestSupport.h"

#include "evaluation/full/FullProjection.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/cylindric/Braun.h"
#include "projections/cylindric/BSAM.h"
#include "projections/cylindric/CentralCylindric.h"
#include "projections/cylindric/EqualAreaCylindric.h"
#include "projections/cylindric/Equirectangular.h"
#include "projections/cylindric/GallStereographic.h"
#include "projections/cylindric/Geographic.h"
#include "projections/cylindric/KarchenkoShabanova.h"
#include "projections/cylindric/Miller.h"
#include "projections/cylindric/Patterson.h"
#include "projections/cylindric/Pavlov.h"
#include "projections/cylindric/PlateCarree.h"
#include "projections/cylindric/UrmayevIII.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace CylindricFormulasTestFile {
namespace {

using namespace CylindricTest;

// NaN compares unequal to everything, itself included, so the tests below look for it with
// std::isnan and not with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Builds Braun's projection with the given perspective, 0 for antipodal and 1 for the centre two
// fifths of the radius behind the axis. The factory is called directly because the choice has to
// be set in the parameters before creation.
std::shared_ptr<IProjection> Braun(int choice) {
    std::shared_ptr<ProjectionParameterArray> parameters = Defaults("Braun cylindric");
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(static_cast<std::uint16_t>(choice));
    return FactoryOf("Braun cylindric")->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, parameters);
}

// ---- Braun, BSAM, central ----

TEST(CylindricFormulas, BraunsTwoPerspectivesAndItsVersions) {
    const auto antipodal = Make("Braun cylindric");
    const auto fromTwoFifths = Braun(1);
    // 769 is 0x301, the projection version given in Braun's catalogue row. Both perspectives carry
    // it, since the version depends on the parameter being there and not on its value.
    EXPECT_EQ(antipodal->GetVersion(), 769);
    EXPECT_EQ(fromTwoFifths->GetVersion(), 769);
    EXPECT_EQ(antipodal->Forward({kPi / 4, 0, 0}).x, 0.0);
    EXPECT_NEAR(antipodal->Forward({kPi / 4, 0, 0}).y, 0.82842712474619, 1e-14);
    EXPECT_NEAR(antipodal->Forward({kPi / 4, 0, 0}).y, 2 * std::tan(kPi / 8), 1e-15);
    EXPECT_NEAR(fromTwoFifths->Forward({kPi / 4, 0, 0}).y, 0.89417706628098, 1e-14);
    // Projecting from a distance d behind the axis onto the tangent cylinder gives y = (1 + d)
    // sin(phi) / (cos(phi) + d). With d = 0.4 and 45 degrees that is 0.98995 / 1.10711 = 0.89418.
    // With d = 1 the same formula becomes 2 tan(phi / 2), the antipodal form checked above.
    EXPECT_NEAR(fromTwoFifths->Forward({kPi / 4, 0, 0}).y, 1.4 * std::sin(kPi / 4) / (std::cos(kPi / 4) + 0.4), 1e-15);
    // The poles, to the rounding of tan(pi/4) and cos(pi/2).
    EXPECT_EQ(antipodal->Forward({kHalfPi, 1.25, 0}).x, 1.25);
    EXPECT_NEAR(antipodal->Forward({kHalfPi, 1.25, 0}).y, 2.0, 5e-16);
    EXPECT_NEAR(antipodal->Forward({-kHalfPi, -1.25, 0}).y, -2.0, 5e-16);
    EXPECT_EQ(fromTwoFifths->Forward({kHalfPi, 1.25, 0}).x, 1.25);
    // At the pole the sine is 1 and the cosine 0, which leaves 1.4 / 0.4 = 3.5.
    EXPECT_NEAR(fromTwoFifths->Forward({kHalfPi, 1.25, 0}).y, 3.5, 1e-15);
    EXPECT_NEAR(fromTwoFifths->Forward({-kHalfPi, 0.5, 0}).y, -3.5, 1e-15);

    // Without the parameter: the antipodal form, version 768; a clone keeps what it was made with.
    const auto bare = std::make_shared<BraunEquatorial>(Sphere(), ProjectionCenter{0, 0, 0}, ProjectionCenter{0, 0, 0},
                                                        std::make_shared<ProjectionParameterArray>(), 0);
    // 768 is 0x300. The class is constructed directly, with an empty parameter array, because the
    // factory would refuse that count with code 3.
    EXPECT_EQ(bare->GetVersion(), 768);
    EXPECT_TRUE(bare->IsAntipodal());
    EXPECT_EQ(bare->Clone()->GetVersion(), 768);
    // The clone is taken from the non-default perspective on purpose: a clone that fell back to
    // the antipodal form would give another y here.
    const auto clone = fromTwoFifths->Clone();
    EXPECT_EQ(clone->GetVersion(), 769);
    EXPECT_EQ(clone->Forward({0.7, 0.2, 0}), fromTwoFifths->Forward({0.7, 0.2, 0}));
}

TEST(CylindricFormulas, BSAMAndTheCentralCylindric) {
    const auto bsam = Make("BSAM");
    // The pole and the 180 degree meridian together give the corner of the map: x = pi cos(30
    // degrees), about 2.7207, and y = 1 + cos(30 degrees).
    const Vector2 corner = bsam->Forward({kHalfPi, kPi, 0});
    EXPECT_NEAR(corner.x, kPi * 0.8660254037844386, 1e-15);
    EXPECT_NEAR(corner.y, 1.8660254037844386, 1e-15);

    const auto central = Make("central cylindric");
    // The domain ends 0.1 radian short of each pole, at about 84.27 degrees. The limit itself
    // belongs to it, and std::nextafter steps to the neighbouring double to show that nothing
    // beyond does.
    const double limit = kHalfPi - 0.1;
    EXPECT_TRUE(central->IsForwardDefined({limit, 0, 0}));
    EXPECT_TRUE(central->IsForwardDefined({-limit, kPi, 0}));
    EXPECT_FALSE(central->IsForwardDefined({std::nextafter(limit, 2.0), 0, 0}));
    EXPECT_FALSE(central->IsForwardDefined({std::nextafter(-limit, -2.0), 0, 0}));
    // The ordinate is the tangent of the latitude, so 45 degrees lands at 1.
    EXPECT_NEAR(central->Forward({kPi / 4, 0.3, 0}).y, 1.0, 1e-15);
    EXPECT_EQ(central->Forward({kPi / 4, 0.3, 0}).x, 0.3);
    // Beyond the domain it computes on, but the pole lies at infinity: no point of the plane.
    EXPECT_TRUE(std::isnan(central->Forward({kHalfPi, 0, 0}).y));
}

TEST(CylindricFormulas, XFollowsTheUnwrappedLongitude) {
    const Spherical carried = Wrapped(0.4, 1.5 * kPi);  // 3 pi/2: -pi/2 carried one turn
    // A longitude outside one turn is stored as its value within the turn plus a wrap, here -pi/2
    // and a non-zero wrap. Forward has to put the two together again to get x.
    EXPECT_NEAR(carried.longitude, -kHalfPi, 1e-15);
    EXPECT_NE(carried.wrap, 0);
    // The scale is the cosine of the standard parallel: 30 degrees for BSAM and for the defaults
    // of the last two rows, 45 for Gall stereographic, 10 for Karchenko-Shabanova, and 1 where the
    // equator keeps its length. The ellipsoidal rows have scale 1 in x as well.
    const struct {
        const char* name;
        std::uint64_t aspect;
        double scale;  // x per radian of longitude
        bool ellipsoid;
    } rows[] = {
        {"Braun cylindric", 0, 1, false},
        {"BSAM", 0, std::sqrt(3) / 2, false},
        {"central cylindric", 0, 1, false},
        {"Gall stereographic", 0, std::sqrt(0.5), false},
        {"Karchenko-Shabanova", 0, std::cos(10 * kDegree), false},
        {"Miller cylindric", 0, 1, false},
        {"Patterson", 0, 1, false},
        {"Pavlov cylindric", 0, 1, false},
        {"plate carrée", 0, 1, false},
        {"plate carrée", 1, 1, true},
        {"geographic projection", 0, 1, true},
        {"Urmayev III", 0, 1, false},
        {"cylindric equal-area", 0, std::cos(30 * kDegree), false},
        {"equidistant cylindric", 0, std::cos(30 * kDegree), false},
    };
    for (const auto& row : rows) {
        const auto p = Make(row.name, row.aspect, row.ellipsoid ? WGS84() : Sphere());
        EXPECT_NEAR(p->Forward(carried).x, 1.5 * kPi * row.scale, 1e-14) << row.name;
        // The opposite direction, and also more than half a turn: -5 pi/2 is -pi/2 carried one
        // turn to the west. A forward that dropped the sign of the wrap would pass the check above
        // and fail here.
        EXPECT_NEAR(p->Forward(Wrapped(0.4, -2.5 * kPi)).x, -2.5 * kPi * row.scale, 1e-14) << row.name;
        // Only x may depend on the wrap. The ordinate is computed from the latitude alone, so it
        // has to match to the last bit.
        EXPECT_EQ(p->Forward(carried).y, p->Forward({0.4, -kHalfPi, 0}).y) << row.name;
        // The domain is the plain one: the stored longitude is within a turn.
        EXPECT_TRUE(p->IsForwardDefined(carried)) << row.name;
    }
    // The ellipsoidal equal-area and equidistant aspects scale by k0.
    const auto ea = Make("cylindric equal-area", 1, WGS84());
    // The carried point and the plain one differ by exactly one turn, so the difference of their
    // abscissas is 2 pi k0, whatever x the plain point has. The cast reaches GetK0, which the
    // general interface does not offer in these tests.
    EXPECT_NEAR(ea->Forward(carried).x - ea->Forward({0.4, -kHalfPi, 0}).x,
                2 * kPi * dynamic_cast<const EqualAreaEllipsoidal&>(*ea).GetK0(), 1e-14);
    const auto eq = Make("equidistant cylindric", 1, WGS84());
    EXPECT_NEAR(eq->Forward(carried).x - eq->Forward({0.4, -kHalfPi, 0}).x,
                2 * kPi * dynamic_cast<const EquirectangularEllipsoidal&>(*eq).GetK0(), 1e-14);
}

TEST(CylindricFormulas, NaNInNaNOutAndTheDomainTest) {
    const struct {
        const char* name;
        std::uint64_t aspect;
        bool ellipsoid;
    } rows[] = {
        {"Braun cylindric", 0, false}, {"BSAM", 0, false}, {"central cylindric", 0, false},
        {"cylindric equal-area", 0, false}, {"cylindric equal-area", 1, true}, {"equidistant cylindric", 0, false},
        {"equidistant cylindric", 1, true}, {"Gall stereographic", 0, false}, {"Karchenko-Shabanova", 0, false},
        {"Miller cylindric", 0, false}, {"Patterson", 0, false}, {"Pavlov cylindric", 0, false},
        {"plate carrée", 0, false}, {"plate carrée", 1, true}, {"plate carrée", 2, true},
        {"geographic projection", 0, true}, {"Urmayev III", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.aspect));
        const auto p = Make(row.name, row.aspect, row.ellipsoid ? WGS84() : Sphere());
        // A NaN latitude has to show in the ordinate, since in these projections y comes from the
        // latitude.
        EXPECT_TRUE(std::isnan(p->Forward({kNaN, 0.5, 0}).y));
        // Aspect 2 occurs only in the plate carrée's row, where it is the transverse form. There
        // the longitude alone does not set x, so this half of the check is left out for it.
        if (row.aspect != 2) {
            EXPECT_TRUE(std::isnan(p->Forward({0.5, kNaN, 0}).x));
        }
        // Comparisons with NaN are false, so a domain test written as "not beyond the limit" would
        // let these three points through. It has to ask whether the value lies within the limits.
        EXPECT_FALSE(p->IsForwardDefined({kNaN, 0.5, 0}));
        EXPECT_FALSE(p->IsForwardDefined({0.5, kNaN, 0}));
        EXPECT_FALSE(p->IsForwardDefined({0.5, 0.5, kNaN}));
        EXPECT_FALSE(p->IsForwardDefined({kHalfPi + 1e-9, 0.5, 0}));
        EXPECT_FALSE(p->IsForwardDefined({0.5, -kPi - 1e-9, 0}));
        // Both edge meridians belong to the domain, although they are the same line on the sphere;
        // 1e-9 beyond one of them is already refused above.
        EXPECT_TRUE(p->IsForwardDefined({0.5, kPi, 0}));
        EXPECT_TRUE(p->IsForwardDefined({0.5, -kPi, 0}));
        // The central cylindric stops 0.1 radian before the pole, and the other rows include it.
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        EXPECT_EQ(p->IsForwardDefined({kHalfPi, 0.5, 0}), row.name != std::string("central cylindric"));
        // One NaN coordinate is enough here, because some inverses treat the axes separately and
        // others give up the whole point.
        EXPECT_TRUE(std::isnan(p->Inverse({kNaN, 0.5}).latitude) || std::isnan(p->Inverse({kNaN, 0.5}).longitude));
    }
}

// ---- cylindric equal-area ----

// q(phi) of the ellipsoid of eccentricity e, the authalic function.
double Q(double e, double phi) {
    // Used as an independent reference for the ellipsoidal equal-area ordinate, which is q(phi) /
    // (2 k0). The usual logarithm, ln((1 - e s) / (1 + e s)) / (2e) with its minus sign, is
    // written here as atanh(e s) / e.
    const double s = std::sin(phi);
    // At e = 0 the quotient below would be 0 / 0. Its limit is s, and with the first term, also s,
    // the sum is 2s.
    if (e == 0) return 2 * s;
    return (1 - e * e) * (s / (1 - e * e * s * s) + std::atanh(e * s) / e);
}

TEST(CylindricFormulas, EqualAreaOnTheSphere) {
    // With the parallel at the equator the cosine is 1, so x is the longitude itself and can be
    // compared exactly, while y is the sine of the latitude.
    const auto lambert = Make("Lambert equal-area cylindric");
    for (const double phi : {-kHalfPi, -1.0, 0.0, 0.3, kHalfPi}) {
        const Vector2 v = lambert->Forward({phi, 2.0, 0});
        EXPECT_EQ(v.x, 2.0);
        EXPECT_NEAR(v.y, std::sin(phi), 1e-16);
    }
    EXPECT_EQ(lambert->Forward({kHalfPi, 0, 0}).y, 1.0);
    EXPECT_EQ(lambert->Forward({-kHalfPi, 0, 0}).y, -1.0);

    const auto gall = Make("Gall orthographic");
    const double c45 = std::cos(kPi / 4);
    // x is multiplied by cos(45 degrees) and y divided by it, so areas keep their size. Longitude
    // 2 gives x = 1.41421, and latitude 0.5 gives y = 0.47943 / 0.70711 = 0.67801.
    EXPECT_NEAR(gall->Forward({0.5, 2.0, 0}).x, 2.0 * c45, 1e-15);
    EXPECT_NEAR(gall->Forward({0.5, 2.0, 0}).y, std::sin(0.5) / c45, 1e-15);
    // Beyond a pole line: no point (the map inverts by axes, and a half without an answer
    // leaves none), while the longitude's own half still reads x.
    const Spherical beyond = gall->Inverse({1.0, 1 / c45 + 1e-9});
    EXPECT_TRUE(std::isnan(beyond.latitude) && std::isnan(beyond.longitude));
    EXPECT_NEAR(gall->InverseLongitude(1.0), 1.0 / c45, 1e-15);
    // The pole line itself, at 1 / c45 = 1.41421, still inverts and gives exactly pi/2, whereas
    // 1e-9 above it there was no point.
    EXPECT_EQ(gall->Inverse({1.0, 1 / c45}).latitude, kHalfPi);
    // The spherical inverse does not limit the longitude.
    EXPECT_NEAR(gall->Inverse({4 * c45, 0}).longitude, 4.0, 1e-15);

    // A parallel typed as 90 is filtered to 45.
    const auto typed = WithParallel("cylindric equal-area", 0, 90.0);
    // At 90 degrees the cosine would be zero, and y, which is divided by it, would have no finite
    // value. The parallel read back from the projection shows the filtered value, and the next
    // line shows that the map is Gall orthographic's.
    EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*typed->GetParameters()->Value(0)).GetValue(), 45.0);
    EXPECT_EQ(typed->Forward({0.5, 2.0, 0}), gall->Forward({0.5, 2.0, 0}));
}

TEST(CylindricFormulas, EqualAreaOnTheEllipsoid) {
    // The modulus is used as the first eccentricity e: the expected k0 and Q below are both
    // written in terms of it.
    const double e = WGS84()->GetModuli().GetK();
    for (const double parallel : {0.0, 30.0, 37.5, -60.0}) {
        SCOPED_TRACE(parallel);
        const auto ea = WithParallel("cylindric equal-area", 1, parallel, WGS84());
        const double s0 = std::sin(parallel * kDegree);
        // k0 is the radius of the standard parallel in units of the equatorial radius. At 30
        // degrees it is 0.866025 / 0.999163 = 0.866751, slightly more than the cosine. The
        // parallel of -60 checks that the sign of the latitude makes no difference to the scale.
        const double k0 = std::cos(parallel * kDegree) / std::sqrt(1 - e * e * s0 * s0);
        EXPECT_NEAR(dynamic_cast<const EqualAreaEllipsoidal&>(*ea).GetK0(), k0, 1e-15);
        EXPECT_EQ(ea->Forward({0, 1.0, 0}).y, 0.0);
        // The pole is a separate check because it gives the map's half height. For a parallel of 0
        // this is about 0.99777, a little less than the 1 of the sphere.
        EXPECT_NEAR(ea->Forward({kHalfPi, 0, 0}).y, Q(e, kHalfPi) / (2 * k0), 1e-15);
        for (const double phi : {0.1, 0.7, 1.2, 1.5}) {
            const Vector2 north = ea->Forward({phi, 0.5, 0}), south = ea->Forward({-phi, 0.5, 0});
            EXPECT_NEAR(north.y, Q(e, phi) / (2 * k0), 1e-15);
            // Compared exactly: the ordinate has to be an odd function to the last bit, so that
            // north and south mirror each other.
            EXPECT_EQ(north.y, -south.y);
            EXPECT_NEAR(north.x, 0.5 * k0, 1e-16);
        }
        // Copy and clone: the same k0 and forward.
        const auto clone = ea->Clone();
        // k0 is compared for equality, so a clone may not end up with a constant that differs even
        // in its last bit.
        EXPECT_EQ(dynamic_cast<const EqualAreaEllipsoidal&>(*clone).GetK0(), dynamic_cast<const EqualAreaEllipsoidal&>(*ea).GetK0());
        EXPECT_EQ(clone->Forward({0.9, -2.0, 0}), ea->Forward({0.9, -2.0, 0}));
        // The copy constructor is tried apart from Clone(), since either could miss a member that
        // was added later.
        const EqualAreaEllipsoidal copy(dynamic_cast<const EqualAreaEllipsoidal&>(*ea));
        EXPECT_EQ(copy.Forward({0.9, -2.0, 0}), ea->Forward({0.9, -2.0, 0}));
    }
}

TEST(CylindricFormulas, TheEllipsoidalEqualAreaOnASphereIsTheSphericalOne) {
    // At e = 0 the logarithmic term takes its limit, where the formula as written gives NaN.
    const auto onSphere = Make("cylindric equal-area", 1, Sphere());
    const auto spherical = Make("cylindric equal-area", 0, Sphere());
    // The list takes in both poles and the equator, where a wrongly handled limit would be most
    // visible. The two aspects reach their results by different formulas, so they are compared
    // with a tolerance.
    for (const double phi : {-kHalfPi, -0.8, 0.0, 0.3, 1.2, kHalfPi}) {
        const Vector2 a = onSphere->Forward({phi, 1.0, 0}), b = spherical->Forward({phi, 1.0, 0});
        EXPECT_NEAR(a.x, b.x, 1e-15) << phi;
        EXPECT_NEAR(a.y, b.y, 1e-15) << phi;
        EXPECT_FALSE(std::isnan(a.y)) << phi;
    }
}

// ---- equidistant cylindric ----

TEST(CylindricFormulas, EquidistantOnTheSphere) {
    // With the parallel at the equator the map is simply (longitude, latitude), so the expected
    // vector has the two input numbers in swapped order.
    const auto plain = WithParallel("equidistant cylindric", 0, 0.0);
    EXPECT_EQ(plain->Forward({0.7, -2.0, 0}), Vector2(-2.0, 0.7));
    const auto isographic = Make("Gall isographic");
    // The standard parallel shortens only x, here to -2 cos(45 degrees) = -1.41421. The ordinate
    // stays the latitude, unchanged to the last bit.
    EXPECT_NEAR(isographic->Forward({0.7, -2.0, 0}).x, -2.0 * std::cos(kPi / 4), 1e-15);
    EXPECT_EQ(isographic->Forward({0.7, -2.0, 0}).y, 0.7);
    // The inverse is not limited; the domain test refuses what lies beyond.
    const Spherical beyond = plain->Inverse({0.5, kPi});
    EXPECT_EQ(beyond.latitude, kPi);
    EXPECT_FALSE(plain->IsInverseDefined({0.5, kPi}));
    // An abscissa of 4 is beyond pi, yet it is returned as longitude 4. A caller that needs a
    // point of the map has to ask IsInverseDefined, which refuses 4 and takes 3.
    EXPECT_EQ(plain->Inverse({4.0, 0.2}).longitude, 4.0);
    EXPECT_FALSE(plain->IsInverseDefined({4.0, 0.2}));
    EXPECT_TRUE(plain->IsInverseDefined({3.0, 0.2}));
}

TEST(CylindricFormulas, EquidistantOnTheEllipsoidTakesTheRectifyingLatitude) {
    const double e = WGS84()->GetModuli().GetK();
    for (const double parallel : {0.0, 30.0, 45.0}) {
        const auto eq = WithParallel("equidistant cylindric", 1, parallel, WGS84());
        const double k0 = dynamic_cast<const EquirectangularEllipsoidal&>(*eq).GetK0();
        const double s0 = std::sin(parallel * kDegree);
        EXPECT_NEAR(k0, std::cos(parallel * kDegree) / std::sqrt(1 - e * e * s0 * s0), 1e-15);
        // The divisor, the square root of 1 - e^2 sin^2, is at most 1, so k0 cannot fall below the
        // cosine; at a parallel of 0 the two are equal.
        EXPECT_GE(k0, std::cos(parallel * kDegree));
        EXPECT_EQ(eq->Forward({0, 1.0, 0}).y, 0.0);
        // The ordinate is the meridian arc scaled so that the quarter meridian has the length
        // pi/2. The poles therefore land where they do on the sphere, unlike in the ellipsoidal
        // plate carrée, which keeps the arc itself.
        EXPECT_NEAR(eq->Forward({kHalfPi, 0, 0}).y, kHalfPi, 1e-15);
        EXPECT_NEAR(eq->Forward({-kHalfPi, 0, 0}).y, -kHalfPi, 1e-15);
        EXPECT_NEAR(eq->Forward({0.2, 1.5, 0}).x, 1.5 * k0, 1e-15);
        const auto clone = eq->Clone();
        EXPECT_EQ(clone->Forward({0.9, -2.0, 0}), eq->Forward({0.9, -2.0, 0}));
    }
    // With the parallel at the equator k0 must be exactly 1, so x equals the longitude without
    // rounding.
    EXPECT_EQ(WithParallel("equidistant cylindric", 1, 0.0, WGS84())->Forward({0.3, 2.0, 0}).x, 2.0);
    // Kept as declared: equidistant, although the meridian's scale is pi/(2M) = 1.00168.
    const auto eq = Make("equidistant cylindric", 1, WGS84());
    EXPECT_TRUE(eq->IsEquidistant());
    // The derivative of y is the meridian's radius of curvature times pi/(2M), with M about
    // 1.568164 equatorial radii. Dividing by the same radius leaves the constant, so the latitude
    // 0.3 is an arbitrary choice.
    const double h = eq->GetAnalyzer()->ScaleH({0.3, 0, 0});
    EXPECT_NEAR(h, 1.00168, 1e-5);
}

// ---- the five parameterless cylindrics, plate carrée, geographic, Urmayev III ----

TEST(CylindricFormulas, PoleOrdinates) {
    // A tolerance is mostly half a unit in the last decimal given for y, for example 5e-8 for
    // seven decimals. A tolerance of 0 asks for equality, which holds where the ordinate is the
    // latitude itself.
    const struct {
        const char* name;
        double y;
        double tolerance;
    } rows[] = {
        {"Gall stereographic", 1.7071068, 5e-8},
        {"Karchenko-Shabanova", 2.5917721, 5e-8},
        {"Miller cylindric", 2.3034125434, 5e-11},
        {"Patterson", 1.7908572, 5e-8},
        {"Pavlov cylindric", 1.3219268, 5e-8},
        {"Urmayev III", 2.897447105, 5e-10},
        {"Braun cylindric", 2.0, 5e-16},
        {"BSAM", 1.8660254037844386, 5e-16},
        {"plate carrée", kHalfPi, 0},
        {"geographic projection", kHalfPi, 0},
    };
    for (const auto& row : rows) {
        const auto p = Make(row.name, 0, row.name == std::string("geographic projection") ? WGS84() : Sphere());
        EXPECT_NEAR(p->Forward({kHalfPi, 0.3, 0}).y, row.y, row.tolerance) << row.name;
        // The southern pole checks that each ordinate is an odd function; a term of even power in
        // one of the polynomials would show here.
        EXPECT_NEAR(p->Forward({-kHalfPi, 0.3, 0}).y, -row.y, row.tolerance) << row.name;
    }
    // The closed forms of the worked values.
    EXPECT_NEAR(Make("Gall stereographic")->Forward({kHalfPi, 0, 0}).y, 1 + std::cos(kPi / 4), 1e-15);
    // At the pole the angle inside the tangent is 0.4 times 90 degrees plus 45, or 81 degrees. Its
    // tangent is 6.31375, the logarithm of that 1.84273, and 1.25 times this gives 2.30341.
    EXPECT_NEAR(Make("Miller cylindric")->Forward({kHalfPi, 0, 0}).y, 1.25 * std::log(std::tan(0.4 * kHalfPi + kPi / 4)), 1e-15);
    // The two terms are 1.457903 and 1.439544, together 2.897447. The tighter tolerance here pins
    // the coefficients down further than the rounded values in the table can.
    EXPECT_NEAR(Make("Urmayev III")->Forward({kHalfPi, 0, 0}).y, 0.92813 * kHalfPi + 0.37142 * std::pow(kHalfPi, 3), 1e-15);
    EXPECT_NEAR(Make("Karchenko-Shabanova")->Forward({kHalfPi, 0, 0}).y,
                0.99 * kHalfPi + 0.0026263 * std::pow(kHalfPi, 3) + 0.10734 * std::pow(kHalfPi, 5), 1e-15);
    // Only odd powers occur, as in the polynomials before and after it. At pi/2 the high powers
    // are large and partly cancel, so a small slip in a coefficient moves the pole noticeably.
    EXPECT_NEAR(Make("Patterson")->Forward({kHalfPi, 0, 0}).y,
                1.0148 * kHalfPi + 0.23185 * std::pow(kHalfPi, 5) - 0.14499 * std::pow(kHalfPi, 7) + 0.02406 * std::pow(kHalfPi, 9),
                1e-15);
    EXPECT_NEAR(Make("Pavlov cylindric")->Forward({kHalfPi, 0, 0}).y,
                kHalfPi - 0.0510214 * std::pow(kHalfPi, 3) - 0.0053457 * std::pow(kHalfPi, 5), 1e-15);
}

TEST(CylindricFormulas, GallStereographicAndMiller) {
    const auto gall = Make("Gall stereographic");
    // The corner is the hardest point to bring back, because both coordinates are at their limits;
    // rounding must not turn it into a point outside.
    const Vector2 corner = gall->Forward({kHalfPi, kPi, 0});
    EXPECT_NEAR(corner.x, kPi * std::cos(kPi / 4), 1e-15);
    EXPECT_NEAR(corner.y, 1 + std::cos(kPi / 4), 1e-15);
    const Spherical back = gall->Inverse(corner);
    EXPECT_NEAR(back.latitude, kHalfPi, 1e-15);
    EXPECT_NEAR(back.longitude, kPi, 1e-15);
    // Not limited: beyond the pole line the latitude exceeds pi/2.
    EXPECT_GT(gall->Inverse({0, 1.8}).latitude, kHalfPi);

    const auto miller = Make("Miller cylindric");
    // The exact comparison below holds only if the stored limit and Forward reach the pole's
    // ordinate by the same arithmetic. If they differed in the last bit, the map's own pole line
    // could fall outside the inverse's limit.
    const double yMax = dynamic_cast<const MillerEquatorial&>(*miller).GetYMax();
    EXPECT_EQ(miller->Forward({kHalfPi, 0, 0}).y, yMax);
    // Each point leaves the map on one axis only and has an acceptable value on the other, yet
    // both coordinates must come back NaN. The last one checks that NaN is not taken for a value
    // within the limits.
    for (const Vector2 outside : {Vector2(kPi + 1e-9, 0), Vector2(0, yMax * 1.000001), Vector2(-kPi - 1e-9, 0.5), Vector2(0, kNaN)}) {
        const Spherical s = miller->Inverse(outside);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << outside;
    }
    // The limits belong to the map: the top corner inverts, although pi + 1e-9 was refused above.
    const Spherical top = miller->Inverse({kPi, yMax});
    EXPECT_NEAR(top.latitude, kHalfPi, 1e-15);
    EXPECT_EQ(top.longitude, kPi);
}

TEST(CylindricFormulas, PattersonPavlovAndKarchenkoShabanova) {
    // Patterson's Forward checks the domain itself and gives no point for a latitude of 1.6, a
    // longitude of 3.2 or a NaN in the third component, which its formula does not otherwise need.
    const auto patterson = Make("Patterson");
    for (const Spherical outside : {Spherical(1.6, 0, 0), Spherical(0.5, 0.5, kNaN), Spherical(0.5, 3.2, 0)}) {
        const Vector2 v = patterson->Forward(outside);
        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << outside;
    }
    // Pavlov's Forward computes on past the pole, since 1.6 is more than pi/2. Code that must stay
    // within the domain cannot rely on Forward to refuse; it has to call IsForwardDefined.
    EXPECT_TRUE(Make("Pavlov cylindric")->Forward({1.6, 0, 0}).IsValid());

    const auto ks = Make("Karchenko-Shabanova");
    EXPECT_EQ(ks->Forward({0, 0.5, 0}).y, 0.0);
    EXPECT_NEAR(ks->Forward({0, kPi, 0}).x, kPi * std::cos(10 * kDegree), 1e-15);
    // Along the meridian at the equator the scale is 0.99 (here per unit of y, against the sphere).
    EXPECT_NEAR(ks->GetAnalyzer()->ScaleH({0, 0.3, 0}), 0.99, 1e-9);
}

TEST(CylindricFormulas, PlateCarreeAndGeographicInverses) {
    const auto pc = Make("plate carrée");
    // The spherical plate carrée forgives a small overshoot: 5e-13 beyond an edge is put back on
    // the edge exactly, and the other coordinate is left alone.
    EXPECT_EQ(pc->Inverse({kPi + 5e-13, 0.3}).longitude, kPi);
    EXPECT_EQ(pc->Inverse({kPi + 5e-13, 0.3}).latitude, 0.3);
    EXPECT_EQ(pc->Inverse({-kPi - 5e-13, 0.3}).longitude, -kPi);
    EXPECT_EQ(pc->Inverse({0.2, kHalfPi + 9e-13}).latitude, kHalfPi);
    EXPECT_EQ(pc->Inverse({0.2, -kHalfPi - 9e-13}).latitude, -kHalfPi);
    // The points lie just outside the slack. 9e-13 beyond the pole was accepted above and 1.1e-12
    // is refused here, which places the limit between the two.
    for (const Vector2 outside : {Vector2(kPi + 2e-12, 0.3), Vector2(-kPi - 2e-12, 0.3), Vector2(0.2, kHalfPi + 1.1e-12),
                                  Vector2(0.2, -kHalfPi - 1.1e-12), Vector2(kNaN, 0), Vector2(0, kNaN)}) {
        const Spherical s = pc->Inverse(outside);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << outside;
        // The height stays 0 even when there is no point, so it cannot be used to recognise a
        // failed inverse.
        EXPECT_EQ(s.height, 0.0);
    }
    EXPECT_EQ(pc->Inverse({1.5, -0.25}).latitude, -0.25);
    EXPECT_EQ(pc->Inverse({1.5, -0.25}).longitude, 1.5);

    const auto geographic = Make("geographic projection", 0, WGS84());
    // The geographic projection takes a half-open range of x: -pi is on the map and pi is not. The
    // poles, by contrast, are both tested as lines of the map or its edge without any slack, so
    // 1e-15 above the northern one is refused.
    EXPECT_TRUE(std::isnan(geographic->Inverse({kPi, 0.3}).longitude));
    EXPECT_EQ(geographic->Inverse({-kPi, 0.3}).longitude, -kPi);
    EXPECT_EQ(geographic->Inverse({0.1, kHalfPi}).latitude, kHalfPi);
    EXPECT_TRUE(std::isnan(geographic->Inverse({0.1, kHalfPi + 1e-15}).latitude));
    EXPECT_EQ(geographic->Forward({0.4, -0.6, 0}), Vector2(-0.6, 0.4));
}

TEST(CylindricFormulas, TheEllipsoidalPlateCarreeTakesTheMeridianArc) {
    const auto pc = Make("plate carrée", 1, WGS84());
    // The quarter meridian, about 1.568164 in units of the equatorial radius, is the ordinate of
    // the pole. It is shorter than pi/2 because of the flattening.
    const double m = dynamic_cast<const PlateCarreeEllipsoidalEquatorial&>(*pc).GetQuarterMeridian();
    EXPECT_NEAR(m, 10001965.7293127 / 6378137, 1e-13);  // the quarter meridian in metres over a
    EXPECT_NEAR(pc->Forward({kHalfPi, 0, 0}).y, m, 1e-15);
    EXPECT_NEAR(pc->Inverse({0, m}).latitude, kHalfPi, 1e-15);
    // The east edge x = pi, the image of the meridian +180, comes back; beyond it no point.
    EXPECT_EQ(pc->Inverse({kPi, 0.3}).longitude, kPi);
    EXPECT_EQ(pc->Inverse({kPi, 0.3}).latitude, pc->Inverse({-kPi, 0.3}).latitude);
    // There is no slack here, unlike in the spherical aspect: the very next double beyond the edge
    // is refused, in the east, in the west and above the pole.
    EXPECT_TRUE(std::isnan(pc->Inverse({std::nextafter(kPi, 4.0), 0}).latitude));
    EXPECT_EQ(pc->Inverse({-kPi, 0}).longitude, -kPi);
    EXPECT_TRUE(std::isnan(pc->Inverse({std::nextafter(-kPi, -4.0), 0}).latitude));
    EXPECT_TRUE(std::isnan(pc->Inverse({0, m * (1 + 1e-15)}).latitude));
    // On a sphere the meridian arc is the latitude.
    const auto onSphere = Make("plate carrée", 1, Sphere());
    // With e = 0 the arc integral has a constant integrand of 1, so it returns its upper limit.
    for (const double phi : {-1.2, 0.0, 0.4, kHalfPi}) EXPECT_NEAR(onSphere->Forward({phi, 0, 0}).y, phi, 1e-15);
    EXPECT_EQ(onSphere->GetAnalyzer()->PhiPartials({0.4, 0, 0}), Vector2(0, 1));
}

TEST(CylindricFormulas, PlateCarreePartialsAreExact) {
    const auto sphere = Make("plate carrée")->GetAnalyzer();
    const auto ellipsoid = Make("plate carrée", 1, WGS84())->GetAnalyzer();
    const double e2 = WGS84()->GetEccentricitySquared();
    for (const double phi : {-1.4, -0.5, 0.0, 0.3, 1.1}) {
        const Spherical p(phi, 0.7, 0);
        // The partials are compared with EXPECT_EQ because they are constants of the map. A
        // numerical difference quotient would miss 1 and 0 by rounding and fail.
        const auto s = sphere->Partials(p);
        EXPECT_EQ(s.phi, Vector2(0, 1));
        EXPECT_EQ(s.lambda, Vector2(1, 0));
        EXPECT_EQ(sphere->XPhiImpl(p), 0.0);
        EXPECT_EQ(sphere->XLambdaImpl(p), 1.0);
        EXPECT_EQ(sphere->YPhiImpl(p), 1.0);
        EXPECT_EQ(sphere->YLambdaImpl(p), 0.0);
        EXPECT_EQ(sphere->ScaleH(p), 1.0);
        // The scale along the parallel is the x derivative divided by the parallel's radius
        // cos(phi): at 1.1 radians it is 1 / 0.4536 = 2.2046. The tolerance grows with the value,
        // so it stays relative.
        EXPECT_NEAR(sphere->ScaleK(p), 1 / std::cos(phi), 1e-15 / std::cos(phi));

        const double w2 = 1 - e2 * std::sin(phi) * std::sin(phi);
        // This is the meridian's radius of curvature in equatorial radii, (1 - e^2) / (1 - e^2
        // sin^2)^(3/2). It is the derivative of the meridian arc, and therefore what y must have
        // as its partial by latitude.
        const double rho = (1 - e2) / (w2 * std::sqrt(w2));
        const auto q = ellipsoid->Partials(p);
        EXPECT_EQ(q.phi.x, 0.0);
        EXPECT_NEAR(q.phi.y, rho, 1e-15);
        EXPECT_EQ(q.lambda, Vector2(1, 0));
        EXPECT_EQ(ellipsoid->YPhiImpl(p), q.phi.y);
        // The y partial is divided by the same radius of curvature, so the scale along the
        // meridian is 1 at each latitude: the arc is drawn at its true length.
        EXPECT_NEAR(ellipsoid->ScaleH(p), 1.0, 1e-15);
    }
    // Each analyzer's clone answers the same.
    EXPECT_EQ(ellipsoid->Clone()->YPhiImpl({0.8, 0, 0}), ellipsoid->YPhiImpl({0.8, 0, 0}));
    // The sphere's analyzer is cloned as well, and its implementation method is called directly to
    // show that the clone keeps the exact partials.
    EXPECT_EQ(sphere->Clone()->PhiPartialsImpl({0.8, 0, 0}), Vector2(0, 1));
}

TEST(CylindricFormulas, UrmayevIIIInvertsNumericallyToThePole) {
    const auto urmayev = Make("Urmayev III");
    // The ordinate is taken from Forward and not from the table, because a rounded value could lie
    // just beyond the pole, where the numeric inverse gives no point.
    const double y = urmayev->Forward({kHalfPi, 0, 0}).y;
    EXPECT_NEAR(y, 2.897447105, 5e-10);
    EXPECT_NEAR(urmayev->Inverse({0, y}).latitude, kHalfPi, 1e-12);
}

// ---- round trips ----

// Points over the whole domain: a grid with the poles, the equator and the edge meridians, then
// random points uniform on the sphere.
std::vector<Spherical> SpherePoints(double topLatitude) {
    std::vector<Spherical> points;
    // The grid has 19 latitudes and 25 longitudes, 475 points with steps of a ninth of the top
    // latitude and 15 degrees.
    for (int i = 0; i <= 18; ++i) {
        const double phi = -topLatitude + i * (topLatitude / 9);
        // The last row uses topLatitude itself. Built up from -topLatitude in steps, it could
        // round to slightly more and fall outside the domain.
        for (int j = 0; j <= 24; ++j) points.emplace_back(i == 18 ? topLatitude : phi, -kPi + j * (kPi / 12), 0);
    }
    // 25 more points sit on the equator, the limits and the edge meridians or next to them. Values
    // such as -1e-300 and 3e-16 would reveal a division by a tiny number or a lost sign.
    for (const double phi : {0.0, 1e-9, -1e-300, topLatitude, -topLatitude})
        for (const double lambda : {0.0, 3e-16, -1e-12, kPi, -kPi}) points.emplace_back(phi, lambda, 0);
    // The seed is fixed so that a failure can be repeated with the same points.
    std::mt19937_64 random(2112);
    // The area of a zone of the sphere is proportional to the difference of the sines, so drawing
    // z = sin(latitude) evenly spreads the points evenly over the surface. Drawing the latitude
    // itself would crowd them at the poles.
    std::uniform_real_distribution<double> z(std::sin(-topLatitude), std::sin(topLatitude)), lon(-kPi, kPi);
    for (int k = 0; k < 2000; ++k) points.emplace_back(std::asin(z(random)), lon(random), 0);
    return points;
}

TEST(CylindricFormulas, ForwardThenInverseReturnsThePoint) {
    const struct {
        const char* name;
        std::uint64_t aspect;
        bool ellipsoid;
    } rows[] = {
        {"Braun cylindric", 0, false}, {"BSAM", 0, false}, {"central cylindric", 0, false}, {"Vetch", 0, false},
        {"cylindric equal-area", 0, false}, {"cylindric equal-area", 1, true}, {"Behrmann equal-area", 0, false},
        {"Hobo-Dyer", 0, false}, {"equidistant cylindric", 0, false}, {"equidistant cylindric", 1, true},
        {"Gall isographic", 0, false}, {"Gall stereographic", 0, false}, {"Karchenko-Shabanova", 0, false},
        {"Miller cylindric", 0, false}, {"Patterson", 0, false}, {"Pavlov cylindric", 0, false},
        {"plate carrée", 0, false}, {"plate carrée", 1, true}, {"geographic projection", 0, true}, {"Urmayev III", 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.aspect));
        const auto p = Make(row.name, row.aspect, row.ellipsoid ? WGS84() : Sphere());
        // Both names use the central cylindric's class and its domain, which stops 0.1 radian
        // short of the poles, so the points are drawn from that band only.
        const bool central = row.name == std::string("central cylindric") || row.name == std::string("Vetch");
        double worst = 0;
        for (const Spherical& point : SpherePoints(central ? kHalfPi - 0.1 : kHalfPi)) {
            // This inverse takes the half-open rectangle: its east edge is the west edge.
            const bool halfOpen = row.name == std::string("geographic projection");
            if (halfOpen && point.longitude == kPi) continue;
            const Spherical back = p->Inverse(p->Forward(point));
            const double error = AngularError(back, point);
            // This check must come before the maximum is taken: std::fmax ignores a NaN argument,
            // so a failed inverse would leave worst unchanged and the test would pass.
            ASSERT_FALSE(std::isnan(error)) << point;
            EXPECT_EQ(back.height, 0.0);
            worst = std::fmax(worst, error);
        }
        EXPECT_LT(worst, 1e-12);
    }
}

TEST(CylindricFormulas, NumericInversesRefuseWhatLiesBeyondThePoles) {
    for (const char* name : {"Braun cylindric", "BSAM", "Karchenko-Shabanova", "Patterson", "Pavlov cylindric", "Urmayev III"}) {
        const auto p = Make(name);
        // The limit is computed by the projection itself, so the inverse is asked about exactly
        // the ordinate it has to accept. The pole must come back as pi/2 to the last bit, not as
        // the nearest value the search happens to reach.
        const double top = p->Forward({kHalfPi, 0, 0}).y;
        EXPECT_EQ(p->Inverse({0.5, top}).latitude, kHalfPi) << name;
        EXPECT_EQ(p->Inverse({0.5, -top}).latitude, -kHalfPi) << name;
        // A relative step of 1e-12 is some thousands of doubles beyond the pole, too far to be
        // rounding, and must be refused on both sides.
        for (const Vector2 beyond : {Vector2(0.5, top * (1 + 1e-12)), Vector2(0.5, -top * (1 + 1e-12)), Vector2(0.5, kNaN)}) {
            const Spherical s = p->Inverse(beyond);
            EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << name << " " << beyond;
        }
        // Beyond the side meridians as beyond the poles: no point, as the numeric inverse gives.
        EXPECT_TRUE(std::isnan(p->Inverse({8.0, 0.1}).longitude)) << name;
        EXPECT_FALSE(p->IsInverseDefined({8.0, 0.1})) << name;
    }
    const auto ea = Make("cylindric equal-area", 1, WGS84());
    // For the default parallel of 30 degrees the pole lies at 1.995531 / (2 * 0.866751), about
    // 1.1512, so 1.2 is off the map.
    EXPECT_TRUE(std::isnan(ea->Inverse({0, 1.2}).latitude));
    const auto eq = Make("equidistant cylindric", 1, WGS84());
    // The rectifying latitude puts the pole at exactly pi/2. The inverse accepts that value and
    // refuses 1e-15 more, so it has no slack.
    EXPECT_EQ(eq->Inverse({0, kHalfPi}).latitude, kHalfPi);
    EXPECT_TRUE(std::isnan(eq->Inverse({0, kHalfPi + 1e-15}).latitude));
}

TEST(CylindricFormulas, PresetsFullProjectionsInvertNumerically) {
    // A preset declares no inverse, so its full projection inverts the whole chain numerically
    // (the generic two-dimensional search), while its class keeps its own inverse; Vetch's class
    // searches by itself, and its full projection uses that search.
    for (const char* name : {"Peters", "Gall isographic", "Vetch", "Hobo-Dyer"}) {
        SCOPED_TRACE(name);
        const auto projectionClass = Make(name);
        // The class and the full projection are both kept, because the loop below compares their
        // two inverses on the same points.
        const auto full = FullProjection::Create(projectionClass, Sphere());
        EXPECT_FALSE(full->HasInverse());
        std::mt19937_64 random(5);
        // 0.999 as a sine is about 87.4 degrees, and 3.1 is just under pi. The general search is
        // thus tried close to the poles and the edge meridians but not on them.
        std::uniform_real_distribution<double> z(-0.999, 0.999), lon(-3.1, 3.1);
        double worst = 0;
        for (int i = 0; i < 1000; ++i) {
            const Spherical p(std::asin(z(random)), lon(random), 0);
            // The central cylindric's domain ends at about 1.4708 radians, so Vetch is tested up
            // to 1.4 only. Both random numbers have been drawn by then, so skipping a point does
            // not change the ones that follow.
            if (name == std::string("Vetch") && std::fabs(p.latitude) > 1.4) continue;
            const double error = AngularError(full->Inverse(full->Forward(p)), p);
            ASSERT_FALSE(std::isnan(error)) << p;
            worst = std::fmax(worst, error);
            // The class's own inverse is held to 1e-12, a hundred times tighter than the 1e-10
            // allowed below for the search through the full projection.
            EXPECT_LT(AngularError(projectionClass->Inverse(projectionClass->Forward(p)), p), 1e-12) << p;
        }
        EXPECT_LT(worst, 1e-10);
        // The error reached is printed for information; only the limit above decides whether the
        // test passes.
        std::printf("%s: full projection's numeric inverse within %.2e rad\n", name, worst);
    }
}

}  // namespace

}  // namespace CylindricFormulasTestFile
