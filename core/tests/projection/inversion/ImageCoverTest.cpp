#include "projection/inversion/ImageCover.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace ImageCoverTestFile {
namespace {

using lum::kHalfPi;
using lum::kPi;

class Mapping final : public ForwardTransformation {
public:
    explicit Mapping(std::function<Vector2(double, double)> map) : fMap(std::move(map)) {}
    Vector2 Forward(const Spherical& p) const override { return fMap(p.latitude, p.longitude); }

private:
    std::function<Vector2(double, double)> fMap;
};

// Points of the whole sphere, thickest where covers go wrong: random ones, and the poles, the
// seam, the equator and the central meridian with points a rounding to 1e-3 rad beside them.
std::vector<Spherical> SpherePoints() {
    std::vector<Spherical> points;
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 20000; ++i) points.push_back({std::asin(unit(engine)), kPi * unit(engine), 0});
    for (const double gap : {0.0, 1e-15, 1e-9, 1e-3}) {
        for (int i = 0; i <= 360; ++i) {
            const double along = -kPi + i * (2 * kPi / 360);
            const double latitude = std::fmax(-kHalfPi, std::fmin(kHalfPi, along / 2));
            for (const double side : {-1.0, 1.0}) {
                points.push_back({side * (kHalfPi - gap), along, 0});
                points.push_back({latitude, side * (kPi - gap), 0});
                points.push_back({side * gap, along, 0});
                points.push_back({latitude, side * gap, 0});
            }
        }
    }
    return points;
}

// The test maps both tables below draw from: (latitude, longitude) in radians to the plane.
Vector2 Sinusoidal(double phi, double lambda) { return Vector2(lambda * std::cos(phi), phi); }
Vector2 PlateCarree(double phi, double lambda) { return Vector2(lambda, phi); }
Vector2 SplitAlongTheCentralMeridian(double phi, double lambda) { return Vector2(lambda + std::copysign(0.5, lambda), phi); }
Vector2 StereographicOfTheNorthPole(double phi, double lambda) {
    const double rho = 2 * std::tan((kHalfPi - phi) / 2);
    return Vector2(rho * std::sin(lambda), -rho * std::cos(lambda));
}
Vector2 SeamDrawnApartBelowTheMap(double phi, double lambda) {
    return std::fabs(lambda) == kPi ? Vector2(phi, -3) : Vector2(lambda, phi);
}
Vector2 VertexAtTheOrigin(double phi, double lambda) { return Vector2(std::sqrt(std::fabs(lambda)), std::cbrt(phi)); }
Vector2 NoImageOnThePoles(double phi, double lambda) {
    return std::fabs(phi) == kHalfPi ? Vector2() : Vector2(lambda, std::sin(phi));
}

// Maps with pointed poles, poles drawn as lines, a cut along the central meridian, the seam drawn
// on one edge or apart from both, a point sent to infinity, a fold, a vertex where the image goes as the square root of the distance, and
// poles without an image: every image of the sphere is covered, and the plane points named
// beyond the map are not.
TEST(ImageCover, CoversEveryImageAndNothingFarOff) {
    const struct {
        const char* what;
        std::function<Vector2(double, double)> map;
        std::vector<Vector2> beyond;
    } rows[] = {
        {"sinusoidal", Sinusoidal,
         {{3.0, 1.2}, {-2.0, -1.4}, {0, 1.9}, {3.5, 0}, {0.5, -1.75}}},
        {"plate carree", PlateCarree, {{3.3, 0}, {0, 1.7}, {-3.3, -1.7}}},
        {"split along the central meridian", SplitAlongTheCentralMeridian,
         {{3.8, 0}, {0, 2.8}, {0, 0}, {0.2, 1.0}, {-0.2, -1.4}}},
        {"stereographic of the north pole", StereographicOfTheNorthPole, {}},
        {"seam drawn on the west edge", [](double phi, double lambda) { return Vector2(lambda == kPi ? -kPi : lambda, phi); },
         {{3.5, 0}, {0, 1.8}}},
        {"seam drawn apart, below the map", SeamDrawnApartBelowTheMap,
         {{3.5, 0}, {0, 1.8}, {0, -2.2}}},
        {"folded along the equator", [](double phi, double lambda) { return Vector2(lambda, phi * phi); }, {{0, -0.2}, {1, 2.9}}},
        {"vertex at the origin", VertexAtTheOrigin,
         {{-0.8, 0}, {2.5, 0}}},
        {"no image on the poles", NoImageOnThePoles,
         {{0, 1.2}, {3.3, 0}}},
    };
    const std::vector<Spherical> points = SpherePoints();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Mapping mapping(row.map);
        const ImageCover cover(mapping);
        ASSERT_TRUE(cover.HasCover());
        int missed = 0;
        for (const Spherical& p : points) {
            const Vector2 v = mapping.Forward(p);
            if (!v.IsValid()) continue;
            if (!cover.MayContain(v) && missed++ < 5) ADD_FAILURE() << p.latitude << " " << p.longitude << " -> " << v;
        }
        for (const Vector2& v : row.beyond) EXPECT_FALSE(cover.MayContain(v)) << v;
        EXPECT_FALSE(cover.MayContain({1e300, 0}));
        EXPECT_TRUE(cover.MayContain(Vector2::NaN()));
    }
}

