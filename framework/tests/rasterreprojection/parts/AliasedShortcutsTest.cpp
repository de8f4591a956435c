// The aliased parts take what many pixels share once (a row's latitude, a column's longitude, the
// source row and column of a normal cylindric, the raw source pixel where the colour path would
// give it back) instead of pixel by pixel. These tests hold them to the pixel-by-pixel algorithm:
// every raw RGBA pixel comes back from the colour path as itself where the shortcut copies it,
// and whole images painted by the job equal, bit for bit, images painted here pixel by pixel
// from the range map, the projections and the colour path, over maps at random scales and
// offsets of every kind the shortcuts take and some they leave.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/context/ReprojectionContext.h"
#include "rasterreprojection/parts/ReprojectionParts.h"

#include "TestRoot.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "imaging/color/Color.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/model/ImageModelRaster.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

namespace {

using namespace ReprojectionTests;

// Colour and alpha that change from pixel to pixel in both directions, alpha through all values.
std::uint32_t Texture(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t h = (x * 2654435761u) ^ (y * 2246822519u);
    return (h ^ (h >> 15)) * 0x9E3779B1u;
}

struct Source {
    TestRoot root;
    std::unique_ptr<RasterDatabaseReader> reader;
    explicit Source(std::uint32_t width = 360) {
        const std::string path = root.Temp() + "/world.tif";
        WriteRGBATiff(path, width, width / 2, Texture);
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(path));
    }
};

std::shared_ptr<Reprojection::ContextImpl> MakeContext(Source& source, const std::shared_ptr<IImageModel>& image,
                                                       const std::shared_ptr<IRangeMap::Class>& map,
                                                       const std::shared_ptr<IFullProjection>& projection) {
    auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
        Reprojection::PartsFactory({.reader = *source.reader,
                                    .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection}}));
    EXPECT_TRUE(context);
    return context;
}

// The free range map of the box of `xMax` by `yMax` radii either way around (dx, dy) radii at
// `width` pixels across.
std::shared_ptr<IRangeMap::Class> RangeMapOf(const std::shared_ptr<IFullProjection>& projection, std::uint32_t width,
                                             double xMax, double yMax, double dx = 0, double dy = 0) {
    const double scale = width / (2 * xMax);
    // The grid's top-left corner at the translation.
    const Vector2 topLeft((dx - xMax) * scale, (dy + yMax) * scale);
    const GraphicsMatrix toMap(scale, 0, 0, scale, topLeft.x, topLeft.y);
    return IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap, topLeft,
                                                 Vector2((dx + xMax) * scale, (dy - yMax) * scale));
}

// The image the job paints, painted pixel by pixel as the aliased part's algorithm says: for the
// destination pixel (column, row) the map-plane point (LeftX + column, BottomY + rows below it),
// its grid cell rounded half to even, the cell's coverage, PixelToSpherical of the cell, the
// source projection's forward, the source pixel rounded, its colour scaled by the coverage and
// converted.
std::shared_ptr<IImageModel> PaintPixelByPixel(const Reprojection::ContextImpl& c, std::uint32_t width, std::uint32_t height) {
    const auto image = RGBAImage(width, height);
    const IRangeMap::Class& map = *c.destinationRangeMap;
    const auto bounded = c.destinationBounded->CloneFull();
    bounded->SetRangeTest(true);
    const auto context = map.NewContext(bounded);
    const auto forward = c.sourceProjection->CloneFull();
    const IColor::Ptr from = c.sourceColor->Clone(), to = c.destinationColor->Clone();
    const RasterDatabaseReader& reader = *c.source;
    const std::uint32_t wide = reader.GetPixelsWide(), high = reader.GetPixelsHigh();
    const GraphicsMatrix toGrid = map.GetMatrix(2, false);
    for (std::uint32_t row = 0; row < height; ++row)
        for (std::uint32_t column = 0; column < width; ++column) {
            const Vector2 cell = Vector2(map.LeftX() + column, map.BottomY() + (height - 1 - row)) * toGrid;
            const std::int64_t cx = Math::RoundHalfEven(cell.x), cy = Math::RoundHalfEven(cell.y);
            if (cx < 0 || cx >= map.Width() || cy < 0 || cy >= map.Height()) continue;
            const double coverage = map.Coverage(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy));
            if (coverage == 0) continue;
            Spherical point;
            if (!map.PixelToSpherical(*context, static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy), &point, false) ||
                !Spherical::IsValid(point))
                continue;
            const Vector2 s = forward->Forward(point) * c.sourcePlaneToPixel;
            const std::int64_t sx = Reprojection::SourcePixelIndex(s.x, wide), sy = Reprojection::SourcePixelIndex(s.y, high);
            if (sx < 0 || sx >= wide || sy < 0 || sy >= high) continue;
            std::uint64_t raw = 0;
            c.pixels->GetPixel(static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy), &raw);
            Reprojection::StoreSourcePixel(*from, raw, reader.GetBitsPerSample(), reader.GetSamplesPerPixel(), reader.HasAlpha());
            if (coverage < 1) from->Scale(coverage);
            c.converter->ConvertColorBase(from->GetColorBase(), to->GetColorBase());
            image->StorePixel(*to, static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
        }
    return image;
}

