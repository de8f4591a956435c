/*
 * Checks the drawing side of an image model: its saved states, its shapes, and reading and writing
 * pixels. Shapes are watched through a subclass that records the polygons and paths given to the
 * stroke operations. Pixel tests write with SetPixel, StorePixel or BlendPixel and compare raw
 * pixel values, or colours read back at user points. A model also marks the tiles it changes, and
 * tests that count marks first take away those left by their own setup. Colours have 16 bits per
 * channel, so narrower formats cut them down when storing.
 */
#include "ModelTestSupport.h"

#include "boundaries/planepolygon/PlanePolygon.h"
#include "imaging/color/PixelToColorError.h"
#include "imaging/model/ImageModelTiling.h"
#include "imaging/tiling/TiledImage.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/planepath/PlanePath.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// A 32-bit model that keeps what the shapes hand to the stroke operations.
class Recording final : public ImageModelRaster<32, 1> {
public:
    Recording() : ImageModelRaster(64, 64, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(1)) {}
    // Kept and not passed on, so polygons in the recording tests end here.
    void StrokePolygon(std::shared_ptr<IPlanePolygon> polygon) override { polygons.push_back(std::move(polygon)); }
    void StrokePath(std::shared_ptr<IPlanePath::IReadable> path) override {
        // Copied into the list before the move below, which would otherwise leave a null pointer
        // to record. Paths do go on to the real operation, unlike polygons.
        paths.push_back(path);
        ImageModelRaster::StrokePath(std::move(path));
    }

    std::vector<std::shared_ptr<IPlanePolygon>> polygons;
    std::vector<std::shared_ptr<IPlanePath::IReadable>> paths;
};

// A closed polygon lists its first vertex again at the end, so a rectangle gives five points.
std::vector<Vector2> Vertices(const IPlanePolygon& polygon) {
    std::vector<Vector2> points;
    const auto it = polygon.NewIterator();
    for (it->First(); !it->IsDone(); it->Next()) points.push_back(it->CurrentItem());
    return points;
}

void ExpectPoints(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected) {
    // Fatal, because the loop indexes both lists by the length of the first.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << "vertex " << i;
    }
}

// Every pixel of the map is 0 and no tile was marked.
template <unsigned Bits>
void ExpectUntouched(const PixelMap<Bits>& map, ITiledImage& view) {
    // Relies on a new map holding 0 everywhere, so it suits models on which nothing has been
    // stored. The first changed pixel ends the check.
    for (std::uint32_t y = 0; y < map.Height(); ++y)
        for (std::uint32_t x = 0; x < map.Width(); ++x) ASSERT_EQ(map.GetPixel(x, y), 0u) << x << ", " << y;
    EXPECT_TRUE(view.TakeChangedTiles()->none());
}

// --- Stacks ---

TEST(ImageModelStacks, PenMatrixAndWholeStates) {
    const auto model = IImageModel::Create(8, 8, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(1));
    const GraphicsMatrix d = model->GetDeviceMatrix();

    // The pen stack restores the pen and leaves the matrix as it is now.
    model->SavePenState();
    // Width and matrix are both changed after the save, so the restore has to tell them apart: the
    // width returns to 1 and the scale of 2 stays.
    model->SetLineWidth(3);
    model->Scale(2);
    model->RestorePenState();
    EXPECT_EQ(model->GetLineWidth(), 1);
    EXPECT_EQ(model->GetDeviceMatrix(), GraphicsMatrix(2, 0, 0, -2, -0.5, -0.5));

    // The matrix stack restores S and leaves the pen.
    model->ResetMatrix();
    model->SaveMatrix();
    model->Concat({3, 0, 0, 3, 1, 1});
    // Set after the matrix was saved, so it must survive the restore.
    model->SetLineWidth(5);
    model->RestoreMatrix();
    EXPECT_EQ(model->GetDeviceMatrix(), d);
    EXPECT_EQ(model->GetLineWidth(), 5);

    // Whole states come back in reverse order.
    const IColor::Ptr first = Colour(ColorSpace::MakeRGB(), ColorRGB(1, 1, 1, 1));
    model->SetPenColor(first);
    model->MoveTo(1, 1);
    // The first saved state has the point (1, 1), the plain matrix and a pen colour. The second,
    // below, has (2, 2), a shift of 10 and no colour.
    model->SaveState();
    model->Translate(10, 0);
    model->MoveTo(2, 2);
    model->SetPenColor(nullptr);
    model->SaveState();
    // This shift brings the translation to 19.5 but is not saved, so the next restore goes back to
    // 9.5.
    model->Translate(10, 0);
    model->MoveTo(3, 3);
    model->RestoreState();
    EXPECT_EQ(model->GetCurrentPoint(), Vector2(2, 2));
    EXPECT_EQ(model->GetDeviceMatrix(), GraphicsMatrix(1, 0, 0, -1, 9.5, -0.5));
    EXPECT_EQ(model->GetPenColor(), nullptr);
    model->RestoreState();
    EXPECT_EQ(model->GetCurrentPoint(), Vector2(1, 1));
    EXPECT_EQ(model->GetDeviceMatrix(), d);
    EXPECT_EQ(model->GetPenColor(), first);  // the same colour object
}

