// The trimetric transform against PROJ's chamb over thousands of points for three anchor sets,
// after the rigid motion that carries PROJ's frame onto ours (fitted over the set's points); the
// plane triangle's sides are the anchors' true separations; the derived centre maps to the origin
// with north up; NaN in, NaN out.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "projections/azimuthal/Chamberlin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace {

using namespace AzimuthalTest;

// The anchor sets of the table (degrees), as make_chamberlin_table.py lists them.
const std::array<std::array<SphericalDegrees, 3>, 3> kSets = {{
    {{{24 + 25 / 60.0, -(19 + 3 / 60.0)}, {24 + 8 / 60.0 + 48 / 3600.0, 59 + 3 / 60.0}, {-35, 20}}},
    {{{55, -150}, {55, -35}, {10, -92}}},
    {{{-10, 20}, {40, 100}, {-60, 150}}},
}};
// The wide set with its second anchor west of the first: A2 on the negative x axis.
const std::array<SphericalDegrees, 3> kWestward = {{{40, 100}, {-10, 20}, {-60, 150}}};

struct Pair {
    Vector2 ours, theirs;
};

// The rigid motion (turn, possibly mirrored, and shift) that best carries `theirs` onto `ours`
// in the least-squares sense, applied to every pair's `theirs`; returns the largest miss.
double WorstAfterMotion(const std::vector<Pair>& pairs, double& worstAt, int& missed) {
    Vector2 mo(0, 0), mt(0, 0);
    for (const Pair& p : pairs) mo = {mo.x + p.ours.x, mo.y + p.ours.y}, mt = {mt.x + p.theirs.x, mt.y + p.theirs.y};
    const double n = static_cast<double>(pairs.size());
    mo = {mo.x / n, mo.y / n}, mt = {mt.x / n, mt.y / n};
    double best = std::numeric_limits<double>::quiet_NaN();
    for (const double mirror : {1.0, -1.0}) {
        double sxx = 0, sxy = 0;
        for (const Pair& p : pairs) {
            const double ax = p.theirs.x - mt.x, ay = mirror * (p.theirs.y - mt.y), bx = p.ours.x - mo.x, by = p.ours.y - mo.y;
            sxx += ax * bx + ay * by;
            sxy += ax * by - ay * bx;
        }
        const double angle = std::atan2(sxy, sxx), c = std::cos(angle), s = std::sin(angle);
        double worst = 0, at = 0;
        int over = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            const double ax = p.theirs.x - mt.x, ay = mirror * (p.theirs.y - mt.y);
            const Vector2 moved(mo.x + c * ax - s * ay, mo.y + s * ax + c * ay);
            const double miss = std::hypot(moved.x - p.ours.x, moved.y - p.ours.y);
            if (miss > worst) worst = miss, at = static_cast<double>(i);
            over += miss > 1e-9;
        }
        if (!(worst >= best)) best = worst, worstAt = at, missed = over;
    }
    return best;
}

TEST(Chamberlin, TrimetricAgainstPROJ) {
    const auto table = LoadTable(LUM_TEST_DATA_DIR, "chamb.csv");
    ASSERT_GT(table.size(), 7000u);
    std::map<int, std::vector<Pair>> sets;
    std::map<int, std::vector<Spherical>> points;
    for (const ReferenceRow& row : table) {
        const int set = static_cast<int>(row.values.at(0));
        const ChamberlinTrimetricBase base(kSets.at(set)[0], kSets.at(set)[1], kSets.at(set)[2]);
        const Vector2 ours = base.Forward(row.Point());
        // The anchors themselves lie where two of their circles touch: their images hold half the
        // digits, in PROJ as here. They are the first three rows of a set.
        if (points[set].size() < 3) {
            points[set].push_back(row.Point());
            continue;
        }
        ASSERT_TRUE(std::isfinite(ours.x) && std::isfinite(ours.y)) << set << ": " << row.latitude << ", " << row.longitude;
        sets[set].push_back({ours, {row.values.at(1), row.values.at(2)}});
        points[set].push_back(row.Point());
    }
    ASSERT_EQ(sets.size(), 3u);
    for (const auto& [set, pairs] : sets) {
        double at = 0;
        int missed = 0;
        const double worst = WorstAfterMotion(pairs, at, missed);
        const Spherical& p = points[set][3 + static_cast<std::size_t>(at)];
        EXPECT_LE(worst, 1e-9) << "set " << set << " at " << p.latitude / kDegree << ", " << p.longitude / kDegree;
        std::printf("chamb.csv set %d: %zu points, worst %.2e after the rigid motion, %d beyond 1e-9\n", set, pairs.size(), worst, missed);
    }
}

