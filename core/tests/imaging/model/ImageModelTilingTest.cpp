/*
 * Checks the generic tiled views that are made from image models. A view is built by asking the
 * model for its bit count and alpha and then reaching the raster instance with that format, so the
 * tests cover both honest models and ones whose answers contradict their class. They also check
 * that view and model use the same pixels and change marks, and that a view keeps the pixels alive
 * without keeping the model.
 */
#include "ModelTestSupport.h"
#include "../tiling/TilingTestSupport.h"

#include "imaging/model/ImageModelTiling.h"
#include "imaging/tiling/TiledImage.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace modeltest;

// A model whose reported format need not be its own.
template <unsigned Bits, unsigned Alpha>
class Claiming final : public ImageModelRaster<Bits, Alpha> {
public:
    // The base is always a valid 4 x 4 RGB raster with 8 bits per sample; only the two overridden
    // answers below are false, so a failure can't come from the construction.
    Claiming(std::uint8_t bits, bool alpha)
        : ImageModelRaster<Bits, Alpha>(4, 4, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(1)),
          fBits(bits),
          fAlpha(alpha) {}
    std::uint8_t GetBitsPerPixel() const override { return fBits; }
    bool HasAlpha() const override { return fAlpha; }

private:
    std::uint8_t fBits;
    bool fAlpha;
};

TEST(ModelViews, FromTiledImageFindsTheMapOfExactlyThatFormat) {
    const std::shared_ptr<IImageModel> rgba = IImageModel::Create(5, 5, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(1));
    const std::shared_ptr<IImageModel> rgb24 = Model<24, 0>(5, 5, ColorSpace::MakeRGB(), 8);
    const std::shared_ptr<IImageModel> rgb32 = Model<32, 0>(5, 5, ColorSpace::MakeRGB(), 8);
    // Size and alpha must both match: the 24-bit model fails on size, and the 32-bit one next
    // fails on alpha alone.
    EXPECT_EQ((ImageTiling::FromTiledImage<32, 1>(rgb24)), nullptr);
    EXPECT_EQ((ImageTiling::FromTiledImage<32, 1>(rgb32)), nullptr);
    const auto map = ImageTiling::FromTiledImage<32, 1>(rgba);
    ASSERT_NE(map, nullptr);
    // Pointer equality shows that the lookup returns the model's own map and not a copy.
    EXPECT_EQ(map, (std::dynamic_pointer_cast<ImageModelRaster<32, 1>>(rgba)->GetPixelMap()));
    EXPECT_EQ(map->Tile(0), rgba->GetTiledImage()->GetTile(0));
    EXPECT_EQ((ImageTiling::FromTiledImage<24, 0>(rgb24)->Width()), 5u);
}

// Compares the generic view with the model's own view of the same pixels. The size 70 x 40 isn't a
// multiple of 32, the tile width the 32-bit map has further down, so there the last column of
// tiles is only partly used.
template <unsigned Bits, unsigned Alpha>
void ExpectViewOfItsPixels(std::uint8_t bitsPerSample) {
    SCOPED_TRACE("<" + std::to_string(Bits) + ", " + std::to_string(Alpha) + ">");
    const std::shared_ptr<IImageModel> model = Model<Bits, Alpha>(70, 40, ColorSpace::MakeCMYK(), bitsPerSample);
    const std::shared_ptr<ITiledImage> view = ImageTiling::MakeGenericWrapper(model);
    const std::shared_ptr<ITiledImage> own = model->GetTiledImage();
    EXPECT_EQ(view->BitsPerPixel(), Bits);
    // The wrapper takes its sample count from the model, while the model's own view divides bits.
    // For <8, 0> with CMYK the wrapper therefore says 4 where the own view would say 8 / 8 = 1.
    EXPECT_EQ(view->SamplesPerPixel(), model->GetSampleCount());
    EXPECT_EQ(view->Width(), 70u);
    EXPECT_EQ(view->Height(), 40u);
    EXPECT_EQ(view->TileWidth(), own->TileWidth());
    EXPECT_EQ(view->TileHeight(), own->TileHeight());
    EXPECT_EQ(view->TilesAcross(), own->TilesAcross());
    EXPECT_EQ(view->TilesDown(), own->TilesDown());
    const std::uint32_t tiles = view->TilesAcross() * view->TilesDown();
    // Equal tile addresses prove that both views reach the same memory.
    for (std::uint32_t t = 0; t < tiles; ++t) EXPECT_EQ(view->GetTile(t), own->GetTile(t));
    // Valid tile indexes end at tiles - 1; the first one past them gives null.
    EXPECT_EQ(view->GetTile(tiles), nullptr);
    // The marks are the map's, whichever view made them.
    own->TakeChangedTiles();
    view->MarkTileChanged(tiles - 1);
    EXPECT_TRUE(own->TakeChangedTiles()->test(tiles - 1));
    own->MarkTileChanged(0);
    EXPECT_TRUE(view->TakeChangedTiles()->test(0));
}

