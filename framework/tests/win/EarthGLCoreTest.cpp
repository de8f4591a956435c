/*
 * Checks the globe's geometry, drawing, shading and mouse handling without an OpenGL context.
 * Positions go in as latitude and longitude in radians, are turned into a view vector by the
 * globe's orientation, and are compared with PROJ's results or worked values. Drawing goes through
 * a renderer that records each primitive with the state in force, so that the tests can count and
 * measure what was asked for. The remaining tests call free functions on plain numbers and bytes:
 * overlay shading, pad buttons, picking and dragging, JPEG decoding and the choice of a pixel
 * format.
 */
#include "win/portable/EarthGLCore.h"

#include "win/portable/RegionPredicates.h"

#include "OrthoReference.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace EarthGLCore;
// The globe's functions take radians and the tests are written in degrees: multiply by this on the
// way in, divide on the way out.
constexpr double kGlobeDegree = lum::kRadiansPerDegree;

// Records what the drawing asks of OpenGL: primitives with their vertex counts and the state
// each was drawn in.
class RecordingRenderer final : public IRenderer {
public:
    // Colour, width and texturing are copied when the primitive begins, so state set afterwards
    // doesn't change an earlier entry.
    struct Strip {
        Primitive primitive;
        Color color;
        float lineWidth;
        bool textured;
        std::vector<std::array<float, 3>> vertices;
        std::vector<std::array<float, 2>> texCoords;
    };
    std::shared_ptr<Texture> CreateTexture(int, int, const std::uint8_t*) override {
        ++textures;
        return std::make_shared<Texture>();
    }
    void Clear(const Color& color) override { clears.push_back(color); }
    // Every pushed matrix stays in the list after its pop; only the depth goes back, and it ends
    // at 0 when pushes and pops match.
    void PushMatrix(const Matrix4& m) override { matrices.push_back(m); ++depth; }
    void PopMatrix() override { --depth; }
    void BeginTexture(const Texture&, bool) override { textured = true; }
    void EndTexture(bool) override { textured = false; }
    void SetColor(const Color& c) override { color = c; }
    void SetLineWidth(float w) override { lineWidth = w; }
    void Begin(Primitive p) override { strips.push_back({p, color, lineWidth, textured, {}, {}}); }
    // Coordinates go to the primitive begun last, so a Begin must have come before, or there is no
    // last entry to add to.
    void TexCoord(float s, float t) override { strips.back().texCoords.push_back({s, t}); }
    void Vertex(float x, float y, float z) override { strips.back().vertices.push_back({x, y, z}); }
    void End() override {}

    int textures = 0, depth = 0;
    bool textured = false;
    Color color;
    float lineWidth = 0;
    std::vector<Color> clears;
    std::vector<Matrix4> matrices;
    std::vector<Strip> strips;
};

