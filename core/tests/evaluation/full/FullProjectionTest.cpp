/*
 * Checks how a FullProjection behaves around the projection class it wraps. A point going forward
 * passes the range test if its flag is set, then the pre-transform, then the class or the
 * interceptor standing in for it, then the post-transform; the inverse runs the other way, in
 * closed form or numerically. The tests change one part at a time on a live object, because
 * outline, analyzer and chosen route must follow each setter. Expected values are mostly worked
 * out by applying the links by hand, and several tests repeat the checks on a nested projection or
 * a clone.
 */
#include "FullProjectionTestSupport.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "boundaries/transforms/PlaneTransforms.h"
#include "numerics/geometry/UnitVector.h"
#include "projection/analyzer/ProjectionAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using namespace TestProjections;
using namespace FullProjectionTests;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Both components must be NaN, so a result with a single NaN counts as an image here. Refused
// points are expected to come back with both set.
bool IsNaN(const Vector2& v) { return std::isnan(v.x) && std::isnan(v.y); }

// ---- creation ----

TEST(FullProjection, CreationTakesTheClassAsItIs) {
    // The class is given the sphere and the wrapper WGS84, so the datum check below can tell the
    // two apart. The centre is also off zero in all three values, which keeps a default centre
    // from passing by accident.
    const auto projectionClass = std::make_shared<PlateCarree>(Sphere(), ProjectionCenter(0.1, 0.2, 0.3));
    const auto full = FullProjection::Create(projectionClass, WGS84());
    EXPECT_EQ(full->GetProjectionClass(), projectionClass);
    EXPECT_EQ(full->GetDatum(), WGS84());  // its own datum, not the class's
    EXPECT_EQ(full->GetVersion(), 768);
    // Addresses are compared, not values: the wrapper must hand out the class's own centre
    // objects, not equal copies of them.
    EXPECT_EQ(&full->GetCenter(), &projectionClass->GetCenter());
    EXPECT_EQ(&full->GetCenter2(), &projectionClass->GetCenter2());
    EXPECT_EQ(full->GetParameters(), projectionClass->GetParameters());
    EXPECT_EQ(full->GetBoundary(), projectionClass->GetBoundary());
    EXPECT_EQ(full->GetAuxiliary(), nullptr);
    EXPECT_TRUE(full->HasInverse());
    EXPECT_TRUE(full->HasFlag1());
    EXPECT_TRUE(full->IsEquidistant());
    EXPECT_FALSE(full->IsConformal());
    EXPECT_FALSE(full->GetRangeTest());
    // SetRangeTest returns the flag as it stood before the call, so the first call answers false
    // and the second true. After both the flag is off again, and the forward checks below run
    // without a test.
    EXPECT_FALSE(full->SetRangeTest(true));  // the previous value
    EXPECT_TRUE(full->SetRangeTest(false));
    // An anchor that was never set reads as NaN in each of its values.
    for (double v : full->GetAnchor()) EXPECT_TRUE(std::isnan(v));
    // Plate carree puts longitude in x and latitude in y, so latitude 0.4 and longitude -1.0 give
    // (-1.0, 0.4). With no transform in the chain no rounding can enter, hence the exact
    // comparison here and for the inverse.
    const Vector2 v = full->Forward({0.4, -1.0, 0});
    EXPECT_EQ(v.x, -1.0);
    EXPECT_EQ(v.y, 0.4);
    EXPECT_EQ(full->Inverse({-1.0, 0.4}).latitude, 0.4);
    // An x of 4.0 lies beyond pi, outside the map. The test fixes no answer of its own; it only
    // demands that wrapper and class agree.
    EXPECT_EQ(full->IsInverseDefined({4.0, 0}), projectionClass->IsInverseDefined({4.0, 0}));
    // With the whole-globe test in force a set flag refuses nothing.
    full->SetRangeTest(true);
    EXPECT_FALSE(IsNaN(full->Forward({-1.4, 3.1, 0})));
}

// ---- the range test ----