std::shared_ptr<IFullProjection> Turned(const char* name, double a, double b, double c) {
    auto projection = Full(name);
    projection->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(a, b, c)));
    projection->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(a, b, c)));
    return projection;
}

TEST(AliasedShortcuts, JobImagesEqualThePixelByPixelImagesOverRandomMaps) {
    Source source;
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<IFullProjection>()> make;
        double xMax, yMax;
        bool planeByAxes;  // the job walks it by axes (shortcuts taken)
        bool planeByRows = false;  // the job walks it row by row, a source row a row
        double centreY = 0;        // the box's centre, radii up
    };
    constexpr double pi = lum::kPi;
    const Kind kinds[] = {
        // Inverse and source forward by axes: source rows and columns per row and column.
        {"Mercator", [] { return Full("Mercator"); }, pi, 2.6, true},
        // The class by axes, then a turn: latitude and longitude sines per row and column.
        {"transverse Mercator", [] { return Turned("Mercator", 0, pi / 2, 0); }, 3, 3, true},
        {"oblique Mercator", [&] { return Turned("Mercator", 2 * pi * unit(random) - pi, pi * unit(random) - pi / 2, pi * unit(random)); },
         3, 3, true},
        // A polar-axis turn only, and a turned class that is not by axes: point by point.
        {"Mercator turned about the axis", [] { return Turned("Mercator", 0.7, 0, 0); }, pi, 2.6, false},
        {"orthographic", [&] { return Centred("orthographic", 90 * unit(random), 360 * unit(random) - 180); }, 1.05, 1.05, false},
        {"plate carrée", [] { return Full("plate carrée"); }, pi, pi / 2, false},
        // Inverted by rows (near the poles point by point), the source by axes: each row's
        // inverse row and source row once, each cell its longitude and source column.
        {"Mollweide", [] { return Full("Mollweide"); }, 2 * std::sqrt(2.0), std::sqrt(2.0), false, true},
        {"sinusoidal", [] { return Full("sinusoidal"); }, pi, pi / 2, false, true},
        {"Eckert IV", [] { return Full("Eckert IV"); }, 2.66, 1.33, false, true},
        // Rows a hundred-thousandth of a radius apart across the pole's line: the rows within
        // about 8e-5 of it, which the map inverts point by point, go cell by cell.
        {"Mollweide at its north pole", [] { return Full("Mollweide"); }, 1e-3, 5e-4, false, true, std::sqrt(2.0) - 2e-4},
    };
    int maps = 0;
    for (const Kind& kind : kinds)
        for (int trial = 0; trial < 6; ++trial) {
            const auto projection = kind.make();
            const auto width = static_cast<std::uint32_t>(40 + 260 * unit(random));
            // Boxes reaching past the range (so boundary cells and cells off the grid), at offsets
            // of none, of exactly half a pixel, or of a random fraction of one either way.
            const double grow = 0.9 + 0.3 * unit(random);
            const double pixel = 2 * kind.xMax * grow / width;
            const double fx = trial == 0 ? 0 : trial == 1 ? 0.5 : unit(random) - 0.5, fy = trial == 0 ? 0 : trial == 1 ? -0.5 : unit(random) - 0.5;
            const auto map = RangeMapOf(projection, width, kind.xMax * grow, kind.yMax * grow, pixel * fx, kind.centreY + pixel * fy);
            ASSERT_TRUE(map) << kind.name;
            // Images a little larger than the map: their last rows and columns lie off its grid.
            const std::uint32_t imageWidth = map->Width() + trial % 3, imageHeight = map->Height() + trial % 2;
            const auto image = RGBAImage(imageWidth, imageHeight);
            const auto context = MakeContext(source, image, map, projection);
            ASSERT_TRUE(context);
            context->Run();
            const auto want = PaintPixelByPixel(*context, imageWidth, imageHeight);
            std::uint32_t wrong = 0, painted = 0;
            for (std::uint32_t y = 0; y < imageHeight; ++y)
                for (std::uint32_t x = 0; x < imageWidth; ++x) {
                    wrong += PixelOf(image, x, y) != PixelOf(want, x, y);
                    painted += PixelOf(want, x, y) != 0;
                }
            EXPECT_EQ(wrong, 0u) << kind.name << " trial " << trial << ", " << map->Width() << " x " << map->Height();
            EXPECT_GT(painted, imageWidth * imageHeight / 4) << kind.name;
            // The walk the job takes: by axes exactly where the maps say so.
            const auto clone = projection->CloneFull();
            const bool byAxes = clone->InvertsByAxes() || clone->InverseTurnAfterAxes() != nullptr;
            EXPECT_EQ(byAxes, kind.planeByAxes) << kind.name;
            EXPECT_EQ(clone->InvertsByRows(), kind.planeByRows) << kind.name;
            ++maps;
        }
    EXPECT_EQ(maps, 60);
}