// Against PROJ's orthographic projection about each centre (data/make_ortho_reference.py, which
// leaves the view unturned): the globe's view is PROJ's plane turned counter-clockwise by the
// rotation, its far side exactly PROJ's points without an answer, and the view reads back to the
// same point.
TEST(EarthGLGlobe, ViewIsTheOrthographicProjectionTurnedByTheRotation) {
    const auto rows = ReadOrthoReference();
    // Stops at an unread or short table, since the loop below would pass without checking
    // anything.
    ASSERT_EQ(rows.size(), 2400u) << LUM_TEST_DATA_DIR;
    double worstView = 0, worstBack = 0;
    int visible = 0;
    for (const OrthoReferenceRow& r : rows) {
        Globe globe;
        globe.SetOrientation(r.centerLat * kGlobeDegree, r.centerLon * kGlobeDegree, r.rotation * kGlobeDegree);
        const ViewVector v = globe.ToView(r.lat * kGlobeDegree, r.lon * kGlobeDegree);
        ASSERT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1, 1e-14);
        // A NaN marks a point PROJ can't show, which must lie behind the globe's edge. The
        // tolerance allows for points on the edge itself, where z is 0 but for rounding.
        if (std::isnan(r.x)) {
            EXPECT_LT(v.z, 1e-12) << r.lat << " " << r.lon;
            continue;
        }
        ++visible;
        EXPECT_GT(v.z, -1e-12);
        // Turning (x, y) counter-clockwise gives (x cos - y sin, x sin + y cos): at 90 degrees
        // PROJ's (0, 1) becomes (-1, 0).
        const double c = std::cos(r.rotation * kGlobeDegree), s = std::sin(r.rotation * kGlobeDegree);
        worstView = std::max({worstView, std::abs(v.x - (r.x * c - r.y * s)), std::abs(v.y - (r.x * s + r.y * c))});
        double lat, lon;
        globe.FromView(v, lat, lon);
        // All meridians meet at a pole, so a longitude read back there means little and such rows
        // are left out. The remainder folds the difference of longitudes into half a turn either
        // way, so -180 and 180 agree.
        if (std::abs(r.lat) < 89.9)
            worstBack = std::max({worstBack, std::abs(lat - r.lat * kGlobeDegree),
                                  std::abs(std::remainder(lon - r.lon * kGlobeDegree, lum::kTwoPi))});
    }
    // The worst errors start at 0 and would pass if no point had been visible.
    EXPECT_GT(visible, 1000);
    EXPECT_LT(worstView, 1e-12);
    EXPECT_LT(worstBack, 1e-12);
}

TEST(EarthGLGlobe, CentreFacesTheViewerAndNorthTurnsCounterClockwise) {
    Globe globe;
    // A new globe has latitude 0, longitude 0 in front and north up, as no orientation was set
    // yet.
    ViewVector v = globe.ToView(0, 0);
    EXPECT_NEAR(v.x, 0, 1e-15);
    EXPECT_NEAR(v.y, 0, 1e-15);
    EXPECT_NEAR(v.z, 1, 1e-15);
    v = globe.ToView(lum::kHalfPi, 0);
    EXPECT_NEAR(v.y, 1, 1e-15);
    for (const auto& [lat0, lon0, rot] : {std::array{30.0, -40.0, 25.0}, {-70.0, 170.0, -120.0}, {0.0, 180.0, 90.0}}) {
        globe.SetOrientation(lat0 * kGlobeDegree, lon0 * kGlobeDegree, rot * kGlobeDegree);
        v = globe.ToView(lat0 * kGlobeDegree, lon0 * kGlobeDegree);
        EXPECT_NEAR(v.z, 1, 1e-14);
        v = globe.ToView(lum::kHalfPi, 0);
        // The pole's distance from the view's centre is cos(lat0), and the rotation swings it to
        // the left. For the first case, 30 north turned by 25: x = -0.423 x 0.866 = -0.366, y =
        // 0.906 x 0.866 = 0.785, z = 0.5.
        EXPECT_NEAR(v.x, -std::sin(rot * kGlobeDegree) * std::cos(lat0 * kGlobeDegree), 1e-14);
        EXPECT_NEAR(v.y, std::cos(rot * kGlobeDegree) * std::cos(lat0 * kGlobeDegree), 1e-14);
        EXPECT_NEAR(v.z, std::sin(lat0 * kGlobeDegree), 1e-14);
        // The mesh holds the same points, latitude row i and longitude column j.
        const ViewVector m = globe.MeshPoint(3, 20);
        // Rows go down from the north pole and columns east from -180, both in steps of 10
        // degrees: row 3 is 90 - 30 = 60, column 20 is -180 + 200 = 20. The comparison is exact,
        // so mesh and view must use the same arithmetic.
        const ViewVector t = globe.ToView(60 * kGlobeDegree, 20 * kGlobeDegree);
        EXPECT_EQ(m.x, t.x);
        EXPECT_EQ(m.z, t.z);
    }
}

