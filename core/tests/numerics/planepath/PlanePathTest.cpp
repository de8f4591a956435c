/*
 * Tests paths built from curves that must join end to end: adding curves, finishing the path,
 * walking it with iterators, transforming it and asking whether a point lies inside. A path starts
 * empty, takes curves through AddCurve, and must be finished before it can be iterated; Finish
 * also determines whether it is closed. Writable and testable paths follow the same rules, and the
 * testable kind adds the point test and iterators over curves that report their crossings. Small
 * helpers build partial squares, collect the curves of a path and turn a thrown error into its
 * code.
 */
#include "numerics/planepath/PlanePath.h"

#include "numerics/curves/CircleCurve.h"
#include "numerics/curves/LineCurve.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace IPlanePath;

using lum::kPi;

// Returns 99 when nothing is thrown, a value outside the codes tested here. Exceptions of other
// types pass through and fail the test.
std::uint32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.Code();
    }
    return 99;
}

// Requires a finished path, otherwise fetching the iterators throws. The end is recognised through
// Equals on the iterators' content, not by comparing pointers.
std::vector<CurvePtr> Walk(const IReadable& path) {
    std::vector<CurvePtr> curves;
    const auto end = path.End();
    for (auto it = path.Begin(); !it->Equals(*end); it->Next()) curves.push_back(it->Current());
    return curves;
}

// Builds the first sides edges of the unit square, from 0 to 4, and leaves the path unfinished.
// Four edges return to the origin, fewer leave it open.
std::shared_ptr<IWritable> Square(int sides) {
    const Vector2 corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    auto path = NewWritable();
    for (int i = 0; i < sides; ++i) path->AddCurve(LineCurve::Create(corners[i], corners[i + 1]));
    return path;
}

TEST(PlanePath, ErrorTexts) {
    EXPECT_EQ(std::string(Error(0).what()), "IPlanePath::Error: PathNotContiguous");
    EXPECT_EQ(std::string(Error(1).what()), "IPlanePath::Error: PathNeverFinished");
    EXPECT_EQ(std::string(Error(2).what()), "IPlanePath::Error: PathIteratorConstructedWithBadBaseType");
    EXPECT_EQ(std::string(Error(3).what()), "IPlanePath::Error: unknown error");
}

TEST(PlanePath, ContiguityWithinTolerance) {
    auto path = NewWritable();
    path->AddCurve(LineCurve::Create({0, 0}, {1, 0}));
    path->AddCurve(LineCurve::Create({1, 0}, {1, 1}));
    // The gap here is 0.001, a squared distance of 1e-6, and is refused. The path still ends at
    // (1, 1) afterwards, so the next curve is measured from there.
    EXPECT_EQ(CodeOf([&] { path->AddCurve(LineCurve::Create({1, 1.001}, {0, 1})); }), 0u);
    path->AddCurve(LineCurve::Create({1, 1 + 1e-7}, {0, 1}));  // squared distance 1e-14
    path->Finish();
    EXPECT_EQ(Walk(*path).size(), 3u);  // the refused curve left nothing behind

    auto testable = NewTestable();
    testable->AddCurve(LineCurve::Create({0, 0}, {1, 0}));
    EXPECT_EQ(CodeOf([&] { testable->AddCurve(LineCurve::Create({2, 0}, {3, 0})); }), 0u);
}

TEST(PlanePath, ClosedFlag) {
    EXPECT_TRUE(Square(4)->Finish());
    EXPECT_FALSE(Square(3)->Finish());
    // A path without any curve counts as closed.
    EXPECT_TRUE(NewWritable()->Finish());

    auto full = NewWritable();
    // One curve alone can close a path if its end meets its own start. The half circle ends a full
    // diameter, 2, away from where it began.
    full->AddCurve(CircleCurve::Create({1, 0}, 1, 0, 2 * kPi));
    EXPECT_TRUE(full->Finish());
    EXPECT_TRUE(full->IsClosed());
    auto half = NewWritable();
    half->AddCurve(CircleCurve::Create({1, 0}, 1, 0, kPi));
    EXPECT_FALSE(half->Finish());
    EXPECT_FALSE(half->IsClosed());

    // Adding after Finish is allowed and keeps the flag.
    auto square = Square(4);
    EXPECT_TRUE(square->Finish());
    square->AddCurve(LineCurve::Create({0, 0}, {5, 5}));
    EXPECT_TRUE(square->IsClosed());
}