TEST(Chamberlin, PlaneTriangleKeepsTheAnchorsSeparations) {
    std::vector<std::array<SphericalDegrees, 3>> all(kSets.begin(), kSets.end());
    all.push_back(kWestward);
    for (const auto& set : all) {
        const ChamberlinTrimetricBase base(set[0], set[1], set[2]);
        const Vector2* a = base.plane;
        EXPECT_EQ(a[0].x, 0);
        EXPECT_EQ(a[0].y, 0);
        EXPECT_EQ(a[1].y, 0);
        EXPECT_NEAR(std::hypot(a[1].x - a[0].x, a[1].y - a[0].y), base.d12, 1e-14);
        EXPECT_NEAR(std::hypot(a[2].x - a[1].x, a[2].y - a[1].y), base.d23, 1e-14);
        EXPECT_NEAR(std::hypot(a[0].x - a[2].x, a[0].y - a[2].y), base.d31, 1e-14);
        // Each anchor, where two of its circles touch, goes to its plane anchor.
        for (int k = 0; k < 3; ++k) {
            const Vector2 v = base.Forward(base.anchors[k]);
            EXPECT_LT(std::hypot(v.x - a[k].x, v.y - a[k].y), 1e-6) << k << " " << set[0].longitude;
        }
        // Next to each anchor the image lies next to its plane anchor, on the side the triangle
        // puts it: the triangle is not turned over against the globe.
        for (int k = 0; k < 3; ++k) {
            for (const Spherical& step : {Spherical(1e-4, 0, 0), Spherical(-1e-4, 0, 0), Spherical(0, 1e-4, 0)}) {
                const Spherical q(base.anchors[k].latitude + step.latitude, base.anchors[k].longitude + step.longitude, 0);
                const Vector2 v = base.Forward(q);
                EXPECT_LT(std::hypot(v.x - a[k].x, v.y - a[k].y), 2e-4) << k << " " << set[0].longitude;
            }
        }
    }
    // The catalogue's defaults: separations of about 70.10, 69.77 and 69.99 degrees.
    const ChamberlinTrimetricBase defaults(kSets[0][0], kSets[0][1], kSets[0][2]);
    EXPECT_NEAR(defaults.d12 / kDegree, 70.10, 0.01);
    EXPECT_NEAR(defaults.d23 / kDegree, 69.77, 0.01);
    EXPECT_NEAR(defaults.d31 / kDegree, 69.99, 0.01);
}

TEST(Chamberlin, CircleCrossingsAndNaN) {
    // Cases of every branch: equal x, equal y, general; coincident centres and missing circles.
    const struct {
        Vector2 c1;
        double r1;
        Vector2 c2;
        double r2;
    } cases[] = {{{0, 0}, 5, {6, 0}, 5}, {{1, -2}, 3, {1, 2}, 3}, {{0.5, 0.25}, 1.2, {1.7, -0.9}, 0.8}, {{-1, 3}, 2.5, {2, 1}, 2}};
    for (const auto& c : cases) {
        const CircleCrossings x = CrossCircles(c.c1, c.r1, c.c2, c.r2);
        for (const Vector2& p : {x.first, x.second}) {
            EXPECT_NEAR(std::hypot(p.x - c.c1.x, p.y - c.c1.y), c.r1, 1e-13) << p;
            EXPECT_NEAR(std::hypot(p.x - c.c2.x, p.y - c.c2.y), c.r2, 1e-13) << p;
        }
        EXPECT_GT(std::hypot(x.first.x - x.second.x, x.first.y - x.second.y), 0.1);
    }
    for (const CircleCrossings& none : {CrossCircles({1, 1}, 1, {1, 1}, 2), CrossCircles({0, 0}, 1, {3.5, 0.2}, 1)}) {
        EXPECT_TRUE(std::isnan(none.first.x) || std::isnan(none.first.y));
        EXPECT_TRUE(std::isnan(none.second.x) || std::isnan(none.second.y));
    }
    const ChamberlinTrimetricBase base(kSets[0][0], kSets[0][1], kSets[0][2]);
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double b : bad) {
        for (const Spherical& p : {Spherical(b, 0.3, 0), Spherical(0.2, b, 0)}) {
            const Vector2 v = base.Forward(p);
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << p.latitude << " " << p.longitude;
        }
    }
    // Coincident first anchors: no triangle, no image.
    const ChamberlinTrimetricBase flat(kSets[0][0], kSets[0][0], kSets[0][2]);
    const Vector2 v = flat.Forward({0.3, 0.2, 0});
    EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y));
}

}  // namespace

