// The polyhedral world maps: their worked values, where the poles and the face centres land, the
// pieces of the cut nets, the face projection's parameters and filter, closed outlines, and
// conformality (h = k) over random points away from vertices and cuts.

#include "../lenticular/LenticularTestSupport.h"

#include "projection/parameters/IntegerParameterValues.h"
#include "projectionbase/ProjectionError.h"
#include "projections/polyhedral/PolyhedralFilters.h"
#include "projections/polyhedral/PolyhedralMaps.h"
#include "projections/polyhedral/Polyhedron.h"
#include "projections/polyhedral/PolyhedronConformal.h"
#include "projections/polyhedral/UnofferedFaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace LenticularTest;

// The face projection of `solid` showing `face`.
std::shared_ptr<IProjection> FaceMap(int solid, std::uint32_t face = 0) {
    // Selections go into a clone, so the array that GetDefaultValues returned is not written to.
    std::shared_ptr<ProjectionParameterArray> parameters = FactoryOf("polyhedron conformal face")->GetDefaultValues()->Clone();
    // Value 0 is the solid and value 1 the face. The casts are to references, so a parameter of
    // another kind ends the test with std::bad_cast instead of going unnoticed.
    dynamic_cast<EnumerationParameterValue&>(*parameters->Value(0)).SetSelection(static_cast<std::uint16_t>(solid));
    dynamic_cast<WholeParameterValue&>(*parameters->Value(1)).SetValue(face);
    // Whether the face exists on the chosen solid depends on both values together, so a bad pair
    // such as the cube's face 6 makes this function throw.
    return FactoryOf("polyhedron conformal face")->Create(Sphere(), {kHalfPi, 0, 0}, {kHalfPi, 0, 0}, parameters);
}

// Takes degrees, while Forward and IsForwardDefined work in radians. Calls that bypass this helper
// must convert for themselves.
Vector2 Deg(const IProjection& p, double lat, double lon) { return p.Forward({lat * kDegree, lon * kDegree, 0}); }

void ExpectAt(const IProjection& p, double lat, double lon, double x, double y, double tolerance) {
    // An undefined point comes back as NaN, and EXPECT_NEAR fails on NaN, so each use also asserts
    // that the point is on the map.
    const Vector2 v = Deg(p, lat, lon);
    EXPECT_NEAR(v.x, x, tolerance) << lat << ", " << lon;
    EXPECT_NEAR(v.y, y, tolerance) << lat << ", " << lon;
}

TEST(AdamsHexagon, WorkedValues) {
    const auto map = Map("Adams world in a hexagon");
    ExpectAt(*map, 90, 33, 0, 0, 1e-15);
    // Two corners, 120 degrees of longitude apart, land 120 degrees apart on a circle of radius
    // 3.53328: the first on the x axis, the second at (-3.53328 / 2, 3.53328 * sqrt(3) / 2).
    ExpectAt(*map, 0, 90, 3.5332775005708994, 0, 1e-12);
    ExpectAt(*map, 0, -150, -1.7666387502854497, 3.0599080741143854, 1e-12);
    ExpectAt(*map, 0, 0, 0.26709784051973795, -1.8857297059522196, 1e-14);
    ExpectAt(*map, 45, 45, 0.57620834716039, -0.5855657939336772, 1e-14);
    ExpectAt(*map, -45, 120, 1.7568409777109104, 2.231812285760542, 1e-14);
    ExpectAt(*map, 30, 30, 0.5603497052509976, -0.9705541595009708, 1e-14);
    // The South Pole at a corner of the hexagon.
    const Vector2 south = Deg(*map, -90, 20);
    // Only the distance from the centre is checked, so the test does not fix which corner the pole
    // goes to.
    EXPECT_NEAR(std::hypot(south.x, south.y), 3.5332775005708994, 1e-9);
    // Forward and IsForwardDefined must agree outside the domain. A longitude of 181 degrees is
    // refused, not wrapped to -179, and a NaN in the third coordinate spoils the point although
    // the map is flat.
    EXPECT_TRUE(std::isnan(Deg(*map, 0, 181).x));
    EXPECT_FALSE(map->IsForwardDefined({0, 181 * kDegree, 0}));
    EXPECT_FALSE(map->IsForwardDefined({0, 0, std::nan("")}));
    EXPECT_TRUE(std::isnan(map->Forward({0, 0, std::nan("")}).x));
}