TEST(FullProjection, TheUserBoundaryRefusesPointsOnlyWhileTheFlagIsSet) {
    // The bands must be installed before a Band is handed over, since a Band is a LatitudeBand
    // behind a UserPath pointer and only BandFactory may read it. Being declared first, this
    // object is destroyed last, so the previous factory comes back after the projection is gone.
    const InstalledBands bands;
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    // The band takes latitudes from 0 to 1 with both ends included, so 0.5 passes and -0.5 is
    // refused. Longitude plays no part in it.
    full->SetUserBoundary(Band(0.0, 1.0));
    const Spherical inside{0.5, 2.0, 0}, outside{-0.5, 2.0, 0};
    // Flag off: everything projects.
    EXPECT_FALSE(IsNaN(full->Forward(outside)));
    EXPECT_TRUE(full->IsForwardDefined(outside));
    // The second argument of ForwardChecked replaces the flag for that one call: true refuses the
    // point although the flag is off, and further down false lets it through although the flag is
    // on.
    EXPECT_TRUE(IsNaN(full->ForwardChecked(outside, true)));  // the caller's choice
    EXPECT_FALSE(IsNaN(full->ForwardChecked(inside, true)));
    // Flag on.
    full->EnableRangeTest(true);
    EXPECT_TRUE(IsNaN(full->Forward(outside)));
    EXPECT_FALSE(IsNaN(full->Forward(inside)));
    EXPECT_FALSE(IsNaN(full->ForwardChecked(outside, false)));
    EXPECT_FALSE(full->IsForwardDefined(outside));
    EXPECT_TRUE(full->IsForwardDefined(inside));
    // The same test guards the preparation step. A refused point comes back with NaN angles but a
    // height of 0, so callers must look at the angles to notice the refusal.
    const Spherical refused = full->PrepareSphericalPoint(outside);
    EXPECT_TRUE(std::isnan(refused.latitude) && std::isnan(refused.longitude));
    EXPECT_EQ(refused.height, 0);
    EXPECT_EQ(full->PrepareSphericalPoint(inside).latitude, 0.5);
    // The numeric inverse never applies the test.
    full->SetForwardInterceptor(nullptr);
    // Setting a forward interceptor, even a null one, takes the closed-form inverse away, so this
    // call searches numerically. The flag is still on and latitude -0.5 lies outside the band, yet
    // the point is found, which would fail if the search ran through the range test.
    const Spherical s = full->Inverse({2.0, -0.5});
    EXPECT_NEAR(s.latitude, -0.5, 1e-10);
    // Without a path the flag goes off and the test is dropped.
    full->SetUserBoundaryCopy(nullptr);
    EXPECT_FALSE(full->GetRangeTest());
    EXPECT_FALSE(IsNaN(full->Forward(outside)));
}

TEST(FullProjection, AFlagWithoutATestAcceptsEveryPoint) {
    const InstalledBands bands;
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    full->SetUserBoundary(Band(0.0, 1.0));
    // Setting a null path drops the band's test and puts none in its place. The band from 0 to 1
    // would refuse latitude -0.5, so the acceptances below show that it is gone.
    full->SetUserBoundary(nullptr);
    full->SetRangeTest(true);  // against the rule: no test is held now
    const Spherical south{-0.5, 2.0, 0};
    EXPECT_FALSE(IsNaN(full->Forward(south)));
    EXPECT_FALSE(IsNaN(full->ForwardChecked(south, true)));
    // All the entry points have to cope with a set flag and no test, each treating the missing
    // test as one that accepts.
    EXPECT_TRUE(full->IsForwardDefined(south));
    EXPECT_EQ(full->PrepareSphericalPoint(south).latitude, -0.5);
}

TEST(FullProjection, TheFlagAppliesOnlyWithAUserBoundaryInIsForwardDefined) {
    // A factory whose whole-globe test refuses the southern hemisphere: without a user boundary
    // IsForwardDefined still asks only the class.
    const InstalledBands bands(0.0);
    // The factory with southern limit 0 is already installed when the projection is created, so
    // whenever it asks for its whole-globe test it gets the band from the equator to the north
    // pole.
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    full->SetRangeTest(true);
    // Forward applies the held test whether or not there is a user boundary, so -0.5 is refused
    // here while the next line still calls the point defined. The two may disagree only in this
    // state: flag set, no user boundary.
    EXPECT_TRUE(IsNaN(full->Forward({-0.5, 0, 0})));
    EXPECT_TRUE(full->IsForwardDefined({-0.5, 0, 0}));
}

// ---- the inverse flag and the properties ----

TEST(FullProjection, InterceptorsDecideTheInverse) {
    // With no interceptor set the answer is the class's own, and plate carree has an inverse.
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    EXPECT_TRUE(full->HasInverse());
    full->SetForwardInterceptor(nullptr);  // even an empty one
    // What counts is that the forward link was set, not what was set: the chain cannot know that
    // the class's closed form still matches, so the inverse is no longer claimed.
    EXPECT_FALSE(full->HasInverse());
    // Inverse still answers without a closed form, by numeric search, hence the tolerance of 1e-10
    // where the direct route is compared exactly.
    const Spherical s = full->Inverse({1.0, 0.3});
    EXPECT_NEAR(s.latitude, 0.3, 1e-10);
    EXPECT_NEAR(s.longitude, 1.0, 1e-10);
    // GetInverter and SetInverseInterceptor are reached through the concrete type. After the
    // numeric inverse above, the inverter it worked with must be there.
    auto& concrete = dynamic_cast<FullProjection&>(*full);
    EXPECT_NE(concrete.GetInverter(), nullptr);
    concrete.SetInverseInterceptor(nullptr);
    // Setting the inverse interceptor, null included, declares that forward and inverse match
    // again.
    EXPECT_TRUE(full->HasInverse());
    full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
    // Order matters: a later forward interceptor takes the inverse away once more, although an
    // inverse interceptor was set before it. Install the forward one first and its inverse second.
    EXPECT_FALSE(full->HasInverse());
    concrete.SetInverseInterceptor(std::make_shared<NullInverseInterceptor>());
    EXPECT_TRUE(full->HasInverse());
    // Exact again, since the closed form only swaps the coordinates and no search is involved.
    EXPECT_EQ(full->Inverse({1.0, 0.3}).latitude, 0.3);
}