namespace {

// The derived centre: it maps to the origin and the meridian through it points up, also for a
// triangle about the north pole (its centre, 0.13 degrees from the pole, is still stepped north).
TEST(Chamberlin, CentreMapsToTheOriginNorthUp) {
    const struct {
        std::array<SphericalDegrees, 3> anchors;
        bool polar;
    } cases[] = {{kSets[0], false}, {kSets[1], false}, {kWestward, false}, {{{{60, 0}, {60, 120}, {60, -120}}}, false}};
    for (const auto& c : cases) {
        ChamberlinTrimetricBase base(c.anchors[0], c.anchors[1], c.anchors[2]);
        base.DeriveCentre(0);
        const Spherical& centre = base.centre;
        ASSERT_TRUE(std::isfinite(centre.latitude) && std::isfinite(centre.longitude) && std::isfinite(base.rotation));
        const Vector2 origin = base.Forward(centre);
        EXPECT_LT(std::hypot(origin.x, origin.y), 1e-12);
        const double step = c.polar ? -1e-4 : 1e-4;
        const Vector2 up = base.Forward({centre.latitude + step, centre.longitude, 0});
        EXPECT_NEAR(up.x, 0, 1e-10 * std::fabs(up.y)) << centre.latitude;
        EXPECT_GT(c.polar ? -up.y : up.y, 5e-5) << centre.latitude;
        // The centre lies inside the anchors' triangle on the globe: nearer each anchor than the
        // anchors are to each other.
        for (int k = 0; k < 3; ++k) EXPECT_LT(AngularError(centre, base.anchors[k]), std::fmax(base.d12, std::fmax(base.d23, base.d31)));
        std::printf("centre %.6f, %.6f deg, rotation %.6f deg\n", centre.latitude / kDegree, centre.longitude / kDegree, base.rotation / kDegree);
    }
    // No triangle, no centre: NaN throughout, nothing thrown.
    ChamberlinTrimetricBase flat(kSets[0][0], kSets[0][0], kSets[0][2]);
    flat.DeriveCentre(0);
    EXPECT_TRUE(flat.centre.latitude != flat.centre.latitude);
}

}  // namespace

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "projection/parameters/PointParameterValues.h"

#include <random>

namespace {

const Moduli kUnitSphere(0, 1);

// The catalogue's trimetric with the given anchors, made as a map makes it: the factory imposes
// the centre whatever centre it is handed.
std::shared_ptr<IProjection> Trimetric(const std::array<SphericalDegrees, 3>& anchors, std::shared_ptr<const Datum> datum = Sphere()) {
    const auto factory = FactoryOf("Chamberlin trimetric");
    auto parameters = factory->GetDefaultValues()->Clone();
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(k)).SetValue(anchors[k]));
    ProjectionCenter center(0.1, 0.2, 0.3);
    factory->ConstrainCenter(center, *parameters);
    return factory->Create(std::move(datum), ProjectionCenter(0.4, -0.5, 0.6), center, std::move(parameters));
}

const ChamberlinTrimetric& Object(const std::shared_ptr<IProjection>& p) { return dynamic_cast<const ChamberlinTrimetric&>(*p); }