TEST(EarthGLGlobe, RotationMatrixIsOrthonormalAndItsInverseIsTheTranspose) {
    const Matrix3 m = MakeRotation(0.3, -1.1, 2.5), t = MakeInverseRotation(0.3, -1.1, 2.5);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double p = 0;
            // Row i of the rotation times column j of its inverse; the identity in every cell
            // shows that one undoes the other.
            for (int k = 0; k < 3; ++k) p += m[i][k] * t[k][j];
            EXPECT_NEAR(p, i == j ? 1 : 0, 1e-15);
        }
}

TEST(EarthGLGlobe, DrawsTheTexturedSphereGraticuleAxisAndCrosshair) {
    Globe globe;
    globe.SetOrientation(0, 0, 30 * kGlobeDegree);
    // Held here for the whole test, because the style doesn't keep its texture alive.
    const auto texture = std::make_shared<Texture>();
    auto style = MakePhysiographicStyle(texture);
    RecordingRenderer r;
    globe.Draw(r, *style, nullptr, true);
    // Each matrix pushed while drawing has been popped again.
    EXPECT_EQ(r.depth, 0);
    ASSERT_EQ(r.clears.size(), 1u);
    EXPECT_EQ(r.clears[0], (Color{0, 0, 0, 1}));
    EXPECT_EQ(r.matrices[0], kFlipZ);
    // Strips are told apart by shape and state, and the order of the tests matters: the axis is
    // known by its width before colours are compared, and what matches nothing else counts as a
    // meridian.
    int quads = 0, meridians = 0, fullMeridians = 0, parallels = 0, thick = 0, crosshair = 0;
    for (const auto& s : r.strips) {
        if (s.primitive == IRenderer::Primitive::kQuadStrip) {
            ++quads;
            EXPECT_TRUE(s.textured);
            // A band has 37 pairs of points, one every 10 degrees with the first meridian repeated
            // to close the ring.
            ASSERT_EQ(s.vertices.size(), 74u);
            // The first band's first pair: the north pole at the texture's top-left.
            if (quads == 1) {
                EXPECT_EQ(s.texCoords[0], (std::array<float, 2>{0, 0}));
                EXPECT_EQ(s.texCoords[1], (std::array<float, 2>{0, float(1 / 18.0)}));
                EXPECT_NEAR(std::hypot(s.vertices[0][0], s.vertices[0][1], s.vertices[0][2]), kSphereRadius, 1e-6);
            }
        } else if (s.lineWidth == 2) {
            ++thick;
            EXPECT_EQ(s.color, style->axis);
            // Toward the view's north: up, turned 30 degrees counter-clockwise.
            EXPECT_NEAR(s.vertices[1][0], -0.95 * std::sin(30 * kGlobeDegree), 1e-6);
            // The globe is centred on the equator, so the axis keeps its full length in the view:
            // its end is at (-0.95 x 0.5, 0.95 x 0.866) = (-0.475, 0.823).
            EXPECT_NEAR(s.vertices[1][1], 0.95 * std::cos(30 * kGlobeDegree), 1e-6);
        } else if (s.color == style->crosshair) {
            ++crosshair;
        } else if (s.vertices.size() == 37) {
            ++parallels;
        } else {
            ++meridians;
            // 19 points, 180 / 10 + 1, run from pole to pole.
            fullMeridians += s.vertices.size() == 19;
            EXPECT_NEAR(std::hypot(s.vertices[0][0], s.vertices[0][1], s.vertices[0][2]), kGraticuleRadius, 1e-6);
        }
    }
    EXPECT_EQ(quads, 18);
    EXPECT_EQ(meridians, 36);
    EXPECT_EQ(fullMeridians, 12);
    // One every 10 degrees from 80 north to 80 south; at the poles a parallel would shrink to a
    // point.
    EXPECT_EQ(parallels, 17);
    EXPECT_EQ(thick, 1);
    EXPECT_EQ(crosshair, 2);
}