// Bits and alpha are template arguments, so a loop can't supply them and each instance is written
// out. The argument is bits per sample and must not exceed the pixel's bits.
TEST(ModelViews, MakeGenericWrapperOfEveryInstance) {
    ExpectViewOfItsPixels<8, 0>(8);
    ExpectViewOfItsPixels<8, 1>(8);
    ExpectViewOfItsPixels<16, 0>(16);
    ExpectViewOfItsPixels<16, 1>(8);
    ExpectViewOfItsPixels<24, 0>(8);
    ExpectViewOfItsPixels<24, 1>(8);
    ExpectViewOfItsPixels<32, 0>(8);
    ExpectViewOfItsPixels<32, 1>(8);
    ExpectViewOfItsPixels<40, 0>(8);
    ExpectViewOfItsPixels<40, 1>(8);
    ExpectViewOfItsPixels<48, 0>(16);
    ExpectViewOfItsPixels<48, 1>(16);
    ExpectViewOfItsPixels<64, 0>(16);
    ExpectViewOfItsPixels<64, 1>(16);
}

// Separates two refusals: 72 and 12 are rejected as bit counts, whereas the other rows are
// rejected because the object isn't the raster class its answers point to.
TEST(ModelViews, ModelsThatAreNotWhatTheyClaim) {
    using E = ImageTiling::Error;
    struct Row {
        const char* what;
        std::shared_ptr<IImageModel> model;
        std::int32_t code;
    };
    const Row rows[] = {
        {"72 bits", std::make_shared<Claiming<64, 1>>(72, true), E::kUnimplementedBitCount},
        {"12 bits", std::make_shared<Claiming<16, 1>>(12, true), E::kUnimplementedBitCount},
        {"0 bits", std::make_shared<Claiming<16, 1>>(0, true), E::kPointerNotAsClaimed},
        {"0 bits, no alpha", std::make_shared<Claiming<16, 0>>(0, false), E::kPointerNotAsClaimed},
        {"56 bits", std::make_shared<Claiming<64, 1>>(56, true), E::kPointerNotAsClaimed},
        {"32 with alpha, class without", std::make_shared<Claiming<32, 0>>(32, true), E::kPointerNotAsClaimed},
        {"24 claimed by a 32-bit model", std::make_shared<Claiming<32, 1>>(24, true), E::kPointerNotAsClaimed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ExpectTilingError([&] { ImageTiling::MakeGenericWrapper(r.model); }, r.code);
    }
    const std::shared_ptr<IImageModel> real = Model<64, 1>(2, 2, ColorSpace::MakeRGB(), 16);
    // WrapRaster is called directly here, so the template arguments make the claim instead of the
    // model. Wrong bits or wrong alpha alone is enough to be refused.
    ExpectTilingError([&] { ImageTiling::WrapRaster<56, 1>(real); }, E::kPointerNotAsClaimed);
    ExpectTilingError([&] { ImageTiling::WrapRaster<56, 0>(real); }, E::kPointerNotAsClaimed);
    ExpectTilingError([&] { ImageTiling::WrapRaster<64, 0>(real); }, E::kPointerNotAsClaimed);
    // The matching instance succeeds: RGB with alpha has 4 samples.
    EXPECT_EQ((ImageTiling::WrapRaster<64, 1>(real)->SamplesPerPixel()), 4u);
}

TEST(ModelViews, TheViewKeepsThePixelsAfterTheModelIsGone) {
    std::shared_ptr<IImageModel> model = IImageModel::Create(40, 40, ColorSpace::MakeRGB(), 8, {1, 1}, Kilometers(1));
    model->SetPixel(*Colour(model->GetColorSpace(), ColorRGB(0x0100, 0x0200, 0x0300, 0x0400)), 33, 1);
    // The temporary shared pointer is gone after this line, so the watch itself doesn't keep the
    // map alive.
    const std::weak_ptr<PixelMap<32>> watch = ImageTiling::FromTiledImage<32, 1>(model);
    const std::shared_ptr<ITiledImage> view = ImageTiling::MakeGenericWrapper(model);
    const std::weak_ptr<IImageModel> modelWatch = model;
    model.reset();
    // The view must hold the map and not the model, or the model would still exist here.
    EXPECT_TRUE(modelWatch.expired());
    ASSERT_FALSE(watch.expired());
    // Pixel (33, 1) is pixel (1, 1) of tile 1.
    EXPECT_EQ(static_cast<const std::uint32_t*>(view->GetTile(1))[32 + 1], 0x04030201u);
}

TEST(ModelViews, AModelOverAGivenMapHasAGenericView) {
    auto map = std::make_shared<PixelMap<32>>(10, 10);
    const std::shared_ptr<IImageModel> model =
        std::make_shared<ImageModelRaster<32, 1>>(map, ColorSpace::MakeRGB(), Vector2(1, 1), Kilometers(1));
    // With no view of the model's own to borrow from, the wrapper below has to be built on the
    // pixel map itself.
    ASSERT_EQ(model->GetTiledImage(), nullptr);
    const auto view = ImageTiling::MakeGenericWrapper(model);
    EXPECT_EQ(view->GetTile(0), map->Tile(0));
    EXPECT_EQ(view->SamplesPerPixel(), 4u);
    // What the boundary layer does: the map of the model, wrapped with 4 samples per pixel.
    EXPECT_EQ((ImageTiling::MakeForImage(4, ImageTiling::FromTiledImage<32, 1>(model))->GetTile(0)), map->Tile(0));
}

}  // namespace
