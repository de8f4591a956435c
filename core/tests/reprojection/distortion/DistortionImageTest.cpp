// The coloured image: the pixel placer's colours, a small Mercator map byte for byte against a
// golden image made from the closed form, the context's preparation and scale, and the same image
// from one worker and from eight (DistortionMapThreads.*: ThreadSanitizer list).

#include "DistortionTestSupport.h"
#include "imaging/color/Color.h"
#include "imaging/color/ColorClasses.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/model/IImageModel.h"
#include "imaging/model/ImageModelRaster.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "numerics/units/DistanceUnits.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace DistortionTest;
using namespace DistortionMap;
using lum::kPi;
using RangeMapTest::Catalogue;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<IImageModel> NewImage(std::uint32_t width, std::uint32_t height) {
    return IImageModel::Create(width, height, ColorSpace::MakeRGB(), 8, {1, 1},
                               DistanceUnits(std::make_shared<KilometerClass>(), 1));
}

// The pixel as stored: 0xAABBGGRR.
std::uint32_t PixelAt(const IImageModel& image, std::uint32_t x, std::uint32_t y) {
    const auto& raster = dynamic_cast<const ImageModelRaster<32, 1>&>(image);
    return static_cast<std::uint32_t>(raster.GetPixelMap()->GetPixel(x, y));
}

std::vector<unsigned char> Bytes(const IImageModel& image) {
    std::vector<unsigned char> bytes;
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
            const std::uint32_t p = PixelAt(image, x, y);
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(p >> (8 * k)));
        }
    return bytes;
}

// The 16-bit RGB value of a 16-bit CIELab value through the default colour management.
ColorRGB LabToRGB(std::uint16_t l, std::uint16_t a, std::uint16_t b) {
    CIELabClass lab(ColorSpace::MakeCIELab(), ColorCIELab(l, a, b, 65535));
    const auto toRGB = ColorSpace::FindConverter<CIEXYZToRGB>(ColorSpace::MakeRGB()->GetConverter());
    return lab.ToRGB(*toRGB);
}

// The stored pixel of a 16-bit RGB value weighted by a coverage.
std::uint32_t Packed(const ColorRGB& rgb, double coverage) {
    std::uint32_t p = 0;
    for (int k = 0; k < 4; ++k) {
        const auto channel = static_cast<std::uint16_t>(std::trunc(rgb.Channels()[k] * coverage));
        p |= std::uint32_t(channel >> 8) << (8 * k);
    }
    return p;
}

std::uint16_t Channel(double v) { return static_cast<std::uint16_t>(std::llround(v) & 0xffff); }

// ---- the placer ----

struct PlacerFixture {
    std::shared_ptr<IImageModel> image = NewImage(4, 4);
    IRangeMap::SharedProjection projection;
    ExpressionList transfer;

    PlacerFixture(IRangeMap::SharedProjection p, ExpressionList t) : projection(std::move(p)), transfer(std::move(t)) {}
    // Places pixel (1, 2) with forward partials (pixels per radian) at 100 pixels a unit.
    std::uint32_t Place(double coverage, const Spherical& point, const Matrix22& jacobian, std::uint16_t scheme = 0) {
        PixelPlacer placer(projection, transfer, image, 100, scheme);
        placer.Place(coverage, 1, 2, jacobian, point, {0, 0}, Spherical(kNaN, kNaN, 0), false);
        return PixelAt(*image, 1, 2);
    }
};