// Mirroring combines like exclusive or: each part that mirrors flips the answer, so two of them
// cancel, as the last row shows.
TEST(FullProjection, Mirroring) {
    struct Row {
        bool post, interceptor, mirrored;
    };
    for (const Row row : {Row{false, false, false}, Row{true, false, true}, Row{false, true, true}, Row{true, true, false}}) {
        const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
        if (row.post) full->SetPostTransform(std::make_shared<ScaleXTransform>(-1));
        // The shift is 0 and moves nothing; only its third argument matters here, the answer it
        // gives to IsMirrored.
        if (row.interceptor) full->SetForwardInterceptor(std::make_shared<Shift>(0, false, true));
        EXPECT_EQ(full->IsMirrored(), row.mirrored) << row.post << row.interceptor;
        // A nested full projection passes its mirroring on.
        const auto outer = FullProjection::Create(full, Sphere());
        EXPECT_EQ(outer->IsMirrored(), row.mirrored);
        // A negative y scale mirrors as much as a negative x scale does, so the outer result is
        // the opposite of the inner one. In the last row the inner two cancel and this third flip
        // makes the outer projection mirrored.
        outer->SetPostTransform(std::make_shared<ScaleYTransform>(-1));
        EXPECT_EQ(outer->IsMirrored(), !row.mirrored);
    }
}

// Conformality and the other class properties survive as long as no part reports that it alters
// them. A turn of the globe, a turn of the plane and an interceptor answering false leave them
// alone.
TEST(FullProjection, PropertiesAskTheClassUnlessAPartAltersThem) {
    const auto full = FullProjection::Create(std::make_shared<Mercator>(), Sphere());
    full->SetPreTransform(std::make_shared<CoordinateRotation>(ProjectionCenter(0, 0, 0), ProjectionCenter(0.5, 0.2, 0.1)));
    // The squares of 0.6 and 0.8 add up to 1, so this turns the plane without scaling it.
    full->SetPostTransform(std::make_shared<RotateTransform>(0.6, 0.8));
    full->SetForwardInterceptor(std::make_shared<Shift>(0.1, false, false));
    EXPECT_FALSE(full->AltersProperties());
    EXPECT_TRUE(full->IsConformal());
    EXPECT_TRUE(full->HasFlag1());
    // Doubling x alone stretches one axis against the other, which ruins angles: the same class no
    // longer answers as conformal.
    full->SetPostTransform(std::make_shared<ScaleXTransform>(2));
    EXPECT_TRUE(full->AltersProperties());
    EXPECT_FALSE(full->IsConformal());
    EXPECT_FALSE(full->HasFlag1());
    full->SetPostTransform(nullptr);
    // The post-transform was removed first, so the change can only come from the interceptor,
    // whose second argument now says that it alters properties.
    full->SetForwardInterceptor(std::make_shared<Shift>(0.1, true, false));
    EXPECT_FALSE(full->IsConformal());
    // A nested class that alters them.
    const auto outer = FullProjection::Create(full, Sphere());
    // The outer projection has no parts of its own; its answer comes from the one nested in it as
    // its class.
    EXPECT_TRUE(outer->AltersProperties());
    EXPECT_FALSE(outer->IsConformal());
}

TEST(FullProjection, Anchor) {
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    full->SetAnchor({1, 2, 3, 4});
    EXPECT_EQ(full->GetAnchor(), (IFullProjection::Anchor{1, 2, 3, 4}));
    // The anchor is all or nothing: one NaN among the values clears the others too, and a later
    // complete anchor is accepted as usual.
    full->SetAnchor({1, kNaN, 3, 4});
    for (double v : full->GetAnchor()) EXPECT_TRUE(std::isnan(v));
    full->SetAnchor({5, 6, 7, 8});
    EXPECT_EQ(full->GetAnchor(), (IFullProjection::Anchor{5, 6, 7, 8}));
}