TEST(ImageModelStacks, StacksAreIndependentAndEmptyRestoresChangeNothing) {
    const auto model = IImageModel::Create(8, 8, ColorSpace::MakeGray(), 8, {1, 1}, Kilometers(1));
    model->SetLineWidth(4);
    model->Scale(2);
    model->MoveTo(5, 6);
    const GraphicsMatrix s = model->GetDeviceMatrix();
    // The three stacks are empty here. A restore then has to return quietly and leave width,
    // matrix and point alone.
    model->RestoreState();
    model->RestorePenState();
    model->RestoreMatrix();
    EXPECT_EQ(model->GetLineWidth(), 4);
    EXPECT_EQ(model->GetDeviceMatrix(), s);
    EXPECT_EQ(model->GetCurrentPoint(), Vector2(5, 6));

    // A pen or matrix save is not what a whole-state restore takes.
    model->SavePenState();
    model->SaveMatrix();
    model->SetLineWidth(9);
    // The whole-state stack is still empty although the other two hold an entry, so the width must
    // stay 9.
    model->RestoreState();
    EXPECT_EQ(model->GetLineWidth(), 9);
    // Brings back 4, the width at the time of the pen save, not the 9 set after it.
    model->RestorePenState();
    EXPECT_EQ(model->GetLineWidth(), 4);
    // The scale is now 6 in total, and the restore must return to the 2 that was saved.
    model->Scale(3);
    model->RestoreMatrix();
    EXPECT_EQ(model->GetDeviceMatrix(), s);
}

// --- Shapes ---

TEST(ImageModelShapes, LinesRectanglesAndEllipsesReachTheStrokes) {
    Recording model;
    model.MoveTo(1, 2);
    // Takes an offset, so this line ends at (4, 6). LineTo below takes the end point itself.
    // Neither moves the current point: both lines start at (1, 2).
    model.LineBy(3, 4);
    model.LineTo(Vector2(-1, 0));
    // The corner at (-2, -1) from the centre turns to (-1, 2), which makes the first vertex (9,
    // 22).
    model.Rectangle({10, 20}, 4, 2, lum::kHalfPi);
    model.RectangleAtCurrentPoint(2, 2, 0);
    model.Ellipse({5, 5}, 3, 1, lum::kHalfPi);
    model.EllipseAtCurrentPoint(2, 1, 0);
    EXPECT_EQ(model.GetCurrentPoint(), Vector2(1, 2));

    // Two lines and two rectangles. The ellipses arrive as paths instead.
    ASSERT_EQ(model.polygons.size(), 4u);
    ExpectPoints(Vertices(*model.polygons[0]), {{1, 2}, {4, 6}});
    EXPECT_FALSE(model.polygons[0]->IsClosed());
    ExpectPoints(Vertices(*model.polygons[1]), {{1, 2}, {-1, 0}});
    // Turned a quarter turn clockwise (y up) about its centre: (x, y) -> (y, -x).
    ExpectPoints(Vertices(*model.polygons[2]), {{9, 22}, {11, 22}, {11, 18}, {9, 18}, {9, 22}});
    EXPECT_TRUE(model.polygons[2]->IsClosed());
    ExpectPoints(Vertices(*model.polygons[3]), {{0, 1}, {0, 3}, {2, 3}, {2, 1}, {0, 1}});

    // Ellipses: one closed segment whose first semi-axis is turned counter-clockwise.
    ASSERT_EQ(model.paths.size(), 2u);
    // Before turning, t = 0 is the end of the first semi-axis, (3, 0) from the centre. A quarter
    // turn counter-clockwise makes it (0, 3), hence (5, 8). At t = 0.25 the offset (0, 1) turns to
    // (-1, 0), hence (4, 5).
    const auto segment = model.paths[0]->Begin();
    const auto curve = segment->Current();
    ExpectPoints({curve->Evaluate(0), curve->Evaluate(0.25), curve->Evaluate(0.5), curve->Evaluate(1)},
                 {{5, 8}, {4, 5}, {5, 2}, {5, 8}});
    // Stepping past the one segment must arrive at the end of the path.
    segment->Next();
    EXPECT_TRUE(segment->Equals(*model.paths[0]->End()));
    const auto centred = model.paths[1]->Begin()->Current();
    // Centred on the current point (1, 2), with semi-axes 2 and 1 and no turn.
    ExpectPoints({centred->Evaluate(0), centred->Evaluate(0.25)}, {{3, 2}, {1, 3}});
}