TEST(CoxTriangle, WorkedValuesAndOutline) {
    const auto map = Map("Cox world in a triangle");
    // The South Pole at the base's middle, as the construction at 40 digits puts it (the forward
    // once put it 2.2e-8 above).
    ExpectAt(*map, -90, 0, 0, -2.4648861384919468, 1e-15);
    ExpectAt(*map, 90, 0, 0, 8.134946363220756, 1e-14);
    // Near the apex the image moves as the sixth root of the distance.
    const Vector2 nearApex = map->Forward({kHalfPi - 1e-12, 0.3, 0});
    // The sixth root of 1e-12 is 1e-2, so even this tiny step from the pole moves the image
    // visibly. The tolerance of 0.1 leaves room for the scale factor, and the strict comparison
    // below shows that the image has left the apex.
    EXPECT_NEAR(nearApex.y, 8.134946363220756, 1e-1);
    EXPECT_LT(nearApex.y, 8.134946363220756);
    // This is the triangle's centroid: a third of the apex's 8.13495 plus twice the base's
    // -2.46489 is 1.06839.
    ExpectAt(*map, 0, 0, 0, 1.0683913620789531, 1e-14);
    ExpectAt(*map, 0, 90, 1.6561915767076856, 1.087986907228021, 1e-14);
    ExpectAt(*map, 0, -90, -1.6561915767076856, 1.087986907228021, 1e-14);
    // The 180 degree meridian runs along the right side. At y = 1.60259 the side from the apex (0,
    // 8.13495) to the corner (6.11982, -2.46489) has x = 3.77146.
    ExpectAt(*map, 0, 180, 3.7714594119044396, 1.6025870431184275, 1e-13);
    ExpectAt(*map, 45, 45, 0.7584532787381841, 1.9637421626449587, 1e-14);
    ExpectAt(*map, -45, 120, 2.265820266641256, -0.10625587563194357, 1e-13);
    const auto pieces = PiecesOf(*(*map->GetBoundary())[0]);
    ASSERT_EQ(pieces.size(), 3u);
    // Evaluate(0.0) gives the start of a piece, so these checks walk the corners clockwise: apex,
    // right end of the base, left end. The corners are equilateral, with a side of 12.23963 and a
    // height of 10.59983.
    EXPECT_NEAR(pieces[0]->Evaluate(0.0).y, 8.134946363220756, 1e-13);
    EXPECT_NEAR(pieces[1]->Evaluate(0.0).x, 6.1198161482287725, 1e-13);
    EXPECT_NEAR(pieces[1]->Evaluate(0.0).y, -2.4648861384919454, 1e-13);
    EXPECT_NEAR(pieces[2]->Evaluate(0.0).x, -6.1198161482287725, 1e-13);
    EXPECT_TRUE(std::isnan(Deg(*map, 91, 0).x));
}

// The equator's images at the octants' corners are singular points of the octant map (the image
// moves as the 2/3 power of the distance), so rounding moves them by about 1e-11.
TEST(CahillButterfly, PolesEquatorAndLobes) {
    const auto map = Map("Cahill conformal butterfly");
    // The octants meet at the pole, so longitudes from different octants must all give the origin.
    for (double lon : {-170.0, -30.0, 0.0, 100.0}) ExpectAt(*map, 90, lon, 0, 0, 1e-10);
    // Each 90 degrees of longitude takes up 60 degrees on the map. The equator's octant corners
    // lie 2.16368 from the pole, at -90 degrees for longitude 0, -30 for 90 and +30 for 180.
    ExpectAt(*map, 0, 0, 0, -2.163681749013752, 1e-10);
    ExpectAt(*map, 0, 90, 1.8738033603506548, -1.081840874506876, 1e-10);
    ExpectAt(*map, 0, -90, -1.8738033603506548, -1.081840874506876, 1e-10);
    // Longitudes 180 and -180 are the same meridian on the globe but opposite edges of the cut, so
    // x changes sign with the sign given.
    ExpectAt(*map, 0, 180, 1.8738033603506548, 1.081840874506876, 1e-10);
    ExpectAt(*map, 0, -180, -1.8738033603506548, 1.081840874506876, 1e-10);
    // The South Pole has an image in each lobe, at twice the octant's height of 1.87380 along the
    // lobe's axis. Longitude 120 has its axis at 0 degrees, giving (3.74761, 0), and longitude 45
    // has it at -60 degrees, giving (1.87380, -3.24552).
    ExpectAt(*map, -90, 120, 3.7476067207013095, 0, 1e-9);
    ExpectAt(*map, -90, 45, 3.7476067207013095 / 2, -3 * 2.163681749013752 / 2, 1e-9);
    const auto pieces = PiecesOf(*(*map->GetBoundary())[0]);
    ASSERT_EQ(pieces.size(), 11u);
    // The comparison is exact because the outline has to end on the origin itself, not on a
    // rounded neighbour.
    EXPECT_EQ(pieces.back()->Evaluate(1.0).x, 0);
    EXPECT_EQ(pieces.back()->Evaluate(1.0).y, 0);
}

