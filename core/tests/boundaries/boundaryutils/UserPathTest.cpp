// User boundaries: the inside test, equality, transforms, rectangles by their corners, and the
// stored form with its refusals of damaged records.

#include "boundaries/boundaryutils/UserPath.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include "AllocationProbe.h"
#include "BoundaryTestSupport.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace UserPathTestFile {
namespace {

using namespace BoundaryTest;

using lum::kPi;
using lum::kHalfPi;
using lum::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();
// With k = 0 the ellipsoid is a sphere, so the distances handed to Geodesics::Destination in these
// tests are plain arc lengths in radians.
const Moduli kSphere(0, 1);

// The parallel 10 N as two arcs, 0 to 180 through 90 and back through -10.
std::shared_ptr<SmallCirclesPath> Parallel10() {
    // Two arcs are needed because an arc whose start and end lie at one location is refused. The
    // third point of each call fixes the side: through longitude 90 the first arc runs east, and
    // through -10 the second comes back over the other half, so together they make one full turn.
    auto path = std::make_shared<SmallCirclesPath>();
    path->Append(SmallCircle::ThroughThreePoints(Deg(10, 0), Deg(10, 90), Deg(10, 180)));
    path->Append(SmallCircle::ThroughThreePoints(Deg(10, 180), Deg(10, -10), Deg(10, 0)));
    return path;
}

// A closed path of great-circle edges through the vertices.
std::shared_ptr<SmallCirclesPath> Polygon(const std::vector<Spherical>& v) {
    auto path = std::make_shared<SmallCirclesPath>();
    // The modulo joins the last vertex back to the first, so three vertices give the edges 0-1,
    // 1-2 and 2-0. AddPath refuses a path that is not closed, so the final edge cannot be left
    // out.
    for (std::size_t i = 0; i < v.size(); ++i) path->Append(SmallCircle::GreatCircleSegment(v[i], v[(i + 1) % v.size()]));
    return path;
}

TEST(UserPath, WholeGlobeAndEmptyRegion) {
    const double points[][2] = {{0, 0}, {90, 0}, {-90, 180}, {45, 45}};
    const auto globe = RangeMap::MakeUserPath();
    EXPECT_TRUE(globe->GetPaths().empty());
    EXPECT_EQ(globe->GetInside().height, 0);
    const auto empty = UserPath::MakeNull();
    const UserPath byDefault;
    for (const auto& p : points) {
        EXPECT_TRUE(Inside(*globe, p[0], p[1]));
        EXPECT_FALSE(Inside(*empty, p[0], p[1]));
        EXPECT_FALSE(Inside(byDefault, p[0], p[1]));
    }
    // The height of the default region is an ordinary 0. What marks the region as empty is the NaN
    // in its inside point's latitude, which the stored form has to preserve.
    EXPECT_EQ(byDefault.GetInside().height, 0);
    // An inside point that is not valid contains nothing, whatever the paths.
    for (const Spherical bad : {Spherical(kNaN, 0, 0), Spherical(0, kNaN, 0), Spherical(1.6, 0, 0), Spherical(0, 3.2, 0),
                                Spherical(0, 0, kNaN), Spherical(kHalfPi, 0, kNaN)}) {
        // The first check runs before any path is added. With no paths there are no crossings, and
        // a bare crossing count would call every point inside, as it does for the whole globe, so
        // the validity of the inside point has to decide first. The values 1.6 and 3.2 lie just
        // past the limits of pi/2 and pi.
        UserPath path(bad);
        EXPECT_FALSE(Inside(path, 0, 0));
        path.AddPath(Parallel10());
        for (const auto& p : points) EXPECT_FALSE(Inside(path, p[0], p[1]));
    }
}

TEST(UserPath, ParallelSeenFromThePole) {
    UserPath path(Deg(90, 0));
    path.AddPath(Parallel10());
    // A point is inside when the way to it from the inside point crosses the paths an even number
    // of times. From the pole, latitude 20 is reached without a crossing, while latitude 0 costs
    // one crossing of the 10 N parallel.
    EXPECT_TRUE(Inside(path, 90, 180));
    EXPECT_TRUE(Inside(path, 20, 0));
    EXPECT_FALSE(Inside(path, 0, 0));
    EXPECT_FALSE(Inside(path, -90, 180));
    EXPECT_FALSE(Inside(path, -20, 0));
    // Two paths add their crossings: with a second ring about the inside point, the band
    // between the rings is what lies outside.
    path.AddPath(SmallCirclesPath::MakeCircle(Deg(90, 0), 20 * kPi / 180));
    // The second ring lies at latitude 70. From the pole, latitude 89 takes no crossing, latitude
    // 30 takes one (70) and latitude 0 takes two (70 and 10), so the region beyond both rings
    // counts as inside again.
    EXPECT_TRUE(Inside(path, 89, 0));
    EXPECT_FALSE(Inside(path, 30, 50));
    EXPECT_TRUE(Inside(path, 0, 50));
}

TEST(UserPath, OnlyClosedPathsAreAccepted) {
    auto open = std::make_shared<SmallCirclesPath>();
    open->Append(SmallCircle::GreatCircleSegment(Deg(0, 0), Deg(10, 10)));
    UserPath path(Deg(0, 0));
    // AddPath must throw before it stores anything; the next line checks that the refused path
    // left the list empty.
    EXPECT_EQ(TextOf([&] { path.AddPath(open); }), "SmallCirclePath::Error: cannot close because the path is incomplete");
    EXPECT_TRUE(path.GetPaths().empty());
    path.AddPath(std::make_shared<SmallCirclesPath>());  // empty, hence closed: counts nothing
    EXPECT_TRUE(Inside(path, 50, 50));
}

TEST(UserPath, EqualityIsByInsidePointAndPathIdentity) {
    const auto a = std::make_shared<UserPath>(Deg(90, 0));
    a->AddPath(Parallel10());
    const auto b = std::make_shared<UserPath>(Deg(90, 0));
    b->AddPath(Parallel10());
    EXPECT_FALSE(*a == *b);  // geometrically equal, separately built
    EXPECT_TRUE(*a->Clone() == *a);
    // Clone hands on the same path pointers, and that is why a clone equals its source while the
    // separately built b does not.
    EXPECT_EQ(a->Clone()->GetPaths()[0], a->GetPaths()[0]);  // shared, not copied
    // The inside point compares as a location: any longitude at a pole, -180 equal to 180.
    UserPath c(Deg(90, 123));
    c.AddPath(a->GetPaths()[0]);
    EXPECT_TRUE(c == *a);
    EXPECT_TRUE(UserPath({0.1, kPi, 0}) == UserPath({0.1, -kPi, 0}));
    // Height takes part in the comparison without a tolerance, so a difference of 1e-9 is enough
    // to make two paths unequal.
    EXPECT_FALSE(UserPath({0.1, 0.2, 0}) == UserPath({0.1, 0.2, 1e-9}));
    EXPECT_FALSE(UserPath() == UserPath());  // NaN never matches
    // The inside points agree here, but c holds one path and the other holds none.
    EXPECT_FALSE(c == UserPath(Deg(90, 0)));
}

// Every start the previous end and the last end the first start, bit for bit.
void ExpectExactlyJoined(const SmallCirclesPath& path) {
    const auto& s = path.GetSegments();
    ASSERT_FALSE(s.empty());
    // The modulo makes the last round compare the final end with the first start, so the closing
    // joint is checked like the others. The emptiness check comes first because an empty path
    // would pass the loop without testing anything.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Spherical& end = s[i].GetEnd();
        const Spherical& next = s[(i + 1) % s.size()].GetStart();
        EXPECT_EQ(end.latitude, next.latitude) << i;
        EXPECT_EQ(end.longitude, next.longitude) << i;
    }
    EXPECT_TRUE(path.IsClosed());
}

