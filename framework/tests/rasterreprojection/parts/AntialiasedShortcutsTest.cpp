// The antialiased parts take what many pixels share once (the inner cells' coverage, the pixels
// read straight from the source's map, the kernel's weights side by side, a small visited set,
// the destination's inner cells straight from its projection). These tests hold them to the
// algorithm painted here pixel by pixel as it stood before any of that: the flood fill of the
// general cell map through a filter that asks the range maps for every cell, the 3 x 3
// interpolation asking every neighbour's coverage and reading it through the accessor, the
// kernel weighed weight by weight, the colour built, scaled and converted. Whole images painted
// by the job must equal the reference's bit for bit over random maps of every kind, both
// antialiasing modes, every source format and 8 and 16-bit destinations.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/context/ReprojectionContext.h"
#include "rasterreprojection/parts/AntialiasedCellFilter.h"
#include "rasterreprojection/parts/AntialiasedKernel.h"
#include "rasterreprojection/parts/ReprojectionParts.h"

#include "TestRoot.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "imaging/color/Color.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/model/ImageModelRaster.h"
#include "numerics/gridmap/GridLocaleMap.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace AntialiasedShortcutsTestFile {
namespace {

using namespace ReprojectionTests;

// ---- The reference: the antialiased algorithm pixel by pixel, every question asked. ----
// It asks its questions through the parts' own single-cell answers (a cell's coverage by cell and
// by point, the step across the source's edge, a footprint's flags, the wide mode's offsets):
// what it holds the parts to is the way they take what many pixels share.

namespace Cells = Reprojection::Antialiased;

struct Sample {
    GridLocale::Cell cell;
    double weight;
    double offsetX, offsetY;
};

class Filter final : public GridLocale::HitFilter {
public:
    Filter(Reprojection::Resources& r, const GraphicsMatrix& toMap, std::vector<Sample>& samples, Vector2 fraction,
           Vector2 destination, Vector2 exact)
        : fR(r), fToMap(toMap), fSamples(samples), fFraction(fraction), fDestination(destination) {
        Cells::Footprint(Carry({exact.x, exact.y + 1}, false) - fDestination, Carry({exact.x + 1, exact.y}, false) - fDestination,
                         fElongated, fTiny);
    }

    GridLocale::HitResult Classify(const GridLocale::Cell& cell) override {
        if (Cells::MapCellCoverage(fR, cell) == 0) return GridLocale::kEdge;
        const double r2 = fR.radiusSquared;
        double best = std::numeric_limits<double>::infinity(), d2 = 0;
        bool found = false;
        Vector2 offset(0, 0);
        if (fTiny && Distance2(cell, 0, 0, d2)) {
            best = d2;
            found = true;
        }
        if (best > r2 || !fTiny) {
            if (Distance2(cell, fFraction.x, fFraction.y, d2)) {
                found = true;
                if (d2 < best) {
                    best = d2;
                    offset = fFraction;
                }
            }
            if (fR.mode == Reprojection::Filtering::kAntialiasedWide && fElongated && best > r2)
                found |= Cells::SearchOffsets([&](double ox, double oy, double& d) { return Distance2(cell, ox, oy, d); }, r2, best, offset);
        }
        if (best < r2) {
            fSamples.push_back({cell, Reprojection::Weight(best, fR.inverseRadiusSquared), offset.x, offset.y});
            return GridLocale::kHit;
        }
        return found ? GridLocale::kMiss : GridLocale::kEdge;
    }

    int Jump(const GridLocale::Cell& from, const GridLocale::Cell& through, GridLocale::Cell& out) override {
        return Cells::JumpAcross(fR, from, through, out);
    }

private:
    // A cell centre recurs across pixels and goes through the worker's point cache; a pixel's own
    // offsets come once and go past it (the cache answers what the chain does, bit for bit, and
    // only loses its centres to them).
    Vector2 Carry(Vector2 sourcePixel, bool recurs) {
        const Vector2 plane = sourcePixel * fR.context.sourcePixelToPlane;
        return (recurs ? fR.transform(plane) : fR.transform.Uncached(plane)) * fToMap;
    }

