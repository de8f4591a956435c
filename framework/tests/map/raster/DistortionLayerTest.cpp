// The distortion layer: the transfer functions chosen per measure and mapping, the image handed
// over before the pixels are computed, bad bounds refused before any hand-over, and the colours
// of 100 pixels per map against PROJ's scale factors (proj -S, data/proj-factors.sh) turned
// through the same transfer functions.

#include "RasterLayerTestSupport.h"

#include "framework/tests/support/map/MapTestSupport.h"
#include "map/raster/DistortionLayer.h"

#include "TestRoot.h"
#include "imaging/color/ColorClasses.h"
#include "imaging/color/ColorSpace.h"
#include "projection/parameters/DistortionSpec.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace RasterLayerTest;
using namespace DistortionMap;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The parameter order differs from the constructor's: the scheme comes last here so that tests can
// leave it out. The bounds go by position, so a test that sets the area range must also give the
// angular one: in Spec(1, 1, 9, 0, 1, 1, 4) the pair 0, 1 is angular and 1, 4 is the area range.
std::shared_ptr<const DistortionSpec> Spec(std::int32_t measure, std::int32_t mapping, std::uint16_t gradations = 9,
                                           double minimumAngular = 0.1, double maximumAngular = 1.2, double minimumArea = 1,
                                           double maximumArea = 4, std::uint16_t scheme = 0) {
    return std::make_shared<DistortionSpec>(measure, mapping, gradations, scheme, minimumAngular, maximumAngular, minimumArea,
                                            maximumArea);
}

// Two lists are the same functions when they agree, kind and value, over a spread of ellipses.
void ExpectSameFunctions(const ExpressionList& actual, const ExpressionList& expected) {
    // The loop indexes both lists by k, so unequal sizes must stop here. The ASSERT leaves only
    // this helper; the calling test goes on to its next comparison.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_EQ(actual[k]->Kind(), expected[k]->Kind()) << k;
        // Both axes grow by a constant factor, a over ten values from 0.3 to about 5.1, so
        // shrinking and stretching ellipses are both covered. The condition b <= a keeps the
        // larger axis first.
        for (double a = 0.3; a < 6; a *= 1.37)
            for (double b = 0.2; b <= a; b *= 1.29) {
                // The values are compared exactly, since both sides should have been built with
                // identical arguments. Infinities of one sign pass through ==, but NaN never
                // equals itself and needs the second test.
                const double x = actual[k]->EvaluateAxes(a, b), y = expected[k]->EvaluateAxes(a, b);
                EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << k << ": " << a << ", " << b << ": " << x << " vs " << y;
            }
    }
}

// Turns a maximum angular distortion in radians into the ratio a/b, from sin(omega / 2) = (a - b)
// / (a + b). Omega 0 gives 1; pi / 2 gives 1.7071 / 0.2929 = 5.828; at pi the denominator reaches
// zero.
double AxisRatio(double omega) { return (1 + std::sin(omega / 2)) / (1 - std::sin(omega / 2)); }