TEST(PolyhedronConformalFace, CentresOfEveryFaceAndTheFacesOutside) {
    for (int solid = 0; solid < 5; ++solid) {
        const std::size_t count = Polyhedron::FaceCount(static_cast<Polyhedral::Solid>(solid));
        for (std::size_t face = 0; face < count; ++face) {
            const auto map = FaceMap(solid, static_cast<std::uint32_t>(face));
            Vector3 c{0, 0, 0};
            // The sum of a regular face's vertices points at its centre, and only that direction
            // is wanted, so it is not divided by the count.
            for (const Vector3& v : Polyhedron::FaceTable(static_cast<Polyhedral::Solid>(solid))[face].vertices) c = c + v;
            const Spherical centre = ToSpherical(c);
            const Vector2 v = map->Forward(centre);
            EXPECT_NEAR(v.x, 0, 1e-10) << solid << " " << face;
            EXPECT_NEAR(v.y, 0, 1e-10) << solid << " " << face;
            EXPECT_TRUE(map->IsForwardDefined(centre));
            // The antipode of the centre lies on no face of the same solid but... outside this one.
            const Spherical opposite{-centre.latitude, centre.longitude + (centre.longitude > 0 ? -kPi : kPi), 0};
            EXPECT_TRUE(std::isnan(map->Forward(opposite).x)) << solid << " " << face;
            EXPECT_FALSE(map->IsForwardDefined(opposite));
        }
    }
}

TEST(PolyhedronConformalFace, FaceParameterAndFilter) {
    EXPECT_NO_THROW(FaceMap(1, 5));
    try {
        // Face 6 is below the filter's limit of 20, so the filter alone cannot refuse it. The cube
        // has faces 0 to 5, and the error concerns the combination of the two parameters.
        FaceMap(1, 6);
        // Reached only if nothing was thrown. Without it, an accepted face would let the test pass
        // with no check made.
        ADD_FAILURE() << "cube face 6 was accepted";
    } catch (const ProjectionError& e) {
        EXPECT_EQ(e.Code(), ProjectionError::kIncompatibleParameters);
        EXPECT_STREQ(e.what(), "ProjectionError: Projection parameters are not compatible with each other.");
    }
    EXPECT_NO_THROW(FaceMap(4, 19));
    const PolyhedronFaceFilter filter;
    // Starts at a value that neither call should leave behind, so the checks show that the filter
    // writes its output both when it accepts and when it refuses.
    std::uint32_t stored = 99;
    EXPECT_TRUE(filter.Filter(19, stored));
    EXPECT_EQ(stored, 19u);
    EXPECT_FALSE(filter.Filter(20, stored));
    EXPECT_EQ(stored, 0u);
    // SameKind goes by the kind of filter: a separate instance matches, a WholeFilter does not.
    EXPECT_TRUE(filter.SameKind(PolyhedronFaceFilter()));
    EXPECT_FALSE(filter.SameKind(WholeFilter()));
    // Through the parameter: the filter stores 0 in place of 20.
    WholeParameterValue face(UTF8String("Face"), 0, std::make_shared<PolyhedronFaceFilter>());
    face.SetValue(20);
    EXPECT_EQ(face.GetValue(), 0u);
}

TEST(PolyhedronConformalFace, OutlineCircumradii) {
    struct Case {
        int solid;
        std::size_t sides;
        double circumradius;
    };
    // Each radius is a product of two factors. For solid 4 the second one is the k of the
    // ChaiseLounge test, and 1.08652 * 0.67503 gives 0.73343, the circumradius of that net's
    // triangles.
    for (const Case& c : {Case{0, 3, 1.4021821053254546 * 1.4142135623730954}, Case{1, 4, 1.1107207345395915 * 1.0356103925319085},
                          Case{3, 5, 1.0313561544229208 * 0.6766423458093207}, Case{4, 3, 1.086517930685953 * 0.6750291298623596}}) {
        const auto map = FaceMap(c.solid);
        const auto& path = *(*map->GetBoundary())[0];
        EXPECT_TRUE(path.IsClosed());
        const auto pieces = PiecesOf(path);
        ASSERT_EQ(pieces.size(), c.sides);
        for (const auto& piece : pieces) {
            // The start of each piece is a corner of the face, and taking its distance from the
            // origin leaves the polygon's orientation out of the check.
            const Vector2 v = piece->Evaluate(0.0);
            EXPECT_NEAR(std::hypot(v.x, v.y), c.circumradius, 1e-13) << c.solid;
        }
    }
}