TEST(ImageModelShapes, NoPixelChangesOnAnyShape) {
    const auto model = Model<32, 1>(40, 30, ColorSpace::MakeRGB(), 8);
    // User y points up, so a point on the image has a negative y. This one lies at device (19.5,
    // 14.5), the middle of the 40 by 30 image, where a stored pixel could not be missed.
    model->MoveTo(20, -15);
    model->SetLineWidth(3);
    model->SetStrokeAlignment(0);
    model->LineBy(5, 5);
    model->LineTo(0, 0);
    model->Rectangle({20, -15}, 10, 8, 0.3);
    model->RectangleAtCurrentPoint(4, 4, 0);
    model->Ellipse({20, -15}, 12, 6, 0.5);
    // Larger than the whole image, so its outline lies outside.
    model->EllipseAtCurrentPoint(50, 50, 0);
    EXPECT_EQ(model->GetCurrentPoint(), Vector2(20, -15));
    ExpectUntouched(*model->GetPixelMap(), *model->GetTiledImage());
}

// A curve that counts its evaluations.
class CountingLine final : public IParametricCurve {
public:
    // Runs along x from 0 to 1 in user units, so its length in pixels equals the scale of the
    // matrix.
    Vector2 Evaluate(UnitInterval t) const override {
        ++calls;
        return {t, 0};
    }
    // Atomic, so the count stays right if evaluations come from several threads.
    mutable std::atomic<int> calls{0};
};

TEST(ImageModelShapes, StrokePathFlattensInDevicePixels) {
    const auto model = Model<8, 1>(16, 16, ColorSpace::MakeGray(), 8);
    // Builds a new curve and path for each scale, so the two counts do not add up in one object.
    const auto count = [&](double scale) {
        auto line = std::make_shared<CountingLine>();
        auto path = IPlanePath::NewWritable();
        path->AddCurve(line);
        // A path has to be finished before it is stroked; the next test shows the error raised
        // otherwise.
        path->Finish();
        // Without the reset the second scale would multiply the first.
        model->ResetMatrix();
        model->Scale(scale);
        model->StrokePath(path);
        return line->calls.load();
    };
    // The same unit line spans one pixel at scale 1 and a thousand at scale 1000, and the
    // flattening samples it about a pixel apart.
    const int small = count(1);
    const int large = count(1000);
    EXPECT_GT(small, 0);
    // If the spacing were measured in user units, both counts would be about the same and this
    // bound would fail.
    EXPECT_GT(large, 1000);
    EXPECT_LT(small, 50);
}

TEST(ImageModelShapes, AnUnfinishedPathLeavesPixelsAndStateUntouched) {
    const auto model = Model<16, 1>(20, 20, ColorSpace::MakeGray(), 8);
    model->MoveTo(2, 3);
    model->SetLineWidth(6);
    const GraphicsMatrix s = model->GetDeviceMatrix();
    auto path = IPlanePath::NewWritable();
    // The path gets a curve but no Finish, which is the error wanted here. The line crosses the
    // image, so anything stored before the check would show up.
    path->AddCurve(LineCurve::Create({0, 0}, {10, -10}));
    // Caught by hand so that both the code and the text of the error can be compared.
    try {
        model->StrokePath(path);
        ADD_FAILURE() << "no error";
    } catch (const IPlanePath::Error& e) {
        EXPECT_EQ(e.Code(), IPlanePath::Error::kPathNeverFinished);
        EXPECT_STREQ(e.what(), "IPlanePath::Error: PathNeverFinished");
    }
    // Whatever stroking changes on its way, the point, width and matrix must have their earlier
    // values after the throw.
    EXPECT_EQ(model->GetCurrentPoint(), Vector2(2, 3));
    EXPECT_EQ(model->GetLineWidth(), 6);
    EXPECT_EQ(model->GetDeviceMatrix(), s);
    ExpectUntouched(*model->GetPixelMap(), *model->GetTiledImage());
}

TEST(ImageModelShapes, CancellingAnEllipseClearsTheFlag) {
    const auto model = Model<32, 1>(20, 20, ColorSpace::MakeRGB(), 8);
    // Set before the call, so even a small ellipse has to notice the request.
    CurrentCancelFlag()->store(1);
    EXPECT_THROW(model->Ellipse({10, -10}, 5, 5, 0), cancel_exception);
    // The flag outlives this model, so leaving it set would cancel later work as well.
    EXPECT_EQ(CurrentCancelFlag()->load(), 0);
    ExpectUntouched(*model->GetPixelMap(), *model->GetTiledImage());
}

