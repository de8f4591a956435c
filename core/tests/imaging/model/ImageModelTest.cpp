/*
 * Checks what an image model reports and does: which pixel format the factory picks for a color
 * space and depth, what the constructors refuse, and how graphics state is copied out and back.
 * The factory test takes its expectation from a separate table and identifies the result by
 * run-time type, so a wrong choice can't hide behind an accessor that repeats it. Later tests
 * build chosen raster instances directly, including one over a pixel map the caller made. Each
 * test makes its own models, so their order doesn't matter.
 */
#include "ModelTestSupport.h"

#include "imaging/color/Color.h"
#include "imaging/model/ImageModelTiling.h"
#include "imaging/tiling/TiledImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace modeltest;
using E = IImageModel::ImageModelError;

// The format the factory must pick: the instance's bits, the bits per sample and the samples
// per pixel of its tiled view; none where it must refuse with incoherentColorModel.
struct Format {
    // The pixel can be wider than its samples need: RGB asked for at 13 bits expects {64, 13, 4},
    // where 4 x 13 = 52 bits carry data.
    unsigned bits, bitsPerSample, viewSamples;
};

// Clamps the request to 8..16 before choosing, so 1 expects the same format as 8, and 32 the same
// as 16. After the clamp, 9 to 12 bits give no format for any space, while 13 to 16 keep the
// requested depth where a format exists.
std::optional<Format> ExpectedFormat(ColorModel model, unsigned requested) {
    const unsigned b = requested < 8 ? 8 : requested > 16 ? 16 : requested;
    switch (model.Code()) {
        case ColorModel::Gray:
            if (b == 8) return Format{16, 8, 2};
            // Grey and alpha need 26 bits at a depth of 13 and 32 bits at 16, so one pixel size
            // covers the whole range.
            if (b >= 13) return Format{32, b, 2};
            return std::nullopt;  // a 24-bit pixel has no packing for grey
        case ColorModel::RGB:
        case ColorModel::CIELab:
        case ColorModel::CIEXYZ:
            if (b == 8) return Format{32, 8, 4};
            if (b >= 13) return Format{64, b, 4};  // 52 and 56 bits are kept in 64
            return std::nullopt;  // 40 bits pack only CMYK, 48 bits drop the alpha
        case ColorModel::CMYK:
            if (b == 8) return Format{40, 8, 5};
            return std::nullopt;  // 48 bits have no CMYK packing, 64 bits unpack CMYK with alpha differently
        default: return std::nullopt;  // spot: no pixel format packs a tint
    }
}

// Which ImageModelRaster<bits, 1> the model is, by run-time type; 0 for none.
unsigned InstanceBits(const std::shared_ptr<IImageModel>& model) {
    // FromTiledImage gives null unless both template arguments match the instance, so at most one
    // line succeeds and their order is free. Only instances with alpha are tried; one without it
    // ends at 0 and fails the caller's comparison.
    if (ImageTiling::FromTiledImage<8, 1>(model)) return 8;
    if (ImageTiling::FromTiledImage<16, 1>(model)) return 16;
    if (ImageTiling::FromTiledImage<24, 1>(model)) return 24;
    if (ImageTiling::FromTiledImage<32, 1>(model)) return 32;
    if (ImageTiling::FromTiledImage<40, 1>(model)) return 40;
    if (ImageTiling::FromTiledImage<48, 1>(model)) return 48;
    if (ImageTiling::FromTiledImage<64, 1>(model)) return 64;
    return 0;
}