TEST(ChaiseLounge, FaceCentresAndOutline) {
    const auto map = Map("chaise lounge conformal");
    // With the triangle's circumradius R = 0.73343, the North Pole lies at (sqrt(3) / 2 * R, -R /
    // 2) and the South Pole at (3 * sqrt(3) * R, -2 * R), so both are face centres of one
    // triangular grid.
    ExpectAt(*map, 90, 0, 0.6351700973139246, -0.3667156266653951, 1e-12);
    ExpectAt(*map, -90, 0, 3.8110205838835474, -1.4668625066615804, 1e-12);
    // Every face centre goes to k times its placement's translation.
    const double k = 0.6750291298623596;
    const auto& placements = PolyhedralMaps::ChaiseLounge::Placements();
    for (std::size_t f = 0; f < 20; ++f) {
        Vector3 c{0, 0, 0};
        for (const Vector3& v : Polyhedron::FaceTable(Polyhedral::kIcosahedron)[f].vertices) c = c + v;
        const Vector2 v = map->Forward(ToSpherical(c));
        // Placements act on row vectors, so the translation sits in the third row. It is stored
        // before scaling by k, and a face centre is the origin of its own plane, which leaves the
        // translation alone.
        EXPECT_NEAR(v.x, k * placements[f].m[2][0], 1e-10) << f;
        EXPECT_NEAR(v.y, k * placements[f].m[2][1], 1e-10) << f;
    }
    const auto& path = *(*map->GetBoundary())[0];
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(PiecesOf(path).size(), 18u);
    EXPECT_TRUE(std::isnan(map->Forward({0, 0, std::nan("")}).x));
}

TEST(DymaxionLike, CutPiecesAndOutline) {
    // Face plane sizes before the net is scaled: kk is the triangle's circumradius, s its side of
    // 1.88190. The middle of the bottom edge is therefore at (0, -kk / 2).
    const double kk = 1.086517930685953, s = std::sqrt(3.0) * kk;
    // A point on an edge of the cut third of face 13 goes with the third; likewise face 19's half.
    EXPECT_EQ(PolyhedralMaps::DymaxionLike::PieceOf(13, {0, -kk / 2}), 20u);
    EXPECT_EQ(PolyhedralMaps::DymaxionLike::PieceOf(13, {0, 0.1}), 13u);
    EXPECT_EQ(PolyhedralMaps::DymaxionLike::PieceOf(12, {0, -kk / 2}), 12u);
    // Two points s / 8 = 0.23524 either side of the centre, turned by the same 120 degrees, fall
    // on opposite sides of the cut through face 19.
    const Vector2 inHalf = Polyhedron::Turn({s / 8, 0}, Polyhedral::GetConstants().Rot(120));
    EXPECT_EQ(PolyhedralMaps::DymaxionLike::PieceOf(19, inHalf), 21u);
    EXPECT_EQ(PolyhedralMaps::DymaxionLike::PieceOf(19, Polyhedron::Turn({-s / 8, 0}, Polyhedral::GetConstants().Rot(120))), 19u);
    const auto map = Map("dymaxion-like conformal");
    const auto& path = *(*map->GetBoundary())[0];
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(PiecesOf(path).size(), 24u);
    // The extreme corners of the latitude and longitude range belong to the domain, so its limits
    // must be inclusive.
    for (double lat : {-90.0, 90.0})
        for (double lon : {-180.0, 180.0}) EXPECT_TRUE(map->IsForwardDefined({lat * kDegree, lon * kDegree, 0}));
    EXPECT_FALSE(std::isnan(Deg(*map, -90, 180).x));
}