    bool Distance2(const GridLocale::Cell& cell, double ox, double oy, double& d2) {
        const Vector2 d = Carry({cell.x + ox, cell.y + oy}, ox == 0 && oy == 0) - fDestination;
        if (Cells::IsNaN(d)) return false;
        d2 = d.x * d.x + d.y * d.y;
        return true;
    }

    Reprojection::Resources& fR;
    const GraphicsMatrix& fToMap;
    std::vector<Sample>& fSamples;
    Vector2 fFraction;
    Vector2 fDestination;
    bool fElongated = false;
    bool fTiny = false;
};

class Accumulator {
public:
    explicit Accumulator(Reprojection::Resources& r) : fR(r) {
        fCount = r.samplesPerPixel;
        fScale = r.bitsPerSample == 8 ? 1.0 / 255 : 1.0 / 65535;
    }

    std::uint32_t Count() const { return fCount; }
    const double* Channels() const { return fChannels; }

    bool Run(const std::vector<Sample>& samples) {
        double total = 0, used = 0;
        for (const Sample& s : samples) total += s.weight;
        for (const Sample& s : samples) {
            double values[4] = {};
            double e = 1;
            if (s.offsetX == 0 && s.offsetY == 0) {
                if (!Cells::InsideSource(fR, s.cell) || Cells::PointCoverage(fR, s.cell) == 0) continue;
                Add(s.cell, 1, values);
            } else {
                double sum = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const double v = Reprojection::Weight((dr - s.offsetY) * (dr - s.offsetY) + (dc - s.offsetX) * (dc - s.offsetX),
                                                              fR.inverseRadiusSquared);
                        if (v == 0) continue;
                        GridLocale::Cell cell{s.cell.x + dc, s.cell.y + dr};
                        if (Cells::PointCoverage(fR, cell) == 0 &&
                            !Cells::AcrossTheEdge(fR, nullptr, s.cell, s.offsetX, s.offsetY, cell))
                            continue;
                        if (!Cells::InsideSource(fR, cell)) continue;
                        Add(cell, v, values);
                        sum += v;
                    }
                if (sum == 0) {
                    if (!Cells::InsideSource(fR, s.cell) || Cells::PointCoverage(fR, s.cell) == 0) continue;
                    Add(s.cell, 1, values);
                    sum = 1;
                }
                e = 1 / sum;
            }
            used += s.weight;
            for (std::uint32_t k = 0; k < fCount; ++k) fChannels[k] += s.weight / total * e * values[k];
        }
        if (used == 0) return false;
        if (used != total)
            for (std::uint32_t k = 0; k < fCount; ++k) fChannels[k] *= total / used;
        return true;
    }

private:
    void Add(const GridLocale::Cell& c, double weight, double* values) const {
        std::uint64_t pixel = 0;
        fR.context.pixels->GetPixel(static_cast<std::uint32_t>(c.x), static_cast<std::uint32_t>(c.y), &pixel);
        const std::uint32_t bits = fR.bitsPerSample;
        const std::uint64_t mask = bits == 8 ? 0xff : 0xffff;
        for (std::uint32_t k = 0; k < fCount; ++k) values[k] += weight * static_cast<double>((pixel >> (bits * k)) & mask) * fScale;
    }

    Reprojection::Resources& fR;
    std::uint32_t fCount;
    double fScale;
    double fChannels[4] = {};
};

std::uint16_t Channel16(double value) {
    const double v = value * 65536;
    if (!(v > 0)) return 0;
    return v >= 65535 ? 65535 : static_cast<std::uint16_t>(v);
}

// Switches a projection's range test on for the reference's resources, as the job does.
class RangeTestOn {
public:
    explicit RangeTestOn(IFullProjection& p) : fP(p), fWas(p.SetRangeTest(true)) {}
    ~RangeTestOn() { fP.SetRangeTest(fWas); }

private:
    IFullProjection& fP;
    bool fWas;
};

