// Antialiased parts: the kernel's profile, a constant source staying constant inside the map and
// scaled by the coverage on its edge, full-scale samples staying full scale, and the
// contribution palette.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/parts/AntialiasedKernel.h"
#include "rasterreprojection/parts/ReprojectionParts.h"

#include "TestRoot.h"

#include "numerics/methods/NumericalMethods.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using namespace ReprojectionTests;

TEST(AntialiasedParts, TheKernelFollowsItsProfileAndEndsAtTheRadius) {
    for (const double r2 : {0.5, 1.44}) {
        EXPECT_DOUBLE_EQ(Reprojection::Weight(0, 1 / r2), 0.98408);
        EXPECT_DOUBLE_EQ(Reprojection::Weight(-1, 1 / r2), 0.98408) << "negative distances count as 0";
        // At the rim itself 1/r² may leave x a rounding error below 1.
        EXPECT_NEAR(Reprojection::Weight(r2, 1 / r2), 0.0, 1e-12);
        for (const double d2 : {r2 * 1.0001, 10 * r2}) EXPECT_EQ(Reprojection::Weight(d2, 1 / r2), 0.0);
        // Through tabulated points: rho = 0.5 is x_21, 0.51341.
        EXPECT_NEAR(Reprojection::Weight(0.25 * r2, 1 / r2), 0.51341, 1e-12);
        // Decreasing from the centre to the rim.
        double last = 1;
        for (int k = 0; k < 100; ++k) {
            const double w = Reprojection::Weight(k / 100.0 * r2, 1 / r2);
            EXPECT_LE(w, last + 1e-3) << k;
            last = w;
        }
    }
}

// The kernel's own interpolation against the general table interpolation it stands in for, to
// the bit, over random distances and the tabulated points and their neighbours.
TEST(AntialiasedParts, TheKernelIsTheTableInterpolationToTheBit) {
    std::vector<double> xs(43), ys = {1.0,     0.98408, 0.9748,  0.94708, 0.93409, 0.91498, 0.8957,  0.87605, 0.85232,
                                      0.83052, 0.80723, 0.78173, 0.75696, 0.73128, 0.70686, 0.68296, 0.65948, 0.63234,
                                      0.60675, 0.57303, 0.54482, 0.51341, 0.48111, 0.44843, 0.41493, 0.38189, 0.34996,
                                      0.31849, 0.2876,  0.25793, 0.22992, 0.20212, 0.17534, 0.15028, 0.12665, 0.10394,
                                      0.08269, 0.0639,  0.04723, 0.03279, 0.02462, 0.0,     -0.02462};
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -0.025 + 0.025 * static_cast<double>(k);
    const auto reference = [&](double d2, double inverse) {
        const double x = std::max(0.0, d2 * inverse);
        if (!(x < 1)) return 0.0;
        const double rho = std::sqrt(x);
        const auto k = static_cast<std::size_t>(40 * rho);
        double y = 0;
        NumericalMethods::InterpolateTable(xs.data() + k, ys.data() + k, 3, 2, rho, y);
        return y;
    };
    std::mt19937_64 random(36);
    std::uniform_real_distribution<double> uniform(-0.01, 1.6);
    std::vector<double> distances;
    for (int i = 0; i < 200000; ++i) distances.push_back(uniform(random));
    // Squared radii whose root lands on a tabulated point or one step either side of it.
    for (std::size_t k = 1; k < xs.size(); ++k)
        for (const double rho : {xs[k], std::nextafter(xs[k], 0.0), std::nextafter(xs[k], 2.0)}) distances.push_back(rho * rho);
    std::uint32_t differ = 0;
    for (const double r2 : {0.5, 1.44})
        for (const double d2 : distances) {
            const double got = Reprojection::Weight(d2, 1 / r2), want = reference(d2, 1 / r2);
            if (std::memcmp(&got, &want, sizeof got) != 0 && ++differ <= 5) ADD_FAILURE() << d2 << ": " << got << " != " << want;
            // The same through the unit radius, where rho is exactly the root of d2.
            const double unit = Reprojection::Weight(d2, 1), unitWant = reference(d2, 1);
            if (std::memcmp(&unit, &unitWant, sizeof unit) != 0 && ++differ <= 5) ADD_FAILURE() << d2 << ": " << unit << " != " << unitWant;
        }
    EXPECT_EQ(differ, 0u);

    // The weights of many distances side by side are the same, in runs of every length up to
    // beyond the stretch they are weighed in, also a 3 x 3 kernel's distances around random
    // offsets (negative zeros among them).
    std::uniform_int_distribution<std::size_t> length(0, 40);
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    for (std::size_t i = 0; i < 9 * 20000; i += 9)
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                const double ox = i % 7 == 0 ? -0.0 : offset(random), oy = i % 5 == 0 ? 0.5 : offset(random);
                distances.push_back((dr - oy) * (dr - oy) + (dc - ox) * (dc - ox));
            }
    std::uint32_t batchDiffer = 0;
    for (const double inverse : {1 / 0.5, 1 / 1.44, 1.0}) {
        std::vector<double> got(distances.size());
        for (std::size_t at = 0; at < distances.size();) {
            const std::size_t n = std::min(length(random), distances.size() - at);
            Reprojection::Weights(distances.data() + at, got.data() + at, n, inverse);
            at += n;
        }
        for (std::size_t e = 0; e < distances.size(); ++e) {
            const double want = Reprojection::Weight(distances[e], inverse);
            if (std::memcmp(&got[e], &want, sizeof want) != 0 && ++batchDiffer <= 5)
                ADD_FAILURE() << distances[e] << ": " << got[e] << " != " << want << " side by side";
        }
    }
    EXPECT_EQ(batchDiffer, 0u);
}