// --- Pixels ---

TEST(ImageModelPixels, UserPointsRoundHalfToEvenAtTheEdges) {
    const IColorSpace::Ptr gray = ColorSpace::MakeGray();
    const auto model = Model<16, 0>(100, 3, gray, 16);
    // The stored value tells the position, 2051 being pixel (50, 2). The added 1 keeps pixel (0,
    // 0) apart from a blank one, and the largest value, 2100, fits into 16 bits.
    for (std::uint32_t x = 0; x < 100; ++x)
        for (std::uint32_t y = 0; y < 3; ++y) model->GetPixelMap()->SetPixel(1000 * y + x + 1, x, y);
    // One column wider, so the point that falls just outside the first model has a pixel here.
    const std::shared_ptr<IImageModel> wide = Model<16, 0>(101, 1, gray, 16);
    wide->SetPixel(*Colour(gray, ColorGray(777, 65535)), 100, 0);

    // The fields x and y count just for points inside; the other rows fill them with 0.
    struct Row {
        Vector2 user;
        bool inside;
        std::uint32_t x, y;
    };
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // A user point (x, y) has the device position (x - 0.5, -y - 0.5), and halves round to the
    // even neighbour: 0.5 goes to 0, 1.5 and 2.5 both go to 2. The huge values guard the range
    // check before the conversion to an integer: 2^32 + 99 would wrap to column 99, which exists.
    const Row rows[] = {
        {{0.5, -0.5}, true, 0, 0},     // the centre of pixel (0, 0)
        {{0, 0}, true, 0, 0},          // device (-0.5, -0.5): -0.5 goes to the even 0
        {{2, -2}, true, 2, 2},         // device (1.5, 1.5) goes to 2
        {{1, -1}, true, 0, 0},         // device (0.5, 0.5) goes to 0
        {{3, -0.5}, true, 2, 0},       // device 2.5 goes to 2
        {{-0.5, -0.5}, false, 0, 0},   // device -1 is outside
        {{-1e-9, -0.5}, false, 0, 0},  // just past -0.5 rounds to -1
        {{0.5, -3}, true, 0, 2},       // device y 2.5 goes to 2
        {{0.5, -4}, false, 0, 0},      // device y 3.5 goes to 4: outside 3 rows
        {{100, -0.5}, false, 0, 0},    // device x 99.5 goes to 100: outside 100 columns
        {{99.9, -0.5}, true, 99, 0},
        {{kNaN, -0.5}, false, 0, 0},
        {{0.5, kNaN}, false, 0, 0},
        {{4294967296.5, -0.5}, false, 0, 0},  // 2^32 must not wrap to column 0
        {{4294967296.5 + 99, -0.5}, false, 0, 0},
        {{-4294967295.5, -0.5}, false, 0, 0},
        {{1e300, -0.5}, false, 0, 0},
        {{-std::numeric_limits<double>::infinity(), -0.5}, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("user (" + std::to_string(r.user.x) + ", " + std::to_string(r.user.y) + ")");
        // Starts at (1, 2), which no pixel of this model reads as, since pixels here come back
        // with alpha 65535. An untouched colour can thus be told from a filled one.
        const IColor::Ptr colour = Colour(gray, ColorGray(1, 2));
        EXPECT_EQ(model->GetPixel(*colour, r.user), r.inside);
        // The second way to read: it makes a new colour and reports a point outside with null,
        // where GetPixel fills a given colour and returns false.
        const IColor::Ptr made = model->GetPixelColor(r.user);
        EXPECT_EQ(made != nullptr, r.inside);
        if (r.inside) {
            const std::uint16_t value = static_cast<std::uint16_t>(1000 * r.y + r.x + 1);
            // The format has no alpha sample, so the pixel reads as fully opaque.
            EXPECT_EQ(colour->GetColorBase(), ColorGray(value, 65535));
            EXPECT_EQ(made->GetColorBase(), ColorGray(value, 65535));
        } else {
            EXPECT_EQ(colour->GetColorBase(), ColorGray(1, 2));  // untouched
        }
    }
    // On a model 101 pixels wide the same point reads column 100.
    const IColor::Ptr colour = Colour(gray, ColorGray(0, 0));
    EXPECT_TRUE(wide->GetPixel(*colour, {100, -0.5}));
    EXPECT_EQ(colour->GetColorBase(), ColorGray(777, 65535));
}

TEST(ImageModelPixels, ReadingIntoAColourOfAnotherModel) {
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    const IColorSpace::Ptr gray = ColorSpace::MakeGray();
    // An 8-bit pixel cannot fill an RGB colour.
    const auto eight = Model<8, 0>(2, 2, gray, 8);
    const IColor::Ptr colour = Colour(rgb, ColorRGB(1, 2, 3, 4));
    try {
        eight->GetPixel(*colour, {0.5, -0.5});
        ADD_FAILURE() << "no error";
    } catch (const PixelToColorError& e) {
        EXPECT_EQ(e.GetCode(), 0);
    }
    // The failed read must leave the colour as it was.
    EXPECT_EQ(colour->GetColorBase(), ColorRGB(1, 2, 3, 4));
    // The record's own model decides: a grey colour read from a 32-bit RGB pixel takes the two
    // 16-bit halves.
    const auto rgb32 = Model<32, 1>(2, 2, rgb, 8);
    // Low half 0x1234, high half 0xABCD: read as grey, the low half is the value and the high half
    // the alpha.
    rgb32->GetPixelMap()->SetPixel(0xABCD1234u, 0, 0);
    const IColor::Ptr grey = Colour(gray, ColorGray(0, 0));
    EXPECT_TRUE(rgb32->GetPixel(*grey, {0.5, -0.5}));
    EXPECT_EQ(grey->GetColorBase(), ColorGray(0x1234, 0xABCD));
    // A maker without a rule for the space's model gives nothing.
    EXPECT_EQ((Model<24, 0>(2, 2, gray, 8)->GetPixelColor({0.5, -0.5})), nullptr);
}

TEST(ImageModelPixels, SetPixelPacksByTheSpacesModel) {
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    const IColor::Ptr colour = Colour(rgb, ColorRGB(0x1234, 0x5678, 0x9ABC, 0xFFFF));
    const auto m24 = Model<24, 0>(3, 3, rgb, 8);
    // The channels are cut to eight bits, 0x12, 0x56 and 0x9A, and red takes the lowest byte,
    // which gives 0x9A5612.
    m24->SetPixel(*colour, 1, 2);
    EXPECT_EQ(m24->GetPixelMap()->GetPixel(1, 2), 0x9A5612u);
    const auto m8 = Model<8, 0>(3, 3, rgb, 8);
    // Filled first, so the 0 expected below proves that SetPixel wrote something. An 8-bit pixel
    // has no packing for an RGB colour and receives 0.
    m8->GetPixelMap()->SetPixel(0x77, 1, 2);
    m8->SetPixel(*colour, 1, 2);
    EXPECT_EQ(m8->GetPixelMap()->GetPixel(1, 2), 0u);
    // The colour's channels are taken as they stand, whatever its own class.
    const auto m48 = Model<48, 0>(3, 3, rgb, 16);
    m48->SetPixel(*Colour(ColorSpace::MakeCIELab(), ColorCIELab(1, 2, 3, 4)), 0, 0);
    // The Lab channels 1, 2 and 3 go into the three samples from the lowest up without conversion.
    // The 4 is alpha, which this format does not store.
    EXPECT_EQ(m48->GetPixelMap()->GetPixel(0, 0), 0x0003'0002'0001u);
    // Each write marks its tile.
    m24->GetTiledImage()->TakeChangedTiles();
    m24->SetPixel(*colour, 2, 2);
    EXPECT_EQ(m24->GetTiledImage()->TakeChangedTiles()->count(), 1u);
}

// StorePixel stores what SetPixel stores, in every format (sub-word lanes included), and leaves
// the marks to its caller; outside the image it does nothing.
TEST(ImageModelPixels, StorePixelIsSetPixelWithoutTheMark) {
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    const IColorSpace::Ptr gray = ColorSpace::MakeGray();
    const IColor::Ptr colour = Colour(rgb, ColorRGB(0x1234, 0x5678, 0x9ABC, 0x8000));
    const IColor::Ptr grey = Colour(gray, ColorGray(0x4321, 0xC000));
    const auto check = [](auto set, auto stored, const IColor& c) {
        for (const auto& [x, y] : std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {1, 2}, {40, 33}, {-1, 0}, {0, 99}}) {
            // Of the five positions, (-1, 0) and (0, 99) lie outside the 48 by 48 image, so both
            // calls have to ignore them.
            set->SetPixel(c, x, y);
            stored->StorePixel(c, x, y);
        }
        EXPECT_TRUE(stored->GetTiledImage()->TakeChangedTiles()->none());
        // (0, 0) and (1, 2) share a tile; (40, 33) is in another unless the tiles are 64 high.
        const auto tiled = set->GetTiledImage();
        // One mark is expected if a single tile holds both column 40 and row 33, otherwise two.
        // The test thus works with different tile sizes.
        EXPECT_EQ(tiled->TakeChangedTiles()->count(), tiled->TileHeight() > 33 && tiled->TileWidth() > 40 ? 1u : 2u);
        // Compares the whole map, so a store that spills into a neighbouring pixel of the same
        // word is found too.
        for (std::uint32_t y = 0; y < 48; ++y)
            for (std::uint32_t x = 0; x < 48; ++x)
                ASSERT_EQ(stored->GetPixelMap()->GetPixel(x, y), set->GetPixelMap()->GetPixel(x, y)) << x << ", " << y;
    };
    // The two models of a pair have the same format and start out blank, so differences can come
    // just from the two ways of storing.
    check(Model<32, 1>(48, 48, rgb, 8), Model<32, 1>(48, 48, rgb, 8), *colour);
    check(Model<24, 0>(48, 48, rgb, 8), Model<24, 0>(48, 48, rgb, 8), *colour);
    check(Model<64, 1>(48, 48, rgb, 16), Model<64, 1>(48, 48, rgb, 16), *colour);
    check(Model<8, 0>(48, 48, gray, 8), Model<8, 0>(48, 48, gray, 8), *grey);
    check(Model<16, 1>(48, 48, gray, 8), Model<16, 1>(48, 48, gray, 8), *grey);
}