// The destination pixel (column, row) at the map-plane point (LeftX + column, BottomY + rows
// below it), painted from `r`.
void PaintReferencePixel(const Reprojection::ContextImpl& c, Reprojection::Resources& r, const GraphicsMatrix& toGrid,
                         const GraphicsMatrix& toMap, std::vector<Sample>& samples, GridLocale::OverflowSet& visited,
                         IImageModel& image, std::uint32_t column, std::uint32_t row) {
    const IRangeMap::Class& map = *c.destinationRangeMap;
    const Vector2 p(map.LeftX() + column, map.BottomY() + (image.GetHeight() - 1 - row));
    const Vector2 cell = p * toGrid;
    const std::int64_t cx = Math::RoundHalfEven(cell.x), cy = Math::RoundHalfEven(cell.y);
    if (cx < 0 || cx >= map.Width() || cy < 0 || cy >= map.Height()) return;
    const auto gx = static_cast<std::uint32_t>(cx), gy = static_cast<std::uint32_t>(cy);
    const double coverage = map.Coverage(gx, gy);
    if (coverage == 0) return;
    Spherical point;
    if (!map.PixelToSpherical(*r.destinationRangeContext, gx, gy, &point, true) || !Spherical::IsValid(point)) return;
    const Vector2 s = r.sourceProjection->Forward(point) * c.sourcePlaneToPixel;
    const std::int64_t sx = Reprojection::SourcePixelIndex(s.x, r.pixelsWide), sy = Reprojection::SourcePixelIndex(s.y, r.pixelsHigh);
    if (Cells::IsNaN(s) || sx < 0 || sx >= r.pixelsWide || sy < 0 || sy >= r.pixelsHigh) return;
    samples.clear();
    const GridLocale::Cell start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
    Filter filter(r, toMap, samples, Vector2(s.x - static_cast<double>(sx), s.y - static_cast<double>(sy)), p, s);
    GridLocaleMap::FloodFill(start, filter, &r.cellStack, &visited);
    if (samples.empty()) return;
    Accumulator accumulator(r);
    if (!accumulator.Run(samples)) return;
    std::uint16_t* channels = r.sourceColor->GetColorBase().Channels();
    for (std::uint32_t k = 0; k < accumulator.Count(); ++k) channels[k] = Channel16(accumulator.Channels()[k]);
    if (coverage < 1) r.sourceColor->Scale(coverage);
    c.converter->ConvertColorBase(r.sourceColor->GetColorBase(), r.destinationColor->GetColorBase());
    image.StorePixel(*r.destinationColor, static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
}

// Every destination pixel of `image` in turn. Each pixel's answer is its own (the point cache
// answers what the chain does, bit for bit), so the rows are painted in bands on the process's
// pool, each band with a set of resources no other running band holds; a row's pixels fill
// storage words of their own (RGBA destinations).
void PaintReference(const Reprojection::ContextImpl& c, IImageModel& image) {
    const RangeTestOn base(*c.destinationBase), bounded(*c.destinationBounded);
    const IRangeMap::Class& map = *c.destinationRangeMap;
    const GraphicsMatrix toGrid = map.GetMatrix(2, false), toMap = map.GetMatrix(0, false);
    const std::uint32_t width = image.GetWidth(), height = image.GetHeight();
    struct Worker {
        Reprojection::Resources r;
        std::vector<Sample> samples;
        GridLocale::OverflowSet visited;
        explicit Worker(const Reprojection::ContextImpl& context) : r(context) {}
    };
    std::mutex lock;
    std::vector<std::unique_ptr<Worker>> idle;
    constexpr std::uint32_t kBandRows = 4;
    parallel_job job(thread_pool::Instance());
    job.AddTasks((height + kBandRows - 1) / kBandRows, [&](std::size_t band) {
        std::unique_ptr<Worker> worker;
        {
            // Resources are made under the lock too: no two bands clone the context's projections
            // at once.
            const std::lock_guard<std::mutex> held(lock);
            if (idle.empty()) {
                worker = std::make_unique<Worker>(c);
            } else {
                worker = std::move(idle.back());
                idle.pop_back();
            }
        }
        const auto first = static_cast<std::uint32_t>(band) * kBandRows;
        for (std::uint32_t row = first; row < std::min(first + kBandRows, height); ++row)
            for (std::uint32_t column = 0; column < width; ++column)
                PaintReferencePixel(c, worker->r, toGrid, toMap, worker->samples, worker->visited, image, column, row);
        const std::lock_guard<std::mutex> held(lock);
        idle.push_back(std::move(worker));
    });
    job.Start();
    job.Wait();
    EXPECT_EQ(job.GetState(), parallel_job::kDone);
}

// ---- Sources, maps and destinations. ----

// A source format as a TIFF stores it: grey or RGB, with or without alpha, 8 or 16 bits; or
// (box) a raw 8-bit RGB file whose header bounds it to a box of the globe whose edges fall inside
// its edge pixels (coverage below 1 on the source's edges).
struct Format {
    const char* name;
    bool rgb, alpha;
    std::uint32_t bits;
    bool box = false;
};

// Texture in every channel and alpha, changing from pixel to pixel in both directions and using
// the low bits of 16-bit samples.
std::uint16_t Sample16(std::uint32_t x, std::uint32_t y, std::uint32_t channel) {
    std::uint32_t h = (x * 2654435761u) ^ (y * 2246822519u) ^ (channel * 3266489917u);
    h = (h ^ (h >> 15)) * 0x9E3779B1u;
    return static_cast<std::uint16_t>(h >> 16);
}

void WriteBox(const std::string& path, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> file(128, 0);
    std::memcpy(file.data(), "LumR", 4);
    auto bigEndian = [&](std::size_t at, const void* value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) file[at + i] = static_cast<const std::uint8_t*>(value)[bytes - 1 - i];
    };
    // West, north, east, south in degrees, then the pixels wide and high.
    const double bounds[4] = {-47.3, 61.7, 52.1, -33.9};
    for (int i = 0; i < 4; ++i) bigEndian(8 + 8 * i, &bounds[i], 8);
    bigEndian(40, &width, 4);
    bigEndian(44, &height, 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t k = 0; k < 3; ++k) file.push_back(static_cast<std::uint8_t>(Sample16(x, y, k) >> 8));
    const auto out = File::Open(UTF8String(path), File::kCreate);
    out->Write(file.data(), file.size());
}