TEST(FullProjection, CropRectangle) {
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    const auto isUnset = [](const Rect2& r) { return std::isnan(r.x0) && std::isnan(r.y0) && std::isnan(r.x1) && std::isnan(r.y1); };
    EXPECT_TRUE(isUnset(full->GetCropRectangle()));
    // The rectangle is kept as given, with y1 below y0: corners are neither sorted nor swapped,
    // and a clone carries them along unchanged.
    full->SetCropRectangle(Rect2(-1, 2, 3, -4));
    const Rect2 kept = full->GetCropRectangle();
    EXPECT_TRUE(kept.x0 == -1 && kept.y0 == 2 && kept.x1 == 3 && kept.y1 == -4);
    const Rect2 cloned = full->CloneFull()->GetCropRectangle();
    EXPECT_TRUE(cloned.x0 == -1 && cloned.y0 == 2 && cloned.x1 == 3 && cloned.y1 == -4);
    // One NaN among the four clears it.
    full->SetCropRectangle(Rect2(-1, 2, kNaN, -4));
    EXPECT_TRUE(isUnset(full->GetCropRectangle()));
}

// ---- the chain ----

TEST(FullProjection, TheForwardAndInverseChains) {
    const ProjectionCenter origin(0, 0, 0), center(0.4, -0.7, 0.2);
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    const auto rotation = std::make_shared<CoordinateRotation>(origin, center);
    // The matrix has determinant 2 * 2 - 1 * (-1) = 5, so it can be inverted, and !placement below
    // is that inverse. It scales, turns and moves at once, which makes a wrong order of links
    // visible.
    const GraphicsMatrix placement = GraphicsMatrix::FromElements(2, 1, -1, 2, 10, -5);
    full->SetPreTransform(rotation);
    full->SetInversePreTransform(std::make_shared<InverseCoordinateRotation>(origin, center));
    full->SetPostTransform(TransformChain::MakeFrame(placement));
    full->SetInversePostTransform(TransformChain::MakeFrame(!placement));
    const Spherical p{0.3, 1.1, 0};
    // The expected image is built link by link: turn the point, read longitude and latitude as x
    // and y as plate carree does, then apply the matrix.
    const Spherical q = rotation->Apply(p);
    const Vector2 v = full->Forward(p);
    const Vector2 expected = GraphicsMatrix::Transform({q.longitude, q.latitude}, placement);
    EXPECT_NEAR(v.x, expected.x, 1e-12);
    EXPECT_NEAR(v.y, expected.y, 1e-12);
    // PrepareSphericalPoint stops before the class, so it shows the point after the turn, not the
    // plane image.
    EXPECT_EQ(full->PrepareSphericalPoint(p).latitude, q.latitude);
    // The inverse uses the two inverse links set above, first the inverted matrix and then the
    // turn back, and so returns to p within rounding.
    const Spherical back = full->Inverse(v);
    EXPECT_NEAR(back.latitude, p.latitude, 1e-12);
    EXPECT_NEAR(back.longitude, p.longitude, 1e-12);
    // The interceptor takes the class's place and sees the rotated point.
    full->SetForwardInterceptor(std::make_shared<Shift>(0.25, false, false));
    const Vector2 shifted = full->Forward(p);
    // The 0.25 is added to the turned longitude, before the matrix. Adding it to p.longitude or to
    // the finished x would give another point.
    const Vector2 expectedShift = GraphicsMatrix::Transform({q.longitude + 0.25, q.latitude}, placement);
    EXPECT_NEAR(shifted.x, expectedShift.x, 1e-12);
    EXPECT_NEAR(shifted.y, expectedShift.y, 1e-12);
    EXPECT_NEAR(full->PrepareSphericalPoint(p).longitude, q.longitude + 0.25, 1e-15);  // MapToLobe
    // Now without a closed form: the numeric inverse of the whole chain.
    const Spherical numeric = full->Inverse(shifted);
    // The tolerance widens from 1e-12 to 1e-9, since this answer comes from a search through turn,
    // shift and matrix together.
    EXPECT_NEAR(numeric.latitude, p.latitude, 1e-9);
    EXPECT_NEAR(numeric.longitude, p.longitude, 1e-9);
}

// A class that shows what reaches it: x the longitude plus ten per wrap count, y the latitude
// plus the height; its inverse puts the plane point back with height 0.
class WrapEcho final : public Projection {
public:
    // BuildBoundary is called here because a virtual call made inside a base constructor would not
    // reach this class's override.
    WrapEcho() : Projection(Sphere(), {0, 0, 0}, {0, 0, 0}, NoParameters(), kHasInverse) { BuildBoundary(); }
    // IProjection is a virtual base, so the most derived class has to hand it the source itself.
    // The outline is built anew, so that a copy does not lean on the source's.
    WrapEcho(const WrapEcho& source) : IProjection(source), Projection(source) { BuildBoundary(); }
    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<WrapEcho>(*this); }
    // Wrap count and height are folded into the result so that a route losing either is caught.
    // The point used below, latitude 0.3, longitude 2.9, height 0.25, wrap 3, gives about (32.9,
    // 0.55). Being static, it also supplies expected values with the very same arithmetic.
    static Vector2 Image(const Spherical& p) { return {p.longitude + 10 * p.wrap, p.latitude + p.height}; }