TEST(ChamberlinCatalogue, DefaultsCentreAndOutline) {
    const auto factory = FactoryOf("Chamberlin trimetric");
    const auto defaults = factory->GetDefaultValues();
    ASSERT_EQ(defaults->Count(), 3u);
    const double expected[3][2] = {{24 + 25 / 60.0, -(19 + 3 / 60.0)}, {24 + 8 / 60.0 + 48 / 3600.0, 59 + 3 / 60.0}, {-35, 20}};
    for (int k = 0; k < 3; ++k) {
        const auto& value = dynamic_cast<const SphericalPointParameterValue&>(*defaults->Value(k));
        EXPECT_EQ(value.GetLabel().s, "Anchor point " + std::to_string(k + 1));
        EXPECT_NEAR(value.GetValue().latitude, expected[k][0], 1e-13);
        EXPECT_NEAR(value.GetValue().longitude, expected[k][1], 1e-13);
    }
    // The default centre is the derived centre of the default anchors.
    ChamberlinTrimetricBase base(kSets[0][0], kSets[0][1], kSets[0][2]);
    base.DeriveCentre(0);
    const ProjectionCenter& centre = factory->GetDefaultCenter();
    EXPECT_NEAR(centre.GetLatitude(), base.centre.latitude, 1e-14);
    EXPECT_NEAR(centre.GetLongitude(), base.centre.longitude, 1e-14);
    EXPECT_NEAR(centre.GetRotation(), base.rotation, 1e-14);
    EXPECT_NEAR(centre.GetLatitude() / kDegree, 6.361, 1e-3);
    EXPECT_NEAR(centre.GetLongitude() / kDegree, 20.025, 1e-3);

    // Whatever centres it is handed, the object holds the one its anchors give, and its image of
    // that centre is the origin with north up.
    for (const auto& anchors : {kSets[0], kSets[1], kWestward}) {
        const auto p = Trimetric(anchors);
        ChamberlinTrimetricBase b(anchors[0], anchors[1], anchors[2]);
        b.DeriveCentre(0);
        for (const ProjectionCenter* c : {&p->GetCenter(), &p->GetCenter2()}) {
            EXPECT_NEAR(c->GetLatitude(), b.centre.latitude, 1e-14);
            EXPECT_NEAR(c->GetLongitude(), b.centre.longitude, 1e-14);
            EXPECT_NEAR(c->GetRotation(), b.rotation, 1e-14);
        }
        const Vector2 origin = p->Forward(b.centre);
        EXPECT_LT(std::hypot(origin.x, origin.y), 1e-12);
        const Vector2 up = p->Forward({b.centre.latitude + 1e-4, b.centre.longitude, 0});
        EXPECT_NEAR(up.x, 0, 1e-10 * up.y);
        EXPECT_GT(up.y, 0);
    }

    // The outline: one closed curve, the circle of 0.6 pi about the centre for anchors 70 degrees
    // apart, ending where it starts; a clone has its own, which outlives the original.
    auto p = Trimetric(kSets[0]);
    const double radius = Object(p).GetFormulas().Radius();
    EXPECT_NEAR(radius, 0.6 * kPi, 1e-15);
    const auto outline = p->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    const auto& path = (*outline)[0];
    EXPECT_TRUE(path->IsClosed());
    const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*path);
    ASSERT_EQ(curves.size(), 1u);
    const Vector2 start = curves[0]->Evaluate(0.0), end = curves[0]->Evaluate(1.0);
    EXPECT_EQ(start.x, end.x);
    EXPECT_EQ(start.y, end.y);
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.81}) {
        const Spherical back = p->Inverse(curves[0]->Evaluate(t));
        EXPECT_NEAR(Geodesics::Distance(base.centre, back, kUnitSphere), radius, 1e-9) << t;
    }
    // Clockwise on the globe: a quarter of the way round lies east of the centre, right of it.
    EXPECT_GT(curves[0]->Evaluate(0.25).x, 0);
    EXPECT_GT(start.y, 0);
    auto clone = p->Clone();
    EXPECT_NE(clone->GetBoundary(), outline);
    p.reset();
    const Vector2 again = (*(*clone->GetBoundary())[0]->Begin()->Current()).Evaluate(0.0);
    EXPECT_EQ(again.x, start.x);
    EXPECT_EQ(again.y, start.y);
}

TEST(ChamberlinCatalogue, DomainIsTheDiscAboutTheCentre) {
    const auto p = Trimetric(kSets[0]);
    const Spherical& c = Object(p).GetFormulas().base.centre;
    const double radius = Object(p).GetFormulas().Radius();
    for (double azimuth : {0.0, 1.0, 2.5, -2.0}) {
        const Spherical rim = Geodesics::Destination(c, radius, azimuth, kUnitSphere);
        EXPECT_TRUE(p->IsForwardDefined(rim));
        EXPECT_TRUE(std::isfinite(p->Forward(rim).x));
        const Spherical beyond = Geodesics::Destination(c, radius + 1e-8, azimuth, kUnitSphere);
        EXPECT_FALSE(p->IsForwardDefined(beyond));
        const Vector2 v = p->Forward(beyond);
        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y));
        // Its image under the bare transform is no point of the map.
        const Spherical none = p->Inverse(Object(p).GetFormulas().base.Forward(Geodesics::Destination(c, radius + 0.05, azimuth, kUnitSphere)));
        EXPECT_TRUE(std::isnan(none.latitude) && std::isnan(none.longitude));
    }
    // Off the sphere's ranges, with the centre's own coordinates otherwise.
    for (const Spherical& q : {Spherical(kHalfPi + 1e-12, c.longitude, 0), Spherical(c.latitude, kPi + 1e-12, 0),
                               Spherical(c.latitude, c.longitude, lum::kNaN)})
        EXPECT_FALSE(p->IsForwardDefined(q));
    for (const Vector2& v : {Vector2(20, 0), Vector2(0, -30), Vector2(lum::kNaN, 0), Vector2(0, INFINITY)}) {
        const Spherical s = p->Inverse(v);
        EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << v;
    }
}