TEST(PlanePath, IterationNeedsFinish) {
    auto path = Square(4);
    EXPECT_EQ(CodeOf([&] { path->Begin(); }), 1u);
    EXPECT_EQ(CodeOf([&] { path->End(); }), 1u);
    auto testable = NewTestable();
    EXPECT_EQ(CodeOf([&] { testable->BeginPlus(); }), 1u);
    EXPECT_EQ(CodeOf([&] { testable->Begin(); }), 1u);

    std::vector<CurvePtr> added;
    auto ordered = NewWritable();
    for (int i = 0; i < 5; ++i) {
        // Each segment starts where the previous one ended, so all five are accepted, and the walk
        // must return them in the order in which they were added.
        added.push_back(LineCurve::Create({double(i), 0}, {double(i + 1), 0}));
        ordered->AddCurve(added.back());
    }
    ordered->Finish();
    EXPECT_EQ(Walk(*ordered), added);

    auto empty = NewWritable();
    empty->Finish();
    EXPECT_TRUE(empty->Begin()->Equals(*empty->End()));
}

TEST(PlanePath, IteratorEquality) {
    auto path = Square(4);
    path->Finish();
    auto it = path->Begin();
    auto clone = it->Clone();
    EXPECT_TRUE(it->Equals(*clone));
    // A clone keeps a position of its own: advancing it leaves the original on the first curve.
    clone->Next();
    EXPECT_FALSE(it->Equals(*clone));
    EXPECT_EQ(clone->Current(), Walk(*path)[1]);

    auto testable = NewTestable();
    testable->AddCurve(LineCurve::Create({0, 0}, {1, 0}));
    testable->Finish();
    // Iterators from different kinds of path compare unequal whichever side asks, rather than
    // failing on the foreign type.
    EXPECT_FALSE(it->Equals(*testable->Begin()));
    EXPECT_FALSE(testable->Begin()->Equals(*it));

    auto plus = testable->BeginPlus();
    auto plusClone = plus->Clone();
    EXPECT_TRUE(plus->Equals(*plusClone));
    // The path has a single curve, so one step takes the clone to the end.
    plusClone->Next();
    EXPECT_TRUE(plusClone->Equals(*testable->EndPlus()));
    std::vector<double> xs;
    plus->Current()->XValuesAtY(0, xs);  // a curve with crossings
    EXPECT_EQ(testable->Begin()->Current(), plus->Current());
}

TEST(PlanePath, ToReadableKeepsOrderAndEmptyPointers) {
    auto paths = std::make_shared<std::vector<std::shared_ptr<IWritable>>>();
    paths->push_back(Square(4));
    paths->push_back(nullptr);
    paths->push_back(Square(2));
    const auto readable = ToReadable(paths);
    ASSERT_EQ(readable->size(), 3u);
    // The list is converted but the paths are shared: each entry must be the same object seen
    // through its base class. The cast is needed because a base pointer can differ in address from
    // the derived one.
    EXPECT_EQ((*readable)[0].get(), static_cast<IReadable*>((*paths)[0].get()));
    EXPECT_EQ((*readable)[1], nullptr);
    EXPECT_EQ((*readable)[2].get(), static_cast<IReadable*>((*paths)[2].get()));

    auto testables = std::make_shared<std::vector<std::shared_ptr<ITestable>>>(1, NewTestable());
    EXPECT_EQ(ToReadable(testables)->size(), 1u);
}

class Shift final : public Vector2Transform {
public:
    explicit Shift(Vector2 by) : fBy(by) {}
    Vector2 Apply(const Vector2& p) const override { return p + fBy; }
    bool AltersProperties() const override { return false; }
    bool IsMirrored() const override { return false; }

private:
    Vector2 fBy;
};

// Projects everything onto the x axis, so it changes lengths and shapes, unlike Shift, and reports
// that through AltersProperties.
class Squash final : public Vector2Transform {
public:
    Vector2 Apply(const Vector2& p) const override { return {p.x, 0}; }
    bool AltersProperties() const override { return true; }
    bool IsMirrored() const override { return false; }
};