protected:
    Vector2 ForwardImpl(const Spherical& p) const override { return Image(p); }
    Spherical InverseImpl(const Vector2& v) const override { return {v.y, v.x, 0}; }
    void BuildBoundary() override { StoreBoundary(std::make_shared<IPlanePath::ReadableList>()); }
};

// Exact equality on purpose, with no tolerance. NaN never equals NaN, so these helpers suit only
// points that do have an answer.
void ExpectSame(const Vector2& got, const Vector2& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
}

void ExpectSame(const Spherical& got, const Spherical& want) {
    EXPECT_EQ(got.latitude, want.latitude);
    EXPECT_EQ(got.longitude, want.longitude);
    EXPECT_EQ(got.height, want.height);
}

// Forward and Inverse take a short route while the chain is the class alone or a turn about the
// polar axis before it, and the whole chain otherwise: every setter must move them between the
// two, and each route must answer, bit for bit, as the links applied one by one.
TEST(FullProjection, EveryRouteAnswersAsTheLinksOneByOne) {
    // Only the longitude of the centre moves, so the poles stay put and the turn is a plain shift
    // of longitude. The assertion on TurnsByMatrix below makes sure that the short route is really
    // the one being tried.
    const ProjectionCenter origin(0, 0, 0), east(0, 0.7, 0);
    const auto turn = std::make_shared<CoordinateRotation>(origin, east);
    const auto unturn = std::make_shared<InverseCoordinateRotation>(origin, east);
    ASSERT_FALSE(turn->TurnsByMatrix());
    const auto twice = std::make_shared<ScaleTransform>(2);
    const auto half = std::make_shared<ScaleTransform>(0.5);
    Spherical p{0.3, 2.9, 0.25};
    p.wrap = 3;
    const Spherical q = turn->Apply(p);
    ASSERT_NE(q.longitude, p.longitude);
    ASSERT_EQ(q.wrap, 3);
    const Vector2 v{1.25, -0.5};
    const Spherical back{v.y, v.x, 0};
    // Scaling by 2 and by 0.5 is exact in binary floating point, so these hand-made values can be
    // compared bit for bit.
    const auto scaled = [](const Vector2& w, double s) { return Vector2{s * w.x, s * w.y}; };

    const auto full = FullProjection::Create(std::make_shared<WrapEcho>(), Sphere());
    // Both forward entry points are checked each time, since each picks its route itself.
    const auto expectForward = [&](const IFullProjection& f, const Vector2& want) {
        ExpectSame(f.Forward(p), want);
        ExpectSame(f.ForwardChecked(p, false), want);
    };
    expectForward(*full, WrapEcho::Image(p));
    ExpectSame(full->Inverse(v), back);
    full->SetPreTransform(turn);
    full->SetInversePreTransform(unturn);
    expectForward(*full, WrapEcho::Image(q));
    ExpectSame(full->Inverse(v), unturn->Apply(back));
    full->SetPostTransform(twice);
    full->SetInversePostTransform(half);
    expectForward(*full, scaled(WrapEcho::Image(q), 2));
    // The halving comes first and the turn back second: v = (1.25, -0.5) becomes (0.625, -0.25),
    // read as latitude -0.25 and longitude 0.625, and only then is turned.
    ExpectSame(full->Inverse(v), unturn->Apply({0.5 * v.y, 0.5 * v.x, 0}));
    full->SetPostTransform(nullptr);
    full->SetInversePostTransform(nullptr);
    expectForward(*full, WrapEcho::Image(q));
    ExpectSame(full->Inverse(v), unturn->Apply(back));
    full->SetPreTransform(nullptr);
    full->SetInversePreTransform(nullptr);
    expectForward(*full, WrapEcho::Image(p));
    ExpectSame(full->Inverse(v), back);
    full->SetPreTransform(turn);
    const Shift shift(0.25, false, false);
    full->SetForwardInterceptor(std::make_shared<Shift>(shift));
    // Shift builds its point from latitude, longitude and height, so q's wrap count is not handed
    // on. The expectation goes through the same MapToLobe and therefore matches what the class
    // receives.
    expectForward(*full, WrapEcho::Image(shift.MapToLobe(q)));
    full->SetForwardInterceptor(nullptr);
    // A null interceptor gives the class its place back, and the wrap count arrives again.
    expectForward(*full, WrapEcho::Image(q));

    // A nested full projection is called as itself, and what is set on it later still counts.
    const auto inner = FullProjection::Create(std::make_shared<WrapEcho>(), Sphere());
    const auto outer = FullProjection::Create(inner, Sphere());
    outer->SetPreTransform(turn);
    outer->SetInversePreTransform(unturn);
    expectForward(*outer, WrapEcho::Image(q));
    ExpectSame(outer->Inverse(v), unturn->Apply(back));
    // The links are set on the inner projection after the outer one was built around it. The outer
    // must go through the inner as a whole each time; had it remembered a route straight to the
    // innermost class, the factor 2 would be lost.
    inner->SetPostTransform(twice);
    inner->SetInversePostTransform(half);
    expectForward(*outer, scaled(WrapEcho::Image(q), 2));
    ExpectSame(outer->Inverse(v), unturn->Apply({0.5 * v.y, 0.5 * v.x, 0}));
    const auto clone = outer->CloneFull();
    // The clone must have taken over the inner links along with the outer turn.
    expectForward(*clone, scaled(WrapEcho::Image(q), 2));
    ExpectSame(clone->Inverse(v), unturn->Apply({0.5 * v.y, 0.5 * v.x, 0}));
}