// Runs each space through requests on both sides of the 8..16 clamp. Whether a combination must
// succeed or throw is decided by ExpectedFormat alone, and the number of models made is checked at
// the end.
TEST(ImageModelFactory, EverySpaceAtEveryRequestedDepth) {
    const IColorSpace::Ptr spaces[] = {ColorSpace::MakeGray(), Spot(), ColorSpace::MakeRGB(), ColorSpace::MakeCIELab(),
                                       ColorSpace::MakeCIEXYZ(), ColorSpace::MakeCMYK()};
    // Counted so that a table that refused too much would be noticed: each kind of grey or
    // three-channel space must contribute 8 + 20 = 28 models.
    int made = 0;
    for (const IColorSpace::Ptr& space : spaces) {
        for (unsigned requested = 1; requested <= 32; ++requested) {
            SCOPED_TRACE("model " + std::to_string(space->GetKind().Code()) + ", " + std::to_string(requested) + " bits");
            const std::optional<Format> expected = ExpectedFormat(space->GetKind(), requested);
            // Both outcomes go through this one call, so a refusal and a success are tested with
            // identical arguments. The cast loses nothing, since requests stop at 32.
            const auto create = [&] {
                return IImageModel::Create(40, 30, space, static_cast<std::uint8_t>(requested), {1, 1}, Kilometers(1));
            };
            if (!expected) {
                ExpectModelError(create, E::kIncoherentColorModel);
                continue;
            }
            const std::shared_ptr<IImageModel> model = create();
            ++made;
            // The run-time type is compared first, then the model's own answer; the two must agree
            // with the table separately.
            EXPECT_EQ(InstanceBits(model), expected->bits);
            EXPECT_EQ(model->GetBitsPerPixel(), expected->bits);
            EXPECT_EQ(model->GetBitsPerSample(), expected->bitsPerSample);
            EXPECT_TRUE(model->HasAlpha());
            // The extra sample is alpha: a CMYK model reports 4 + 1 = 5.
            EXPECT_EQ(model->GetSampleCount(), space->ChannelCount() + 1);
            EXPECT_EQ(model->GetWidth(), 40u);
            EXPECT_EQ(model->GetHeight(), 30u);
            // Compares pointers: the model must hand back the very space object it was given, not
            // an equal one.
            EXPECT_EQ(model->GetColorSpace(), space);
            const std::shared_ptr<ITiledImage> view = model->GetTiledImage();
            // Asserted rather than expected, because the next lines dereference the view.
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->BitsPerPixel(), expected->bits);
            EXPECT_EQ(view->SamplesPerPixel(), expected->viewSamples);
            EXPECT_EQ(view->Width(), 40u);
        }
    }
    // grey 8 + 13..32, three spaces x (8 + 13..32), CMYK 8 only.
    EXPECT_EQ(made, 28 + 3 * 28 + 8);
}

TEST(ImageModelFactory, EmptySpaceAndHugeImages) {
    // The depth of 8 is one the factory accepts for other spaces, which leaves the null space as
    // the only reason to refuse.
    ExpectModelError([] { IImageModel::Create(1, 1, nullptr, 8, {1, 1}, Kilometers(1)); }, E::kIncoherentColorModel);
    // The pixel map's own refusal passes through, at once for a map beyond the address space.
    try {
        // RGB at 16 bits takes 8 bytes a pixel, so nearly 2^64 pixels would need about 2^67 bytes.
        // The error expected is the pixel map's type, not ImageModelError.
        IImageModel::Create(0xFFFFFFFFu, 0xFFFFFFFFu, ColorSpace::MakeRGB(), 16, {1, 1}, Kilometers(1));
        // Reached only if Create returns; without it a missing exception would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const PixelMapErrorBase& e) {
        EXPECT_EQ(e.Code(), PixelMapErrorBase::kCantAllocate);
    }
}

// Bits per sample must lie between 1 and the pixel's own bits. The refused values sit just outside
// that range, such as 33 for a 32-bit pixel, and the accepted ones include both ends for 64 bits.
TEST(ImageModel, ConstructorRefusals) {
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    // Bits per sample 0 would divide the view's samples per pixel by zero; more bits per sample
    // than the pixel has would leave it no sample.
    ExpectModelError([&] { Model<32, 1>(2, 2, rgb, 0); }, E::kIllegalBitCount);
    ExpectModelError([&] { Model<32, 1>(2, 2, rgb, 33); }, E::kIllegalBitCount);
    ExpectModelError([&] { Model<8, 0>(2, 2, rgb, 9); }, E::kIllegalBitCount);
    ExpectModelError([&] { Model<64, 1>(2, 2, rgb, 255); }, E::kIllegalBitCount);
    // The depth fits the pixel here, so the refusal can only come from the null space.
    ExpectModelError([&] { Model<24, 0>(2, 2, nullptr, 8); }, E::kIncoherentColorModel);
    // Any width that fits is accepted, even one no factory would pick.
    EXPECT_EQ((Model<8, 0>(2, 2, rgb, 8)->GetTiledImage()->SamplesPerPixel()), 1u);
    // The view divides pixel bits by sample bits: 64 / 64 = 1 here and 64 / 1 = 64 below. The
    // extra parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_EQ((Model<64, 1>(2, 2, rgb, 64)->GetTiledImage()->SamplesPerPixel()), 1u);
    EXPECT_EQ((Model<64, 1>(2, 2, rgb, 1)->GetTiledImage()->SamplesPerPixel()), 64u);
}

TEST(ImageModel, ErrorTexts) {
    // The codes 2 and -1 lie just past either end of the known ones and must still give a text.
    EXPECT_STREQ(E(0).what(), "ImageModelError: illegalBitCount");
    EXPECT_STREQ(E(1).what(), "ImageModelError: incoherentColorModel");
    EXPECT_STREQ(E(2).what(), "ImageModelError: unknown error");
    EXPECT_STREQ(E(-1).what(), "ImageModelError: unknown error");
}