TEST(UserPath, TransformKeepsPathsJoinedAndCarriesTheInside) {
    std::mt19937_64 random(6101);
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    const Spherical centre = Deg(20, -50);
    std::vector<Spherical> vertices;
    // The nine vertices lie 0.5 from the centre, but the great-circle edges between them sag
    // inward to about 0.474. Test points must therefore stay clear of the band from 0.474 to 0.5,
    // where the answer depends on the azimuth.
    for (int i = 0; i < 9; ++i) vertices.push_back(Geodesics::Destination(centre, 0.5, 2 * kPi * i / 9, kSphere));
    UserPath source(centre);
    source.AddPath(Polygon(vertices));
    source.AddPath(SmallCirclesPath::MakeCircle(centre, 0.2));  // a ring about the inside point
    source.AddPath(std::make_shared<SmallCirclesPath>());       // an empty path stays
    for (int round = 0; round < 50; ++round) {
        const CoordinateRotation rotation = CoordinateRotation::FromAngles(angle(random), angle(random) / 2, angle(random));
        const auto carried = UserPath::Transform(source, rotation);
        ASSERT_EQ(carried->GetPaths().size(), 3u);
        // The joints are compared exactly, not within a tolerance: neighbouring arcs must still
        // share their end points bit for bit after the rotation, where separately rounded ends
        // could leave a gap.
        ExpectExactlyJoined(*carried->GetPaths()[0]);
        ExpectExactlyJoined(*carried->GetPaths()[1]);
        EXPECT_TRUE(carried->GetPaths()[2]->GetSegments().empty());
        const Spherical inside = rotation.Apply(centre);
        EXPECT_EQ(carried->GetInside().latitude, inside.latitude);
        for (int k = 0; k < 12; ++k) {
            // Twelve steps of 0.52 run from 0.3 to 6.02, which is just under a full turn of 6.28,
            // so the points go once round the centre without repeating a direction.
            const double az = 0.3 + k * 0.52;
            // Counting crossings from the centre: 0.1 lies within the ring at 0.2 and crosses
            // nothing, 0.3 crosses the ring alone and is outside, and 0.6 crosses the ring and the
            // polygon and is inside again. The empty third path adds no crossing.
            for (const auto& [distance, expected] : {std::pair{0.1, true}, std::pair{0.3, false}, std::pair{0.6, true}}) {
                const Spherical p = Geodesics::Destination(centre, distance, az, kSphere);
                EXPECT_EQ(source.Contains(p), expected);
                EXPECT_EQ(carried->Contains(rotation.Apply(p)), expected) << round << ' ' << k << ' ' << distance;
            }
        }
    }
}