TEST(PixelPlacer, OffTheMapPixelsAreWhiteWeightedByTheirCoverage) {
    PlacerFixture f(Catalogue("plate carr\u00e9e", RangeMapTest::Sphere()), {MakeLogarithmic(0, 1, 10)});
    const Spherical off(kNaN, kNaN, 0);
    const Matrix22 unset(kNaN, kNaN, kNaN, kNaN);
    EXPECT_EQ(f.Place(0, off, unset), 0u);
    const ColorRGB white = LabToRGB(65535, 32768, 32768);
    EXPECT_EQ(f.Place(0.5, off, unset), Packed(white, 0.5));
    EXPECT_EQ(f.Place(1, off, unset), Packed(white, 1));
    // A point on the map whose partials could not be had is drawn as one off the map.
    EXPECT_EQ(f.Place(0.5, Spherical(0.3, 0.2, 0), unset), Packed(white, 0.5));
    // Coverages outside [0, 1] are refused.
    try {
        f.Place(-0.25, off, unset);
        FAIL();
    } catch (const IntRangeError& e) {
        EXPECT_EQ(e.GetCode(), 0);
    }
    try {
        f.Place(1.5, off, unset);
        FAIL();
    } catch (const IntRangeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
}

TEST(PixelPlacer, LightnessFromTheValueAndTheTintOnTheSchemesAxis) {
    // Plate carree at 60 degrees: h = 1, k = 2, s = 2 (neither conformal nor equal-area).
    const double phi = kPi / 3;
    const Matrix22 forward(100, 0, 0, 100);  // x = lambda, y = phi at 100 pixels a unit
    const Spherical point(phi, 0.4, 0);
    const auto areal = MakeLogarithmic(0, 1, 10), angular = MakeLogarithmic(1, 1, 10);
    const double g = std::log(2.0) / std::log(10.0);  // areal: s = 2
    const double f = std::log(2.0) / std::log(10.0);  // angular: r = a / b = 2
    {
        PlacerFixture fixture(Catalogue("plate carr\u00e9e", RangeMapTest::Sphere()), {areal});
        const std::uint16_t l = Channel((1 - g) * 65535), tint = Channel(((0 - g) * 0.5 + 0.5) * 65535);
        EXPECT_EQ(fixture.Place(1, point, forward, 0), Packed(LabToRGB(l, tint, 32768), 1));
        EXPECT_EQ(fixture.Place(1, point, forward, 7), Packed(LabToRGB(l, 32768, tint), 1));
        EXPECT_NE(LabToRGB(l, tint, 32768).Channels()[1], LabToRGB(l, 32768, tint).Channels()[1]);
    }
    {
        // The mixed display: areal, angular and scalar; lightness from the last, tint from the
        // difference of the first two.
        const auto scalar = MakeLogarithmic(2, 1, 10);
        PlacerFixture fixture(Catalogue("plate carr\u00e9e", RangeMapTest::Sphere()), {areal, angular, scalar});
        const double e = std::log(2.0 + 2.0 - 1) / std::log(10.0);
        const std::uint16_t l = Channel((1 - e) * 65535), tint = Channel(((f - g) * 0.5 + 0.5) * 65535);
        EXPECT_EQ(fixture.Place(0.75, point, forward), Packed(LabToRGB(l, tint, 32768), 0.75));
    }
    {
        // Inverse partials (radians per pixel) give the same colour as the forward ones.
        PlacerFixture fixture(Catalogue("plate carr\u00e9e", RangeMapTest::Sphere()), {areal});
        const std::uint32_t forwardPixel = fixture.Place(1, point, forward);
        PixelPlacer placer(fixture.projection, fixture.transfer, fixture.image, 100, 0);
        placer.Place(1, 3, 3, forward.Inverse(), point, {0, 0}, Spherical(kNaN, kNaN, 0), true);
        EXPECT_EQ(PixelAt(*fixture.image, 3, 3), forwardPixel);
    }
}

TEST(PixelPlacer, EqualAreaAreasAndConformalAnglesStayNeutralWhite) {
    const ColorRGB white = LabToRGB(65535, 32768, 32768);
    {
        // Cylindric equal-area (standard parallel 30 degrees) at 50 degrees: h k = 1, h != k.
        PlacerFixture fixture(Catalogue("cylindric equal-area", RangeMapTest::Sphere()), {MakeLogarithmic(0, 1, 10)});
        const double phi = 50 * kDegree, c = std::cos(30 * kDegree);
        const Matrix22 forward(100 * c, 0, 0, 100 * std::cos(phi) / c);
        EXPECT_EQ(fixture.Place(1, Spherical(phi, 0, 0), forward), Packed(white, 1));
        // ... but its angular distortion shows: r = (E + sqrt(E^2 - 4)) / 2 = k^2.
        PlacerFixture angular(fixture.projection, {MakeLogarithmic(1, 1, 10)});
        const double k = c / std::cos(phi), v = std::log(k * k) / std::log(10.0);
        EXPECT_EQ(angular.Place(1, Spherical(phi, 0, 0), forward),
                  Packed(LabToRGB(Channel((1 - v) * 65535), Channel((v * 0.5 + 0.5) * 65535), 32768), 1));
    }
    {
        // Mercator at 50 degrees: h = k = sec phi.
        PlacerFixture fixture(Catalogue("Mercator", RangeMapTest::Sphere()), {MakeLogarithmic(1, 1, 10)});
        const double phi = 50 * kDegree, sec = 1 / std::cos(50 * kDegree);
        const Matrix22 forward(100, 0, 0, 100 * sec);
        EXPECT_EQ(fixture.Place(1, Spherical(phi, 0, 0), forward), Packed(white, 1));
    }
}

// ---- the whole image ----

// 64 x 32 pixels of the spherical Mercator at 12 pixels a unit (153 degrees of longitude each
// side, 62 of latitude), areal distortion from 1 to 2 (sqrt of the areal inflation: sec phi) in 6
// gradations.
constexpr std::uint32_t kGoldenWidth = 64, kGoldenHeight = 32;
constexpr double kGoldenScale = 12;

ExpressionList GoldenTransfer(const GraphicsMatrix& matrix) {
    return {MakeGradationMapper(MakeLinearAreal(1, 2), 6u, matrix)};
}

// The golden image from the closed form: each pixel's latitude from the Mercator's inverse,
// h = k = sec phi, then the transfer function and the colour as the placer makes them.
std::vector<unsigned char> GoldenFromFormulas(const Map& map) {
    const auto transfer = GoldenTransfer(map.matrix);
    std::vector<unsigned char> bytes;
    for (std::uint32_t row = 0; row < kGoldenHeight; ++row)
        for (std::uint32_t column = 0; column < kGoldenWidth; ++column) {
            const double y = (kGoldenHeight / 2.0 - row - 0.5) / kGoldenScale;
            const double phi = std::atan(std::sinh(y));
            const double h2 = 1 / (std::cos(phi) * std::cos(phi));
            const double g = transfer[0]->EvaluateArealRatio(h2, 1);
            const std::uint16_t l = Channel((1 - g) * 65535), tint = Channel(((0 - g) * 0.5 + 0.5) * 65535);
            const std::uint32_t p = Packed(LabToRGB(l, tint, 32768), map.rangeMap->Coverage(column, row));
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<unsigned char>(p >> (8 * k)));
        }
    return bytes;
}