TEST(ImageModel, AccessorsOfEveryInstance) {
    const IColorSpace::Ptr gray = ColorSpace::MakeGray();
    // The order matters: sizes come in pairs, without alpha first, because the loop reads alpha
    // from the index and the size from the parallel array below.
    const std::vector<std::shared_ptr<IImageModel>> models = {
        Model<8, 0>(3, 2, gray, 8),   Model<8, 1>(3, 2, gray, 8),   Model<16, 0>(3, 2, gray, 16),
        Model<16, 1>(3, 2, gray, 8),  Model<24, 0>(3, 2, gray, 8),  Model<24, 1>(3, 2, gray, 12),
        Model<32, 0>(3, 2, gray, 16), Model<32, 1>(3, 2, gray, 16), Model<40, 0>(3, 2, gray, 8),
        Model<40, 1>(3, 2, gray, 8),  Model<48, 0>(3, 2, gray, 16), Model<48, 1>(3, 2, gray, 16),
        Model<64, 0>(3, 2, gray, 16), Model<64, 1>(3, 2, gray, 16)};
    const unsigned bits[] = {8, 8, 16, 16, 24, 24, 32, 32, 40, 40, 48, 48, 64, 64};
    for (std::size_t i = 0; i < models.size(); ++i) {
        const auto& m = models[i];
        const bool alpha = i % 2 == 1;
        SCOPED_TRACE(std::to_string(bits[i]) + (alpha ? " with alpha" : ""));
        EXPECT_EQ(m->GetBitsPerPixel(), bits[i]);
        EXPECT_EQ(m->HasAlpha(), alpha);
        // Sample count follows the color space, not the pixel size: grey has 1, plus 1 for alpha.
        EXPECT_EQ(m->GetSampleCount(), alpha ? 2 : 1);
        EXPECT_EQ(m->GetTiledImage()->BitsPerPixel(), bits[i]);
        // The view's figure is only a division, so it can differ from the sample count: the 40-bit
        // grey model without alpha has 1 sample, but its view shows 40 / 8 = 5.
        EXPECT_EQ(m->GetTiledImage()->SamplesPerPixel(), bits[i] / m->GetBitsPerSample());
        EXPECT_EQ(m->GetWidth(), 3u);
        EXPECT_EQ(m->GetHeight(), 2u);
    }
}

TEST(ImageModel, NewModelStateAndViews) {
    const auto model = IImageModel::Create(10, 10, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(2));
    // NaN marks a point not yet set. It compares unequal even to itself, so isnan is needed.
    EXPECT_TRUE(std::isnan(model->GetCurrentPoint().x) && std::isnan(model->GetCurrentPoint().y));
    EXPECT_EQ(model->GetMatrix(), GraphicsMatrix());
    EXPECT_EQ(model->GetDeviceMatrix(), GraphicsMatrix(1, 0, 0, -1, -0.5, -0.5));
    EXPECT_EQ(model->GetLineWidth(), 1);
    EXPECT_TRUE(std::isnan(model->GetStrokeAlignment()));
    // The unit vector (1, 1) goes through the device matrix as a point, offset included: 1 - 0.5 =
    // 0.5 and -1 - 0.5 = -1.5.
    EXPECT_EQ(model->GetDeviceUnitVector(), Vector2(0.5, -1.5));

    // One view for the model's life; a new state object each time.
    EXPECT_EQ(model->GetTiledImage(), model->GetTiledImage());
    EXPECT_NE(model->GetGraphicsState(), model->GetGraphicsState());
}

// The distance argument works both ways: its unit selects the unit of the answer, and its value is
// overwritten. The 99 passed in comes back as 2, and the same length asked for in metres as 2000.
TEST(ImageModel, UnitsInTheCallersUnit) {
    const auto model = IImageModel::Create(1, 1, ColorSpace::MakeGray(), 8, {0.25, 4}, Kilometers(2));
    Vector2 unit;
    DistanceUnits same = Kilometers(99);
    model->GetUnits(unit, same);
    EXPECT_EQ(unit, Vector2(0.25, 4));
    EXPECT_EQ(same.GetValue(), 2);
    DistanceUnits metres = DistanceUnits::Meters(0);
    model->GetUnits(unit, metres);
    EXPECT_EQ(metres.GetValue(), 2000);
    EXPECT_TRUE(metres.GetUnits()->IsSameUnit(MeterClass()));
}

