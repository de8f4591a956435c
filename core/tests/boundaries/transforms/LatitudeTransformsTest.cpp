#include "boundaries/transforms/LatitudeTransforms.h"

#include "boundaries/transforms/CoordinateRotation.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using lum::kHalfPi;
// WGS 84: e^2 = 2f - f^2 with f = 1/298.257223563.
const Moduli kWGS84(std::sqrt(0.0066943799901413165));

// One forward transform with its inverse and the converter they should agree with.
struct Pair {
    const char* name;
    std::shared_ptr<const SphericalTransform> forward, inverse;
    std::shared_ptr<const AuxiliaryLatitude> converter;
    double roundTrip;  // the accuracy of the converter's From(To(phi))
};

template <class Converter>
Pair Make(const char* name, double roundTrip) {
    return {name, std::make_shared<LatitudeTransform<Converter, false>>(kWGS84),
            std::make_shared<LatitudeTransform<Converter, true>>(kWGS84), std::make_shared<Converter>(kWGS84), roundTrip};
}

std::vector<Pair> Pairs() {
    return {Make<ConformalLatitude>("conformal", 1e-14), Make<AuthalicLatitude>("authalic", 2e-14),
            Make<RectifyingLatitude>("rectifying", 1e-13), Make<ParametricLatitude>("parametric", 1e-14),
            Make<GeocentricLatitude>("geocentric", 1e-14)};
}

TEST(LatitudeTransforms, ReplaceTheLatitudeAlone) {
    static_assert(std::is_same_v<InverseGeocentricLatitudeTransform, LatitudeTransform<GeocentricLatitude, true>>);
    for (const Pair& pair : Pairs()) {
        EXPECT_FALSE(pair.forward->IsIdentity());
        for (double phi : {-1.5, -0.9, -0.2, 0.0, 0.35, 1.0, 1.55}) {
            Spherical p(phi, 2.75, 0.125);
            p.wrap = -7;
            const Spherical q = pair.forward->Apply(p);
            EXPECT_EQ(q.latitude, pair.converter->To(phi)) << pair.name;
            EXPECT_EQ(q.longitude, 2.75);
            EXPECT_EQ(q.height, 0.125);
            EXPECT_EQ(q.wrap, -7);
            const Spherical back = pair.inverse->Apply(q);
            EXPECT_EQ(back.latitude, pair.converter->From(q.latitude)) << pair.name;
            EXPECT_NEAR(back.latitude, phi, pair.roundTrip) << pair.name << " " << phi;
            EXPECT_EQ(back.longitude, 2.75);
            EXPECT_EQ(back.height, 0.125);
            EXPECT_EQ(back.wrap, -7);
            // Away from the equator and the poles the auxiliary latitude differs from phi.
            if (std::fabs(phi) > 0.1 && std::fabs(phi) < 1.5) {
                EXPECT_NE(q.latitude, phi) << pair.name;
            }
        }
        const Spherical nan = pair.forward->Apply({std::nan(""), 1, 0});
        EXPECT_TRUE(std::isnan(nan.latitude)) << pair.name;
        EXPECT_TRUE(std::isnan(pair.inverse->Apply({std::nan(""), 1, 0}).latitude)) << pair.name;
    }
    // Parametric and geocentric latitudes keep the poles.
    for (const Pair& pair : Pairs()) {
        if (pair.name[0] != 'p' && pair.name[0] != 'g') continue;
        EXPECT_EQ(pair.forward->Apply({kHalfPi, 0, 0}).latitude, kHalfPi);
        EXPECT_EQ(pair.inverse->Apply({-kHalfPi, 0, 0}).latitude, -kHalfPi);
    }
}

