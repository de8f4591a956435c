// Every pixel of whole maps against the exact distortion: for projections of every family and
// property, spherical and ellipsoidal, normal and oblique, the partials map's derivatives turned
// into scales and semi-axes as the pixel placer turns them must lie within 1e-6 of the closed
// forms, or, where a projection has none, of a high-accuracy derivative of its forward. The maps
// are small, so the grid is coarse beside the inverse's curvature over much of them: the
// partials map has to know where its polynomials fall short.

#include "DistortionTestSupport.h"
#include "earth/Datum.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace DistortionWholeMapTestFile {
namespace {

using namespace DistortionTest;
using DistortionMap::PixelScales;
using RangeMapTest::Catalogue;
using RangeMapTest::Sphere;
using RangeMapTest::WGS84;

constexpr double kTolerance = 1e-6;

// Scales relative to the nominal scale: meridian h, parallel k, areal s, semi-axes a >= b.
struct Factors {
    double h, k, s, a, b;
};

// The factors of forward partials (plane units per radian) at latitude phi, computed so that no
// step cancels: b' = a - b from the squares of the conformality defects, b = s / a.
Factors FromPartials(Vector2 dPhi, Vector2 dLambda, double phi, double e2) {
    const double w = W(e2, phi);
    const double meridian = (1 - e2) / (w * w * w), parallel = std::cos(phi) / w;
    const Vector2 north = dPhi / meridian, east = dLambda / parallel;
    const double cross = east.x * north.y - east.y * north.x;
    const double sign = cross < 0 ? -1 : 1;
    const double across = north.x + sign * east.y, along = north.y - sign * east.x;
    const double s = std::fabs(cross);
    const double aPlusB = std::sqrt(north.LengthSquared() + east.LengthSquared() + 2 * s);
    const double a = (aPlusB + std::hypot(across, along)) / 2;
    return {north.Length(), east.Length(), s, a, s / a};
}

// The forward's partials from central differences of order eight at a step of 1e-3 radians:
// where the forward is smooth over the stencil the difference of order six from the same samples
// agrees to 1e-10, and the error of the eighth is far smaller; elsewhere (the stencil reaching
// past a pole, a cut or the edge of the projection's domain) there is no reference.
std::optional<IProjectionAnalyzer::FirstOrder> ReferencePartials(const IFullProjection& projection, double phi,
                                                                 double lambda) {
    constexpr double kStep = 1e-3;
    if (std::fabs(phi) + 4 * kStep >= lum::kHalfPi) return std::nullopt;
    bool smooth = true;
    const auto derivative = [&](bool alongPhi) {
        Vector2 odd[5];  // f(k) - f(-k)
        for (int k = 1; k <= 4; ++k)
            odd[k] = alongPhi ? projection.Forward(Spherical(phi + k * kStep, lambda, 0)) -
                                    projection.Forward(Spherical(phi - k * kStep, lambda, 0))
                              : projection.Forward(Spherical(phi, lambda + k * kStep, 0)) -
                                    projection.Forward(Spherical(phi, lambda - k * kStep, 0));
        const Vector2 eighth = (672 * odd[1] - 168 * odd[2] + 32 * odd[3] - 3 * odd[4]) / (840 * kStep);
        const Vector2 sixth = (45 * odd[1] - 9 * odd[2] + odd[3]) / (60 * kStep);
        smooth = smooth && (eighth - sixth).Length() < 1e-10 * eighth.Length();
        return eighth;
    };
    const IProjectionAnalyzer::FirstOrder d{derivative(true), derivative(false)};
    if (!smooth) return std::nullopt;
    return d;
}

struct Case {
    const char* label;
    IRangeMap::SharedProjection projection;
    double scale;  // pixels per unit of the semimajor axis
    // The exact factors at (phi, lambda), when the projection has them in closed form.
    std::function<Factors(double phi, double lambda)> closedForm;
    // A box of the map plane, width x height pixels centred on the plane point `centre`, for a
    // projection whose whole map is far larger; none: the whole map.
    std::uint32_t width = 0, height = 0;
    Vector2 centre{0, 0};
};

struct Outcome {
    std::uint32_t width = 0, height = 0;
    std::size_t pixels = 0, analyzer = 0, unreferenced = 0;
    double worst = 0;
    std::string where;
};

// The case's map: its box, or the range map's box of the projection's whole range.
Map WholeMap(const Case& c) {
    if (c.width > 0) return MakeMap(c.projection, c.scale, c.width, c.height, c.centre);
    Vector2 topLeft, bottomRight;
    IRangeMap::RangeMap::MeasureForProjection(c.projection, c.projection, nullptr, Matrix22(c.scale, 0, 0, c.scale),
                                              topLeft, bottomRight);
    const double width = std::ceil(bottomRight.x - topLeft.x) + 2;
    const double height = std::ceil(topLeft.y - bottomRight.y) + 2;
    const Vector2 centre(std::round((topLeft.x + bottomRight.x) / 2) / c.scale,
                         std::round((topLeft.y + bottomRight.y) / 2) / c.scale);
    return MakeMap(c.projection, c.scale, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), centre);
}