TEST(ImageModel, GraphicsStateCopiesOutAndBack) {
    const auto model = IImageModel::Create(8, 8, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(1));
    const IColor::Ptr pen = Color::MakeRGB(1, 2, 3, 4);
    model->SetPenColor(pen);
    model->SetFillColor(pen);
    model->MoveTo(3, 4);
    model->SetLineWidth(2);
    model->SetPenMode(9);
    model->SetStrokeAlignment(-0.5);
    model->Concat({2, 0, 0, 2, 1, 1});
    // Taken before anything else changes, as the reference for both the copy and the later
    // restore.
    const GraphicsMatrix device = model->GetDeviceMatrix();

    const std::shared_ptr<IGraphicsState> saved = model->GetGraphicsState();
    EXPECT_EQ(saved->GetDeviceMatrix(), device);
    EXPECT_EQ(saved->GetPenColor(), pen);  // shared, not copied
    // Independent both ways.
    saved->Scale(10);
    EXPECT_EQ(model->GetDeviceMatrix(), device);
    // Changes the model after the copy was taken, so the restore below has real differences to
    // undo.
    model->ResetMatrix();
    model->MoveTo(0, 0);
    model->SetPenColor(nullptr);
    model->SetLineWidth(7);
    model->SetPenMode(0);
    model->SetStrokeAlignment(1);
    EXPECT_EQ(saved->GetCurrentPoint(), Vector2(3, 4));
    // Undoes the Scale(10) above. The two factors may leave a rounding error, which is why the
    // restored matrix is compared with CloseEnough.
    saved->Scale(0.1);

    // Setting it back restores the pen record and the device matrix as they were.
    model->SetGraphicsState(saved);
    EXPECT_EQ(model->GetCurrentPoint(), Vector2(3, 4));
    EXPECT_EQ(model->GetPenColor(), pen);
    EXPECT_EQ(model->GetFillColor(), pen);
    EXPECT_EQ(model->GetLineWidth(), 2);
    EXPECT_EQ(model->GetPenMode(), 9);
    EXPECT_EQ(model->GetStrokeAlignment(), -0.5);
    EXPECT_TRUE(CloseEnough(model->GetDeviceMatrix(), device));

    // A free-standing state: its own matrix comes along too.
    auto state = std::make_shared<CGraphicsState>();
    state->SetOrigin({5, 5});
    model->SetGraphicsState(state);
    EXPECT_EQ(model->GetDeviceMatrix(), state->GetDeviceMatrix());
    // A new state's defaults must replace the width 2 and the pen restored just before, so nothing
    // of the old state is merged in.
    EXPECT_EQ(model->GetLineWidth(), 1);
    EXPECT_EQ(model->GetPenColor(), nullptr);
}

TEST(ImageModel, OverAGivenPixelMap) {
    auto map = std::make_shared<PixelMap<32>>(50, 40);
    // Observes the map without owning it, so the checks at the end can tell who keeps it alive.
    const std::weak_ptr<PixelMap<32>> watch = map;
    const IColorSpace::Ptr rgb = ColorSpace::MakeRGB();
    std::shared_ptr<IImageModel> model =
        std::make_shared<ImageModelRaster<32, 1>>(map, rgb, Vector2(1, 1), Kilometers(1));
    EXPECT_EQ(model->GetWidth(), 50u);
    EXPECT_EQ(model->GetHeight(), 40u);
    EXPECT_EQ(model->GetBitsPerSample(), 8);
    EXPECT_EQ(model->GetBitsPerPixel(), 32);
    EXPECT_EQ(model->GetSampleCount(), 4);
    EXPECT_TRUE(model->HasAlpha());
    // A model over a caller's map offers no tiled view of its own, yet the map can still be
    // reached by its format, as checked below.
    EXPECT_EQ(model->GetTiledImage(), nullptr);
    EXPECT_EQ(model->GetDeviceMatrix(), IGraphicsState::kDeviceDefault);
    EXPECT_EQ((ImageTiling::FromTiledImage<32, 1>(model)), map);

    // Pixels land in the given map, and the model keeps it.
    model->SetPixel(*Colour(rgb, ColorRGB(0x1100, 0x2200, 0x3300, 0xFF00)), 49, 39);
    EXPECT_EQ(map->GetPixel(49, 39), 0xFF332211u);
    // From here the model is the map's only owner, so the map must survive this reset and go with
    // the model.
    map.reset();
    EXPECT_FALSE(watch.expired());
    model.reset();
    EXPECT_TRUE(watch.expired());

    ExpectModelError([] { ImageModelRaster<32, 1>(std::make_shared<PixelMap<32>>(1, 1), nullptr, {1, 1}, Kilometers(1)); },
                     E::kIncoherentColorModel);
}

}  // namespace