TEST(AliasedDirectPixels, EveryRawRGBAPixelComesBackFromTheColourPathAsItself) {
    Source source(8);
    const auto image = RGBAImage(1, 1);
    const auto map = RangeMapOf(Full("Mercator"), 4, 3.1, 3);
    const auto c = MakeContext(source, image, map, Full("Mercator"));
    const IColor::Ptr from = c->sourceColor->Clone(), to = c->destinationColor->Clone();
    PixelMap<32>* direct = Reprojection::DirectDestination(image, *c->converter, *from, *to, 8, 4, true);
    ASSERT_NE(direct, nullptr);
    // Every colour, each with an alpha of its own (every alpha comes 65536 times).
    std::uint32_t wrong = 0, firstWrong = 0;
    for (std::uint32_t rgb = 0; rgb < (1u << 24); ++rgb) {
        const std::uint32_t raw = rgb | ((rgb * 2654435761u) >> 24) << 24;
        Reprojection::StoreSourcePixel(*from, raw, 8, 4, true);
        c->converter->ConvertColorBase(from->GetColorBase(), to->GetColorBase());
        image->StorePixel(*to, 0, 0);
        if (direct->GetPixel(0, 0) != raw && wrong++ == 0) firstWrong = raw;
    }
    EXPECT_EQ(wrong, 0u) << "first at " << std::hex << firstWrong;

    // What the copy would not give back: no alpha to read, wider samples, another destination.
    EXPECT_EQ(Reprojection::DirectDestination(image, *c->converter, *from, *to, 8, 4, false), nullptr);
    EXPECT_EQ(Reprojection::DirectDestination(image, *c->converter, *from, *to, 16, 2, true), nullptr);
    const auto grey = IImageModel::Create(1, 1, ColorSpace::MakeGray(), 8, {1, 1}, DistanceUnits{std::make_shared<KilometerClass>(), 1});
    EXPECT_EQ(Reprojection::DirectDestination(grey, *c->converter, *from, *to, 8, 4, true), nullptr);
    const auto cmyk = Color::MakeConverter(ColorSpace::MakeRGB(), ColorSpace::MakeCMYK());
    EXPECT_EQ(Reprojection::DirectDestination(image, *cmyk, *from, *to, 8, 4, true), nullptr);
}

}  // namespace