Outcome Check(const Case& c) {
    const Map map = WholeMap(c);
    const auto recorder = RecordPartials(map);
    IProjectionAnalyzer& analyzer = *map.projection->GetAnalyzer();
    const double e2 = map.projection->GetDatum()->GetEccentricitySquared();
    Outcome outcome;
    outcome.width = map.width;
    outcome.height = map.height;
    const auto note = [&](double error, const char* what, const Record& r, std::uint32_t column, std::uint32_t row) {
        if (error <= outcome.worst) return;  // NaN is noted
        outcome.worst = std::isnan(error) ? INFINITY : error;
        std::ostringstream text;
        text << what << " at pixel (" << column << ", " << row << "), latitude " << r.point.latitude / kDegree
             << ", longitude " << r.point.longitude / kDegree << (r.inverse ? "" : " (analyzer)");
        outcome.where = text.str();
    };
    for (std::uint32_t row = 0; row < map.height; ++row)
        for (std::uint32_t column = 0; column < map.width; ++column) {
            const Record& r = recorder->At(column, row);
            if (!(r.coverage > 0) || !Spherical::IsValid(r.point)) continue;
            const double phi = r.point.latitude, lambda = r.point.longitude;
            Factors exact;
            if (c.closedForm) {
                exact = c.closedForm(phi, lambda);
                // The rim of a map that shows its centre's antipode: no finite factors.
                if (!(exact.b > 1e-12 * exact.a)) {
                    ++outcome.unreferenced;
                    continue;
                }
            } else if (const auto d = ReferencePartials(*map.projection, phi, lambda)) {
                exact = FromPartials(d->phi, d->lambda, phi, e2);
            } else {
                ++outcome.unreferenced;
                continue;
            }
            PixelScales scales(r.jacobian, r.inverse, r.point, analyzer, 1 / map.scale);
            note(RelativeError(std::sqrt(scales.H2()), exact.h), "h", r, column, row);
            note(RelativeError(std::sqrt(scales.K2()), exact.k), "k", r, column, row);
            note(RelativeError(scales.ArealInflation(), exact.s), "s", r, column, row);
            note(RelativeError(scales.A(), exact.a), "a", r, column, row);
            note(RelativeError(scales.B(), exact.b), "b", r, column, row);
            const double omega = 2 * std::asin((scales.A() - scales.B()) / (scales.A() + scales.B()));
            note(std::fabs(omega - 2 * std::asin((exact.a - exact.b) / (exact.a + exact.b))), "omega", r, column, row);
            ++outcome.pixels;
            outcome.analyzer += !r.inverse;
        }
    return outcome;
}

// Oblique aspects: the sphere turned to put 40 N, 20 E at the class's origin, turned by 30
// degrees about it.
const ProjectionCenter kOblique(40 * kDegree, 20 * kDegree, 30 * kDegree);