// A class that reads turned unit vectors: x and y the vector's first two components, and back.
class UnitEcho final : public Projection {
public:
    UnitEcho() : Projection(Sphere(), {0, 0, 0}, {0, 0, 0}, NoParameters(), kHasInverse) { BuildBoundary(); }
    UnitEcho(const UnitEcho& source) : IProjection(source), Projection(source) { BuildBoundary(); }
    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<UnitEcho>(*this); }
    bool UsesUnitVectors() const override { return true; }
    Vector2 ForwardUnitVector(const Vector3& u) const override { return {u.x, u.y}; }
    bool InvertsToUnitVectors() const override { return true; }
    // The third component is the non-negative root, so vectors come back on the half with z >= 0
    // only. For (0.25, -0.5) it is the root of 0.6875, about 0.83; outside the unit circle the
    // root is NaN.
    Vector3 InverseUnitVector(const Vector2& v) const override { return {v.x, v.y, std::sqrt(1 - v.x * v.x - v.y * v.y)}; }

protected:
    // The route through angles leads into the same two vector functions, so the routes can differ
    // only in the rounding of the extra conversion.
    Vector2 ForwardImpl(const Spherical& p) const override { return ForwardUnitVector(UnitVectorOf(p)); }
    Spherical InverseImpl(const Vector2& v) const override { return UnitVectorAngles(InverseUnitVector(v)); }
    void BuildBoundary() override { StoreBoundary(std::make_shared<IPlanePath::ReadableList>()); }
};

// An oblique centre turns by a matrix, and a class that reads unit vectors gets the turned vector
// itself, through a nested full projection too, whose own links still apply.
TEST(FullProjection, TheUnitVectorRouteAnswersAsTheLinksOneByOne) {
    // The centre's latitude of 0.6 moves the poles, so this turn cannot be a shift of longitude
    // and goes by a matrix, as the assertion below confirms.
    const ProjectionCenter origin(0, 0, 0), oblique(0.6, -1.2, 0.3);
    const auto turn = std::make_shared<CoordinateRotation>(origin, oblique);
    const auto unturn = std::make_shared<InverseCoordinateRotation>(origin, oblique);
    ASSERT_TRUE(turn->TurnsByMatrix());
    const Spherical p{0.3, 2.9, 0};
    // The turned vector is taken straight from the turn. Going through angles and back would
    // change the last bits, and the exact comparison would show it.
    const Vector3 u = turn->Turn(p);
    const Vector2 v{0.25, -0.5};
    const UnitEcho echo;
    const auto inner = FullProjection::Create(std::make_shared<UnitEcho>(), Sphere());
    const auto outer = FullProjection::Create(inner, Sphere());
    outer->SetPreTransform(turn);
    outer->SetInversePreTransform(unturn);
    const auto expect = [&](const Vector2& want, const Spherical& wantBack) {
        ExpectSame(outer->Forward(p), want);
        ExpectSame(outer->ForwardChecked(p, false), want);
        ExpectSame(outer->Inverse(v), wantBack);
    };
    // The inverse order without angles in between: plane point to vector, vector turned back, and
    // angles taken once at the very end.
    expect(echo.ForwardUnitVector(u), UnitVectorAngles(unturn->Turn(echo.InverseUnitVector(v))));
    inner->SetPostTransform(std::make_shared<ScaleTransform>(2));
    inner->SetInversePostTransform(std::make_shared<ScaleTransform>(0.5));
    const Vector2 twice{2 * u.x, 2 * u.y};
    // The inner half is applied before the class, so the vector is made from (0.125, -0.25), not
    // from v.
    expect(twice, UnitVectorAngles(unturn->Turn(echo.InverseUnitVector({0.5 * v.x, 0.5 * v.y}))));
    ExpectSame(outer->CloneFull()->Forward(p), twice);
    // A point the class cannot take has no image and no preimage by this route either.
    EXPECT_TRUE(IsNaN(outer->Forward({kNaN, 0.2, 0})));
    EXPECT_TRUE(std::isnan(outer->Inverse({0.1, kNaN}).latitude));
}