TEST(UserPath, ContainsAgreesWithAWindingNumber) {
    // The committed polygons of the small-circle tests.
    const auto cases = ReadPolygons(LUM_TEST_DATA_DIR "/../../smallcircle/data/polygons.csv");
    ASSERT_EQ(cases.size(), 40u);
    int points = 0, inside = 0;
    for (const auto& [id, c] : cases) {
        UserPath path(c.centre);
        path.AddPath(Polygon(c.vertices));
        for (const auto& [p, expected] : c.points) {
            EXPECT_EQ(path.Contains(p), expected) << "polygon " << id << " of " << c.vertices.size() << " vertices";
            ++points;
            inside += expected;
        }
        // Seen from an outside point instead, every answer flips.
        for (const auto& [from, fromInside] : c.points) {
            if (fromInside) continue;
            // The same path object is used with another inside point. Starting across the boundary
            // changes each crossing count from even to odd or the reverse, so every answer must be
            // inverted. One outside point per polygon is enough, hence the break.
            UserPath outsideIn(from);
            outsideIn.AddPath(path.GetPaths()[0]);
            for (const auto& [p, expected] : c.points) EXPECT_EQ(outsideIn.Contains(p), !expected) << "polygon " << id;
            break;
        }
    }
    // The totals guard the data itself: a shortened file, or one whose points are nearly all
    // outside, would otherwise let the comparisons above pass while testing little.
    EXPECT_EQ(points, 2400);
    EXPECT_GT(inside, 300);
}