TEST(DistortionWholeMaps, EveryPixelHasTheExactDistortion) {
    const double e2 = WGS84()->GetEccentricitySquared();
    const double k30 = std::cos(30 * kDegree) / W(e2, 30 * kDegree);
    const auto aeqd = Catalogue("azimuthal equidistant", Sphere(), kOblique);
    const Case cases[] = {
        // Equal-area, ellipsoidal: the latitudes squeeze towards the poles' lines.
        {"cylindric equal-area, WGS 84", ForDatum("cylindric equal-area", WGS84()), 110,
         [&](double phi, double) {
             const double k = k30 * W(e2, phi) / std::cos(phi);
             return Factors{1 / k, k, 1, std::max(k, 1 / k), std::min(k, 1 / k)};
         }},
        // Equal-area, polar: the longitudes turn fast around the pole, the rim is the other pole.
        {"polar Lambert azimuthal equal-area, sphere", Catalogue("Lambert azimuthal equal-area", Sphere()), 90,
         [](double phi, double) {
             const double c = std::cos((lum::kHalfPi - phi) / 2);
             return Factors{c, 1 / c, 1, 1 / c, c};
         }},
        // Equal-area with a sheared graticule: meridians and parallels cross at small angles near
        // the poles and the edges.
        {"sinusoidal, sphere", Catalogue("sinusoidal", Sphere()), 70,
         [](double phi, double lambda) {
             // a^2 + b^2 = h^2 + k^2 and a b = s = 1.
             const double h = std::hypot(1, lambda * std::sin(phi));
             const double a = (std::sqrt(h * h + 3) + std::sqrt(h * h - 1)) / 2;
             return Factors{h, 1, 1, a, 1 / a};
         }},
        // The same zoomed in on 86 N, where the grid is fine enough for the polynomials and the
        // semi-axes differ a hundredfold.
        {"cylindric equal-area at 86 N, WGS 84", ForDatum("cylindric equal-area", WGS84()), 20000,
         [&](double phi, double) {
             const double k = k30 * W(e2, phi) / std::cos(phi);
             return Factors{1 / k, k, 1, k, 1 / k};
         },
         300, 200, ForDatum("cylindric equal-area", WGS84())->Forward(Spherical(86 * kDegree, 0, 0))},
        // Conformal, ellipsoidal, across the poles along its central meridian.
        {"transverse Mercator, WGS 84", Catalogue("Gauss-Kr\u00fcger", WGS84()), 100, nullptr, 420, 140},
        // Conformal, oblique.
        {"oblique Mercator, sphere", Catalogue("Mercator", Sphere(), kOblique), 45, nullptr, 300, 220},
        // Equidistant, oblique: the rim is the centre's antipode, and a pixel's point there lies
        // within a few analyzer steps of it, where the forward breaks.
        {"oblique azimuthal equidistant, sphere", aeqd, 45,
         [centre = aeqd->Inverse(Vector2(0, 0))](double phi, double lambda) {
             // Scale 1 along the great circle from the centre, m = c / sin c across it; alpha
             // the great circle's azimuth at the point.
             const double dLambda = centre.longitude - lambda;
             const double c = std::acos(std::sin(phi) * std::sin(centre.latitude) +
                                        std::cos(phi) * std::cos(centre.latitude) * std::cos(dLambda));
             const double m = c / std::sin(c);
             const double alpha = std::atan2(std::sin(dLambda) * std::cos(centre.latitude),
                                             std::cos(phi) * std::sin(centre.latitude) -
                                                 std::sin(phi) * std::cos(centre.latitude) * std::cos(dLambda));
             const double cos2 = std::cos(alpha) * std::cos(alpha), sin2 = 1 - cos2;
             return Factors{std::sqrt(cos2 + sin2 * m * m), std::sqrt(sin2 + cos2 * m * m), m, m, 1};
         }},
        // Conic, ellipsoidal: equal-area, conformal and equidistant.
        {"Albers equal-area conic, WGS 84", ForDatum("Albers equal-area conic", WGS84()), 80, nullptr},
        {"Lambert conformal conic, WGS 84", ForDatum("ellipsoidal Lambert conformal conic", WGS84()), 45, nullptr, 300, 220},
        {"equidistant conic, WGS 84", ForDatum("equidistant conic", WGS84()), 45, nullptr, 300, 220},
        // Pseudocylindric with a closed-form inverse and an iterated forward.
        {"Mollweide, sphere", Catalogue("Mollweide", Sphere()), 70, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome o = Check(c);
        std::printf("%s, %u x %u: %zu pixels (%zu from the analyzer, %zu without a reference), worst %.3g: %s\n", c.label,
                    o.width, o.height, o.pixels, o.analyzer, o.unreferenced, o.worst, o.where.c_str());
        EXPECT_GT(o.pixels, 20000u);
        EXPECT_LT(o.unreferenced, o.pixels / 50);
        EXPECT_LT(o.worst, kTolerance) << o.where;
    }
}

}  // namespace

