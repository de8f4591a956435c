/*
 * Checks point-in-polygon tests in the plane, in two forms. A polygon object takes its points one
 * at a time and must be finished before it can answer: Finish decides whether the outline is
 * closed, Contains says no for an outline not found closed, and NewIterator throws until Finish
 * has run. The PlaneGeometry functions work directly on given points instead and need no such
 * steps. A query point with a NaN coordinate is outside the polygon object and the triangle alike.
 */
#include "boundaries/planepolygon/PlaneGeometry.h"
#include "boundaries/planepolygon/PlanePolygon.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using lum::kNaN;

// The count given to New is no limit, as other tests here pass 0 or 2 and then add more points.
std::shared_ptr<IPlanePolygon> Polygon(const std::vector<Vector2>& points, bool finish = true) {
    auto polygon = IPlanePolygon::New(points.size());
    for (const Vector2& p : points) polygon->AddPoint(p);
    if (finish) polygon->Finish();
    return polygon;
}

TEST(PlanePolygon, ContainsByTheEvenOddRule) {
    const auto rectangle = Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}});
    EXPECT_TRUE(rectangle->IsClosed());
    // A concave outline: a square with a notch cut from its top.
    const auto notched = Polygon({{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 1}, {1, 4}, {0, 4}, {0, 0}});
    // Clockwise the same rectangle.
    const auto clockwise = Polygon({{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}});
    struct Row {
        const IPlanePolygon* polygon;
        Vector2 point;
        bool inside;
    };
    // At height 3 the notch's edges lie at x = 1.33 and 2.67. Going right from (2, 3) crosses 2.67
    // and 4, an even count, so it is outside; from (0.5, 3) there are three crossings, so it is
    // inside.
    const Row rows[] = {
        {rectangle.get(), {1, 0.5}, true},   {rectangle.get(), {3, 0.5}, false},
        {rectangle.get(), {1, 2}, false},    {rectangle.get(), {-1, 0.5}, false},
        {rectangle.get(), {1, -0.5}, false}, {rectangle.get(), {kNaN, 0.5}, false},
        {rectangle.get(), {1, kNaN}, false}, {clockwise.get(), {1, 0.5}, true},
        {clockwise.get(), {2.5, 0.5}, false}, {notched.get(), {0.5, 3}, true},
        {notched.get(), {2, 3}, false},      {notched.get(), {3.5, 3}, true},
        {notched.get(), {2, 0.5}, true},     {notched.get(), {5, 2}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.polygon->Contains(r.point), r.inside) << r.point.x << ", " << r.point.y;
}

TEST(PlanePolygon, OpenOrUnfinishedPolygonsContainNothing) {
    const auto unfinished = Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}, false);
    EXPECT_FALSE(unfinished->IsClosed());
    EXPECT_FALSE(unfinished->Contains({1, 0.5}));
    const auto open = Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    EXPECT_FALSE(open->IsClosed());
    EXPECT_FALSE(open->Contains({1, 0.5}));
    // A NaN never equals itself, so matching NaN ends do not close the outline.
    const auto nanEnd = Polygon({{kNaN, 0}, {2, 0}, {kNaN, 0}});
    EXPECT_FALSE(nanEnd->IsClosed());
    // A lone point is both first and last, hence closed, yet it encloses nothing.
    const auto single = Polygon({{1, 1}});
    EXPECT_TRUE(single->IsClosed());
    EXPECT_FALSE(single->Contains({1, 1}));
}

TEST(PlanePolygon, FinishMarksFinishedAndKeepsTheClosedFlag) {
    auto polygon = IPlanePolygon::New(2);
    EXPECT_FALSE(polygon->Finish());  // no points: not closed, but finished
    EXPECT_NO_THROW(polygon->NewIterator());
    // Finish does not lock the polygon: points may still be added, and a further Finish judges the
    // outline again.
    polygon->AddPoint({0, 0});
    polygon->AddPoint({1, 0});
    EXPECT_FALSE(polygon->Finish());
    polygon->AddPoint({0, 0});
    EXPECT_FALSE(polygon->IsClosed());  // until the next Finish
    EXPECT_TRUE(polygon->Finish());
    EXPECT_TRUE(polygon->IsClosed());
}