TEST(UserPath, ManyThreadsAskOneBoundary) {
    const auto box = UserPath::MakeCorners(-0.3, -0.5, 0.6, 0.9);
    std::vector<Spherical> points;
    std::mt19937_64 random(61010);
    std::uniform_real_distribution<double> lat(-1.5, 1.5), lon(-kPi, kPi);
    for (int i = 0; i < 2000; ++i) points.emplace_back(lat(random), lon(random), 0.0);
    std::vector<char> expected;
    // The reference answers are taken on one thread before the others start, so a difference later
    // can only come from asking concurrently.
    for (const Spherical& p : points) expected.push_back(box->Contains(p));
    std::vector<std::vector<char>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread appends only to its own vector, so the test needs no lock of its own.
            // The joins must come before the comparison, which reads what the threads wrote.
            for (const Spherical& p : points) seen[t].push_back(box->Contains(p));
        });
    for (std::thread& thread : threads) thread.join();
    for (const auto& answers : seen) EXPECT_EQ(answers, expected);
}

TEST(UserPath, CornersRectangle) {
    const double k = kPi / 180;
    // North 60, south 30, west -10, east 20 (argument order south, west, north, east).
    const auto box = UserPath::MakeCorners(30 * k, -10 * k, 60 * k, 20 * k);
    // The inside point is the middle of the rectangle: (30 + 60) / 2 = 45 and (-10 + 20) / 2 = 5.
    EXPECT_NEAR(box->GetInside().latitude, 45 * k, 1e-15);
    EXPECT_NEAR(box->GetInside().longitude, 5 * k, 1e-15);
    ASSERT_EQ(box->GetPaths().size(), 1u);
    EXPECT_EQ(box->GetPaths()[0]->GetSegments().size(), 4u);
    EXPECT_TRUE(Inside(*box, 45, 5));
    EXPECT_TRUE(Inside(*box, 59, 19));
    EXPECT_FALSE(Inside(*box, 0, 0));
    EXPECT_FALSE(Inside(*box, 45, 21));
    EXPECT_FALSE(Inside(*box, 61, 5));
    // West east of east: the rectangle runs east across the antimeridian.
    const auto across = UserPath::MakeCorners(-10 * k, 170 * k, 10 * k, -170 * k);
    // East is taken a turn further, from -170 to 190, so the middle is (170 + 190) / 2 = 180.
    // Rounding may put that on either side of the antimeridian, which is why only the magnitude is
    // compared.
    EXPECT_NEAR(std::fabs(across->GetInside().longitude), kPi, 1e-15);
    EXPECT_TRUE(Inside(*across, 0, 180));
    EXPECT_TRUE(Inside(*across, 5, -175));
    EXPECT_FALSE(Inside(*across, 0, 0));
    // A pole edge leaves its parallel out: three segments.
    EXPECT_EQ(UserPath::MakeCorners(10 * k, -20 * k, kHalfPi, 20 * k)->GetPaths()[0]->GetSegments().size(), 3u);
    // With both parallels left out, the two meridians alone close the path, since they meet at
    // either pole.
    EXPECT_EQ(UserPath::MakeCorners(-kHalfPi, -20 * k, kHalfPi, 20 * k)->GetPaths()[0]->GetSegments().size(), 2u);
    // All longitudes: the parallels alone, and the whole globe between the poles.
    const auto band = UserPath::MakeCorners(-20 * k, 50 * k, 30 * k, 50 * k + 2 * kPi);
    // Each parallel is a full circle and closed by itself, so the band has two separate paths and
    // no meridians. Latitudes 40 and -40 each lie one crossing away from the inside point.
    EXPECT_EQ(band->GetPaths().size(), 2u);
    EXPECT_TRUE(Inside(*band, 0, 123));
    EXPECT_FALSE(Inside(*band, 40, 0));
    EXPECT_FALSE(Inside(*band, -40, 0));
    // Equal west and east mean a full turn, not a rectangle of no width. As both parallels would
    // sit at poles, no path remains, and a region without paths is the whole globe.
    const auto globe = UserPath::MakeCorners(-kHalfPi, 1, kHalfPi, 1);
    EXPECT_TRUE(globe->GetPaths().empty());
    EXPECT_TRUE(Inside(*globe, -90, 0));
}