TEST(EarthGLGlobe, InvisibleColoursAndAGoneTextureDrawNothingOfTheirs) {
    Globe globe;
    auto style = MakePoliticalStyle(std::make_shared<Texture>());  // the texture dies at once
    style->graticule.alpha = 0;
    style->axis.alpha = 0;
    style->crosshair.alpha = 0;
    RecordingRenderer r;
    // The last argument is false here, and the background is then left uncleared.
    globe.Draw(r, *style, nullptr, false);
    EXPECT_TRUE(r.strips.empty());
    EXPECT_TRUE(r.clears.empty());
    // The flat map clears the background even when it has no texture to draw, which gives the
    // single clear counted below.
    DrawFlatMap(r, *style);
    EXPECT_TRUE(r.strips.empty());
    EXPECT_EQ(r.clears.size(), 1u);
}

// The square is given in pixels but drawn in coordinates from -1 to 1, so it depends on the
// viewport. In 200 x 100 the corner one pixel in is (-0.99, 0.98), and the corner at pixel 71 is
// (-0.29, -0.42).
TEST(EarthGLGlobe, PadIsA70PixelSquareOnePixelInFromTheTopLeft) {
    RecordingRenderer r;
    Texture pad;
    DrawWidget(r, &pad, 200, 100);
    ASSERT_EQ(r.strips.size(), 1u);
    const auto& v = r.strips[0].vertices;
    // Viewport pixels of the corners: x = (ndc + 1) W / 2, y from the top = (1 - ndc) H / 2.
    EXPECT_NEAR((v[0][0] + 1) * 100, 1, 1e-4);
    EXPECT_NEAR((1 - v[0][1]) * 50, 1, 1e-4);
    // The fourth vertex is the corner opposite the first, so these two fix the whole square.
    EXPECT_NEAR((v[3][0] + 1) * 100, 71, 1e-4);
    EXPECT_NEAR((1 - v[3][1]) * 50, 71, 1e-4);
    RecordingRenderer none;
    DrawWidget(none, nullptr, 200, 100);
    EXPECT_TRUE(none.strips.empty());
    EXPECT_EQ(none.depth, 0);
}

// A 4 x 2 picture: row 0 the north, columns at -135, -45, 45, 135 degrees. The first region is
// the northern hemisphere, the second the eastern; every byte starts at 200 and alpha at 7.
TEST(EarthGLOverlay, ShadesByTheRegionThePixelCentreFallsIn) {
    // The pixel centres lie at 45 degrees north and south, well clear of the lower edge near the
    // equator. The eastern edge stops just short of pi, so that it doesn't fall on the same
    // meridian as the western one.
    const InSphericalTrapezoid north(Spherical(lum::kHalfPi, -lum::kPi, 0), Spherical(0.01, lum::kPi - 1e-9, 0));
    const InSphericalTrapezoid east(Spherical(lum::kHalfPi, 0, 0), Spherical(-lum::kHalfPi, lum::kPi, 0));
    std::vector<std::uint8_t> source(4 * 2 * 4, 200), out(source.size(), 7);
    const auto style = MakePhysiographicStyle(nullptr);
    // A row takes 16 bytes, 4 pixels of 4 bytes each.
    ComposeOverlay(out.data(), source.data(), 4, 2, 16, *style, north, east);
    // Outside the first: a = 179 (0.7 x 256 rounded), 200 x 77 >> 8 = 60; first only: a = 115,
    // 200 x 141 >> 8 = 110; inside both: unchanged.
    const int expected[2][4] = {{110, 110, 200, 200}, {60, 60, 60, 60}};
    // The two right-hand pixels of the lower row are in the eastern region and still come out at
    // 60: the second region counts only inside the first.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j) {
            const std::uint8_t* p = &out[std::size_t(i) * 16 + std::size_t(j) * 4];
            EXPECT_EQ(int(p[0]), expected[i][j]) << i << "," << j;
            EXPECT_EQ(int(p[1]), expected[i][j]);
            EXPECT_EQ(int(p[2]), expected[i][j]);
            // The output's own alpha is left alone; the source's 200 is not copied.
            EXPECT_EQ(int(p[3]), 7);
        }
}