// A binary PAM (RGB with alpha), the golden's file format.
std::vector<unsigned char> ToPAM(const std::vector<unsigned char>& rgba, std::uint32_t width, std::uint32_t height) {
    const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<unsigned char> file(header.begin(), header.end());
    file.insert(file.end(), rgba.begin(), rgba.end());
    return file;
}

std::shared_ptr<IImageModel> Draw(const Map& map, const ExpressionList& transfer, thread_pool* pool = nullptr,
                                  std::uint16_t scheme = 0) {
    auto image = NewImage(map.width, map.height);
    const auto context = Prepare(map.projection, map.projection, nullptr, map.matrix, image, map.rangeMap, {0, 0},
                                 {double(map.width), double(map.height)}, scheme);
    EXPECT_TRUE(context);
    EXPECT_EQ(context->Image(), image);
    if (pool)
        context->Run(transfer, *pool);
    else
        context->Run(transfer);
    return image;
}

TEST(DistortionMapImage, ASmallMercatorMatchesItsGoldenImageByteForByte) {
    const Map map = MakeMap(Catalogue("Mercator", RangeMapTest::Sphere()), kGoldenScale, kGoldenWidth, kGoldenHeight);
    const std::vector<unsigned char> expected = ToPAM(GoldenFromFormulas(map), kGoldenWidth, kGoldenHeight);
    // LUM_WRITE_GOLDEN names a file to write the golden image to (to renew it and look at it).
    if (const char* path = std::getenv("LUM_WRITE_GOLDEN")) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
    }
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/mercator_areal_64x32.pam", std::ios::binary);
    const std::vector<unsigned char> golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(golden == expected) << "the committed golden image is not the formulas' image";

    const auto image = Draw(map, GoldenTransfer(map.matrix));
    const std::vector<unsigned char> drawn = ToPAM(Bytes(*image), kGoldenWidth, kGoldenHeight);
    ASSERT_EQ(drawn.size(), golden.size());
    std::size_t differing = 0;
    for (std::size_t k = 0; k < drawn.size(); ++k) differing += drawn[k] != golden[k];
    EXPECT_EQ(differing, 0u);
}