TEST(DistortionLayer, EachMeasureAndMappingGetsItsTransferFunctions) {
    const double scale = 3.5;
    // The scale goes to the function under test as a plain number, while the gradation mapper
    // takes a matrix, so the expected side wraps it as a uniform scaling without translation.
    const GraphicsMatrix s(scale, 0, 0, scale, 0, 0);
    struct Row {
        std::int32_t measure, mapping;
        ExpressionList expected;
    };
    // The bounds are Spec's defaults: 0.1 to 1.2 for the angle, 1 to 4 for the area, the latter
    // also used by measure 3. The linear areal and scalar makers take the maximum first, the
    // logarithmic one the minimum. Measures 2 and 7 expect three functions in the order areal,
    // angular, scalar, without gradation mappers.
    const Row rows[] = {
        {0, 0, {MakeGradationMapper(MakeLinearAngular(0.1, 1.2), 9, s)}},
        {0, 1, {MakeGradationMapper(MakeLogarithmic(1, AxisRatio(0.1), AxisRatio(1.2)), 9, s)}},
        {1, 0, {MakeGradationMapper(MakeLinearAreal(4, 1), 9, s)}},
        {1, 1, {MakeGradationMapper(MakeLogarithmic(0, 1, 4), 9, s)}},
        {1, 2, {MakeGradationMapper(MakeLogarithmic(0, 1, 4), 9, s)}},
        {3, 0, {MakeGradationMapper(MakeLinearScalar(4, 1), 9, s)}},
        {3, 1, {MakeGradationMapper(MakeLogarithmic(2, 1, 4), 9, s)}},
        {2, 0, {MakeLogarithmic(0, 1, 4), MakeLogarithmic(1, 1, 4), MakeLogarithmic(2, 1, 4)}},
        {2, 2, {MakeLogarithmic(0, 1, 4), MakeLogarithmic(1, 1, 4), MakeLogarithmic(2, 1, 4)}},
        {7, 1, {MakeLogarithmic(0, 1, 4), MakeLogarithmic(1, 1, 4), MakeLogarithmic(2, 1, 4)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "measure " << row.measure << " mapping " << row.mapping);
        ExpectSameFunctions(Render::DistortionTransferFunctions(*Spec(row.measure, row.mapping), scale), row.expected);
    }
    // The logarithmic angular map of 0 .. pi/2 runs over the axis ratios 1 .. 3 + 2 sqrt 2.
    ExpectSameFunctions(Render::DistortionTransferFunctions(*Spec(0, 1, 5, 0, lum::kPi / 2), scale),
                        {MakeGradationMapper(MakeLogarithmic(1, 1, 5.828427124746189), 5, s)});
    // An infinite maximum makes the finitized function.
    ExpectSameFunctions(Render::DistortionTransferFunctions(*Spec(1, 2, 9, 0, 1, 1.5, kInfinity), scale),
                        {MakeGradationMapper(MakeLogarithmic(0, 1.5, kInfinity), 9, s)});
    // Gradations 0 and 1 count as 2.
    ExpectSameFunctions(Render::DistortionTransferFunctions(*Spec(3, 1, 1), scale),
                        {MakeGradationMapper(MakeLogarithmic(2, 1, 4), 2, s)});
}

TEST(DistortionLayer, TheImageOfTheWholeGridIsHandedOverOnceAndFilled) {
    auto map = MapTest::Built("orthographic", 1.5);
    map.fKind = MapPageItemChurnDescriptor::kDistortionMap;
    map.fDistortionSpec = Spec(1, 1, 9, 0, 1, 1, 4);
    RecordingSetter setter;
    Render::DrawDistortionLayer(2, map, setter);
    ASSERT_EQ(setter.calls.size(), 1u);
    EXPECT_EQ(setter.calls[0].first, 2u);
    // The pixels may be read only now that the draw call has returned, because the setter receives
    // the image before it is filled.
    const auto& image = setter.Image();
    EXPECT_EQ(image->Width(), map.fRangeWidth);
    EXPECT_EQ(image->Height(), map.fRangeHeight);
    EXPECT_EQ(image->BitsPerPixel(), 32u);
    EXPECT_EQ(image->SamplesPerPixel(), 4u);
    // The disc is opaque at its centre and off the map in the corners.
    const auto pixels = Pixels(image);
    // Four bytes a pixel with alpha last, rows following each other without padding. The index is
    // widened before the multiplication.
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return pixels[(std::size_t{y} * map.fRangeWidth + x) * 4 + 3]; };
    EXPECT_EQ(alpha(map.fRangeWidth / 2, map.fRangeHeight / 2), 0xff);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(map.fRangeWidth - 1, map.fRangeHeight - 1), 0);
}

TEST(DistortionLayer, BadBoundsAreRefusedBeforeTheImageIsHandedOver) {
    auto map = MapTest::Built("orthographic", 1.5);
    // In turn: a logarithmic areal range starting at 0, a minimum of 5 above the maximum of 4, a
    // negative minimum with an infinite maximum, and an angular range of zero width.
    for (const auto& spec : {Spec(1, 1, 9, 0, 1, 0, 4), Spec(3, 1, 9, 0, 1, 5, 4), Spec(2, 2, 9, 0, 1, -1, kInfinity),
                             Spec(0, 0, 9, 0.5, 0.5)}) {
        map.fDistortionSpec = spec;
        RecordingSetter setter;
        try {
            Render::DrawDistortionLayer(0, map, setter);
            ADD_FAILURE() << "no error";
        } catch (const DistortionMap::Error& e) {
            EXPECT_EQ(e.GetCode(), DistortionMap::Error::kBadParameter);
        }
        EXPECT_TRUE(setter.calls.empty());
    }
    // Without a range map nothing is drawn.
    map.fDistortionSpec = Spec(1, 1);
    // The spec was made valid again just before, so the empty call list can only come from the
    // missing range map and not from refused bounds.
    map.fRangeMap = nullptr;
    RecordingSetter setter;
    Render::DrawDistortionLayer(0, map, setter);
    EXPECT_TRUE(setter.calls.empty());
}