TEST(EarthGLOverlay, AlphaZeroKeepsThePixelAndAlphaOneReplacesIt) {
    const std::vector<std::uint8_t> source{10, 128, 255, 0};
    struct Case {
        Color color;
        std::array<int, 3> expected;
    };
    const Case cases[] = {{{1, 0, 0.5f, 0}, {10, 128, 255}},
                          {{1, 0, 0.5f, 1}, {255, 0, 128}},
                          {{0, 0, 0, 0.5f}, {5, 64, 127}}};
    for (const Case& c : cases) {
        auto style = MakePoliticalStyle(nullptr);
        style->outsideFirst = c.color;
        std::vector<std::uint8_t> out(4, 0);
        // With nothing inside the first region, the pixel always takes the outside colour, so the
        // case's colour alone decides. Half-opaque black weighs the source by 128 of 256: 255 x
        // 128 >> 8 = 127.
        ComposeOverlay(out.data(), source.data(), 1, 1, 4, *style, InNothing(), InEverything());
        EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), c.expected) << c.color.alpha;
    }
}

TEST(EarthGLPad, ButtonsByTheirRectanglesFirstMatchFirst) {
    struct Case {
        int x, y, button;
    };
    // Button 0 means none. Neighbouring points fix the edges: (6, 6) hits button 5 where (5, 5)
    // misses, and in row 6 button 6 is hit at x = 39 but no longer at x = 62.
    const Case cases[] = {{30, 20, 1}, {26, 12, 1}, {41, 30, 1}, {26, 43, 2}, {41, 61, 2}, {8, 29, 3},  {20, 43, 3},
                          {25, 35, 3}, {45, 29, 4}, {58, 43, 4}, {6, 6, 5},   {27, 24, 1}, {39, 6, 6},  {61, 24, 6},
                          {42, 20, 6}, {33, 36, 0}, {5, 5, 0},   {62, 6, 0},  {0, 0, 0},   {70, 70, 0}, {59, 40, 0}};
    for (const Case& c : cases) EXPECT_EQ(PadButtonAt(c.x, c.y), c.button) << c.x << "," << c.y;
}

TEST(EarthGLPad, StepsClampTheLatitudeAndWrapLongitudeAndRotation) {
    struct Case {
        int button;
        std::array<double, 3> from, to;  // degrees
    };
    // A step first rounds all three angles to whole degrees, then moves one of them: (10.4, 20.6,
    // -3.5) is rounded to (10, 21, -4), and button 2 makes the latitude 9. So 89.6 rounds to 90
    // and stays there, and 180 + 1 wraps to -179. Button 0 doesn't even round.
    const Case cases[] = {{1, {89.6, 0, 0}, {90, 0, 0}},       {1, {90, 10, 0}, {90, 10, 0}},
                          {2, {-90, 0, 0}, {-90, 0, 0}},       {4, {0, 180, 0}, {0, -179, 0}},
                          {3, {0, -180, 0}, {0, 179, 0}},      {5, {0, 0, 180}, {0, 0, -179}},
                          {6, {0, 0, -180}, {0, 0, 179}},      {2, {10.4, 20.6, -3.5}, {9, 21, -4}},
                          {0, {10.4, 20.6, -3.5}, {10.4, 20.6, -3.5}}};
    for (const Case& c : cases) {
        double lat = c.from[0] * kGlobeDegree, lon = c.from[1] * kGlobeDegree, rot = c.from[2] * kGlobeDegree;
        // The three angles are changed in place, so each case starts from fresh copies.
        PadStep(c.button, lat, lon, rot);
        EXPECT_NEAR(lat / kGlobeDegree, c.to[0], 1e-9) << c.button;
        EXPECT_NEAR(lon / kGlobeDegree, c.to[1], 1e-9) << c.button;
        EXPECT_NEAR(rot / kGlobeDegree, c.to[2], 1e-9) << c.button;
    }
}