TEST(ImageModelPixels, WritesOutsideTheImageAreIgnored) {
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    const auto model = Model<32, 1>(33, 33, rgb, 8);
    const IColor::Ptr colour = Colour(rgb, ColorRGB(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
    // The extreme values would expose a check that adds to a coordinate or treats it as unsigned
    // before testing its sign.
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    for (const auto& [x, y] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {-1, 0}, {0, -1}, {33, 0}, {0, 33}, {kMin, 0}, {0, kMin}, {kMax, kMax}, {64, 0}}) {
        model->SetPixel(*colour, x, y);
        model->BlendPixel(*colour, x, y);
    }
    ExpectUntouched(*model->GetPixelMap(), *model->GetTiledImage());
    // The last pixel inside, one step from the ignored 33, shows that the limit is not too tight.
    model->SetPixel(*colour, 32, 32);
    EXPECT_EQ(model->GetPixelMap()->GetPixel(32, 32), 0xFFFFFFFFu);
}

// BlendPixel per format: the destination pixel, the colour in the model's space, the result.
TEST(ImageModelPixels, BlendPixelTable) {
    const IColorSpace::Ptr gray = ColorSpace::MakeGray();
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    const IColorSpace::Ptr cmyk = ColorSpace::MakeCMYK();
    struct Row {
        const char* what;
        std::shared_ptr<IImageModel> model;
        std::uint64_t destination;
        ColorBase colour;
        std::uint64_t result;
    };
    // Widens 8-bit samples to 16 bits. 255 becomes 65535 and 128 becomes 0x8080, whose high byte
    // is 128 again, so cutting it down loses nothing.
    const auto g8 = [](std::uint16_t v, std::uint16_t a) { return ColorGray(v * 257, a * 257); };
    // A colour sample becomes the old one times (255 - alpha) / 255, cut to a whole number, plus
    // the source sample, which is not multiplied by its alpha. Alpha is the sum minus the product:
    // 128 and 64 give 128 + 64 - 32 = 160, or 0xA0. The colour formula would give 95 + 64 = 159,
    // so the two rules must stay separate.
    const Row rows[] = {
        // Grey 100, alpha 255 under grey 50, alpha 128: 127 x 100 / 255 = 49, + 50; 255 + 128 - 128.
        {"<16, 1> grey", Model<16, 1>(2, 2, gray, 8), 0xFF64, g8(50, 128), 0xFF63},
        {"<16, 1> clear source", Model<16, 1>(2, 2, gray, 8), 0x8040, g8(0, 0), 0x8040},
        {"<16, 1> opaque source", Model<16, 1>(2, 2, gray, 8), 0x8040, g8(7, 255), 0xFF07},
        {"<16, 1> onto nothing", Model<16, 1>(2, 2, gray, 8), 0, g8(30, 60), 0x3C1E},
        // (0, 0, 0, 128) over opaque white.
        {"<32, 1> RGBA", Model<32, 1>(2, 2, rgb, 8), 0xFFFFFFFF, ColorRGB(0, 0, 0, 128 * 257), 0xFF7F7F7F},
        {"<32, 1> RGBA, colour added", Model<32, 1>(2, 2, rgb, 8), 0x80402010,
         ColorRGB(10 * 257, 20 * 257, 30 * 257, 64 * 257),
         0xA0u << 24 | (0x40 * 191 / 255 + 30) << 16 | (0x20 * 191 / 255 + 20) << 8 | (0x10 * 191 / 255 + 10)},
        // Two samples: 16-bit grey and alpha.
        {"<32, 1> grey 16", Model<32, 1>(2, 2, gray, 16), 0xFFFF'1000, ColorGray(0x0100, 0x8000),
         0xFFFF'0000 | (0x1000 * 0x7FFF / 0xFFFF + 0x0100)},
        // Four inks and alpha by the 8-bit rule: 127 / 255 of each ink, plus the source.
        {"<40, 1> CMYK", Model<40, 1>(2, 2, cmyk, 8), 0xFF'C8'00'32'64,
         ColorCMYK(10 * 257, 20 * 257, 30 * 257, 40 * 257, 128 * 257),
         0xFFull << 32 | std::uint64_t(200 * 127 / 255 + 40) << 24 | std::uint64_t(0 + 30) << 16 |
             std::uint64_t(50 * 127 / 255 + 20) << 8 | std::uint64_t(100 * 127 / 255 + 10)},
        {"<40, 1> CMYK clear source", Model<40, 1>(2, 2, cmyk, 8), 0x12'34'56'78'9A, ColorCMYK(0, 0, 0, 0, 0),
         0x12'34'56'78'9A},
        {"<64, 1> zero colour leaves it", Model<64, 1>(2, 2, rgb, 16), 0x8000'1234'5678'9ABC, ColorRGB(0, 0, 0, 0),
         0x8000'1234'5678'9ABC},
        {"<64, 1> RGBA 16", Model<64, 1>(2, 2, rgb, 16), 0xFFFF'FFFF'FFFF'FFFF, ColorRGB(0, 0x100, 0, 0x8000),
         0xFFFFull << 48 | std::uint64_t(0xFFFF * 0x7FFF / 0xFFFF) << 32 |
             std::uint64_t(0xFFFF * 0x7FFF / 0xFFFF + 0x100) << 16 | std::uint64_t(0xFFFF * 0x7FFF / 0xFFFF)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Built in the space of the row's own model, since the channels are blended without
        // conversion.
        const auto colour = Colour(r.model->GetColorSpace(), r.colour);
        // The cast gives null when the format does not match, so the old pixel is written through
        // the branch for the row's own format. The reads below use the same pattern.
        if (auto m16 = ImageTiling::FromTiledImage<16, 1>(r.model)) m16->SetPixel(std::uint32_t(r.destination), 1, 0);
        if (auto m32 = ImageTiling::FromTiledImage<32, 1>(r.model)) m32->SetPixel(std::uint32_t(r.destination), 1, 0);
        if (auto m40 = ImageTiling::FromTiledImage<40, 1>(r.model)) m40->SetPixel(r.destination, 1, 0);
        if (auto m64 = ImageTiling::FromTiledImage<64, 1>(r.model)) m64->SetPixel(r.destination, 1, 0);
        // Takes away marks left by preparing the pixel, so the count at the end belongs to the
        // blend alone.
        r.model->GetTiledImage()->TakeChangedTiles();
        r.model->BlendPixel(*colour, 1, 0);
        std::uint64_t result = 0;
        if (auto m16 = ImageTiling::FromTiledImage<16, 1>(r.model)) result = m16->GetPixel(1, 0);
        if (auto m32 = ImageTiling::FromTiledImage<32, 1>(r.model)) result = m32->GetPixel(1, 0);
        if (auto m40 = ImageTiling::FromTiledImage<40, 1>(r.model)) result = m40->GetPixel(1, 0);
        if (auto m64 = ImageTiling::FromTiledImage<64, 1>(r.model)) result = m64->GetPixel(1, 0);
        EXPECT_EQ(result, r.result) << std::hex << result << " vs " << r.result;
        // Expected even where a clear source leaves the pixel as it was: the mark follows the
        // call, not a change of value.
        EXPECT_EQ(r.model->GetTiledImage()->TakeChangedTiles()->count(), 1u);
    }
}

// Where there is no rule to compose by, BlendPixel stores exactly what SetPixel stores.
template <unsigned Bits, unsigned Alpha>
void ExpectBlendStoresAsSet(const IColorSpace::Ptr& space, std::uint8_t bitsPerSample, const ColorBase& record) {
    SCOPED_TRACE("<" + std::to_string(Bits) + ", " + std::to_string(Alpha) + ">");
    const auto set = Model<Bits, Alpha>(2, 1, space, bitsPerSample);
    const auto blend = Model<Bits, Alpha>(2, 1, space, bitsPerSample);
    const auto colour = Colour(space, record);
    // Starts both pixels with all bits set, which gives a composition something to mix with and
    // makes a missing write visible.
    set->GetPixelMap()->SetPixel(~typename PixelMap<Bits>::Word(0), 1, 0);
    blend->GetPixelMap()->SetPixel(~typename PixelMap<Bits>::Word(0), 1, 0);
    set->SetPixel(*colour, 1, 0);
    blend->BlendPixel(*colour, 1, 0);
    // Guards the comparison below, which would also hold if neither call had stored anything. The
    // word can be wider than the pixel, hence the mask of the pixel's own bits.
    EXPECT_NE(set->GetPixelMap()->GetPixel(1, 0), PixelMap<Bits>::Layout::kPixelMask);
    EXPECT_EQ(blend->GetPixelMap()->GetPixel(1, 0), set->GetPixelMap()->GetPixel(1, 0));
}

TEST(ImageModelPixels, BlendWithoutARuleStoresWhatSetPixelStores) {
    const IColorSpace::Ptr gray = ColorSpace::MakeGray();
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    const IColorSpace::Ptr cmyk = ColorSpace::MakeCMYK();
    // These alphas are partial, so composing over the filled pixel would give a different value
    // from plain storing.
    const ColorGray grey(0x1234, 0x8000);
    const ColorRGB red(0x9000, 0x1000, 0x2000, 0x4000);
    const ColorCMYK ink(0x1000, 0x2000, 0x3000, 0x4000, 0x5000);
    // The list includes formats whose alpha parameter is 1, such as 8, 24 and 48 bits. That
    // parameter alone does not make a format blend.
    ExpectBlendStoresAsSet<8, 0>(gray, 8, grey);
    ExpectBlendStoresAsSet<8, 1>(gray, 8, grey);
    ExpectBlendStoresAsSet<16, 0>(gray, 16, grey);
    ExpectBlendStoresAsSet<24, 0>(rgb, 8, red);
    ExpectBlendStoresAsSet<24, 1>(rgb, 8, red);
    ExpectBlendStoresAsSet<32, 0>(rgb, 8, red);
    ExpectBlendStoresAsSet<40, 0>(cmyk, 8, ink);
    ExpectBlendStoresAsSet<48, 0>(rgb, 16, red);
    ExpectBlendStoresAsSet<48, 1>(rgb, 16, red);
    ExpectBlendStoresAsSet<64, 0>(rgb, 16, red);
}

// What the factory's formats store reads back as the same colour.
TEST(ImageModelPixels, FactoryFormatsRoundTrip) {
    struct Row {
        IColorSpace::Ptr space;
        std::uint8_t bits;
        ColorBase colour;
    };
    // At 8 bits the channels have two equal bytes: 0x4545 is cut to 0x45 and widened back to
    // 0x4545. Another value, such as 0x4546, could not come back exactly. The 16-bit rows are free
    // of this limit.
    const Row rows[] = {
        {ColorSpace::MakeGray(), 8, ColorGray(0x4545, 0x8080)},
        {ColorSpace::MakeGray(), 16, ColorGray(0x1234, 0x8765)},
        {ColorSpace::MakeRGB(), 8, ColorRGB(0x0101, 0x0202, 0xFEFE, 0x8080)},
        {ColorSpace::MakeRGB(), 16, ColorRGB(1, 2, 0xFFFE, 0x8001)},
        {ColorSpace::MakeCIELab(), 14, ColorCIELab(0x7000, 0x8000, 0x9000, 0xFFFF)},
        {ColorSpace::MakeCIEXYZ(), 8, ColorCIEXYZ(0x1111, 0x2222, 0x3333, 0xFFFF)},
        {ColorSpace::MakeCMYK(), 8, ColorCMYK(0x1111, 0x2222, 0x3333, 0x4444, 0x5555)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.space->GetKind().Code()) + " at " + std::to_string(r.bits));
        const auto model = IImageModel::Create(3, 3, r.space, r.bits, {1, 1}, Kilometers(1));
        model->SetPixel(*Colour(r.space, r.colour), 2, 1);
        // The user point (2.5, -1.5) is the centre of pixel (2, 1), which was just written.
        const IColor::Ptr read = model->GetPixelColor({2.5, -1.5});
        // Fatal, because the colour is used on the next line.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetColorBase(), r.colour);
        // Made from the kind of space alone, so the channels compared below must come from the
        // read.
        const IColor::Ptr filled = Colour(r.space, ColorBase(r.space->GetKind()));
        EXPECT_TRUE(model->GetPixel(*filled, {2.5, -1.5}));
        EXPECT_EQ(filled->GetColorBase(), r.colour);
    }
}

}  // namespace