void WriteSource(const std::string& path, const Format& f, std::uint32_t width) {
    if (f.box) return WriteBox(path, width, width / 2);
    const std::uint32_t height = width / 2, channels = (f.rgb ? 3 : 1) + (f.alpha ? 1 : 0);
    LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kCreate));
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&io));
    ASSERT_TRUE(writer && writer->SetFormat(f.rgb ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace, width, height,
                                            f.bits, channels, f.alpha));
    std::vector<std::uint8_t> row(writer->RowBytes());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint32_t k = 0; k < channels; ++k) {
                // Alpha mostly high, so that colours weigh.
                std::uint16_t v = Sample16(x, y, k);
                if (f.alpha && k + 1 == channels && (v & 3) != 0) v |= 0xc000;
                if (f.bits == 8) {
                    row[x * channels + k] = static_cast<std::uint8_t>(v >> 8);
                } else {
                    std::memcpy(&row[(x * channels + k) * 2], &v, 2);
                }
            }
        ASSERT_TRUE(writer->WriteRow(row.data()));
    }
}

std::shared_ptr<IFullProjection> Turned(const char* name, double a, double b, double c) {
    auto projection = Full(name);
    projection->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(a, b, c)));
    projection->SetInversePreTransform(std::make_shared<const InverseCoordinateRotation>(InverseCoordinateRotation::FromAngles(a, b, c)));
    return projection;
}

std::shared_ptr<IRangeMap::Class> RangeMapOf(const std::shared_ptr<IFullProjection>& projection, std::uint32_t width,
                                             double xMax, double yMax, double dx, double dy) {
    const double scale = width / (2 * xMax);
    const Vector2 topLeft((dx - xMax) * scale, (dy + yMax) * scale);
    const GraphicsMatrix toMap(scale, 0, 0, scale, topLeft.x, topLeft.y);
    return IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap, topLeft,
                                                 Vector2((dx + xMax) * scale, (dy - yMax) * scale));
}

std::shared_ptr<IImageModel> Destination(std::uint32_t width, std::uint32_t height, std::uint8_t bits) {
    return IImageModel::Create(width, height, ColorSpace::MakeRGB(), bits, {1, 1}, DistanceUnits{std::make_shared<KilometerClass>(), 1});
}