TEST(EarthGLMouse, DiscCoordinatesPickAndFlatMap) {
    // 300 x 300: the centre pixel (150, 149) is the disc's centre.
    DiscPoint p = DiscPointAt(150, 149, 300, 300, false);
    EXPECT_EQ(p.u, 0);
    EXPECT_EQ(p.v, 0);
    EXPECT_TRUE(p.OnGlobe());
    EXPECT_FALSE(DiscPointAt(5, 5, 300, 300, false).OnGlobe());
    // Two globes in 600 x 300: x at or past 300 is the right globe.
    p = DiscPointAt(450, 149, 600, 300, true);
    // With two globes each has its own half, so x = 450 is 150 pixels into the right one, its
    // centre.
    EXPECT_EQ(p.globe, 1);
    EXPECT_EQ(p.u, 0);
    EXPECT_EQ(DiscPointAt(299, 149, 600, 300, true).globe, 0);
    double lat, lon;
    PickAt(DiscPointAt(150, 149, 300, 300, false), 12.4 * kGlobeDegree, -33.6 * kGlobeDegree, 40 * kGlobeDegree, lat, lon);
    // A pick is rounded to whole degrees: the centre at 12.4, -33.6 gives 12, -34. SphereAt, used
    // next, gives the unrounded position.
    EXPECT_NEAR(lat / kGlobeDegree, 12, 1e-12);
    EXPECT_NEAR(lon / kGlobeDegree, -34, 1e-12);
    // Half the radius to the right of the centre, north up: 30 degrees east on the equator.
    double exactLat, exactLon;
    SphereAt(DiscPoint{0.5, 0, 0}, 0, 0, 0, exactLat, exactLon);
    // Seen from straight ahead, a distance of 0.5 from the centre is the sine of the angle, and
    // that angle is 30 degrees.
    EXPECT_NEAR(exactLon / kGlobeDegree, 30, 1e-12);
    EXPECT_NEAR(exactLat, 0, 1e-15);
    SphereAt(DiscPoint{0.9, 0.9, 0}, 0, 0, 0, exactLat, exactLon);
    // 0.81 + 0.81 = 1.62 is more than 1, so the point is off the disc and the result is NaN.
    EXPECT_TRUE(std::isnan(exactLat));
    // The flat map in 500 x 250: the top-left pixel is 90 - 0.72 degrees, -180.
    FlatMapPickAt(0, 0, 500, 250, lat, lon);
    // A pixel is 360 / 500 = 0.72 degrees, so the latitude is 89.28 before it is rounded to 89.
    EXPECT_NEAR(lat / kGlobeDegree, 89, 1e-12);
    EXPECT_NEAR(lon / kGlobeDegree, -180, 1e-12);
    FlatMapPickAt(-20, 400, 500, 250, lat, lon);
    // A position outside the map is held at its nearest edge, here the lower left corner.
    EXPECT_NEAR(lat / kGlobeDegree, -90, 1e-12);
    EXPECT_NEAR(lon / kGlobeDegree, -180, 1e-12);
}

TEST(EarthGLMouse, DragAroundTheCentreTurnsTheRotationInQuarterDegrees) {
    // The rotation changes by the angle swept about the centre. The distance from it doesn't
    // matter, so a drag beyond the disc at 1.2 works too.
    EXPECT_NEAR(DragRotation(0, 1.2, 0, 0, 1.2) / kGlobeDegree, 90, 1e-12);
    EXPECT_NEAR(DragRotation(10 * kGlobeDegree, 1.2, 0, 0, -1.2) / kGlobeDegree, -80, 1e-12);
    // 170 + 90 = 260 wraps to -100.
    EXPECT_NEAR(DragRotation(170 * kGlobeDegree, 1, 0, 0, 1) / kGlobeDegree, -100, 1e-12);
    const double r = DragRotation(0, 1, 0, std::cos(0.3 * kGlobeDegree), std::sin(0.3 * kGlobeDegree)) / kGlobeDegree;
    // A sweep of 0.3 degrees snaps to 0.25, which is compared exactly.
    EXPECT_EQ(r, 0.25);
}

}  // namespace