// Cut finer around a plane point, the cells refuse points just beyond the rims (off the sides,
// beyond a pole line, in an interruption's gap next to the cut) and never an image of the sphere,
// nor a point within 1e-10 of one; where they cannot tell (the whole plane is the stereographic's
// image) they leave the point to the search.
TEST(ImageCover, CellsCutFinerExcludeOnlyPointsOffTheMap) {
    const struct {
        const char* what;
        std::function<Vector2(double, double)> map;
        std::vector<Vector2> beyond;
    } rows[] = {
        {"sinusoidal", Sinusoidal,
         {{kPi * std::cos(0.3) * (1 + 1e-4), 0.3}, {-kPi * std::cos(1.2) * (1 + 1e-3), -1.2}, {0.2, kHalfPi + 1e-4},
          {kPi * (1 + 1e-5), 0}}},
        {"plate carree", PlateCarree, {{kPi + 1e-4, 0.5}, {-1, -kHalfPi - 1e-5}}},
        {"split along the central meridian", SplitAlongTheCentralMeridian,
         {{0.5 - 1e-4, 0.2}, {-0.5 + 1e-3, -1.0}, {kPi + 0.5 + 1e-4, 0}}},
        {"stereographic of the north pole", StereographicOfTheNorthPole, {}},
        {"seam drawn apart, below the map", SeamDrawnApartBelowTheMap,
         {{kPi + 1e-4, 0.5}, {1, kHalfPi + 1e-4}}},
        {"no image on the poles", NoImageOnThePoles,
         {{kPi + 1e-4, 0}}},
        {"vertex at the origin", VertexAtTheOrigin, {}},
    };
    const std::vector<Spherical> points = SpherePoints();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Mapping mapping(row.map);
        const ImageCover cover(mapping);
        ASSERT_TRUE(cover.HasCover());
        int wrong = 0;
        // Every 17th point: each on the map costs a few hundred evaluations before the cells give up.
        for (std::size_t i = 0; i < points.size(); i += 17) {
            const Vector2 v = mapping.Forward(points[i]);
            if (!v.IsValid()) continue;
            const double nudge = 1e-10 * std::fmax(1.0, v.Length());
            for (const Vector2 t : {v, v + Vector2(nudge, 0), v - Vector2(0, nudge)})
                if (cover.Excludes(t, mapping) && wrong++ < 5) ADD_FAILURE() << points[i].latitude << " " << points[i].longitude << " -> " << t;
        }
        for (const Vector2& v : row.beyond) EXPECT_TRUE(cover.Excludes(v, mapping)) << v;
        EXPECT_FALSE(cover.Excludes(Vector2::NaN(), mapping));
    }
}

// A map without an image inside the sphere (its domain is a hemisphere) has no cover: nothing is
// refused, as any point between the images of a cell's corners may be one.
TEST(ImageCover, AMapWithAPartialDomainCoversEverything) {
    const Mapping north([](double phi, double lambda) { return phi < 0 ? Vector2() : Vector2(lambda, phi); });
    const ImageCover cover(north);
    EXPECT_FALSE(cover.HasCover());
    for (const Vector2 v : {Vector2(0, 0), Vector2(1e6, -1e6), Vector2(0, -1)}) {
        EXPECT_TRUE(cover.MayContain(v)) << v;
        EXPECT_FALSE(cover.Excludes(v, north)) << v;
    }
}

}  // namespace

}  // namespace ImageCoverTestFile