TEST(FullProjection, ANestedFullProjection) {
    const InstalledBands bands;
    const auto inner = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    // The band belongs to the inner projection and its flag is still off; the outer one has no
    // boundary at all. Every refusal below therefore comes from inside.
    inner->SetUserBoundary(Band(0.0, 1.0));
    // The outer datum differs from the inner sphere, so the eccentricity check at the end can tell
    // whose datum the analyzer uses.
    const auto outer = FullProjection::Create(inner, WGS84());
    EXPECT_EQ(outer->GetProjectionClass(), inner);
    const Spherical south{-0.5, 1.0, 0};
    // Forward: the inner class applies its own flag (off).
    EXPECT_FALSE(IsNaN(outer->Forward(south)));
    // ForwardChecked hands the caller's choice down.
    EXPECT_TRUE(IsNaN(outer->ForwardChecked(south, true)));
    inner->SetRangeTest(true);
    EXPECT_TRUE(IsNaN(outer->Forward(south)));
    // The caller's false travels down as well and overrules the inner flag, which is on by now.
    EXPECT_FALSE(IsNaN(outer->ForwardChecked(south, false)));
    // The nested chain makes the outer analyzer a generic one over the outer object.
    const auto* analyzer = dynamic_cast<const ProjectionAnalyzer*>(outer->GetAnalyzer().get());
    ASSERT_NE(analyzer, nullptr);
    // The cast brings the outer object to the same base type as the analyzer's reference. Under
    // multiple inheritance a base may sit at another address than the whole object, so the
    // pointers must be of one type to be compared.
    EXPECT_EQ(&analyzer->GetProjection(), static_cast<const ForwardTransformation*>(outer.get()));
    EXPECT_EQ(analyzer->GetEccentricitySquared(), WGS84()->GetEccentricitySquared());
}

// ---- the outline ----

// The x of the first curve's start: the outline's west end on the plate carree.
double WestEnd(const IProjection::Boundary& boundary) { return boundary->front()->Begin()->Current()->Evaluate(0).x; }

TEST(FullProjection, TheOutlineGoesThroughTheCurrentPostTransformOnly) {
    const auto full = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    EXPECT_EQ(WestEnd(full->GetBoundary()), -kPi);
    full->SetPostTransform(std::make_shared<ScaleTransform>(2));
    EXPECT_EQ(WestEnd(full->GetBoundary()), -2 * kPi);
    // A second post-transform replaces the first in the outline as it does in Forward.
    full->SetPostTransform(std::make_shared<ScaleTransform>(3));
    // The result is -3 pi and not -6 pi: the outline is made again from the class's own one, never
    // from the outline already scaled by 2.
    EXPECT_EQ(WestEnd(full->GetBoundary()), -3 * kPi);
    EXPECT_EQ(full->Forward({0, -kPi, 0}).x, -3 * kPi);
    full->SetPostTransformCopy(nullptr);
    EXPECT_EQ(WestEnd(full->GetBoundary()), -kPi);
    // SetBoundary's outline goes through the post-transform in force, and later ones alone.
    full->SetPostTransform(std::make_shared<ScaleTransform>(2));
    const PlateCarree other;  // the outline's curves refer to it
    // The outline handed over is the plain one from -pi. With scale 2 in force it reads -2 pi at
    // once, and under scale 5 it reads -5 pi, not -10 pi, so the plain outline has to be kept
    // beside the transformed one.
    full->SetBoundary(Projection::MakeOutlineLinePoles(other));
    EXPECT_EQ(WestEnd(full->GetBoundary()), -2 * kPi);
    full->SetPostTransform(std::make_shared<ScaleTransform>(5));
    EXPECT_EQ(WestEnd(full->GetBoundary()), -5 * kPi);
}

TEST(FullProjection, ACloneOwnsItsOutline) {
    // Not const, because the source is destroyed below while its clone is still in use.
    auto source = FullProjection::Create(std::make_shared<PlateCarree>(), Sphere());
    source->SetPostTransform(std::make_shared<ScaleTransform>(2));
    const auto clone = source->CloneFull();
    EXPECT_NE(clone->GetProjectionClass(), source->GetProjectionClass());
    EXPECT_NE(clone->GetBoundary(), source->GetBoundary());
    source.reset();  // the clone's outline refers to its own class
    // Had the clone shared the source's curves, this evaluation would reach a class that no longer
    // exists.
    EXPECT_EQ(WestEnd(clone->GetBoundary()), -2 * kPi);
}

