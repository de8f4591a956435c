// The trimetric transform against PROJ's chamb over thousands of points for three anchor sets,
// after the rigid motion that carries PROJ's frame onto ours (fitted over the set's points); the
// plane triangle's sides are the anchors' true separations; the derived centre maps to the origin
// with north up; NaN in, NaN out.

#include "projections/tests/azimuthal/AzimuthalTestSupport.h"

#include "projections/azimuthal/Chamberlin.h"

#include <gtest/gtest.h>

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
    const auto table = LoadTable("chamb.csv");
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