// ---- against PROJ ----

std::uint16_t Channel(double v) { return static_cast<std::uint16_t>(std::llround(v) & 0xffff); }

// The stored pixel (red in the low byte) of a value e and tint (f - g) in the green/magenta
// scheme, opaque.
std::uint32_t ExpectedPixel(double e, double f, double g) {
    // Lightness falls as e rises: 0 gives 65535 and 1 gives 0. Equal f and g give the neutral
    // tint, 32767.5 rounded to 32768. Channel wraps modulo 65536 instead of clamping, so e must
    // lie in 0 to 1 and f - g in -1 to 1.
    CIELabClass lab(ColorSpace::MakeCIELab(), ColorCIELab(Channel((1 - e) * 65535), Channel(((f - g) * 0.5 + 0.5) * 65535),
                                                          Channel(32767.5), 65535));
    const auto toRGB = ColorSpace::FindConverter<CIEXYZToRGB>(ColorSpace::MakeRGB()->GetConverter());
    const ColorRGB rgb = lab.ToRGB(*toRGB);
    std::uint32_t p = 0;
    // Keeps the high byte of each 16-bit channel, cutting rather than rounding: 0x80ff becomes
    // 0x80.
    for (int k = 0; k < 4; ++k) p |= std::uint32_t(rgb.Channels()[k] >> 8) << (8 * k);
    return p;
}

// The proj text is used as a printf format, so its placeholders must match, in order, the
// arguments the test passes.
struct ProjCase {
    const char* projection;
    bool wgs84;
    std::shared_ptr<const DistortionSpec> spec;
    const char* proj;  // with the centre filled in: lat_0 and lon_0 in degrees, then the figure
};