// ---- clones and the analyzer ----

TEST(FullProjection, WhatAClonePartsWith) {
    const auto full = FullProjection::Create(std::make_shared<Sinusoidal>(), WGS84());
    const auto pre = std::make_shared<CoordinateRotation>(ProjectionCenter(0, 0, 0), ProjectionCenter(0.1, 0.2, 0));
    const auto post = std::make_shared<ScaleTransform>(2);
    full->SetPreTransform(pre);
    full->SetPostTransform(post);
    full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>());
    full->SetRangeTest(true);
    full->SetAnchor({1, 2, 3, 4});
    // The analyzer is fetched before cloning, so a clone that copied the cached choice would be
    // caught further down.
    const auto analyzer = full->GetAnalyzer();
    const auto clone = full->CloneFull();
    EXPECT_NE(clone->GetProjectionClass(), full->GetProjectionClass());
    // The datum is copied to a new object of equal value, while the two transforms further down
    // are shared by pointer. Changing a transform object in place would therefore reach both
    // projections.
    EXPECT_NE(clone->GetDatum(), full->GetDatum());
    EXPECT_TRUE(clone->GetDatum()->Equals(*full->GetDatum()));
    EXPECT_NE(clone->GetForwardInterceptor(), full->GetForwardInterceptor());
    EXPECT_NE(clone->GetForwardInterceptor(), nullptr);
    EXPECT_EQ(clone->GetPreTransform(), pre);
    EXPECT_EQ(clone->GetPostTransform(), post);
    EXPECT_TRUE(clone->GetRangeTest());
    // Not only the interceptor is carried over but also its effect: a forward interceptor without
    // a matching inverse.
    EXPECT_FALSE(clone->HasInverse());
    EXPECT_EQ(clone->GetAnchor(), full->GetAnchor());
    // A clone made after GetAnalyzer chooses its own.
    const auto cloneAnalyzer = clone->GetAnalyzer();
    EXPECT_NE(cloneAnalyzer, analyzer);
    EXPECT_EQ(&dynamic_cast<const ProjectionAnalyzer&>(*cloneAnalyzer).GetProjection(),
              static_cast<const ForwardTransformation*>(clone.get()));
}

TEST(FullProjection, TheAnalyzerFollowsTheChain) {
    const auto projectionClass = std::make_shared<Mercator>();
    const auto full = FullProjection::Create(projectionClass, Sphere());
    const auto analyzer = full->GetAnalyzer();
    EXPECT_EQ(analyzer, projectionClass->GetAnalyzer());  // the class alone: its own analyzer
    EXPECT_EQ(full->GetAnalyzer(), analyzer);
    // Every setter of a transform or interceptor drops the cached choice.
    const auto rotation = std::make_shared<CoordinateRotation>(ProjectionCenter(0, 0, 0), ProjectionCenter(0.3, 0, 0));
    full->SetPreTransform(rotation);
    const auto generic = full->GetAnalyzer();
    EXPECT_NE(generic, analyzer);
    EXPECT_EQ(&dynamic_cast<const ProjectionAnalyzer&>(*generic).GetProjection(), static_cast<const ForwardTransformation*>(full.get()));
    // The analyzer measures the chain: the rotated point's Mercator scale.
    const Spherical p{0.2, 0.5, 0};
    // Mercator stretches by 1 / cos(latitude) in both directions, so its areal scale is the square
    // of that. The latitude is the turned one; using p's own 0.2 would miss the turn.
    EXPECT_NEAR(generic->ArealScale(p), std::pow(1 / std::cos(rotation->Apply(p).latitude), 2), 1e-7);
    full->SetPreTransform(nullptr);
    EXPECT_EQ(full->GetAnalyzer(), projectionClass->GetAnalyzer());
    auto& concrete = dynamic_cast<FullProjection&>(*full);
    // These run one after another on the same projection and their effects pile up, so each is
    // judged only against the analyzer fetched just before it. The setters of the inverse links
    // must drop the choice as well.
    const std::function<void()> setters[] = {
        [&] { full->SetPostTransform(std::make_shared<ScaleTransform>(2)); },
        [&] { full->SetInversePostTransform(std::make_shared<ScaleTransform>(0.5)); },
        [&] { full->SetInversePreTransform(rotation); },
        [&] { full->SetForwardInterceptor(std::make_shared<NullForwardInterceptor>()); },
        [&] { concrete.SetInverseInterceptor(std::make_shared<NullInverseInterceptor>()); },
    };
    for (const auto& set : setters) {
        // Holding the old analyzer keeps its memory in use, so a new one cannot land at the same
        // address and look unchanged.
        const auto before = full->GetAnalyzer();
        set();
        EXPECT_NE(full->GetAnalyzer(), before);
    }
}

}  // namespace
