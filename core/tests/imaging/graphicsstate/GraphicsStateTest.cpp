/*
 * Checks a graphics state made of a pen record and a device matrix S, where S is the user matrix U
 * times a fixed matrix D. Points are row vectors, so in a product the left factor acts first. A
 * table applies matrix operations to new states and compares the S they leave, and other tests
 * cover U, which is recovered from S. The rest deals with which virtual methods the overloads pass
 * through, the values of the pen record, and how much of a state a copy or a partial assignment
 * carries over.
 */
#include "imaging/graphicsstate/CGraphicsState.h"

#include "imaging/color/Color.h"
#include "numerics/geometry/IntRange.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Flips y and shifts by half a pixel, so whole device numbers are pixel centres: the user point
// (0.5, -0.5) becomes (0.5 - 0.5, 0.5 - 0.5) = (0, 0).
const GraphicsMatrix kD(1, 0, 0, -1, -0.5, -0.5);

// Rows 0 and 1 are the linear part and row 2 the translation. The numbers are printed with six
// decimals, so a smaller difference looks like equality in a failure message.
std::string Show(const GraphicsMatrix& m) {
    return "(" + std::to_string(m[0].x) + ", " + std::to_string(m[0].y) + ", " + std::to_string(m[1].x) + ", " +
           std::to_string(m[1].y) + ", " + std::to_string(m[2].x) + ", " + std::to_string(m[2].y) + ")";
}

// The default tolerance of 0 demands equal numbers. A NaN entry fails even against NaN, so
// matrices with NaN need a check of their own.
void ExpectMatrix(const GraphicsMatrix& actual, const GraphicsMatrix& expected, double tolerance = 0) {
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(actual[row].x, expected[row].x, tolerance) << Show(actual) << " vs " << Show(expected);
        EXPECT_NEAR(actual[row].y, expected[row].y, tolerance) << Show(actual) << " vs " << Show(expected);
    }
}

// Needed because NaN does not equal NaN, so an unset point cannot be compared with ==.
bool IsNaNPoint(Vector2 p) { return std::isnan(p.x) && std::isnan(p.y); }