// Pixel (x, y) of an RGBA destination of 8 or 16 bits a channel.
std::uint64_t PixelAt(const std::shared_ptr<IImageModel>& image, std::uint8_t bits, std::uint32_t x, std::uint32_t y) {
    if (bits == 8) return ImageTiling::FromTiledImage<32, 1>(image)->GetPixel(x, y);
    return ImageTiling::FromTiledImage<64, 1>(image)->GetPixel(x, y);
}

// Paints `map` of `projection` from `reader` by the job and by the reference and fails for each
// pixel that differs (the first three shown); the pixels the reference painted.
std::uint32_t ExpectJobImageIsTheReferences(RasterDatabaseReader& reader, const std::shared_ptr<IRangeMap::Class>& map,
                                            const std::shared_ptr<IFullProjection>& projection, int mode, std::uint8_t bits,
                                            const std::string& what) {
    const std::uint32_t imageWidth = map->Width(), imageHeight = map->Height();
    const auto image = Destination(imageWidth, imageHeight, bits);
    const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection},
                                    .mode = static_cast<Reprojection::Filtering>(mode)}));
    if (!context) {
        ADD_FAILURE() << what << ": no context";
        return 0;
    }
    context->Run();
    const auto want = Destination(imageWidth, imageHeight, bits);
    PaintReference(*context, *want);
    std::uint32_t wrong = 0, painted = 0;
    for (std::uint32_t y = 0; y < imageHeight; ++y)
        for (std::uint32_t x = 0; x < imageWidth; ++x) {
            const std::uint64_t got = PixelAt(image, bits, x, y), expected = PixelAt(want, bits, x, y);
            if (got != expected && wrong++ < 3) {
                ADD_FAILURE() << what << ", mode " << mode << ": pixel (" << x << ", " << y << ") " << std::hex << got
                              << " != " << expected;
            }
            painted += expected != 0;
        }
    EXPECT_EQ(wrong, 0u) << what << ", mode " << mode << ", " << int{bits} << " bits, " << imageWidth << " x " << imageHeight;
    return painted;
}

TEST(AntialiasedShortcuts, JobImagesEqualThePixelByPixelImagesOverRandomMaps) {
    const Format formats[] = {
        {"RGBA 8", true, true, 8},  {"RGB 8", true, false, 8},  {"grey 8", false, false, 8}, {"grey alpha 8", false, true, 8},
        {"RGBA 16", true, true, 16}, {"RGB 16", true, false, 16}, {"grey 16", false, false, 16},
        {"RGB 8 box", true, false, 8, true},
    };
    constexpr double pi = lum::kPi;
    std::mt19937_64 random(3620261214);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<IFullProjection>()> make;
        double xMax, yMax;
    };
    const Kind kinds[] = {
        {"Mercator", [] { return Full("Mercator"); }, pi, 2.6},
        {"transverse Mercator", [] { return Turned("Mercator", 0, pi / 2, 0); }, 3, 3},
        {"oblique Mercator", [&] { return Turned("Mercator", 2 * pi * unit(random) - pi, pi * unit(random) - pi / 2, pi * unit(random)); },
         3, 3},
        {"Mercator centred off 0", [&] { return Centred("Mercator", 0, 360 * unit(random) - 180); }, pi, 2.6},
        {"orthographic", [&] { return Centred("orthographic", 180 * unit(random) - 90, 360 * unit(random) - 180); }, 1.05, 1.05},
        {"polar orthographic", [] { return Centred("orthographic", -90, 0); }, 1.05, 1.05},
        {"plate carrée", [] { return Full("plate carrée"); }, pi, pi / 2},
    };
    int maps = 0;
    std::uint64_t paintedInAll = 0;
    for (std::size_t f = 0; f < std::size(formats); ++f) {
        const Format& format = formats[f];
        TestRoot root;
        // Source pixels larger than the destination's (one sample a pixel) and smaller (many).
        const std::uint32_t sourceWidth = f % 2 == 0 ? 240 : 720;
        const std::string path = root.Temp() + (format.box ? "/box.bin" : "/source.tif");
        WriteSource(path, format, sourceWidth);
        RasterDatabaseReader reader{UTF8String(path)};
        ASSERT_TRUE(reader.IsReadable()) << format.name;
        for (const Kind& kind : kinds) {
            const auto projection = kind.make();
            const int mode = 1 + static_cast<int>(unit(random) * 2);
            const std::uint8_t bits = unit(random) < 0.5 ? 8 : 16;
            const auto width = static_cast<std::uint32_t>(50 + 150 * unit(random));
            // Boxes reaching past the map's range (boundary cells, coverage below 1) at random
            // sub-pixel offsets.
            const double grow = 0.95 + 0.2 * unit(random);
            const double pixel = 2 * kind.xMax * grow / width;
            const auto map = RangeMapOf(projection, width, kind.xMax * grow, kind.yMax * grow, pixel * (unit(random) - 0.5),
                                        pixel * (unit(random) - 0.5));
            ASSERT_TRUE(map) << kind.name;
            const std::uint32_t painted =
                ExpectJobImageIsTheReferences(reader, map, projection, mode, bits, std::string(kind.name) + ", " + format.name);
            if (!format.box) {
                EXPECT_GT(painted, map->Width() * map->Height() / 4) << kind.name << ", " << format.name;
            }
            paintedInAll += painted;
            ++maps;
        }
    }
    EXPECT_EQ(maps, 56);
    std::printf("%d maps, %llu pixels painted\n", maps, static_cast<unsigned long long>(paintedInAll));
}