TEST(PlanePath, TransformPaths) {
    auto square = Square(4);
    square->Finish();
    auto open = Square(3);
    open->Finish();
    auto paths = std::make_shared<ReadableList>(ReadableList{square, open});

    // The returned paths can be walked at once, so they come back already finished, and a pure
    // translation must preserve the number of curves and the closed flag.
    const auto moved = TransformPaths(paths, std::make_shared<Shift>(Vector2{10, 0}));
    ASSERT_EQ(moved->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto before = Walk(*(*paths)[i]);
        const auto after = Walk(*(*moved)[i]);
        ASSERT_EQ(before.size(), after.size());
        EXPECT_EQ((*moved)[i]->IsClosed(), (*paths)[i]->IsClosed());
        for (std::size_t k = 0; k < before.size(); ++k)
            for (double t : {0.0, 0.3, 1.0}) {
                const Vector2 p = before[k]->Evaluate(t), q = after[k]->Evaluate(t);
                EXPECT_EQ(q.x, p.x + 10);
                EXPECT_EQ(q.y, p.y);
            }
    }

    // A transform can make a path close.
    const auto squashed = TransformPaths(std::make_shared<ReadableList>(ReadableList{open}), std::make_shared<Squash>());
    // The open path runs (0, 0), (1, 0), (1, 1), (0, 1). With y set to 0 its last point falls on
    // its first, so the flag must be computed anew and not copied from the input.
    EXPECT_TRUE((*squashed)[0]->IsClosed());

    // An unfinished input path cannot be walked.
    auto unfinished = Square(2);
    EXPECT_EQ(CodeOf([&] {
                  TransformPaths(std::make_shared<ReadableList>(ReadableList{unfinished}), std::make_shared<Squash>());
              }),
              1u);
}

TEST(PlanePath, ContainsByEvenOdd) {
    auto diamond = NewTestable();
    const Vector2 corners[] = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}, {0, -2}};
    for (int i = 0; i < 4; ++i) diamond->AddCurve(LineCurve::Create(corners[i], corners[i + 1]));
    EXPECT_FALSE(diamond->Contains({0, 0}));  // not finished, not closed
    diamond->Finish();
    struct Row { Vector2 p; bool inside; };
    // The diamond is the region |x| + |y| < 2: (1.5, 0.2) sums to 1.7 and is inside, (1.5, 1.5)
    // sums to 3 and is outside. The points with y = 0 send their ray through corners shared by two
    // edges, which must not be counted twice.
    const Row rows[] = {
        {{0, 0}, true}, {{1.5, 0.2}, true}, {{-1.9, 0}, true}, {{0, 1.9}, true},
        {{2.1, 0}, false}, {{1.5, 1.5}, false}, {{-3, 0}, false}, {{0, 3}, false},
    };
    for (const Row& r : rows) EXPECT_EQ(diamond->Contains(r.p), r.inside) << r.p.x << "," << r.p.y;

    auto disc = NewTestable();
    // The first argument is the start point, not the centre: the circle has radius 1 about the
    // origin. Hence (0.5, 0.5), at squared distance 0.5, is inside and (0.8, 0.8), at 1.28, is
    // outside.
    disc->AddCurve(CircleCurve::Create({1, 0}, 1, 0, 2 * kPi));
    disc->Finish();
    EXPECT_TRUE(disc->Contains({0.5, 0.5}));
    EXPECT_TRUE(disc->Contains({0, 0}));
    EXPECT_FALSE(disc->Contains({0.8, 0.8}));
    EXPECT_FALSE(disc->Contains({-5, 1}));  // the ray only touches the circle
    EXPECT_FALSE(disc->Contains({-5, 0}));  // through both sides, one of them the start vertex

    auto open = NewTestable();
    open->AddCurve(LineCurve::Create({0, 0}, {1, 1}));
    open->Finish();
    // A ray to the right from this point crosses the segment once, at (0.5, 0.5), but an open path
    // has no inside.
    EXPECT_FALSE(open->Contains({0, 0.5}));
}

}  // namespace