// The matrix operations, each from a new state (S = D), with the device matrix they leave.
TEST(GraphicsState, MatrixOperationsTable) {
    struct Row {
        const char* what;
        std::function<void(IGraphicsState&)> apply;
        GraphicsMatrix device;
    };
    // The sine and cosine of an eighth turn.
    const double h = std::sqrt(0.5);
    // SetOrigin (10, 20) shows how the numbers arise: D takes the point to (9.5, -20.5), and
    // moving that to (-0.5, -0.5) adds (-10, 20) to the translation, giving (-10.5, 19.5). Concat
    // multiplies in front of S and so leaves the translation alone when scaling, while
    // ConcatDevice multiplies behind it and doubles -0.5 to -1.
    const std::vector<Row> rows = {
        {"new state", [](IGraphicsState&) {}, kD},
        {"ResetMatrix after changes", [](IGraphicsState& s) { s.Scale(2); s.Translate(3, 4); s.ResetMatrix(); }, kD},
        {"SetOrigin (10, 20)", [](IGraphicsState& s) { s.SetOrigin({10, 20}); }, {1, 0, 0, -1, -10.5, 19.5}},
        {"SetOrigin on a sheared matrix",
         [](IGraphicsState& s) { s.SetDeviceMatrix({2, 1, -1, 3, 5, 7}); s.SetOrigin({1, 2}); },
         {2, 1, -1, 3, -0.5, -7.5}},
        {"Concat scale 2 (user side)", [](IGraphicsState& s) { s.Concat({2, 0, 0, 2, 0, 0}); }, {2, 0, 0, -2, -0.5, -0.5}},
        {"ConcatDevice scale 2", [](IGraphicsState& s) { s.ConcatDevice({2, 0, 0, 2, 0, 0}); }, {2, 0, 0, -2, -1, -1}},
        {"Concat a translation moves in user units",
         [](IGraphicsState& s) { s.Concat({1, 0, 0, 1, 3, 4}); }, {1, 0, 0, -1, 2.5, -4.5}},
        {"Scale(3) keeps the translation", [](IGraphicsState& s) { s.Scale(3); }, {3, 0, 0, -3, -0.5, -0.5}},
        {"Scale(2, 2)", [](IGraphicsState& s) { s.Scale(2, 2); }, {2, 0, 0, -2, -0.5, -0.5}},
        {"Scale(Vector2(2, 2))", [](IGraphicsState& s) { s.Scale(Vector2(2, 2)); }, {2, 0, 0, -2, -0.5, -0.5}},
        {"ScaleX multiplies a and c",
         [](IGraphicsState& s) { s.SetDeviceMatrix({1, 2, 3, 4, 5, 6}); s.ScaleX(10); }, {10, 2, 30, 4, 5, 6}},
        {"ScaleY multiplies b and d",
         [](IGraphicsState& s) { s.SetDeviceMatrix({1, 2, 3, 4, 5, 6}); s.ScaleY(10); }, {1, 20, 3, 40, 5, 6}},
        {"Rotate a quarter turn", [](IGraphicsState& s) { s.Rotate(lum::kHalfPi); }, {0, 1, 1, 0, -0.5, -0.5}},
        {"Rotate an eighth turn, translation kept",
         [](IGraphicsState& s) { s.Rotate(lum::kQuarterPi); }, {h, h, h, -h, -0.5, -0.5}},
        {"Translate (3, 4) in pixels, whatever the scale",
         [](IGraphicsState& s) { s.Scale(5); s.Translate(3, 4); }, {5, 0, 0, -5, 2.5, 3.5}},
        {"Translate(Vector2)", [](IGraphicsState& s) { s.Translate(Vector2(-1, 2)); }, {1, 0, 0, -1, -1.5, 1.5}},
        {"TranslateX", [](IGraphicsState& s) { s.TranslateX(7); }, {1, 0, 0, -1, 6.5, -0.5}},
        {"TranslateY", [](IGraphicsState& s) { s.TranslateY(7); }, {1, 0, 0, -1, -0.5, 6.5}},
        {"SetDeviceMatrix takes a device matrix", [](IGraphicsState& s) { s.SetDeviceMatrix(s.GetMatrix()); },
         GraphicsMatrix()},
        {"NaN is stored and spreads", [](IGraphicsState& s) { s.Scale(NAN); }, {NAN, 0, 0, NAN, -0.5, -0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new state for each row, so the expected matrices do not depend on the order of the
        // table.
        CGraphicsState state;
        row.apply(state);
        const GraphicsMatrix& s = state.GetDeviceMatrix();
        // The row with NaN is recognised by its first entry. It is checked on the diagonal and
        // then skips the comparisons below, which NaN would fail.
        if (std::isnan(row.device[0].x)) {
            EXPECT_TRUE(std::isnan(s[0].x) && std::isnan(s[1].y));
            continue;
        }
        // The small tolerance is for the rotations: the cosine of the double nearest to a quarter
        // turn is about 6e-17, not 0.
        ExpectMatrix(s, row.device, 1e-15);
        // The user matrix is the part in front of D: S = U x D.
        ExpectMatrix(state.GetMatrix() * kD, s, 1e-15);
        ExpectMatrix(state.GetTransform(), state.GetMatrix());
    }
}

TEST(GraphicsState, UserMatrixAndOrigin) {
    CGraphicsState state;
    // A new state has the identity as its user matrix, although its device matrix is D.
    ExpectMatrix(state.GetMatrix(), GraphicsMatrix());

    // After SetOrigin(p) the device matrix takes p to the top-left corner and the user matrix
    // takes it to the origin.
    state.Concat({2, 0.5, -1, 3, 4, -6});
    // The matrix is sheared, so the point must be carried through it. Its linear part takes (7,
    // -3) to (17, -5.5), so the user translation has to change from (4, -6) to (-17, 5.5).
    const Vector2 p(7, -3);
    state.SetOrigin(p);
    EXPECT_NEAR((p * state.GetDeviceMatrix()).x, -0.5, 1e-14);
    EXPECT_NEAR((p * state.GetDeviceMatrix()).y, -0.5, 1e-14);
    EXPECT_NEAR((p * state.GetMatrix()).x, 0, 1e-14);
    EXPECT_NEAR((p * state.GetMatrix()).y, 0, 1e-14);

    // Concat(A) then GetMatrix gives A x the previous user matrix.
    const GraphicsMatrix before = state.GetMatrix();
    // Chosen so that the order of the product matters: the top-left entry is 3 for A times the
    // matrix before and 1.5 the other way round.
    const GraphicsMatrix a(0.5, -2, 1, 1, 10, 20);
    state.Concat(a);
    ExpectMatrix(state.GetMatrix(), a * before, 1e-12);
}

// Operations that forward to others go through the interface.
class CountingState final : public CGraphicsState {
public:
    // The qualified call runs the base version without virtual dispatch, so the counter does not
    // recurse. Calls that the base makes to other virtual methods still arrive in this class and
    // are counted.
    void ScaleX(double s) override { ++scaleX; CGraphicsState::ScaleX(s); }
    void ScaleY(double s) override { ++scaleY; CGraphicsState::ScaleY(s); }
    // Overriding one overload hides the others of the same name, so a using declaration brings
    // them back, here and for the methods below.
    void Scale(Vector2 v) override { ++scaleVector; CGraphicsState::Scale(v); }
    using CGraphicsState::Scale;
    void Translate(Vector2 v) override { ++translateVector; CGraphicsState::Translate(v); }
    using CGraphicsState::Translate;
    void MoveBy(Vector2 v) override { ++moveByVector; CGraphicsState::MoveBy(v); }
    using CGraphicsState::MoveBy;
    void MoveTo(Vector2 p) override { ++moveToVector; CGraphicsState::MoveTo(p); }
    using CGraphicsState::MoveTo;
    GraphicsMatrix GetMatrix() const override { ++getMatrix; return CGraphicsState::GetMatrix(); }

    int scaleX = 0, scaleY = 0, scaleVector = 0, translateVector = 0, moveByVector = 0, moveToVector = 0;
    mutable int getMatrix = 0;
};

TEST(GraphicsState, ForwardingGoesThroughTheInterface) {
    CountingState state;
    IGraphicsState& s = state;
    s.Scale(2.0);          // -> Scale(Vector2) -> ScaleX, ScaleY
    s.Scale(1.0, 3.0);     // -> ScaleX, ScaleY
    s.SetOrigin({1, 1});   // -> Translate(Vector2)
    s.MoveTo(1.0, 2.0);    // -> MoveTo(Vector2)
    s.MoveBy(1.0, 2.0);    // -> MoveBy(Vector2)
    s.GetTransform();      // -> GetMatrix
    // One, because Scale(1.0, 3.0) goes straight to the axes. ScaleX and ScaleY reach 2 because
    // both Scale calls end there.
    EXPECT_EQ(state.scaleVector, 1);
    EXPECT_EQ(state.scaleX, 2);
    EXPECT_EQ(state.scaleY, 2);
    EXPECT_EQ(state.translateVector, 1);
    EXPECT_EQ(state.moveToVector, 1);
    EXPECT_EQ(state.moveByVector, 1);
    // Also shows that none of the other calls above asks for the user matrix through the virtual
    // method.
    EXPECT_EQ(state.getMatrix, 1);
    EXPECT_EQ(s.GetCurrentPoint(), Vector2(2, 4));
}

TEST(GraphicsState, NewPenRecord) {
    const CGraphicsState state;
    EXPECT_TRUE(IsNaNPoint(state.GetCurrentPoint()));
    EXPECT_EQ(state.GetPenColor(), nullptr);
    EXPECT_EQ(state.GetFillColor(), nullptr);
    EXPECT_EQ(state.GetLineWidth(), 1);
    EXPECT_EQ(state.GetPenMode(), 0);
    // NaN here means that no alignment has been set.
    EXPECT_TRUE(std::isnan(state.GetStrokeAlignment()));
    ExpectMatrix(state.GetDeviceMatrix(), kD);

    // The record alone starts with the y flip but no half-pixel shift.
    const GraphicsStateRaster record;
    // The half-pixel shift is therefore something CGraphicsState adds to the record it is built
    // on.
    ExpectMatrix(record, GraphicsMatrix(1, 0, 0, -1, 0, 0));
}

TEST(GraphicsState, PenRecordOperations) {
    CGraphicsState state;
    // NaN plus a number is still NaN, so a relative move needs an earlier MoveTo to have an
    // effect.
    state.MoveBy(3, 4);
    EXPECT_TRUE(IsNaNPoint(state.GetCurrentPoint()));  // an unset point stays unset
    state.MoveTo(1, 2);
    state.MoveBy(Vector2(3, 4));
    EXPECT_EQ(state.GetCurrentPoint(), Vector2(4, 6));
    state.MoveTo(Vector2(-1, 0.5));
    EXPECT_EQ(state.GetCurrentPoint(), Vector2(-1, 0.5));

    state.SetLineWidth(2.5);
    EXPECT_EQ(state.GetLineWidth(), 2.5);
    state.SetPenMode(255);
    EXPECT_EQ(state.GetPenMode(), 255);
    state.SetStrokeAlignment(-1);
    EXPECT_EQ(state.GetStrokeAlignment(), -1);
    state.SetStrokeAlignment(0.25);
    EXPECT_EQ(state.GetStrokeAlignment(), 0.25);
    // The alignment is confined to -1..1 when it is made.
    try {
        // Caught by hand instead of with EXPECT_THROW so that the error's code can be read.
        state.SetStrokeAlignment(1.5);
        ADD_FAILURE() << "no error";
    } catch (const StrokeAlignment::RangeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
    // Just past the limit. The limit itself is legal, as the -1 set above shows.
    EXPECT_THROW(state.SetStrokeAlignment(-1.0000001), StrokeAlignment::RangeError);
    // Both rejected values must leave the earlier alignment in place.
    EXPECT_EQ(state.GetStrokeAlignment(), 0.25);

    const IColor::Ptr pen = Color::MakeRGB(1, 2, 3, 4);
    const IColor::Ptr fill = Color::MakeRGB(5, 6, 7, 8);
    state.SetPenColor(pen);
    state.SetFillColor(fill);
    EXPECT_EQ(state.GetPenColor(), pen);  // the object itself, not a copy
    EXPECT_EQ(state.GetFillColor(), fill);
    state.SetPenColor(nullptr);
    EXPECT_EQ(state.GetPenColor(), nullptr);
    // The local pointer is the one owner left, so the state must not keep the old colour anywhere.
    EXPECT_EQ(pen.use_count(), 1);  // the share was released
    EXPECT_EQ(state.GetFillColor(), fill);
}

TEST(GraphicsState, CopiesShareTheColours) {
    // Held on the heap so that it can be destroyed while its copy lives on.
    auto source = std::make_unique<CGraphicsState>();
    const IColor::Ptr pen = Color::MakeRGB(1, 2, 3, 4);
    source->SetPenColor(pen);
    source->MoveTo(5, 6);
    source->SetLineWidth(4);
    source->SetPenMode(7);
    source->SetStrokeAlignment(0.5);
    source->Scale(2);
    const CGraphicsState copy(*source);
    EXPECT_EQ(copy.GetPenColor(), pen);
    // Three owners: the local pointer, the source and the copy.
    EXPECT_EQ(pen.use_count(), 3);
    source.reset();
    EXPECT_EQ(pen.use_count(), 2);  // the copy keeps its share
    EXPECT_EQ(copy.GetCurrentPoint(), Vector2(5, 6));
    EXPECT_EQ(copy.GetLineWidth(), 4);
    EXPECT_EQ(copy.GetPenMode(), 7);
    EXPECT_EQ(copy.GetStrokeAlignment(), 0.5);
    // The copy takes the matrix along with the pen.
    ExpectMatrix(copy.GetDeviceMatrix(), {2, 0, 0, -2, -0.5, -0.5});
}

TEST(GraphicsState, PenAssignmentKeepsTheMatrixAndStateAssignmentCopiesIt) {
    CGraphicsState source;
    source.SetLineWidth(3);
    source.MoveTo(1, 1);
    source.Scale(4);
    const IColor::Ptr fill = Color::MakeRGB(9, 9, 9, 9);
    source.SetFillColor(fill);

    CGraphicsState pen;
    // The cast selects the assignment of the pen part, so the width, point and colour arrive while
    // the target keeps its own matrix.
    static_cast<PenStateRaster&>(pen) = source;
    EXPECT_EQ(pen.GetLineWidth(), 3);
    EXPECT_EQ(pen.GetCurrentPoint(), Vector2(1, 1));
    EXPECT_EQ(pen.GetFillColor(), fill);
    ExpectMatrix(pen.GetDeviceMatrix(), kD);

    CGraphicsState whole;
    // One level wider than the cast above: this part includes the matrix, so the source's scale of
    // 4 comes along.
    static_cast<GraphicsStateRaster&>(whole) = source;
    EXPECT_EQ(whole.GetLineWidth(), 3);
    ExpectMatrix(whole.GetDeviceMatrix(), {4, 0, 0, -4, -0.5, -0.5});

    // A record read from another state through its getters takes the pen, not the matrix.
    const GraphicsStateRaster read(static_cast<const IGraphicsState&>(source));
    // The identity, which differs from the flipped matrix that a default record starts with.
    ExpectMatrix(read, GraphicsMatrix());
    CGraphicsState target;
    // The pen survives two steps, from the state into the record through the getters and from
    // there into another state.
    static_cast<PenStateRaster&>(target) = read;
    EXPECT_EQ(target.GetLineWidth(), 3);
    EXPECT_EQ(target.GetFillColor(), fill);
    EXPECT_EQ(target.GetCurrentPoint(), Vector2(1, 1));
}

}  // namespace
