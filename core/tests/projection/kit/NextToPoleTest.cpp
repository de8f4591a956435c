// The inverse next to a pole drawn as one point: maps that go as the square root and the sixth
// root of the distance from the pole (an edge's middle and a corner of 60 degrees), whose images
// of points a few units in the last place from the pole lie 1e-8 and 1e-2 from the pole's. Next to
// the pole a target between the images of neighbouring latitudes is taken as the nearer one's
// (the corner's first ring lies 7e-3 from it), so the points off the map lie beyond that.

#include "projection/kit/NextToPole.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using lum::kHalfPi;
using lum::kPi;

// The image of the point of latitude phi, longitude lambda on a map that draws the pole `pole`
// at (0, 2 sign(pole)) with the image turned from it by lambda / power, at a distance growing as
// tan(distance / 2)^(1 / power).
struct RootMap {
    double pole, power;
    Vector2 operator()(double phi, double lambda) const {
        const double distance = kHalfPi - std::fabs(phi);
        if (!(phi * pole >= 0) || !(std::fabs(lambda) <= kPi)) return Vector2::NaN();
        const double rho = 3 * std::pow(std::tan(distance / 2), 1 / power), theta = lambda / power;
        const double sign = pole < 0 ? -1.0 : 1.0;
        return {rho * std::sin(theta), sign * (2 - rho * std::cos(theta))};
    }
};

double Separation(const Spherical& a, const Spherical& b) {
    const double s = std::sin((b.latitude - a.latitude) / 2), t = std::sin((b.longitude - a.longitude) / 2);
    return 2 * std::asin(std::sqrt(s * s + std::cos(a.latitude) * std::cos(b.latitude) * t * t));
}

TEST(NextToPole, PointsNextToThePoleComeBack) {
    double worstImage = 0, worstPoint = 0;
    for (const double pole : {kHalfPi, -kHalfPi}) {
        for (const double power : {2.0, 6.0}) {
            const RootMap map{pole, power};
            // A few units in the last place of the latitude from the pole, then farther.
            for (const double units : {1.0, 5.0, 0.0}) {
                for (const double distance : units > 0 ? std::initializer_list<double>{0.0} : std::initializer_list<double>{1e-12, 1e-8, 1e-4}) {
                    double phi = pole;
                    if (units > 0)
                        for (int i = 0; i < units; ++i) phi = std::nextafter(phi, 0.0);
                    else
                        phi = pole < 0 ? -kHalfPi + distance : kHalfPi - distance;
                    for (const double lambda : {0.0, 0.7, -2.0, 3.1, -kPi}) {
                        SCOPED_TRACE(::testing::Message() << "pole " << pole << " power " << power << " latitude " << phi << " longitude " << lambda);
                        const Vector2 target = map(phi, lambda);
                        const Spherical answer = kit::NextToPole(map, pole, target);
                        ASSERT_TRUE(Spherical::IsValid(answer));
                        const Vector2 image = map(answer.latitude, answer.longitude);
                        const double miss = std::hypot(image.x - target.x, image.y - target.y);
                        EXPECT_LE(miss, 16 * lum::kUnitRoundoff * 2);
                        EXPECT_LE(Separation(answer, {phi, lambda, 0}), 1e-12);
                        worstImage = std::fmax(worstImage, miss);
                        worstPoint = std::fmax(worstPoint, Separation(answer, {phi, lambda, 0}));
                    }
                }
            }
        }
    }
    std::printf("next to the pole: worst image miss %.3g, worst angle %.3g rad\n", worstImage, worstPoint);
}

TEST(NextToPole, ThePoleAndPointsOffTheNeighbourhood) {
    const RootMap half{kHalfPi, 2}, corner{-kHalfPi, 6};
    // The pole's own image: the pole, at longitude 0.
    const Spherical pole = kit::NextToPole(half, kHalfPi, {0, 2});
    EXPECT_EQ(pole.latitude, kHalfPi);
    EXPECT_EQ(pole.longitude, 0);
    const struct {
        const RootMap* map;
        Vector2 target;
        const char* what;
    } offMap[] = {
        {&half, {0, 2 + 1e-6}, "beyond the edge whose middle is the pole"},
        {&half, {1e-3, 2 + 1e-5}, "just beyond that edge"},
        {&corner, {0.3, -2}, "outside the corner's 60 degrees"},
        {&corner, {0, -2 - 0.3}, "the corner's other side"},
        {&half, {0, 1}, "beyond the reach of 1e-3 rad"},
        {&half, {NAN, 2}, "not a number"},
    };
    for (const auto& row : offMap) {
        SCOPED_TRACE(row.what);
        const Spherical s = kit::NextToPole(*row.map, row.map->pole, row.target);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << s.latitude << " " << s.longitude;
    }
}

TEST(NextToPole, EitherPoleByTheNearerImage) {
    const auto both = [](double phi, double lambda) { return RootMap{phi < 0 ? -kHalfPi : kHalfPi, 2}(phi, lambda); };
    for (const double phi : {kHalfPi - 1e-9, -kHalfPi + 1e-9}) {
        const Vector2 target = both(phi, 0.7);
        const Spherical s = kit::NextToEitherPole(both, target);
        ASSERT_TRUE(Spherical::IsValid(s));
        EXPECT_LE(Separation(s, {phi, 0.7, 0}), 1e-12);
    }
}

}  // namespace