// Normal cylindrics from a plate carrée read their fills' distances by axes (a column's cells'
// x, a row's y) and end a fill early when its start alone hits: Mercator centred on and off 0 and
// turned about the axis, Miller and the equal-area cylindric, in both modes, from sources coarser
// than the destination (a fill of one cell, the early end) and finer (fills of several cells,
// the general fill), a whole world and a box of it.
TEST(AntialiasedShortcuts, NormalCylindricImagesEqualThePixelByPixelImages) {
    constexpr double pi = lum::kPi;
    std::mt19937_64 random(3620261215);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<IFullProjection>()> make;
        double xMax, yMax;
    };
    const Kind kinds[] = {
        {"Mercator", [] { return Full("Mercator"); }, pi, 2.6},
        {"Mercator centred off 0", [&] { return Centred("Mercator", 0, 360 * unit(random) - 180); }, pi, 2.6},
        {"Mercator turned about the axis", [&] { return Turned("Mercator", 2 * pi * unit(random) - pi, 0, 0); }, pi, 2.6},
        {"Miller", [] { return Full("Miller cylindric"); }, pi, 2.4},
        {"cylindric equal-area", [] { return Full("cylindric equal-area"); }, pi, 1.05},
    };
    const Format formats[] = {{"RGBA 8", true, true, 8}, {"grey 16", false, false, 16}, {"RGB 8 box", true, false, 8, true}};
    int maps = 0;
    for (const Format& format : formats)
        for (const std::uint32_t sourceWidth : {120u, 960u}) {
            TestRoot root;
            const std::string path = root.Temp() + (format.box ? "/box.bin" : "/source.tif");
            WriteSource(path, format, sourceWidth);
            RasterDatabaseReader reader{UTF8String(path)};
            ASSERT_TRUE(reader.IsReadable()) << format.name;
            for (const Kind& kind : kinds)
                for (const int mode : {1, 2}) {
                    const auto projection = kind.make();
                    const std::uint8_t bits = unit(random) < 0.5 ? 8 : 16;
                    const auto width = static_cast<std::uint32_t>(150 + 150 * unit(random));
                    const double grow = 0.95 + 0.2 * unit(random);
                    const double pixel = 2 * kind.xMax * grow / width;
                    const double dx = pixel * (unit(random) - 0.5);
                    const double dy = pixel * (unit(random) - 0.5);
                    const auto map = RangeMapOf(projection, width, kind.xMax * grow, kind.yMax * grow, dx, dy);
                    ASSERT_TRUE(map) << kind.name;
                    const std::string what = std::string(kind.name) + ", " + format.name + ", source " + std::to_string(sourceWidth);
                    const std::uint32_t painted = ExpectJobImageIsTheReferences(reader, map, projection, mode, bits, what);
                    if (!format.box) {
                        EXPECT_GT(painted, map->Width() * map->Height() / 4) << what;
                    }
                    ++maps;
                }
        }
    EXPECT_EQ(maps, 60);
}

