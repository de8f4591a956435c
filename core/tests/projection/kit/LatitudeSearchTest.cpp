// The search's nodes: a search started from the span that holds y finds the latitude that the
// search from the poles finds, for straight, curved, flat-poled and infinite-poled ordinates, and
// refuses what it refuses; ordinates the nodes cannot serve leave the search to start from the
// poles.

#include "projection/kit/LatitudeSearch.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

using lum::kHalfPi;
constexpr double kEndless = std::numeric_limits<double>::infinity();
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

double LastPlace(double v) { return std::nextafter(std::fabs(v), kEndless) - std::fabs(v); }

TEST(OrdinateNodes, FindTheSearchsLatitude) {
    const struct {
        const char* name;
        std::function<double(double)> ordinate;
    } rows[] = {
        {"straight", [](double phi) { return 0.9213177319235613 * phi; }},
        {"sine", [](double phi) { return std::sin(phi); }},
        {"flat at the poles", [](double phi) { return 1.3160740129524924 * std::asin(0.8660254037844386 * std::sin(phi)); }},
        {"steep at the poles", [](double phi) { return 3 * std::tan(phi / 2); }},
        {"odd cubic", [](double phi) { return phi + phi * phi * phi; }},
        {"infinite at the poles",
         [](double phi) { return std::fabs(phi) == kHalfPi ? std::copysign(kEndless, phi) : std::asinh(std::tan(phi)); }},
    };
    std::mt19937_64 random(95);
    std::uniform_real_distribution<double> latitude(-kHalfPi, kHalfPi);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const kit::OrdinateNodes nodes(row.ordinate);
        for (int k = 0; k < 4000; ++k) {
            // Images of latitudes, the nodes' own among them, and points between images.
            const double phi = k < 65 ? -kHalfPi + k * (lum::kPi / 64) : latitude(random);
            const double y = k % 2 ? row.ordinate(phi) : 0.5 * (row.ordinate(phi) + row.ordinate(latitude(random)));
            const double reference = kit::LatitudeAtOrdinate(y, row.ordinate), found = nodes.Latitude(y, row.ordinate);
            if (found == reference) continue;
            // Where rounding leaves the ordinate flat over a few last places the two brackets may
            // close on different neighbours: both then meet y as nearly.
            ASSERT_LE(std::fabs(row.ordinate(found) - y), std::fabs(row.ordinate(reference) - y) + LastPlace(y)) << y;
        }
    }
}

TEST(OrdinateNodes, PolesBeyondThemAndOrdinatesTheyCannotServe) {
    const auto sine = [](double phi) { return std::sin(phi); };
    const kit::OrdinateNodes nodes(sine);
    EXPECT_EQ(nodes.Latitude(1.0, sine), kHalfPi);
    EXPECT_EQ(nodes.Latitude(-1.0, sine), -kHalfPi);
    EXPECT_EQ(nodes.Latitude(0.0, sine), 0.0);
    for (double y : {std::nextafter(1.0, 2.0), -1.5, kEndless, -kEndless, kNoNumber}) EXPECT_TRUE(std::isnan(nodes.Latitude(y, sine))) << y;
    // NaN inside the domain, or an ordinate that falls: the nodes are not used, and the answers
    // are the search's from the poles.
    const auto gap = [](double phi) { return phi > 0.2 && phi < 0.3 ? kNoNumber : std::sin(phi); };
    const auto falling = [](double phi) { return std::sin(3 * phi); };
    const kit::OrdinateNodes gapNodes(gap), fallingNodes(falling);
    for (double y : {-0.9, 0.1, 0.25, 0.5, 0.99}) {
        const double a = gapNodes.Latitude(y, gap), b = kit::LatitudeAtOrdinate(y, gap);
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << y;
        const double c = fallingNodes.Latitude(y, falling), d = kit::LatitudeAtOrdinate(y, falling);
        EXPECT_TRUE(c == d || (std::isnan(c) && std::isnan(d))) << y;
    }
}

}  // namespace
