#pragma once
// Sources and destinations for the reprojection tests: TIFF worlds written into a test root,
// plate carrée projections and range maps, and RGBA destination images read back as pixels.

#include "rasterreprojection/context/ReprojectionContext.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/model/ImageModelTiling.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/angles/Angle.h"
#include "runtime/files/FileAccess.h"
#include "runtime/math/Constants.h"

#include "tiff/TiffFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ReprojectionTests {

// Writes a raw database: a header with the bounds in degrees and the size, then rows of 8-bit RGB
// whose pixel (x, y) is pixel(x, y) (red in the low byte, the high byte dropped).
inline void WriteRawRGB(const std::string& path, double west, double north, double east, double south, std::uint32_t width,
                        std::uint32_t height, const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& pixel) {
    std::string header(128, '\0');
    std::memcpy(header.data(), "LumR", 4);
    const auto putDouble = [&](std::size_t at, double v) {
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) header[at + i] = static_cast<char>(bits >> (56 - 8 * i));
    };
    const auto putWord = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(v >> (24 - 8 * i));
    };
    putDouble(8, west);
    putDouble(16, north);
    putDouble(24, east);
    putDouble(32, south);
    putWord(40, width);
    putWord(44, height);
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::string row(std::size_t{width} * 3, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<char>(pixel(x, y) >> (8 * k));
        out << row;
    }
}

inline std::shared_ptr<IFullProjection> Full(const char* name) {
    const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    return FullProjection::Create(ProjectionManager::CreateByName(UTF8String(name), sphere, nullptr), sphere);
}

// The full projection a map of that name builds at `centre` (latitude, longitude, rotation in
// degrees) on the default sphere, its plane turned by `plane`: the way to an oblique or
// transverse aspect.
inline std::shared_ptr<IFullProjection> Centred(const char* name, double latitude, double longitude, double rotation = 0,
                                                const Matrix22& plane = Matrix22::Identity()) {
    ProjectionSpec spec;
    spec.fAffineTransformation = plane;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = std::make_shared<const Datum>(Datum::DefaultSphere());
    spec.fCenter = ProjectionCenter::FromDegrees(latitude, longitude, rotation);
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

// The range map of a whole-world plate carrée image `width` pixels wide whose west edge lies
// `westDegrees` east of the antimeridian.
inline std::shared_ptr<IRangeMap::Class> WorldPlateCarreeMap(std::uint32_t width, double westDegrees = 0) {
    const double scale = width / (2 * lum::kPi);
    const double west = Angle::NormalizedRadians(-lum::kPi + westDegrees * lum::kPi / 180);
    // East equal to west: the whole turn.
    return IRangeMap::RangeMap::MakeForPlateCarree(lum::kPi / 2, west, -lum::kPi / 2, west,
                                                   GraphicsMatrix(scale, 0, 0, scale, 0, 0));
}

inline std::shared_ptr<IImageModel> RGBAImage(std::uint32_t width, std::uint32_t height) {
    return IImageModel::Create(width, height, ColorSpace::MakeRGB(), 8, {1, 1},
                               DistanceUnits{std::make_shared<KilometerClass>(), 1});
}

// Pixel (x, y) of an RGBA image made by RGBAImage: red in the low byte.
inline std::uint32_t PixelOf(const std::shared_ptr<IImageModel>& image, std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint32_t>(ImageTiling::FromTiledImage<32, 1>(image)->GetPixel(x, y));
}

}  // namespace ReprojectionTests