// The 3 x 3 kernel around an offset weighs only the neighbours that each axis leaves inside the
// radius: it must still equal the nine weights one by one, to the bit, over random offsets and
// those where an axis's distance squared meets the radius (a neighbour on the edge of being
// weighed), the pixel's rim and centre, negative zeros and the fill's fixed offsets.
TEST(AntialiasedParts, TheKernelAroundAnOffsetIsItsNineWeightsToTheBit) {
    std::mt19937_64 random(115);
    std::uniform_real_distribution<double> offset(-0.5, 0.5), wide(-1.5, 1.5);
    std::uniform_int_distribution<int> steps(-3, 3);
    std::uint32_t differ = 0, cases = 0;
    for (const double r2 : {0.5, 1.44, 1.0}) {
        const double inverse = 1 / r2;
        // Offsets whose distance to a neighbour, squared and in radii squared, is 1 or next to it.
        std::vector<double> hard = {0.0, -0.0, 0.5, -0.5, 0.25, -0.25, 0.15f, -0.3f, 0.45f, 1.0, -1.0};
        for (const double edge : {1 - std::sqrt(r2), std::sqrt(r2) - 1, std::sqrt(r2), -std::sqrt(r2), std::sqrt(r2) - 2}) {
            double o = edge;
            for (int k = 0; k < 4; ++k) o = std::nextafter(o, -10.0);
            for (int k = 0; k < 9; ++k, o = std::nextafter(o, 10.0)) hard.push_back(o);
        }
        std::vector<std::pair<double, double>> offsets;
        for (const double x : hard)
            for (const double y : hard) offsets.emplace_back(x, y);
        for (int i = 0; i < 100000; ++i) {
            const double x = i % 4 == 0 ? hard[random() % hard.size()] : offset(random);
            offsets.emplace_back(x, i % 3 == 0 ? wide(random) : offset(random));
            if (i % 50 == 0) offsets.emplace_back(std::nextafter(x, x + steps(random)), hard[random() % hard.size()]);
        }
        for (const auto& [ox, oy] : offsets) {
            double got[9], d2[9], want[9];
            Reprojection::KernelWeights(ox, oy, inverse, got);
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) d2[3 * (dr + 1) + dc + 1] = (dr - oy) * (dr - oy) + (dc - ox) * (dc - ox);
            Reprojection::Weights(d2, want, 9, inverse);
            ++cases;
            for (int k = 0; k < 9; ++k) {
                const double single = Reprojection::Weight(d2[k], inverse);
                if ((std::memcmp(&got[k], &want[k], sizeof want[k]) != 0 || std::memcmp(&got[k], &single, sizeof single) != 0) &&
                    ++differ <= 5)
                    ADD_FAILURE() << "r2 " << r2 << ", offset (" << ox << ", " << oy << "), neighbour " << k << ": " << got[k]
                                  << " != " << want[k];
            }
        }
    }
    EXPECT_EQ(differ, 0u) << "of " << cases << " kernels";
}