// Round trips over the disc, uniform by area, with the hard places: the rim, the centre, next to
// each anchor and next to the great circle of each pair of anchors (where two circles nearly touch).
TEST(ChamberlinCatalogue, RoundTripsOverTheDisc) {
    std::mt19937_64 random(38);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const auto& anchors : {kSets[0], kSets[1], kSets[2], kWestward}) {
        const auto p = Trimetric(anchors);
        const auto& f = Object(p).GetFormulas();
        const Spherical& c = f.base.centre;
        std::vector<Spherical> points;
        for (int i = 0; i < 3000; ++i) {
            const double d = std::acos(1 - unit(random) * (1 - std::cos(f.Radius())));
            points.push_back(Geodesics::Destination(c, d, (unit(random) * 2 - 1) * kPi, kUnitSphere));
        }
        for (int i = 0; i < 64; ++i) points.push_back(Geodesics::Destination(c, f.Radius() - (i % 2 ? 0 : 1e-10), i * kPi / 32, kUnitSphere));
        points.push_back(c);
        for (int k = 0; k < 3; ++k) {
            for (double gap : {1e-3, 1e-5}) points.push_back(Geodesics::Destination(f.base.anchors[k], gap, 0.7 * k + 0.3, kUnitSphere));
            // Along the pair's great circle, a little off it.
            const Spherical& a = f.base.anchors[k];
            const Spherical& b = f.base.anchors[(k + 1) % 3];
            const double az = Geodesics::Azimuth(a, b, kUnitSphere), d = Geodesics::Distance(a, b, kUnitSphere);
            for (double along : {0.3, 0.5, 1.3}) {
                const Spherical on = Geodesics::Destination(a, along * d, az, kUnitSphere);
                const double back = Geodesics::Azimuth(on, a, kUnitSphere);
                for (double off : {1e-3, -1e-4}) points.push_back(Geodesics::Destination(on, off, back + kHalfPi, kUnitSphere));
            }
        }
        double worst = 0;
        Spherical at;
        int checked = 0;
        for (const Spherical& q : points) {
            if (!p->IsForwardDefined(q)) continue;
            ++checked;
            const double e = AngularError(p->Inverse(p->Forward(q)), q);
            if (!(e <= worst)) worst = e, at = q;
        }
        EXPECT_GT(checked, 3000);
        EXPECT_LT(worst, 1e-12) << anchors[0].longitude << ": at " << at.latitude << ", " << at.longitude;
        std::printf("anchors from %.2f, %.2f: %d points, worst round trip %.2e rad\n", anchors[0].latitude, anchors[0].longitude, checked, worst);
    }
}

// The factory's centre constraint replaces any centre by the anchors' own; anchors that give no
// triangle make a projection that maps nothing and inverts nothing, without throwing.
TEST(ChamberlinCatalogue, CentreConstraintAndAnchorsWithoutATriangle) {
    const auto factory = FactoryOf("Chamberlin trimetric");
    auto parameters = factory->GetDefaultValues()->Clone();
    for (int k = 0; k < 3; ++k) dynamic_cast<SphericalPointParameterValue&>(*parameters->Value(k)).SetValue(kSets[1][k]);
    ProjectionCenter center(-0.3, 2.0, 1.0);
    factory->ConstrainCenter(center, *parameters);
    ChamberlinTrimetricBase b(kSets[1][0], kSets[1][1], kSets[1][2]);
    b.DeriveCentre(0);
    EXPECT_NEAR(center.GetLatitude(), b.centre.latitude, 1e-14);
    EXPECT_NEAR(center.GetLongitude(), b.centre.longitude, 1e-14);
    EXPECT_NEAR(center.GetRotation(), b.rotation, 1e-14);

    const auto flat = Trimetric({kSets[0][0], kSets[0][0], kSets[0][2]});
    for (const Spherical& q : {Spherical(0.1, 0.3, 0), Spherical(-0.6, 0.35, 0)}) {
        const Vector2 v = flat->Forward(q);
        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y));
    }
    const Spherical none = flat->Inverse({0.1, 0.1});
    EXPECT_TRUE(std::isnan(none.latitude) && std::isnan(none.longitude));
}

}  // namespace