TEST(DistortionLayer, ColoursAtAHundredPixelsAgreeWithProjsFactorsThroughTheTransferFunction) {
    if (!Shell("command -v proj")) GTEST_SKIP() << "proj is not installed";
    TestRoot root;
    const ProjCase cases[] = {
        {"Mercator", false, Spec(1, 1, 7, 0, 1, 1, 6), "+proj=merc +lon_0=%.17g +R=%.17g"},
        {"Mercator", true, Spec(1, 2, 12, 0, 1, 1, kInfinity), "+proj=merc +lon_0=%.17g +ellps=WGS84"},
        {"Lambert azimuthal equal-area", false, Spec(0, 0, 10, 0, lum::kPi / 3), "+proj=laea +lat_0=%.17g +lon_0=%.17g +R=%.17g"},
        {"Lambert azimuthal equal-area", true, Spec(0, 1, 6, 0, lum::kPi / 2), "+proj=laea +lat_0=%.17g +lon_0=%.17g +ellps=WGS84"},
        {"plate carr\u00e9e", false, Spec(3, 1, 8, 0, 1, 1, 3), "+proj=eqc +lon_0=%.17g +R=%.17g"},
        {"plate carr\u00e9e", false, Spec(2, 2, 17, 0, 1, 1, kInfinity), "+proj=eqc +lon_0=%.17g +R=%.17g"},
        {"orthographic", false, Spec(2, 1, 17, 0, 1, 1, 20), "+proj=ortho +lat_0=%.17g +lon_0=%.17g +R=%.17g"},
    };
    // The fixed seed repeats the same draws on each run. One generator serves all the cases, so
    // inserting or reordering a case moves the sample points of those after it.
    std::mt19937_64 random(60);
    for (const ProjCase& c : cases) {
        auto map = MapTest::Built(c.projection, 1, 1, c.wgs84 ? MapTest::WGS84() : nullptr);
        map.fKind = MapPageItemChurnDescriptor::kDistortionMap;
        map.fDistortionSpec = c.spec;
        char definition[256];
        const double lat0 = map.fCenter.GetLatitude() * lum::kDegreesPerRadian, lon0 = map.fCenter.GetLongitude() * lum::kDegreesPerRadian;
        const double radius = map.GetSemiMajorAxisMeters();
        // Placeholders are filled in order, so a definition without lat_0 must get the longitude
        // first. With +ellps=WGS84 there is no placeholder for the radius, and the surplus
        // argument is ignored.
        if (std::string(c.proj).find("lat_0") != std::string::npos)
            std::snprintf(definition, sizeof definition, c.proj, lat0, lon0, radius);
        else
            std::snprintf(definition, sizeof definition, c.proj, lon0, radius);
        SCOPED_TRACE(definition);
        RecordingSetter setter;
        Render::DrawDistortionLayer(0, map, setter);
        ASSERT_EQ(setter.calls.size(), 1u);
        const auto pixels = Pixels(setter.Image());

        // 100 pixels wholly on the map, and their points.
        struct Sample {
            std::uint32_t x, y;
            double lon, lat;
        };
        std::vector<Sample> samples;
        const GraphicsMatrix toPlane = !map.fMatrix;
        std::uniform_int_distribution<std::uint32_t> column(0, map.fRangeWidth - 1), row(0, map.fRangeHeight - 1);
        // Draws until 100 pixels pass the tests below, so it ends only on a map that has such
        // pixels. The same pixel may be drawn twice.
        while (samples.size() < 100) {
            const std::uint32_t x = column(random), y = row(random);
            // A partly covered pixel at the edge need not be opaque, while the expected pixel is,
            // and alpha is compared too.
            if (map.fRangeMap->Coverage(x, y) != 1) continue;
            const Spherical p = map.fFullProjection->Inverse(Vector2(x, y) * toPlane);
            // Keep away from the poles, where PROJ's factors of the cylinders run off.
            if (!Spherical::IsValid(p) || std::fabs(p.latitude) > 1.45) continue;
            samples.push_back({x, y, p.longitude * lum::kDegreesPerRadian, p.latitude * lum::kDegreesPerRadian});
        }
        const std::string in = root.Temp() + "/points.txt", out = root.Temp() + "/factors.txt";
        {
            // The inner scope closes the stream, so the points are flushed before the shell
            // command reads them. Seventeen digits bring each double back exactly.
            std::ofstream points(in);
            for (const Sample& s : samples) points << std::setprecision(17) << s.lon << ' ' << s.lat << '\n';
        }
        // The definition is left unquoted so that the shell splits it at the spaces into one
        // argument per option.
        const std::string command = std::string("sh ") + LUM_TEST_DATA_DIR + "/proj-factors.sh " + definition + " < " + in + " > " + out;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream factors(out);
        // These are the layer's own functions, checked by the first test. What is compared here is
        // the layer's ellipse and colouring against PROJ's axes.
        const ExpressionList transfer = Render::DistortionTransferFunctions(*c.spec, map.fScale);
        std::size_t agree = 0, worst = 0;
        for (const Sample& s : samples) {
            double h = 0, k = 0, area = 0, omega = 0, a = 0, b = 0;
            // Each line answers one point, in the order written. Only a and b are used, but all
            // six numbers must be read to stay in step; anything that is not a number ends the
            // test.
            ASSERT_TRUE(factors >> h >> k >> area >> omega >> a >> b) << s.lon << " " << s.lat;
            double e = 0, f = 0, g = 0;
            // The last function sets e, so a list of three takes its lightness from the scalar one
            // and its tint from the other two. A single areal value of 0.25 sets e and g with f at
            // 0, which gives the tint 0.375 * 65535, or 24576.
            for (const SharedExpression& t : transfer) {
                const double v = t->EvaluateAxes(a, b);
                if (t->Kind() == IExpression::kAngular) f = v;
                if (t->Kind() == IExpression::kAreal) g = v;
                e = v;
            }
            const std::uint32_t expected = ExpectedPixel(e, f, g);
            const std::uint8_t* ours = pixels.data() + (std::size_t{s.y} * map.fRangeWidth + s.x) * 4;
            std::size_t off = 0;
            // Both bytes become int before the subtraction, so 10 against 12 gives 2 and not an
            // unsigned wrap. The worst of the four channels counts.
            for (int ch = 0; ch < 4; ++ch)
                off = std::max<std::size_t>(off, static_cast<std::size_t>(std::abs(int(ours[ch]) - int((expected >> (8 * ch)) & 0xff))));
            worst = std::max(worst, off);
            agree += off <= 2;
            // Red sits in the low byte, so the expected hex reads blue, green, red, while our
            // three decimals read red, green, blue.
            if (off > 2)
                std::printf("  (%.6f, %.6f): a %g b %g ours %d %d %d expected %06x\n", s.lon, s.lat, a, b, ours[0], ours[1], ours[2],
                            expected & 0xffffff);
        }
        std::printf("%s: %zu of 100 pixels within 2 levels of PROJ's factors, worst %zu\n", definition, agree, worst);
        // An EXPECT, so that the remaining maps are still drawn and reported after one disagrees.
        EXPECT_EQ(agree, 100u);
    }
}

}  // namespace