namespace {

// Binary mode keeps Windows from translating line ends inside the picture. A file that can't be
// opened gives an empty vector, not an error.
std::vector<char> ReadGlobeFixture(const char* name) {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EarthGLPictures, JPEGDecodesAsOpaqueRGBAAndAnythingElseIsRefused) {
    const auto red = ReadGlobeFixture("globe-red.jpg");
    ASSERT_FALSE(red.empty());
    const auto picture = EarthGLCore::DecodeJPEG(red.data(), red.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(picture->height, 8);
    ASSERT_EQ(picture->pixels.size(), 16u * 8 * 4);
    for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
        // JPEG is lossy, so the decoded colour may differ a little from the one that was stored.
        EXPECT_NEAR(picture->pixels[i], 200, 3);
        EXPECT_NEAR(picture->pixels[i + 1], 30, 3);
        EXPECT_NEAR(picture->pixels[i + 2], 40, 3);
        EXPECT_EQ(picture->pixels[i + 3], 255);
    }
    // Grey is not RGB; a cut file loses rows; nothing is nothing.
    const auto grey = ReadGlobeFixture("globe-grey.jpg");
    EXPECT_EQ(EarthGLCore::DecodeJPEG(grey.data(), grey.size()), nullptr);
    // Half a file must give no picture at all, not one with its lower rows unfilled.
    EXPECT_EQ(EarthGLCore::DecodeJPEG(red.data(), red.size() / 2), nullptr);
    EXPECT_EQ(EarthGLCore::DecodeJPEG(nullptr, 0), nullptr);
    EXPECT_EQ(EarthGLCore::DecodeJPEG("not a picture", 13), nullptr);
}

}  // namespace

namespace {

TEST(EarthGLContext, UnacceleratedFormatPrefersDoubleBufferingThenFewerBits) {
    using F = EarthGLCore::PixelFormatInfo;
    // Builds a format that can draw to a window through OpenGL, so that a case differs only in the
    // properties it names. By default it has no stencil bits and uses RGBA.
    const auto format = [](bool generic, bool doubled, int colour, int depth, int stencil = 0, bool rgba = true) {
        F f;
        f.openGL = f.drawToWindow = true;
        f.generic = generic;
        f.doubleBuffered = doubled;
        f.rgba = rgba;
        f.colorBits = colour;
        f.depthBits = depth;
        f.stencilBits = stencil;
        return f;
    };
    // The chosen format is counted from 1, as Windows counts pixel formats, which leaves 0 to mean
    // that none fits.
    struct Case {
        const char* what;
        std::vector<F> formats;
        int chosen;
    };
    const Case cases[] = {
        {"double-buffered wins over fewer depth bits", {format(true, false, 24, 16), format(true, true, 24, 32)}, 2},
        {"then the fewest depth bits", {format(true, true, 24, 32), format(true, true, 24, 24)}, 2},
        {"stencil bits count against", {format(true, true, 24, 24, 8), format(true, true, 24, 24, 0)}, 2},
        {"the first on ties", {format(true, true, 24, 24), format(true, true, 24, 24)}, 1},
        {"accelerated, other depths, colour indices and shallow depth buffers never",
         {format(false, true, 24, 16), format(true, true, 32, 16), format(true, true, 24, 16, 0, false),
          format(true, true, 24, 8)},
         0},
        {"none", {}, 0},
    };
    // 24 is the colour depth asked for, so the 32-bit format in the rejected group fails on that
    // alone.
    for (const Case& c : cases) EXPECT_EQ(EarthGLCore::BestUnacceleratedFormat(c.formats, 24), c.chosen) << c.what;
}

}  // namespace