TEST(DistortionWholeMaps, StripsOneAndTwoPixelsWideHaveTheirDistortionToo) {
    // Along a row the window is the cell itself, or two cells with nothing beyond them to tell
    // their error: the analyzer's partials stand in. A strip of the polar Lambert azimuthal
    // equal-area map beside the pole, where the longitude turns along the rows.
    for (const std::uint32_t width : {1u, 2u}) {
        SCOPED_TRACE(width);
        const Case c{"", Catalogue("Lambert azimuthal equal-area", Sphere()), 110,
                     [](double phi, double) {
                         const double c = std::cos((lum::kHalfPi - phi) / 2);
                         return Factors{c, 1 / c, 1, 1 / c, c};
                     },
                     width, 200, Vector2(0.5, 0)};
        const Outcome o = Check(c);
        EXPECT_EQ(o.pixels, width * 200u);
        EXPECT_LT(o.worst, kTolerance) << o.where;
    }
}

// Whole maps at full size for the comparison with the reference tool's factors
// (tools/reprojection/distortion-sweep.sh, which names the folder in LUM_DISTORTION_SWEEP): each
// map writes NAME.bin there, per pixel on the map ten doubles: column, row, the latitude and
// longitude its partials were taken at (radians), h, k, s, a, b and omega (radians), as the pixel
// placer computes them, and prints its size and the time its partials took.
TEST(DistortionWholeMaps, DISABLED_FactorsAtFullSizeForTheReferenceTool) {
    const char* folder = std::getenv("LUM_DISTORTION_SWEEP");
    ASSERT_NE(folder, nullptr) << "LUM_DISTORTION_SWEEP names the folder to write to";
    struct FullSize {
        const char* name;
        Case c;
    };
    const double k30 = std::cos(30 * kDegree) / W(WGS84()->GetEccentricitySquared(), 30 * kDegree);
    const FullSize maps[] = {
        // 2048 pixels across each whole map.
        {"cea", {"", ForDatum("cylindric equal-area", WGS84()), 2048 / (2 * lum::kPi * k30), nullptr}},
        {"laea", {"", Catalogue("Lambert azimuthal equal-area", Sphere()), 2048 / 4.0, nullptr}},
        {"aeqd", {"", Catalogue("azimuthal equidistant", Sphere()), 2048 / (2 * lum::kPi), nullptr}},
        {"moll", {"", Catalogue("Mollweide", Sphere()), 2048 / (4 * std::sqrt(2.0)), nullptr}},
        // Boxes of maps without a whole: the transverse Mercator 2048 x 512 along its central
        // meridian across both poles, the polar stereographic to 127 degrees from the pole.
        {"tmerc", {"", Catalogue("Gauss-Kr\u00fcger", WGS84()), 512, nullptr, 2048, 512}},
        {"stere", {"", Catalogue("stereographic", Sphere()), 256, nullptr, 2048, 2048}},
    };
    for (const FullSize& m : maps) {
        const Map map = WholeMap(m.c);
        const auto start = std::chrono::steady_clock::now();
        const auto recorder = RecordPartials(map);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        IProjectionAnalyzer& analyzer = *map.projection->GetAnalyzer();
        std::vector<double> out;
        std::size_t fromAnalyzer = 0;
        for (std::uint32_t row = 0; row < map.height; ++row)
            for (std::uint32_t column = 0; column < map.width; ++column) {
                const Record& r = recorder->At(column, row);
                if (!(r.coverage > 0) || !Spherical::IsValid(r.point)) continue;
                PixelScales scales(r.jacobian, r.inverse, r.point, analyzer, 1 / map.scale);
                const double a = scales.A(), b = scales.B();
                out.insert(out.end(), {double(column), double(row), r.point.latitude, r.point.longitude,
                                       std::sqrt(scales.H2()), std::sqrt(scales.K2()), scales.ArealInflation(), a, b,
                                       2 * std::asin((a - b) / (a + b))});
                fromAnalyzer += !r.inverse;
            }
        const std::string path = std::string(folder) + "/" + m.name + ".bin";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(out.data(), sizeof(double), out.size(), file);
        std::fclose(file);
        std::printf("%s: %u x %u at %.6g pixels a unit, %zu pixels on the map (%zu from the analyzer), partials in %.2f s\n",
                    m.name, map.width, map.height, map.scale, out.size() / 10, fromAnalyzer, seconds);
    }
}

}  // namespace DistortionWholeMapTestFile
