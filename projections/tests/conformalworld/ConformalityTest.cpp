// Every conformal world map is conformal: at points away from the singular points of each map the
// numeric Jacobian (a five-point stencil of step 1e-4, exact to about 1e-11 here) has equal scales along the
// meridian and the parallel (h = k within 1e-9 relative) and images of meridian and parallel
// that cross at right angles (within 1e-9 rad).

#include "../azimuthal/AzimuthalTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using namespace AzimuthalTest;

struct Case {
    const char* name;
    Settings settings;
    // Whether (phi, lambda) in degrees lies far enough from the map's singular points and seams.
    std::function<bool(double, double)> regular;
};

bool AwayFrom(double phi, double lambda, double phi0, double lambda0, double degrees) {
    return DistanceFrom(phi0 * kDegree, lambda0 * kDegree, {phi * kDegree, lambda * kDegree, 0}) > degrees * kDegree;
}

TEST(ConformalWorld, MeridiansAndParallelsCrossAtRightAnglesWithEqualScales) {
    // Singular points: the corners and vertices of the squares (the images of the poles, of the
    // equator's ends and, for Peirce, of the south pole), where the map's angles double.
    const auto awayFromPolesAndEnds = [](double phi, double lambda) {
        return std::fabs(phi) < 87 && std::fabs(lambda) < 178;
    };
    const Case cases[] = {
        {"Adams hemisphere in a square", {}, [](double phi, double lambda) { return std::fabs(phi) < 87 && std::fabs(lambda) < 88; }},
        {"Adams world in a square I", {}, awayFromPolesAndEnds},
        {"Adams world in a square II", {}, awayFromPolesAndEnds},
        {"August epicycloidal", {}, awayFromPolesAndEnds},
        {"Eisenlohr", {}, awayFromPolesAndEnds},
        {"masque", {}, [](double phi, double lambda) {
             // Off the slit along the prime meridian and the poles, which all go to one point.
             return std::fabs(phi) < 80 && std::fabs(lambda) > 3 && std::fabs(lambda) < 177;
         }},
        {"conformal world in an ellipse", {}, awayFromPolesAndEnds},
        // At a wide angle the forward still loses digits next to the outline (l near s^2: the
        // right angles there are bent by up to 1e-8 within 15 degrees of it).
        {"conformal world in an ellipse", {{"Modular angle 0° << ß << 90°", 60}},
         [](double phi, double lambda) { return std::fabs(phi) < 87 && std::fabs(lambda) < 165; }},
        {"Peirce quincuncial", {}, [](double phi, double lambda) {
             // The southern hemisphere is cut along the meridians 0, 90, 180 and -90 into the four
             // corners; the singular points are the equator at those meridians and the south pole.
             if (std::fabs(phi) < 2 || phi < -88) return false;
             if (phi < 0)
                 for (double l : {-180.0, -90.0, 0.0, 90.0, 180.0})
                     if (std::fabs(lambda - l) < 2) return false;
             for (double l : {-180.0, -90.0, 0.0, 90.0, 180.0})
                 if (!AwayFrom(phi, lambda, 0, l, 3)) return false;
             return true;
         }},
        {"Guyou", {}, [](double phi, double lambda) {
             // 3 degrees off the great circle 0/180 where the hemispheres meet (the poles on it):
             // next to it the images carry up to 1e-13 of rounding, which the stencil magnifies.
             return std::fabs(std::cos(phi * kDegree) * std::sin(lambda * kDegree)) > std::sin(3 * kDegree);
         }},
        {"Lagrange", {}, awayFromPolesAndEnds},
        {"Lagrange", {{"Parallel shown straight", -20}, {"Circular longitude pair", 150}}, awayFromPolesAndEnds},
        {"oblated Lagrange", {}, awayFromPolesAndEnds},
        {"GS50", {}, [](double phi, double lambda) { return phi > 18 && phi < 75 && (lambda > 180 || lambda < -65); }},
    };
    for (const Case& c : cases) {
        const auto map = Make(c.name, c.settings);
        double worstScale = 0, worstAngle = 0;
        Spherical worstScaleAt{}, worstAngleAt{};
        int points = 0;
        for (double phi = -87.5; phi <= 87.5; phi += 2.5) {
            for (double lambda = -177.5; lambda <= 177.5; lambda += 2.5) {
                if (!c.regular(phi, lambda)) continue;
                const MapPartials d = FivePointPartials(*map, phi * kDegree, lambda * kDegree, 1e-4);
                const double h = std::hypot(d.phi.x, d.phi.y);
                const double k = std::hypot(d.lambda.x, d.lambda.y) / std::cos(phi * kDegree);
                const double angle = std::atan2(d.phi.x * d.lambda.y - d.phi.y * d.lambda.x, d.phi.x * d.lambda.x + d.phi.y * d.lambda.y);
                const double scaleError = std::fabs(h - k) / h;
                const double angleError = std::fabs(std::fabs(angle) - kHalfPi);
                if (!(scaleError <= worstScale)) {
                    worstScale = scaleError;
                    worstScaleAt = {phi, lambda, 0};
                }
                if (!(angleError <= worstAngle)) {
                    worstAngle = angleError;
                    worstAngleAt = {phi, lambda, 0};
                }
                ++points;
            }
        }
        EXPECT_GT(points, 100) << c.name;
        EXPECT_LE(worstScale, 1e-9) << c.name << " h != k at " << worstScaleAt.latitude << ", " << worstScaleAt.longitude;
        EXPECT_LE(worstAngle, 1e-9) << c.name << " not a right angle at " << worstAngleAt.latitude << ", " << worstAngleAt.longitude;
        std::printf("%-30s %5d points  |h-k|/h %.1e  angle %.1e\n", c.name, points, worstScale, worstAngle);
    }
}

}  // namespace