TEST(CahillConcialdi, PolesPiecesAndOutline) {
    const auto map = Map("Cahill-Concialdi bat");
    for (double lon : {-100.0, 0.0, 120.0, 160.0}) ExpectAt(*map, 90, lon, 0, 0, 1e-9);
    // b is the side of an equilateral triangle of circumradius r, and k scales it to the map:
    // 1.03308 * 2.09440 is 2.16368, the octant side found in the butterfly test.
    const double r = 1.2091995761561452, b = r * std::sqrt(3.0), k = 1.0330819368997688;
    const double c5 = std::cos(5 * kDegree), s5 = std::sin(5 * kDegree);
    // Turns a point 5 degrees counterclockwise, then scales it by k. The two South Pole images are
    // mirror images before the turn but not after: east is about (3.396, -1.584), west about
    // (-3.070, -2.150).
    const auto turned = [&](double x, double y) { return Vector2{k * (x * c5 - y * s5), k * (x * s5 + y * c5)}; };
    const Vector2 east = turned(1.5 * b, -1.5 * r), west = turned(-1.5 * b, -1.5 * r);
    // The pole's image depends on the piece its longitude selects, so longitudes 0 and 30 end up
    // at different ends of the map.
    ExpectAt(*map, -90, 30, east.x, east.y, 1e-9);    // piece 9
    ExpectAt(*map, -90, 100, east.x, east.y, 1e-9);   // piece 2
    ExpectAt(*map, -90, -100, west.x, west.y, 1e-9);  // piece 7
    ExpectAt(*map, -90, 0, west.x, west.y, 1e-9);     // piece 8
    using PolyhedralMaps::CahillConcialdi;
    struct Case {
        int hemisphere, quadrant;
        double lat, lon;
        int piece;
    };
    // The hemisphere is the latitude's sign, and the angles are converted to radians for the call.
    // Longitude alone does not decide: within quadrant 1 of the south, (-50, 20) is in piece 9 and
    // (-30, 30) in piece 3.
    for (const Case& c : {Case{1, 2, 10, 155, 1}, Case{1, -2, 10, -175, 10}, Case{1, -2, 10, 156, 10}, Case{1, -2, 10, -120, 5}, Case{-1, 1, -50, 65, 8},
                          Case{-1, 1, -50, 20, 9}, Case{-1, 1, -30, 30, 3}, Case{-1, -2, -10, -160, 11}, Case{-1, -2, -10, -140, 6}})
        EXPECT_EQ(CahillConcialdi::PieceOf(c.hemisphere, c.quadrant, c.lat * kDegree, c.lon * kDegree), c.piece) << c.lat << ", " << c.lon;
    const auto& path = *(*map->GetBoundary())[0];
    EXPECT_TRUE(path.IsClosed());
    const auto pieces = PiecesOf(path);
    EXPECT_EQ(pieces.front()->Evaluate(0.0).x, 0);
    EXPECT_EQ(pieces.back()->Evaluate(1.0).y, 0);
}

// h = k and perpendicular images at random points, leaving out points within 1e-3 rad of a face
// edge (where a net tears or a face map is singular) by comparing with the step's images.
TEST(PolyhedralMaps, ConformalAwayFromVerticesAndCuts) {
    // The fixed seed repeats the same points on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> u(-1, 1);
    for (const char* name : {"Adams world in a hexagon", "Cox world in a triangle", "Cahill conformal butterfly", "chaise lounge conformal",
                             "dymaxion-like conformal", "Cahill-Concialdi bat"}) {
        const auto map = Map(name);
        double worst = 0;
        int used = 0;
        for (int i = 0; i < 1500; ++i) {
            // The arcsine spreads points evenly by area. The factors 0.98 keep latitudes within
            // 78.5 degrees and longitudes within 176.4, so the steps of h cross neither a pole nor
            // the 180 degree meridian and cos(phi) stays above 0.19.
            const double phi = std::asin(0.98 * u(random)), lambda = 0.98 * kPi * u(random), h = 1e-6;
            const Vector2 n = map->Forward({phi + h, lambda, 0}), s = map->Forward({phi - h, lambda, 0});
            const Vector2 e = map->Forward({phi, lambda + h, 0}), w = map->Forward({phi, lambda - h, 0});
            const Vector2 c = map->Forward({phi, lambda, 0});
            // Central differences give the scale along the meridian and along the parallel. A step
            // in longitude covers only h * cos(phi) on the sphere, hence the extra divisor.
            const double hScale = std::hypot(n.x - s.x, n.y - s.y) / (2 * h), kScale = std::hypot(e.x - w.x, e.y - w.y) / (2 * h * std::cos(phi));
            // Second differences flag a tear or a singular point within the stencil.
            const double bend = std::hypot(n.x + s.x - 2 * c.x, n.y + s.y - 2 * c.y) + std::hypot(e.x + w.x - 2 * c.x, e.y + w.y - 2 * c.y);
            // Written as negations so that a NaN from any of the five images also skips the point.
            if (!(bend < 1e-9) || !(hScale > 1e-3)) continue;
            ++used;
            // Dividing this by both scales, as the next step does, gives the cosine of the angle
            // between the two image directions, which is 0 where they are perpendicular.
            const double dot = ((n.x - s.x) * (e.x - w.x) + (n.y - s.y) * (e.y - w.y)) / (4 * h * h * std::cos(phi));
            worst = std::fmax(worst, std::fmax(std::fabs(hScale / kScale - 1), std::fabs(dot) / (hScale * kScale)));
        }
        // Guards against the skip above discarding so many of the 1500 points that the bound on
        // the worst error proves little.
        EXPECT_GT(used, 1000) << name;
        EXPECT_LT(worst, 1e-7) << name;
    }
}

}  // namespace

