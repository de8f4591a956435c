// The cylindric family's numeric inverses: the bracketed latitude search on ordinates whose
// inverse is known, every catalogue class that uses it at the latitudes where searches go wrong
// (next to the poles, next to zero), the ellipsoidal equal-area's Newton inverse against the
// search over many flattenings, and which full projections invert through their class.

#include "CylindricTestSupport.h"

#include "boundaries/transforms/PlaneTransforms.h"
#include "evaluation/full/FullProjection.h"
#include "projections/cylindric/CylindricFamily.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace CylindricInverseTestFile {
namespace {

using namespace CylindricTest;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// How far a latitude found from y = ordinate(phi) may lie from phi: a few units of its last
// place, and how far the latitude must move (towards the equator, so as to stay inside the domain)
// before the ordinate moves by `ulps` units of y's last place. Where the ordinate is flat, next to
// a pole, that is what the rounding of y leaves undetermined.
double Allowance(const std::function<double(double)>& ordinate, double phi, double ulps = 8) {
    const double y = ordinate(phi);
    const double inward = phi > 0 ? -1 : 1;
    double d = std::fmax(Ulp(phi), std::numeric_limits<double>::denorm_min());
    while (d < 1 && std::fabs(ordinate(phi + inward * d) - y) <= ulps * Ulp(y)) d *= 2;
    return 4 * Ulp(phi) + d;
}

TEST(LatitudeAtOrdinate, FindsTheKnownInverseToTheLastBits) {
    const struct {
        const char* name;
        std::function<double(double)> ordinate, inverse;
    } rows[] = {
        {"identity", [](double phi) { return phi; }, [](double y) { return y; }},
        {"sine", [](double phi) { return std::sin(phi); }, [](double y) { return std::asin(y); }},
        {"half-angle tangent", [](double phi) { return 3 * std::tan(phi / 2); }, [](double y) { return 2 * std::atan(y / 3); }},
        {"Miller's", [](double phi) { return 1.25 * std::asinh(std::tan(0.8 * phi)); },
         [](double y) { return std::atan(std::sinh(y / 1.25)) / 0.8; }},
        {"odd cubic", [](double phi) { return phi + phi * phi * phi; }, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (double phi : SweepLatitudes(1, 2000)) {
            const double y = row.ordinate(phi);
            const double found = CylindricFamily::LatitudeAtOrdinate(y, row.ordinate);
            ASSERT_LE(std::fabs(found - phi), Allowance(row.ordinate, phi)) << phi;
            if (row.inverse) {
                ASSERT_LE(std::fabs(found - row.inverse(y)), Allowance(row.ordinate, phi)) << phi;
            }
            if (std::fabs(phi) < 1) {
                EXPECT_LE(std::fabs(row.ordinate(found) - y), 2 * Ulp(y)) << phi;
            }
        }
    }
}

TEST(LatitudeAtOrdinate, PolesBeyondThemAndInfiniteOrdinates) {
    const auto sine = [](double phi) { return std::sin(phi); };
    EXPECT_EQ(CylindricFamily::LatitudeAtOrdinate(1.0, sine), kHalfPi);
    EXPECT_EQ(CylindricFamily::LatitudeAtOrdinate(-1.0, sine), -kHalfPi);
    for (double y : {std::nextafter(1.0, 2.0), -1.5, kInfinity, kNaN})
        EXPECT_TRUE(std::isnan(CylindricFamily::LatitudeAtOrdinate(y, sine))) << y;
    // Mercator's ordinate, infinite at the poles: the chord cannot be drawn to them.
    const auto mercator = [](double phi) {
        return std::fabs(phi) == kHalfPi ? std::copysign(kInfinity, phi) : std::asinh(std::tan(phi));
    };
    for (double y : {0.0, 1e-300, 3.0, -30.0, 37.0})
        EXPECT_NEAR(CylindricFamily::LatitudeAtOrdinate(y, mercator), std::atan(std::sinh(y)), 4e-16) << y;
    EXPECT_EQ(CylindricFamily::LatitudeAtOrdinate(kInfinity, mercator), kHalfPi);
    // An ordinate that is NaN inside the domain gives NaN, not a latitude.
    EXPECT_TRUE(std::isnan(CylindricFamily::LatitudeAtOrdinate(
        0.3, [](double phi) { return phi > 0.2 ? kNaN : std::sin(phi); })));
}

// Every catalogue class that inverts by the search, at the hard latitudes.
TEST(CylindricInverses, EveryNumericInverseAtTheHardLatitudes) {
    const struct {
        const char* name;
        std::uint64_t aspect;
        bool ellipsoid;
    } rows[] = {
        {"Braun cylindric", 0, false},     {"BSAM", 0, false},       {"central cylindric", 0, false},
        {"Karchenko-Shabanova", 0, false}, {"Patterson", 0, false},  {"Pavlov cylindric", 0, false},
        {"Urmayev III", 0, false},         {"cylindric equal-area", 1, true},
        {"equidistant cylindric", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto p = Make(row.name, row.aspect, row.ellipsoid ? WGS84() : Sphere());
        EXPECT_TRUE(p->InvertsDirectly());
        const std::function<double(double)> ordinate = [&p](double phi) { return p->Forward({phi, 0.5, 0}).y; };
        const bool central = row.name == std::string("central cylindric");
        for (double phi : SweepLatitudes(2, 300)) {
            if (central && std::fabs(phi) > 1.5) continue;  // tan phi has no room left for digits
            // The forward's own rounding can put a point next to a pole beyond the pole's image.
            if (!(std::fabs(ordinate(phi)) <= ordinate(kHalfPi))) continue;
            const Spherical back = p->Inverse(p->Forward({phi, 0.5, 0}));
            ASSERT_LE(std::fabs(back.latitude - phi), Allowance(ordinate, phi)) << phi;
            EXPECT_NEAR(back.longitude, 0.5, 1e-15) << phi;
        }
    }
}

TEST(CylindricInverses, EllipsoidalEqualAreaNewtonAgreesWithTheSearch) {
    for (double f : {0.0, 1e-3, 1 / 298.257223563, 1 / 150.0, 0.1, 0.5, 0.9}) {
        for (double parallel : {0.0, 30.0, 60.0}) {
            SCOPED_TRACE("f " + std::to_string(f) + ", parallel " + std::to_string(parallel));
            const auto p = WithParallel("cylindric equal-area", 1, parallel, Flattened(f));
            const std::function<double(double)> ordinate = [&p](double phi) { return p->Forward({phi, 0, 0}).y; };
            double worstTrip = 0;
            for (double phi : SweepLatitudes(3, 3000)) {
                const double y = ordinate(phi);
                const Spherical found = p->Inverse({0.25, y});
                // On flat ellipsoids the ordinate itself rounds to about 1 / (1 - e^2) units.
                const double allowance = Allowance(ordinate, phi, 8 / ((1 - f) * (1 - f)));
                ASSERT_LE(std::fabs(found.latitude - CylindricFamily::LatitudeAtOrdinate(y, ordinate)), 2 * allowance) << phi;
                ASSERT_LE(std::fabs(found.latitude - phi), allowance) << phi;
                if (std::fabs(phi) < 1.5) worstTrip = std::fmax(worstTrip, std::fabs(found.latitude - phi));
            }
            EXPECT_LT(worstTrip, 1e-12);
            const double top = ordinate(kHalfPi);
            EXPECT_EQ(p->Inverse({0, top}).latitude, kHalfPi);
            EXPECT_EQ(p->Inverse({0, -top}).latitude, -kHalfPi);
            for (double beyond : {std::nextafter(top, kInfinity), -std::nextafter(top, kInfinity), kNaN}) {
                const Spherical s = p->Inverse({0.25, beyond});
                EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << beyond;
            }
        }
    }
}

TEST(CylindricInverses, FullProjectionsInvertThroughAClassThatSearchesItself) {
    const struct {
        const char* name;
        std::uint64_t aspect;
        bool ellipsoid, throughClass;
    } rows[] = {
        {"Vetch", 0, false, true},           // a preset of a class with its own search
        {"Braun cylindric", 0, false, true}, // a class declaring no inverse, with its own search
        {"cylindric equal-area", 1, true, true},
        {"Peters", 0, false, true},          // a preset of a closed-form class that withholds the bit
        {"Hobo-Dyer", 0, false, true},
        {"Gall isographic", 0, false, true},
        {"Miller cylindric", 0, false, true}, // a closed form
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto projectionClass = Make(row.name, row.aspect, row.ellipsoid ? WGS84() : Sphere());
        const auto full = std::make_shared<FullProjection>(projectionClass, row.ellipsoid ? WGS84() : Sphere());
        EXPECT_EQ(full->InvertsDirectly(), row.throughClass);
        const Spherical p(0.4, 0.3, 0);
        EXPECT_LT(AngularError(full->Inverse(full->Forward(p)), p), 1e-12);
        EXPECT_EQ(full->GetInverter() == nullptr, row.throughClass);
    }
    // A forward interceptor, or a transform without its inverse, leaves only the generic search.
    const auto braun = Make("Braun cylindric");
    FullProjection full(braun, Sphere());
    full.SetPostTransform(std::make_shared<const ScaleTransform>(2.0));
    EXPECT_FALSE(full.InvertsDirectly());
    full.SetInversePostTransform(std::make_shared<const ScaleTransform>(0.5));
    EXPECT_TRUE(full.InvertsDirectly());
    const Spherical q(0.7, -0.2, 0);
    EXPECT_LT(AngularError(full.Inverse(full.Forward(q)), q), 1e-12);
    EXPECT_EQ(full.GetInverter(), nullptr);
    // A full projection over a full projection that searches by itself is direct too.
    const auto outer = std::make_shared<FullProjection>(std::make_shared<FullProjection>(braun, Sphere()), Sphere());
    EXPECT_TRUE(outer->InvertsDirectly());
    const Spherical p(-1.2, 2.0, 0);
    EXPECT_LT(AngularError(outer->Inverse(outer->Forward(p)), p), 1e-12);
    EXPECT_EQ(outer->GetInverter(), nullptr);
}

}  // namespace

}  // namespace CylindricInverseTestFile
