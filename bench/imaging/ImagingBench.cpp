// The image model's per-pixel operations over a whole 4096 x 4096 RGBA image (the 32-bit format
// with alpha that distortion maps and reprojection fill), in pixels per second:
//   SetPixel and BlendPixel fills and GetPixel reads at every pixel centre, row by row, through
//   the IImageModel interface as callers use it;
//   the same words written and read by plain loops through the same pixel map's tiles (one tile
//   lookup per 32-pixel run, one mark per tile), the floor the model's operations are held to.

#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/PixelColor.h"
#include "imaging/model/ImageModelRaster.h"
#include "numerics/units/DistanceUnits.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr std::uint32_t kSize = 4096;
constexpr std::int64_t kPixels = std::int64_t{kSize} * kSize;

struct Image {
    IColorSpace::Ptr space = ColorSpace::MakeRGB();
    std::shared_ptr<IImageModel> model = IImageModel::Create(kSize, kSize, space, 8, {1, 1}, DistanceUnits::Meters(1));
    std::shared_ptr<PixelMap<32>> map = std::dynamic_pointer_cast<ImageModelRaster<32, 1>>(model)->GetPixelMap();
    // Premultiplied: every channel at or below alpha.
    IColor::Ptr opaque = space->MakeColor(ColorRGB(0x2020, 0x8080, 0xC0C0, 0xFFFF));
    IColor::Ptr translucent = space->MakeColor(ColorRGB(0x1010, 0x2020, 0x3030, 0x6060));
};

Image& TheImage() {
    static Image image;
    return image;
}

void Report(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kPixels); }

void SetPixelFill(benchmark::State& state) {
    Image& image = TheImage();
    IImageModel& model = *image.model;
    const IColor& colour = *image.opaque;
    for (auto _ : state) {
        for (std::int32_t y = 0; y < std::int32_t(kSize); ++y)
            for (std::int32_t x = 0; x < std::int32_t(kSize); ++x) model.SetPixel(colour, x, y);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void BlendPixelFill(benchmark::State& state) {
    Image& image = TheImage();
    IImageModel& model = *image.model;
    const IColor& colour = *image.translucent;
    for (auto _ : state) {
        for (std::int32_t y = 0; y < std::int32_t(kSize); ++y)
            for (std::int32_t x = 0; x < std::int32_t(kSize); ++x) model.BlendPixel(colour, x, y);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void GetPixelRead(benchmark::State& state) {
    Image& image = TheImage();
    const IImageModel& model = *image.model;
    const IColor::Ptr colour = image.space->MakeColor(ColorRGB());
    IColor& target = *colour;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        // Pixel centres: user (x + 0.5, -(y + 0.5)) under the device default.
        for (std::uint32_t y = 0; y < kSize; ++y) {
            const double userY = -(y + 0.5);
            for (std::uint32_t x = 0; x < kSize; ++x) {
                model.GetPixel(target, {x + 0.5, userY});
                sum += target.GetColorBase().Channels()[0];
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    Report(state);
}

// The same packed words, written row by row straight into the map's tiles.
void PlainTileWrite(benchmark::State& state) {
    Image& image = TheImage();
    PixelMap<32>& map = *image.map;
    const std::uint32_t word = PixelColor::PixelFromColor32(ColorModel::RGB, *image.opaque, true);
    const std::uint64_t across = map.TilesAcross();
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < kSize; ++y) {
            const std::uint64_t tileRow = y / 32;
            for (std::uint64_t column = 0; column < across; ++column) {
                auto* run = static_cast<std::uint32_t*>(map.Tile(tileRow * across + column)) + (y % 32) * 32;
                for (unsigned i = 0; i < 32; ++i) run[i] = word;
            }
        }
        for (std::uint64_t t = 0; t < across * map.TilesDown(); ++t) map.MarkTileChanged(t);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void PlainTileRead(benchmark::State& state) {
    Image& image = TheImage();
    const PixelMap<32>& map = *image.map;
    const std::uint64_t across = map.TilesAcross();
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (std::uint32_t y = 0; y < kSize; ++y) {
            const std::uint64_t tileRow = y / 32;
            for (std::uint64_t column = 0; column < across; ++column) {
                const auto* run = static_cast<const std::uint32_t*>(map.Tile(tileRow * across + column)) + (y % 32) * 32;
                for (unsigned i = 0; i < 32; ++i) sum += run[i] & 0xFF;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    Report(state);
}

BENCHMARK(SetPixelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BlendPixelFill)->Unit(benchmark::kMillisecond);
BENCHMARK(GetPixelRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTileRead)->Unit(benchmark::kMillisecond);

}  // namespace