// The inverses read a unit vector as its angles would read: the conformal and authalic ones take
// the sine and cosine off it for their series (to a unit of roundoff, up to the poles), the others
// its angles exactly; through a composition the inner transform reads it.
TEST(LatitudeTransforms, InversesReadUnitVectorsAsTheirAngles) {
    const Moduli flat(std::sqrt(0.1 - 0.0025), 0.95);  // beyond the series: no vector reading
    for (const Moduli& m : {kWGS84, flat}) {
        const std::shared_ptr<const SphericalTransform> inverses[] = {
            std::make_shared<InverseConformalLatitudeTransform>(m), std::make_shared<InverseAuthalicLatitudeTransform>(m),
            std::make_shared<InverseRectifyingLatitudeTransform>(m), std::make_shared<InverseParametricLatitudeTransform>(m)};
        for (int i = 0; i < 4; ++i) {
            const bool reads = i < 2;
            EXPECT_EQ(inverses[i]->ReadsUnitVectors(), reads) << i;
            const auto composed = SphericalTransform::Compose(std::make_shared<CoordinateRotation>(CoordinateRotation::FromAngles(0.5, 0, 0)), inverses[i]);
            EXPECT_EQ(composed->ReadsUnitVectors(), reads) << i;
            for (const double phi : {-kHalfPi, -1.5707963, -1.2, -0.3, 0.0, 1e-9, 0.7, 1.5707963267, kHalfPi})
                for (const double lambda : {-3.0, 0.0, 1.25, lum::kPi}) {
                    const Vector3 v = UnitVectorOf({phi, lambda, 0});
                    const Spherical want = inverses[i]->Apply(UnitVectorAngles(v));
                    const Spherical got = inverses[i]->ApplyToUnitVector(v);
                    EXPECT_NEAR(got.latitude, want.latitude, reads ? 4.5e-16 : 0) << i << " " << phi;
                    EXPECT_EQ(got.longitude, want.longitude);
                    EXPECT_EQ(got.height, 0);
                    EXPECT_NEAR(composed->ApplyToUnitVector(v).latitude, want.latitude, reads ? 4.5e-16 : 0);
                }
            EXPECT_TRUE(std::isnan(inverses[i]->ApplyToUnitVector({std::nan(""), 0, 1}).latitude));
        }
    }
}

// The forwards write the unit vector of the point they make: the conformal and authalic ones from
// their series' sine and cosine (to a few units of roundoff), the others from their angles; through
// a composition the outer transform writes it.
TEST(LatitudeTransforms, ForwardsWriteTheUnitVectorOfTheirPoint) {
    const Moduli flat(std::sqrt(0.1 - 0.0025), 0.95);
    for (const Moduli& m : {kWGS84, flat}) {
        const std::shared_ptr<const SphericalTransform> forwards[] = {
            std::make_shared<ConformalLatitudeTransform>(m), std::make_shared<AuthalicLatitudeTransform>(m),
            std::make_shared<RectifyingLatitudeTransform>(m), std::make_shared<GeocentricLatitudeTransform>(m)};
        for (int i = 0; i < 4; ++i) {
            const bool writes = i < 2;
            EXPECT_EQ(forwards[i]->WritesUnitVectors(), writes) << i;
            const auto turn = std::make_shared<CoordinateRotation>(CoordinateRotation::FromAngles(0.5, 0, 0));
            const auto composed = SphericalTransform::Compose(forwards[i], turn);
            EXPECT_EQ(composed->WritesUnitVectors(), writes) << i;
            for (const double phi : {-kHalfPi, -1.5707963, -1.2, -0.3, 0.0, 1e-9, 0.7, 1.5707963267, kHalfPi})
                for (const double lambda : {-3.0, 0.0, 1.25, lum::kPi}) {
                    const Vector3 want = UnitVectorOf(forwards[i]->Apply({phi, lambda, 0}));
                    const Vector3 got = forwards[i]->ApplyToUnitVectorOut({phi, lambda, 0});
                    const Vector3 turned = composed->ApplyToUnitVectorOut({phi, lambda, 0});
                    const Vector3 wantTurned = UnitVectorOf(composed->Apply({phi, lambda, 0}));
                    for (const auto& [a, b] : {std::pair(got, want), std::pair(turned, wantTurned)}) {
                        EXPECT_NEAR(a.x, b.x, 5e-16) << i << " " << phi << " " << lambda;
                        EXPECT_NEAR(a.y, b.y, 5e-16) << i << " " << phi << " " << lambda;
                        EXPECT_NEAR(a.z, b.z, 5e-16) << i << " " << phi << " " << lambda;
                    }
                }
            EXPECT_TRUE(std::isnan(forwards[i]->ApplyToUnitVectorOut({std::nan(""), 0, 0}).z));
        }
    }
}

// Only a flattening beyond the series' (here 1/20) leaves the inverse a search that can be cancelled.
TEST(LatitudeTransforms, ACancelledRectifyingInverseLeavesTheCancellationPending) {
    const Moduli flat(std::sqrt(0.1 - 0.0025), 0.95);
    const InverseRectifyingLatitudeTransform inverse(flat);
    CancelFlag flag{1};
    {
        const ScopedCancelFlag bind(&flag);
        const Spherical s = inverse.Apply({0.7, 1.0, 0});
        EXPECT_TRUE(std::isnan(s.latitude));
        EXPECT_EQ(s.longitude, 1.0);
        EXPECT_NE(flag.load(), 0);  // the caller's next check ends its work
        EXPECT_THROW(CheckCancelled(), cancel_exception);
    }
    EXPECT_NEAR(inverse.Apply({0.7, 1.0, 0}).latitude, RectifyingLatitude(flat).From(0.7), 0);
}

}  // namespace