// Both sides are cut into parts of one tile's size: the larger image has only more of the same
// square parts, so under the thread checker (whose point here is the workers sharing the kept
// order) the smaller one serves, and the other builds paint both.
#ifdef __SANITIZE_THREAD__
constexpr std::uint32_t kHilbertSides[] = {256};
#else
constexpr std::uint32_t kHilbertSides[] = {256, 512};
#endif

// A square part of a power-of-two side is walked along its Hilbert curve (the order kept for the
// part's size, shared by the parts of one size): every pixel once, the same image.
TEST(AntialiasedShortcuts, SquarePartsWalkedAlongTheirHilbertCurveGiveTheSameImage) {
    TestRoot root;
    const std::string path = root.Temp() + "/source.tif";
    WriteSource(path, {"RGBA 8", true, true, 8}, 720);
    RasterDatabaseReader reader{UTF8String(path)};
    const auto projection = Turned("Mercator", 0, lum::kPi / 2, 0);
    for (const std::uint32_t side : kHilbertSides) {
        const double scale = side / 6.0;
        const GraphicsMatrix toMap(scale, 0, 0, scale, -3 * scale, 3 * scale);
        const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap, Vector2(-3 * scale, 3 * scale),
                                                               Vector2(3 * scale, -3 * scale));
        ASSERT_TRUE(map);
        ASSERT_EQ(map->Width(), side);
        ASSERT_EQ(map->Height(), side);
        const auto image = Destination(side, side, 16);
        const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
            Reprojection::PartsFactory({.reader = reader,
                                        .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection},
                                        .mode = Reprojection::Filtering::kAntialiased}));
        context->Run();
        const auto want = Destination(side, side, 16);
        PaintReference(*context, *want);
        std::uint32_t wrong = 0, painted = 0;
        for (std::uint32_t y = 0; y < side; ++y)
            for (std::uint32_t x = 0; x < side; ++x) {
                wrong += PixelAt(image, 16, x, y) != PixelAt(want, 16, x, y);
                painted += PixelAt(want, 16, x, y) != 0;
            }
        EXPECT_EQ(wrong, 0u) << side;
        EXPECT_GT(painted, side * side / 2) << side;
    }
}

// The averaged RGBA pixel stored straight into a 32-bit RGBA destination is what the colour path
// (the averaged channels in the source colour, the null converter, the image's store) gives.
TEST(AntialiasedShortcuts, AnAveragedColourComesBackFromTheColourPathAsItsHighBytes) {
    TestRoot root;
    const std::string path = root.Temp() + "/source.tif";
    WriteSource(path, {"RGBA 8", true, true, 8}, 8);
    RasterDatabaseReader reader{UTF8String(path)};
    const auto image = Destination(1, 1, 8);
    const auto projection = Full("Mercator");
    const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = image, .rangeMap = RangeMapOf(projection, 4, 3.1, 3, 0, 0),
                                                    .base = projection, .bounded = projection},
                                    .mode = Reprojection::Filtering::kAntialiased}));
    ASSERT_TRUE(context);
    const IColor::Ptr from = context->sourceColor->Clone(), to = context->destinationColor->Clone();
    PixelMap<32>* packed = Reprojection::PackedDestination(image, *context->converter, *from, *to);
    ASSERT_NE(packed, nullptr);
    std::mt19937_64 random(65535);
    std::uint32_t wrong = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        const std::uint64_t bits = random();
        std::uint16_t* channels = from->GetColorBase().Channels();
        std::uint32_t want = 0;
        for (int k = 0; k < 4; ++k) {
            channels[k] = static_cast<std::uint16_t>(bits >> (16 * k));
            want |= static_cast<std::uint32_t>(channels[k] >> 8) << (8 * k);
        }
        context->converter->ConvertColorBase(from->GetColorBase(), to->GetColorBase());
        image->StorePixel(*to, 0, 0);
        wrong += packed->GetPixel(0, 0) != want;
    }
    EXPECT_EQ(wrong, 0u);
    // Not into a 16-bit destination.
    const auto grey = Destination(1, 1, 16);
    EXPECT_EQ(Reprojection::PackedDestination(grey, *context->converter, *from, *to), nullptr);
}

}  // namespace

}  // namespace AntialiasedShortcutsTestFile