// A pixel made of one sample nearer than 0.9 radii does not weigh it: its weight w only enters
// as w / w, which is 1 for a finite w above 0. The kernel is far above 0 there: every
// quadratic the profile's points give on the stretches rho below 0.9 reaches (points up to
// index 37) stays above 0.05, and so does every weight on the way.
TEST(AntialiasedParts, TheKernelIsWellAboveZeroInsideNineTenthsOfTheRadius) {
    for (int k = 0; k <= 35; ++k) {
        // The profile's points k, k + 1, k + 2 through the single weight at the unit radius.
        double least = 1;
        for (int step = 0; step <= 1000; ++step) {
            const double rho = std::min(0.8999999, 0.025 * k + 0.025 * step / 1000.0);
            least = std::min(least, Reprojection::Weight(rho * rho, 1));
        }
        EXPECT_GT(least, 0.05) << "stretch " << k;
    }
    std::mt19937_64 random(81);
    std::uniform_real_distribution<double> share(0, 0.81);
    for (const double r2 : {0.5, 1.44}) {
        double least = 1;
        for (int i = 0; i < 200000; ++i) least = std::min(least, Reprojection::Weight(share(random) * r2, 1 / r2));
        EXPECT_GT(least, 0.05);
    }
}

TEST(AntialiasedParts, TheContributionPaletteNamesTheSampleCount) {
    std::uint16_t rgb[3];
    Reprojection::ContributionColor(2, rgb);
    EXPECT_EQ(rgb[0], 65535);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    Reprojection::ContributionColor(9, rgb);
    EXPECT_EQ(rgb[0], 32767);
    EXPECT_EQ(rgb[2], 65535);
    for (const auto& [samples, grey] : std::vector<std::pair<std::uint32_t, std::uint16_t>>{{19, 3000}, {20, 3500}, {200, 63000}}) {
        Reprojection::ContributionColor(samples, rgb);
        EXPECT_EQ(rgb[0], grey);
        EXPECT_EQ(rgb[1], grey);
        EXPECT_EQ(rgb[2], grey);
    }
}

struct ConstantWorld {
    TestRoot root;
    std::string path = root.Temp() + "/constant.tif";
    std::unique_ptr<RasterDatabaseReader> reader;

    explicit ConstantWorld(std::uint32_t pixel) {
        WriteRGBATiff(path, 360, 180, [pixel](std::uint32_t, std::uint32_t) { return pixel; });
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(path));
    }
};

TEST(AntialiasedParts, AConstantSourceIsConstantInsideAndScaledByCoverageOnTheEdge) {
    for (const std::uint32_t pixel : {0xff336699u, 0xffffffffu}) {
        ConstantWorld world(pixel);
        // 361 columns over the whole turn: the first and the last are half covered.
        const double scale = 361 / (2 * lum::kPi);
        const auto map = IRangeMap::RangeMap::MakeForPlateCarree(lum::kPi / 2, -lum::kPi, -lum::kPi / 2,
                                                                 lum::kPi, GraphicsMatrix(scale, 0, 0, 180 / lum::kPi, 0, 0));
        ASSERT_EQ(map->Width(), 362u);
        const auto projection = Full("plate carrée");
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(mode);
            const auto image = RGBAImage(map->Width(), map->Height());
            Reprojection::PartsFactory({.reader = *world.reader,
                                        .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection},
                                        .mode = static_cast<Reprojection::Filtering>(mode)})->Run();
            std::uint32_t inside = 0, wrong = 0;
            for (std::uint32_t y = 0; y < map->Height(); ++y)
                for (std::uint32_t x = 1; x + 1 < map->Width(); ++x, ++inside) wrong += PixelOf(image, x, y) != pixel;
            EXPECT_EQ(wrong, 0u) << "of " << inside;
            // Half covered: every channel, alpha included, halved (premultiplied).
            for (const std::uint32_t x : {0u, map->Width() - 1})
                for (const std::uint32_t y : {0u, 90u}) {
                    const std::uint32_t got = PixelOf(image, x, y);
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(static_cast<int>(got >> (8 * k) & 0xff), (pixel >> (8 * k) & 0xff) / 2.0, 1.0) << x << "," << y;
                }
        }
    }
}

TEST(AntialiasedParts, WithTheContributionSwitchPixelsShowTheirSampleCounts) {
    ConstantWorld world(0xff808080u);
    const auto projection = Full("plate carrée");
    const auto image = RGBAImage(360, 180);
    Reprojection::SetVisualizeContributions(true);
    Reprojection::PartsFactory({.reader = *world.reader,
                                .destination = {.image = image, .rangeMap = WorldPlateCarreeMap(360),
                                                .base = projection, .bounded = projection},
                                .mode = Reprojection::Filtering::kAntialiased})->Run();
    Reprojection::SetVisualizeContributions(false);
    // Same grid: one source pixel lies within the footprint of 0.5 pixels squared (the four
    // diagonal neighbours are 1 away), so every pixel is the one-sample colour, dark red.
    std::uint32_t other = 0;
    for (std::uint32_t y = 0; y < 180; ++y)
        for (std::uint32_t x = 0; x < 360; ++x) other += PixelOf(image, x, y) != 0xff00007fu;
    EXPECT_EQ(other, 0u);
}

}  // namespace