TEST(DistortionMapThreads, OneWorkerAndEightWorkersDrawTheSameImage) {
    // The mixed display of an oblique plate carree whose outline lies inside the grid.
    const Map map = MakeMap(RangeMapTest::Make(RangeMapTest::Subjects()[0], true, true), 30, 220, 120);
    const ExpressionList mixed = {MakeLogarithmic(0, 1, 10), MakeLogarithmic(1, 1, 10), MakeLogarithmic(2, 1, 10)};
    thread_pool one(1), eight(8);
    const auto a = Bytes(*Draw(map, mixed, &one));
    const auto b = Bytes(*Draw(map, mixed, &eight));
    EXPECT_TRUE(a == b);
    // Not a blank image: lightness varies over the map and pixels off it are transparent.
    std::size_t transparent = 0, distinct = 0;
    for (std::size_t k = 0; k + 3 < a.size(); k += 4) {
        transparent += a[k + 3] == 0;
        distinct += k > 0 && a[k] != a[k - 4];
    }
    EXPECT_GT(transparent, 1000u);
    EXPECT_GT(distinct, 200u);
}

TEST(DistortionMapContext, PrepareRefusesNaNAndTooDistantExtents) {
    const Map map = MakeMap(Catalogue("Mercator", RangeMapTest::Sphere()), 10, 8, 8);
    const auto image = NewImage(8, 8);
    const auto prepare = [&](Vector2 a, Vector2 b) {
        return Prepare(map.projection, map.projection, nullptr, map.matrix, image, map.rangeMap, a, b, 0);
    };
    EXPECT_TRUE(prepare({0, 0}, {69999, 0}));
    EXPECT_FALSE(prepare({0, 0}, {70000, 0}));
    EXPECT_FALSE(prepare({0, 0}, {50000, 50000}));
    EXPECT_FALSE(prepare({kNaN, 0}, {1, 1}));
    EXPECT_FALSE(prepare({0, 0}, {1, kNaN}));
    // Without an image there is nothing to draw.
    const auto empty = Prepare(map.projection, map.projection, nullptr, map.matrix, nullptr, map.rangeMap, {0, 0}, {1, 1}, 0);
    ASSERT_TRUE(empty);
    EXPECT_NO_THROW(empty->Run({MakeLogarithmic(0, 1, 10)}));
}

TEST(DistortionMapContext, NominalScaleOfTheMapMatrix) {
    GraphicsMatrix partials;
    // A uniform scale with orthogonal rows (a rotation too) is kept, translation and all.
    const GraphicsMatrix uniform(40, 0, 0, 40, 5, 6);
    EXPECT_DOUBLE_EQ(NominalScale(uniform, partials), 40);
    EXPECT_EQ(partials, uniform);
    const double c = std::cos(0.3), s = std::sin(0.3);
    const GraphicsMatrix turned(40 * c, 40 * s, -40 * s, 40 * c, 1, 2);
    EXPECT_NEAR(NominalScale(turned, partials), 40, 1e-12);
    // Unequal scales or sheared rows: the geometric mean, as a pure scaling.
    EXPECT_DOUBLE_EQ(NominalScale(GraphicsMatrix(100, 0, 0, -25, 3, 4), partials), 50);
    EXPECT_EQ(partials, GraphicsMatrix(50, 0, 0, 50, 0, 0));
}

}  // namespace