TEST(UserPath, CornersFailuresAndFarLongitudes) {
    const double k = kPi / 180;
    // North equal to south without spanning all longitudes: the meridians have no length.
    EXPECT_EQ(CodeOf<SmallCircle::Error>([&] { UserPath::MakeCorners(10 * k, 0, 10 * k, 20 * k); }), 0);
    // A parallel at a pole spanning all longitudes has radius 0.
    EXPECT_EQ(CodeOf<SmallCircle::Error>([&] { UserPath::MakeCorners(kHalfPi, 0, kHalfPi, 0); }), 0);
    // Infinite and NaN longitudes, and a difference beyond the doubles, make NaN corners, which
    // the path refuses as not contiguous; a west so large that a turn no longer changes it too.
    for (const auto& [west, east] : {std::pair{0.0, kInf}, std::pair{0.0, -kInf}, std::pair{kInf, 0.0}, std::pair{0.0, kNaN},
                                     std::pair{-1e308, 1e308}, std::pair{1e300, 0.0}, std::pair{1e300, 1e300 + 1e285}}) {
        // The init-captures copy west and east because C++17 does not let a lambda capture
        // structured bindings directly.
        EXPECT_EQ(CodeOf<SmallCirclesPath::Error>([&, west = west, east = east] { UserPath::MakeCorners(-0.2, west, 0.3, east); }), 1)
            << west << ' ' << east;
    }
    // Far-off east longitudes lose their whole turns in one exact step and still give the
    // rectangle, promptly.
    for (const double east : {1e300, -1e300, 0.4 + 1e6 * 2 * kPi, 0.4 - 3e9 * 2 * kPi}) {
        const auto far = UserPath::MakeCorners(-0.2, 0.1, 0.3, east);
        ASSERT_EQ(far->GetPaths().size(), 1u) << east;
        // The test reduces the longitude independently. The result of fmod is exact and takes the
        // sign of its first argument, so it lies between -2 pi and 2 pi, and the next line lifts
        // it into the single turn east of 0.1. For 0.4 less 3e9 turns, e is about 0.4 - 2 pi,
        // which is below 0.1, so reduced comes back to about 0.4.
        const double e = 0.1 + std::fmod(east - 0.1, 2 * kPi);
        const double reduced = e <= 0.1 ? e + 2 * kPi : e;
        const auto near = UserPath::MakeCorners(-0.2, 0.1, 0.3, reduced);
        EXPECT_NEAR(far->GetInside().longitude, near->GetInside().longitude, 1e-15) << east;
    }
    const auto turns = UserPath::MakeCorners(-0.2, 0.1, 0.3, 0.4 + 7 * 2 * kPi);
    // Without its seven turns the east edge is 0.4, so longitude 0.25 is the middle of the
    // rectangle and 0.45 lies just past the edge.
    EXPECT_TRUE(turns->Contains({0, 0.25, 0}));
    EXPECT_FALSE(turns->Contains({0, 0.45, 0}));
}

// ---- the stored form ----

std::shared_ptr<UserPath> SampleUserPath() {
    auto path = std::make_shared<UserPath>(Deg(40, -30));
    path->AddPath(SmallCirclesPath::MakeCircle(Deg(40, -30), 0.5));
    return path;
}

Bytes UserPathBytes(const Spherical& inside, std::uint32_t count, const std::vector<Bytes>& paths,
                    std::uint32_t version = 0x3000000) {
    Fixture f;
    f.ClassID("UserPath").Version(version).Spherical3(inside).U32(count);
    Bytes bytes = f.bytes();
    for (const Bytes& p : paths) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

// The closed flag, the count and the class name are written as given, without comparing them with
// the arcs; the damaged records rely on that.
Bytes PathBytes(bool closed, std::uint32_t count, const std::vector<SmallCircle>& arcs, const char* id = "SmallCirclesPath") {
    Fixture f;
    f.ClassID(id).Version().Bool(closed).U32(count);
    for (const SmallCircle& arc : arcs) f.Arc(arc);
    return f.bytes();
}

TEST(UserPathPersist, LayoutAndRoundTrip) {
    const auto path = SampleUserPath();
    const Bytes written = Written([&](PersistOStream& s) { path->WriteWithClassID(s); });
    EXPECT_EQ(written.size(), 505u);
    const auto& arcs = path->GetPaths()[0]->GetSegments();
    // The record rebuilt field by field fixes the order and width of everything written. The size
    // alone would not notice two fields of equal length changing places.
    EXPECT_EQ(written, UserPathBytes(Deg(40, -30), 1, {PathBytes(true, 2, arcs)}));
    EXPECT_EQ(written, Committed(LUM_TEST_DATA_DIR "/userpath.bin", written));
    const auto back = Construct(written);
    const auto* read = dynamic_cast<const UserPath*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetInside().latitude, path->GetInside().latitude);
    EXPECT_EQ(read->GetInside().longitude, path->GetInside().longitude);
    ASSERT_EQ(read->GetPaths().size(), 1u);
    // Reading builds new path objects, so the paths are compared by content; the equality of
    // UserPath itself goes by path identity and would fail here.
    EXPECT_TRUE(read->GetPaths()[0]->Equals(*path->GetPaths()[0]));
    EXPECT_TRUE(read->Contains(Deg(40, -29)));
    EXPECT_FALSE(read->Contains(Deg(0, 0)));
    // The empty region keeps its NaN inside point.
    const auto empty = Construct(Written([](PersistOStream& s) { UserPath().WriteWithClassID(s); }));
    EXPECT_TRUE(std::isnan(dynamic_cast<const UserPath&>(*empty).GetInside().latitude));
}