TEST(PlanePolygon, IteratorWalksThePointsAndSharesThem) {
    auto unfinished = IPlanePolygon::New(0);
    unfinished->AddPoint({1, 2});
    // A try block rather than EXPECT_THROW, so that the code and the message can be read.
    try {
        unfinished->NewIterator();
        ADD_FAILURE();
    } catch (const IPlanePolygon::PlanePolygonError& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_STREQ(e.what(), "PlanePolygonError: PathNeverFinished");
    }

    // This outline is open: an iterator needs a finished polygon, not a closed one.
    auto polygon = Polygon({{1, 2}, {3, 4}, {5, 6}}, true);
    auto iterator = polygon->NewIterator();
    polygon.reset();  // the iterator keeps the points
    EXPECT_EQ(iterator->Count(), 3u);
    std::vector<Vector2> seen;
    for (iterator->First(); !iterator->IsDone(); iterator->Next()) seen.push_back(iterator->CurrentItem());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].x, 5);
    EXPECT_EQ(seen[2].y, 6);
    iterator->Next();  // at the end it stays
    EXPECT_TRUE(iterator->IsDone());
    // Past the end the current item is an invalid point, not an error, so a loop must ask
    // IsDone().
    EXPECT_FALSE(iterator->CurrentItem().IsValid());
    iterator->First();
    EXPECT_EQ(iterator->CurrentItem().x, 1);
}

TEST(PlanePolygonError, Messages) {
    EXPECT_STREQ(IPlanePolygon::PlanePolygonError(0).what(), "PlanePolygonError: PathNotContiguous");
    EXPECT_STREQ(IPlanePolygon::PlanePolygonError(1).what(), "PlanePolygonError: PathNeverFinished");
    EXPECT_STREQ(IPlanePolygon::PlanePolygonError(5).what(), "PlanePolygonError: unknown error");
    EXPECT_EQ(IPlanePolygon::PlanePolygonError().Code(), 1);
    const IPlanePolygon::PlanePolygonError copy = IPlanePolygon::PlanePolygonError(0);
    EXPECT_EQ(copy.Code(), 0);
}

TEST(PlaneGeometry, PolygonContains) {
    // Here the first point is not repeated: the last joins back to it by itself, unlike the
    // polygon object, which stays open in that case.
    const std::vector<Vector2> rectangle = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    EXPECT_TRUE(PlaneGeometry::PolygonContains(rectangle, {1, 0.5}));
    EXPECT_FALSE(PlaneGeometry::PolygonContains(rectangle, {-1, 0.5}));
    EXPECT_FALSE(PlaneGeometry::PolygonContains(rectangle, {3, 0.5}));
    EXPECT_FALSE(PlaneGeometry::PolygonContains(rectangle, {1, 1.5}));
    EXPECT_FALSE(PlaneGeometry::PolygonContains({}, {0, 0}));
    const std::vector<Vector2> triangle = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_TRUE(PlaneGeometry::PolygonContains(triangle, {1, 1}));
    EXPECT_FALSE(PlaneGeometry::PolygonContains(triangle, {3, 3}));
}

TEST(PlaneGeometry, TriangleContains) {
    const std::array<Vector2, 3> t = {Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}};
    // The opposite winding must give the same answers. Edges and corners belong to the triangle:
    // (0.5, 0.5) lies on the slanted edge, where x + y = 1.
    const std::array<Vector2, 3> reversed = {t[2], t[1], t[0]};
    struct Row {
        Vector2 point;
        bool inside;
    };
    const Row rows[] = {
        {{0.25, 0.25}, true}, {{0.5, 0.5}, true}, {{0, 0}, true},      {{0.5, 0}, true},
        {{1, 1}, false},      {{-0.1, 0.5}, false}, {{kNaN, 0.2}, false}, {{0.2, kNaN}, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(PlaneGeometry::TriangleContains(t, r.point), r.inside) << r.point.x << ", " << r.point.y;
        EXPECT_EQ(PlaneGeometry::TriangleContains(reversed, r.point), r.inside) << r.point.x << ", " << r.point.y;
    }
}

// The result is twice the signed area, positive for a counterclockwise turn: 4 * 3 - 0 * 0 = 12
// for a triangle of area 6.
TEST(PlaneGeometry, Orientation) {
    EXPECT_EQ(PlaneGeometry::Orientation({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(PlaneGeometry::Orientation({1, 0}, {0, 0}, {0, 1}), -1);
    EXPECT_EQ(PlaneGeometry::Orientation({0, 0}, {1, 1}, {2, 2}), 0);
    EXPECT_EQ(PlaneGeometry::Orientation({0, 0}, {4, 0}, {0, 3}), 12);
}

}  // namespace