namespace {

// Whether pieces (a, b) and (c, d) cross at a point inside both.
bool PiecesCross(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
    const auto side = [](const Vector2& p, const Vector2& q, const Vector2& r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Even-odd: whether v lies inside the closed polygon (last point equal to the first).
bool Inside(const std::vector<Vector2>& polygon, const Vector2& v) {
    bool inside = false;
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i) {
        const Vector2 &a = polygon[i], &b = polygon[i + 1];
        if ((a.y > v.y) != (b.y > v.y) && v.x < a.x + (v.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

// The distance from a point to a closed polygon's nearest piece: the least hypot of a piece's
// offset. The squares of the offsets find the pieces that may be nearest first (a square more than
// a millionth above the least belongs to an offset whose hypot is larger, squares underflowing
// aside), and only those take the hypot. Runs of pieces whose box (widened by more than an
// offset's rounding) lies farther than that from the point have no such piece and are passed by.
class OutlineDistance {
public:
    explicit OutlineDistance(const std::vector<Vector2>& polygon) : fPolygon(polygon) {
        for (std::size_t first = 0; first + 1 < polygon.size(); first += kRun) {
            const std::size_t last = std::min(first + kRun, polygon.size() - 1);  // the run's last point
            Box box{INFINITY, -INFINITY, INFINITY, -INFINITY};
            for (std::size_t i = first; i <= last; ++i) {
                box.left = std::fmin(box.left, polygon[i].x), box.right = std::fmax(box.right, polygon[i].x);
                box.low = std::fmin(box.low, polygon[i].y), box.high = std::fmax(box.high, polygon[i].y);
            }
            const double hair = 1e-12 * (1 + std::fmax(std::fmax(std::fabs(box.left), std::fabs(box.right)),
                                                       std::fmax(std::fabs(box.low), std::fabs(box.high))));
            fBoxes.push_back({box.left - hair, box.right + hair, box.low - hair, box.high + hair});
        }
    }

    double operator()(const Vector2& v) const {
        double least = INFINITY;
        for (std::size_t run = 0; run < fBoxes.size(); ++run) {
            if (Beyond(fBoxes[run], v, Candidate(least))) continue;
            for (std::size_t i = run * kRun; i < Last(run); ++i) {
                const double square = Offset(i, v).LengthSquared();
                least = square < least ? square : least;
            }
        }
        const double candidate = Candidate(least);
        double nearest = INFINITY;
        for (std::size_t run = 0; run < fBoxes.size(); ++run) {
            if (Beyond(fBoxes[run], v, candidate)) continue;
            for (std::size_t i = run * kRun; i < Last(run); ++i) {
                const Vector2 o = Offset(i, v);
                if (!(o.LengthSquared() > candidate)) nearest = std::fmin(nearest, std::hypot(o.x, o.y));
            }
        }
        return nearest;
    }

private:
    static constexpr std::size_t kRun = 32;  // pieces a run
    struct Box {
        double left, right, low, high;
    };

    static double Candidate(double least) { return least * (1 + 1e-6) + 1e-280; }
    std::size_t Last(std::size_t run) const { return std::min((run + 1) * kRun, fPolygon.size() - 1); }

    // Whether every offset of the box's pieces squares to more than `candidate` (the square of
    // the box's distance a rounding or two above it).
    static bool Beyond(const Box& box, const Vector2& v, double candidate) {
        const double dx = std::fmax(std::fmax(box.left - v.x, v.x - box.right), 0.0);
        const double dy = std::fmax(std::fmax(box.low - v.y, v.y - box.high), 0.0);
        return (dx * dx + dy * dy) * (1 - 1e-12) > candidate;
    }

    // From v to the nearest point of piece i.
    Vector2 Offset(std::size_t i, const Vector2& v) const {
        const Vector2 &a = fPolygon[i], &b = fPolygon[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((v.x - a.x) * dx + (v.y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
        return Vector2(a.x + t * dx - v.x, a.y + t * dy - v.y);
    }

    const std::vector<Vector2>& fPolygon;
    std::vector<Box> fBoxes;
};

// Triangles up to about 120 degrees wide keep the whole disc: their maps neither fold nor tear in it.
TEST(ChamberlinCatalogue, NarrowTrianglesKeepTheDisc) {
    const std::array<SphericalDegrees, 3> sixty = {{{0, -60}, {0, 60}, {30, 0}}};
    for (const auto& anchors : {kSets[0], kSets[1], kSets[2], kWestward, sixty}) {
        const auto p = Trimetric(anchors);
        const auto& f = Object(p).GetFormulas();
        EXPECT_FALSE(f.Folds()) << anchors[0].longitude;
        for (double azimuth : {0.0, 1.0, 2.5, -2.0}) EXPECT_EQ(f.Extent(azimuth), f.Radius());
    }
}

// Checks a wide triangle's map, whose largest separation is beyond about 120 degrees, where it
// folds and tears inside the disc and the domain stops short of that. Over `count` random points of
// the disc and points on and just beyond the domain's edge: every accepted point maps to a point
// from which the inverse comes back to it within 1e-12 rad (two accepted points with one image
// would fail that for one of them), the map keeps the globe's orientation there (five-point
// partials), a point beyond the edge is refused. The outline is closed, never crosses itself and
// encloses the image of every accepted point; of `planeCount` plane points over the outline's box,
// one inside inverts to a point of the domain that maps back to it, one outside to NaN. The reach
// is found once per set of anchors: a second projection of the same anchors shares it.
void CheckCoversOnce(const std::array<SphericalDegrees, 3>& anchors, std::mt19937_64& random, int count, int planeCount) {
    std::uniform_real_distribution<double> unit(0, 1);
    const auto p = Trimetric(anchors);
    const auto& f = Object(p).GetFormulas();
    char text[160];
    std::snprintf(text, sizeof text, "anchors (%.3f, %.3f), (%.3f, %.3f), (%.3f, %.3f)", anchors[0].latitude, anchors[0].longitude, anchors[1].latitude,
                  anchors[1].longitude, anchors[2].latitude, anchors[2].longitude);
    const std::string name = text;
    ASSERT_TRUE(f.Folds()) << name;
    EXPECT_EQ(Object(Trimetric(anchors)).GetFormulas().reach, f.reach);
    const Spherical& c = f.base.centre;
    const auto at = [&](double distance, double azimuth) { return Geodesics::Destination(c, distance, azimuth, kUnitSphere); };

    // The outline, closed and simple.
    const std::vector<std::shared_ptr<IParametricCurve>> curves = PiecesOf(*(*p->GetBoundary())[0]);
    ASSERT_EQ(curves.size(), 1u);
    constexpr int kSamples = 6000;
    std::vector<Vector2> outline;
    for (int i = 0; i <= kSamples; ++i) outline.push_back(curves[0]->Evaluate(static_cast<double>(i) / kSamples));
    EXPECT_EQ(outline.front().x, outline.back().x);
    EXPECT_EQ(outline.front().y, outline.back().y);
    int crossings = 0;
    for (int i = 0; i < kSamples; ++i)
        for (int j = i + 2; j < kSamples - (i == 0 ? 1 : 0); ++j) crossings += PiecesCross(outline[i], outline[i + 1], outline[j], outline[j + 1]);
    EXPECT_EQ(crossings, 0) << name;
    // The polygon's pieces cut the outline's bends by up to a few millionths: plane points that
    // near it are left to the edge points.
    constexpr double kNearOutline = 1e-4;
    const OutlineDistance toOutline(outline);

    // Points of the disc, uniform by area, and points on the edge, just inside and beyond it.
    struct Case {
        Spherical point;
        bool edge;
    };
    std::vector<Case> cases;
    for (int i = 0; i < count; ++i) {
        const double d = std::acos(1 - unit(random) * (1 - std::cos(f.Radius())));
        cases.push_back({at(d, (unit(random) * 2 - 1) * kPi), false});
    }
    int beyond = 0;
    for (int i = 0; i < 720; ++i) {
        const double azimuth = (i + unit(random)) * kPi / 360, extent = f.Extent(azimuth);
        cases.push_back({at(extent, azimuth), true});
        cases.push_back({at(extent * (1 - 1e-9), azimuth), true});
        if (extent < f.Radius() - 1e-6) {
            const Spherical out = at(extent + 1e-6, azimuth);
            EXPECT_FALSE(p->IsForwardDefined(out)) << name << " at " << azimuth;
            EXPECT_TRUE(std::isnan(p->Forward(out).x));
            ++beyond;
        }
    }
    EXPECT_GT(beyond, 5) << name;
    double worst = 0;
    int accepted = 0, outside = 0, turned = 0;
    for (const Case& k : cases) {
        if (!p->IsForwardDefined(k.point)) continue;
        ++accepted;
        const Vector2 v = p->Forward(k.point);
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << name;
        const double e = AngularError(p->Inverse(v), k.point);
        if (!(e <= worst)) worst = e;
        if (k.edge || toOutline(v) < kNearOutline) continue;
        outside += !Inside(outline, v);
        const MapPartials d = FivePointPartials(f.base, k.point.latitude, k.point.longitude, 1e-5);
        turned += !(d.lambda.x * d.phi.y - d.lambda.y * d.phi.x > 0);
    }
    EXPECT_GT(accepted, count / 2) << name;
    EXPECT_LE(worst, 1e-12) << name;
    EXPECT_EQ(outside, 0) << name;
    EXPECT_EQ(turned, 0) << name;

    double left = INFINITY, right = -INFINITY, low = INFINITY, high = -INFINITY;
    for (const Vector2& v : outline) left = std::fmin(left, v.x), right = std::fmax(right, v.x), low = std::fmin(low, v.y), high = std::fmax(high, v.y);
    int inside = 0, wrong = 0;
    for (int i = 0; i < planeCount; ++i) {
        const Vector2 v(left + (right - left) * unit(random), low + (high - low) * unit(random));
        if (toOutline(v) < kNearOutline) continue;
        const Spherical back = p->Inverse(v);
        if (Inside(outline, v)) {
            ++inside;
            const Vector2 again = p->Forward(back);
            wrong += !(p->IsForwardDefined(back) && std::hypot(again.x - v.x, again.y - v.y) < 1e-9);
        } else {
            wrong += !std::isnan(back.latitude);
        }
    }
    EXPECT_GT(inside, planeCount / 4) << name;
    EXPECT_EQ(wrong, 0) << name;
    std::printf("%s: widest %.1f deg, disc %.1f deg, reach %.1f deg and more; %d points accepted, worst round trip %.2e rad\n", name.c_str(),
                std::fmax(f.base.d12, std::fmax(f.base.d23, f.base.d31)) / kDegree, f.Radius() / kDegree, f.reach->Least() / kDegree, accepted, worst);
}

// Triangles 130 degrees wide and more: the fold just reaching the rim (130), spreads of 150 and
// 170 degrees, upright and oblique, and anchors nearly antipodal.
TEST(ChamberlinCatalogue, WideTrianglesCoverTheirDomainOnce) {
    const std::array<SphericalDegrees, 3> wide[] = {
        {{{0, -65}, {0, 65}, {-20, 0}}},    {{{0, -75}, {0, 75}, {30, 10}}},    {{{20, -70}, {-30, 80}, {50, 30}}},
        {{{0, -85}, {0, 85}, {-10, 0}}},    {{{10, -85}, {-10, 85}, {60, 20}}}, {{{0, 0}, {0, 179.9}, {-45, 90}}},
    };
    std::mt19937_64 random(152);
    for (const auto& anchors : wide) CheckCoversOnce(anchors, random, 5000, 1500);
}

// Random triangles wider than 120 degrees, many of them thin (two anchors close together, the
// third far off), where an anchor's antipode falls inside the disc next to the fold.
TEST(ChamberlinCatalogue, RandomWideTrianglesCoverTheirDomainOnce) {
    std::mt19937_64 random(20152);
    std::uniform_real_distribution<double> unit(0, 1);
    int made = 0;
    while (made < 12) {
        std::array<SphericalDegrees, 3> anchors;
        for (SphericalDegrees& a : anchors) a = SphericalDegrees(std::asin(2 * unit(random) - 1) / kDegree, unit(random) * 360 - 180);
        const ChamberlinTrimetricBase base(anchors[0], anchors[1], anchors[2]);
        const double widest = std::fmax(base.d12, std::fmax(base.d23, base.d31)) / kDegree;
        if (!(widest > 125 && widest < 179.5)) continue;
        ++made;
        CheckCoversOnce(anchors, random, 1500, 400);
    }
}

}  // namespace