TEST(UserPathPersist, DamagedRecordsAreRefused) {
    const auto circle = SampleUserPath()->GetPaths()[0];
    const auto& two = circle->GetSegments();
    // This segment starts at 0, 0, about 48 degrees from the circle's centre, while the circle's
    // radius is 0.5 or about 29 degrees. It therefore cannot continue an arc of that circle.
    const SmallCircle far = SmallCircle::GreatCircleSegment(Deg(0, 0), Deg(5, 5));
    Fixture azimuth;
    azimuth.ClassID("SmallCirclesPath").Version().Bool(true).U32(2).Arc(two[0], 1e300).Arc(two[1]);
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
    };
    // Each record is spoilt in one respect, and the full message is compared so that a refusal for
    // another reason does not pass. In the case of the false closed flag the two arcs do meet, so
    // the refusal comes from the stored flag and not from the geometry.
    const Case cases[] = {
        {"an unknown version", UserPathBytes(Deg(0, 0), 0, {}, 0x3000001),
         "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data."},
        {"a path of another class", UserPathBytes(Deg(0, 0), 1, {PathBytes(true, 0, {}, "UserPath")}),
         "Error reading object stream.  Found ClassID(UserPath) but expected ClassID(SmallCirclesPath)."},
        {"a non-contiguous path", UserPathBytes(Deg(0, 0), 1, {PathBytes(false, 2, {two[0], far})}),
         "SmallCirclePath::Error: segments are not contiguous"},
        {"a false closed flag", UserPathBytes(Deg(0, 0), 1, {PathBytes(false, 2, {two[0], two[1]})}),
         "SmallCirclePath::Error: cannot close because the path is incomplete"},
        {"an open path", UserPathBytes(Deg(0, 0), 1, {PathBytes(false, 1, {two[0]})}),
         "SmallCirclePath::Error: cannot close because the path is incomplete"},
        {"an azimuth of 1e300", UserPathBytes(Deg(0, 0), 1, {azimuth.bytes()}), "SmallCircle::Error: unordered points"},
        {"fewer paths than counted", UserPathBytes(Deg(0, 0), 2, {PathBytes(true, 0, {})}), "Read past end of memory stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextOf([&] { Construct(c.bytes); }), c.text) << c.what;
}

TEST(UserPathPersist, HugeCountsEndBeforeAnyLargeAllocation) {
    // The record holds one path whatever the count says, so reading has to fail at the second.
    // Reserving room by the count first would be ruinous: at 0x10000000, even one byte per path
    // would take 256 MiB.
    for (const std::uint32_t count : {0xFFFFFFFFu, 0x10000000u, 100u}) {
        const Bytes bytes = UserPathBytes(Deg(0, 0), count, {PathBytes(true, 0, {})});
        std::string text;
        const std::size_t largest = AllocationProbe::LargestDuring([&] { text = TextOf([&] { Construct(bytes); }); });
        EXPECT_EQ(text, "Read past end of memory stream") << count;
        EXPECT_LT(largest, 4096u) << count;
    }
}

}  // namespace

}  // namespace UserPathTestFile