namespace {

// Builds the projection straight from its constructor, not through FactoryOf as the other maps
// are, with the pole for both centres and an empty parameter array.
template <class T>
std::shared_ptr<IProjection> Unoffered() {
    const ProjectionCenter pole(kHalfPi, 0, 0);
    return std::make_shared<T>(Sphere(), pole, pole, std::make_shared<ProjectionParameterArray>(), 0);
}

TEST(FullerFace, CentreVertexAndOutside) {
    const auto map = Unoffered<FullerDymaxionFace>();
    const Vector2 centre = Deg(*map, 90, 10);
    EXPECT_NEAR(centre.x, 0, 1e-15);
    EXPECT_NEAR(centre.y, 0, 1e-15);
    // Longitude pi points up the y axis. The vertex's distance 0.63921 times sqrt(3) is 1.10715,
    // the triangle's side, whose half is the x at which the outline starts.
    const Vector2 vertex = PolyhedralMaps::FullerFace::FullerTransform(0.9184381870105283, kPi);
    EXPECT_NEAR(vertex.x, 0, 1e-12);
    EXPECT_NEAR(vertex.y, 0.639212610251367, 1e-12);
    EXPECT_TRUE(std::isnan(Deg(*map, -10, 0).x));
    EXPECT_FALSE(map->IsForwardDefined({-0.2, 0, 0}));
    // A latitude of 1.4 is only 0.17 rad from the pole at the face's centre, whereas the points
    // refused above lie south of the equator.
    EXPECT_TRUE(map->IsForwardDefined({1.4, 0.3, 0}));
    const auto pieces = PiecesOf(*(*map->GetBoundary())[0]);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_NEAR(pieces[0]->Evaluate(0.0).x, 1.1071487177940904 / 2, 1e-15);
    EXPECT_TRUE((*map->GetBoundary())[0]->IsClosed());
}

TEST(Cuboctahedron, VerticesDomainAndOutline) {
    const Spherical m = PolyhedralMaps::GetCuboctahedralVertex('M');
    EXPECT_NEAR(m.latitude, kHalfPi, 1e-15);
    const Spherical s = PolyhedralMaps::GetCuboctahedralVertex('S');
    // Latitude 35.26 and longitude 45 degrees is the direction (1, 1, 1).
    EXPECT_NEAR(s.latitude, std::asin(1 / std::sqrt(3.0)), 1e-15);
    EXPECT_NEAR(s.longitude, kPi / 4, 1e-15);
    EXPECT_NEAR(PolyhedralMaps::GetCuboctahedralVertex('A').latitude, kPi / 4, 1e-15);
    // The letters A to Z bound the valid names, and the characters just outside on both sides must
    // throw instead of reading past the table.
    EXPECT_THROW(PolyhedralMaps::GetCuboctahedralVertex('A' - 1), std::invalid_argument);
    EXPECT_THROW(PolyhedralMaps::GetCuboctahedralVertex('Z' + 1), std::invalid_argument);
    const auto map = Unoffered<Cuboctahedron>();
    ExpectAt(*map, 90, 0, 0, 0, 1e-15);
    ExpectAt(*map, 0, 0, 0, -2, 1e-15);
    // Each refused point differs from the accepted one in the way that matters: the first has a
    // negative longitude at the same latitude, the second a lower latitude at the same longitude.
    EXPECT_FALSE(map->IsForwardDefined({1, -0.1, 0}));
    EXPECT_FALSE(map->IsForwardDefined({0.5, 0.3, 0}));
    EXPECT_TRUE(map->IsForwardDefined({1, 0.3, 0}));
    EXPECT_TRUE((*map->GetBoundary())[0]->IsClosed());
}

}  // namespace
