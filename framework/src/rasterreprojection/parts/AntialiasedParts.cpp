// Antialiased parts: every destination pixel on the map is the weighted mean of the source
// pixels whose centres, carried into the destination, fall inside a small disc around its
// centre. The source pixels are found by a flood fill over the source grid from the pixel under
// the destination centre; where the fill meets the source image's edge it continues on the far
// side of the globe (over a pole, across the antimeridian) by reflecting the step on the sphere.

#include "rasterreprojection/parts/ReprojectionParts.h"
#include "rasterreprojection/parts/SourceCarrier.h"

#include "tiles/image/TileTraversal.h"

#include "imaging/color/Color.h"
#include "numerics/ellipsoid/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/gridmap/GridLocaleMap.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace Reprojection {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The radial profile at 0.025 steps from -0.025.
constexpr std::array<double, 43> kProfile = {
    1.0,     0.98408, 0.9748,  0.94708, 0.93409, 0.91498, 0.8957,  0.87605, 0.85232, 0.83052, 0.80723,
    0.78173, 0.75696, 0.73128, 0.70686, 0.68296, 0.65948, 0.63234, 0.60675, 0.57303, 0.54482, 0.51341,
    0.48111, 0.44843, 0.41493, 0.38189, 0.34996, 0.31849, 0.2876,  0.25793, 0.22992, 0.20212, 0.17534,
    0.15028, 0.12665, 0.10394, 0.08269, 0.0639,  0.04723, 0.03279, 0.02462, 0.0,     -0.02462};

const std::array<double, 43> kProfileX = [] {
    std::array<double, 43> xs{};
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -0.025 + 0.025 * static_cast<double>(k);
    return xs;
}();

// Sub-pixel positions tried for elongated footprints, in single precision as tabulated.
constexpr float kOffsets[][2] = {
    {0.15f, 0.15f}, {0.15f, -0.15f}, {-0.15f, -0.15f}, {-0.15f, 0.15f}, {0, 0.3f},      {0.3f, 0},      {0, -0.3f},
    {-0.3f, 0},     {0.3f, 0.3f},    {0.3f, -0.3f},    {-0.3f, -0.3f},  {-0.3f, 0.3f},  {0, 0.45f},     {0.45f, 0},
    {0, -0.45f},    {-0.45f, 0},     {0.45f, 0.45f},   {0.45f, -0.45f}, {-0.45f, -0.45f}, {-0.45f, 0.45f}};

std::atomic<bool> gVisualize{false};

// The polynomial through M points at x by Neville's scheme with the c and d corrections, walking
// from the nearest point: the general interpolation's steps in its order, so the same bits.
template <int M>
double Neville(const double* xs, const double* ys, double x) noexcept {
    double c[M], d[M];
    int ns = 0;
    double best = std::abs(x - xs[0]);
    for (int i = 0; i < M; ++i) {
        const double distance = std::abs(x - xs[i]);
        if (distance < best) ns = i, best = distance;
        c[i] = ys[i];
        d[i] = ys[i];
    }
    double result = ys[ns];
    for (int k = 1; k < M; ++k) {
        for (int i = 0; i < M - k; ++i) {
            const double ho = xs[i] - x, hp = xs[i + k] - x, w = c[i + 1] - d[i];
            double den = ho - hp;
            if (den == 0) den = 1e-19;
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        result += 2 * ns < M - k ? c[ns] : d[--ns];
    }
    return result;
}

struct Sample {
    GridLocale::Cell cell;
    double weight;
    double offsetX, offsetY;
};

bool IsNaN(Vector2 p) noexcept { return std::isnan(p.x) || std::isnan(p.y); }

// The point on the far side of `centre` from `mirror`, as far from it on the sphere; invalid
// when either is.
Spherical Beyond(const Spherical& centre, const Spherical& mirror) {
    if (!Spherical::IsValid(centre) || !Spherical::IsValid(mirror)) return Spherical();
    double distance = 0, azimuth = 0;
    const Moduli sphere;
    Geodesics::Inverse(centre, mirror, distance, azimuth, sphere);
    return Geodesics::Destination(centre, distance, Angle::NormalizedRadians(azimuth + Angle::kPi), sphere);
}

class ReprojectHitFilter final : public GridLocale::HitFilter {
public:
    ReprojectHitFilter(Resources& r, SourceCarrier& carrier, std::vector<Sample>& samples, Vector2 fraction,
                       Vector2 destination, Vector2 exact)
        : fR(r), fC(r.context), fCarrier(carrier), fSamples(samples), fFraction(fraction), fDestination(destination) {
        // The fill asks for both points again: s + (0, 1) is cell (sx, sy + 1) plus the
        // fraction, and s + (1, 0) cell (sx + 1, sy) plus it, to the bit. The start cell is s
        // less the fraction, exactly.
        fCarrier.BeginPixel({static_cast<std::int32_t>(exact.x - fraction.x), static_cast<std::int32_t>(exact.y - fraction.y)}, fraction);
        const Vector2 d1 = fCarrier.Carry({exact.x, exact.y + 1}, SourceCarrier::Use::kRemember) - fDestination;
        const Vector2 d2 = fCarrier.Carry({exact.x + 1, exact.y}, SourceCarrier::Use::kRemember) - fDestination;
        if (IsNaN(d1) || IsNaN(d2)) {
            fElongated = true;
            fTiny = false;
        } else {
            const double x = d2.x * d2.x + d2.y * d2.y, y = d1.x * d1.x + d1.y * d1.y;
            const double f = std::abs(d1.x * d2.y - d1.y * d2.x);
            fElongated = x + y - 2 * f > 0.5 * (x + y + 2 * f);
            fTiny = std::abs(x * y * f) < 0.01;
        }
    }

    GridLocale::HitResult Classify(const GridLocale::Cell& cell) override {
        if (SourceCoverage(cell) == 0) return GridLocale::kEdge;
        const double r2 = fR.radiusSquared;
        double best = kInfinity, d2 = 0;
        bool found = false;
        Vector2 offset(0, 0);
        // Cell centres and the fixed sub-pixel offsets come again at neighbouring pixels; cell plus
        // fraction positions only within this one.
        if (fTiny && Distance2(cell, 0, 0, SourceCarrier::Use::kShared, d2)) {
            best = d2;
            found = true;
        }
        if (best > r2 || !fTiny) {
            if (Distance2(cell, fFraction.x, fFraction.y, SourceCarrier::Use::kPixel, d2)) {
                found = true;
                if (d2 < best) {
                    best = d2;
                    offset = fFraction;
                }
            }
            if (fR.mode > 1 && fElongated && best > r2) {
                for (const auto& o : kOffsets) {
                    if (!Distance2(cell, o[0], o[1], SourceCarrier::Use::kShared, d2)) continue;
                    found = true;
                    if (d2 < r2 && d2 < best) {
                        best = d2;
                        offset = Vector2(o[0], o[1]);
                        break;
                    }
                }
            }
        }
        if (best < r2) {
            fSamples.push_back({cell, Weight(best, fR.inverseRadiusSquared), offset.x, offset.y});
            return GridLocale::kHit;
        }
        return found ? GridLocale::kMiss : GridLocale::kEdge;
    }

    // The step from `from` to `through` continued as far again beyond `through` on the sphere.
    int Jump(const GridLocale::Cell& from, const GridLocale::Cell& through, GridLocale::Cell& out) override {
        const Spherical n = Beyond(Invert(through.x, through.y), Invert(from.x, from.y));
        if (!Spherical::IsValid(n)) return 2;
        const Vector2 s = fR.sourceProjection->Forward(n) * fC.sourcePlaneToPixel;
        if (IsNaN(s)) return 2;
        out = {static_cast<std::int32_t>(Math::RoundHalfEven(s.x)), static_cast<std::int32_t>(Math::RoundHalfEven(s.y))};
        return 0;
    }

    // The source cell's coverage by the source range map (0 off the map).
    double SourceCoverage(const GridLocale::Cell& cell) const {
        if (cell.x < 0 || cell.y < 0) return 0;
        return fC.sourceRangeMap->Coverage(static_cast<std::uint32_t>(cell.x), static_cast<std::uint32_t>(cell.y));
    }

    Spherical Invert(double column, double row) const {
        return fR.sourceProjection->Inverse(Vector2(column, row) * fC.sourcePixelToPlane);
    }

private:
    bool Distance2(const GridLocale::Cell& cell, double ox, double oy, SourceCarrier::Use use, double& d2) {
        const Vector2 d = fCarrier.Carry({cell.x + ox, cell.y + oy}, use) - fDestination;
        if (IsNaN(d)) return false;
        d2 = d.x * d.x + d.y * d.y;
        return true;
    }

    Resources& fR;
    const ContextImpl& fC;
    SourceCarrier& fCarrier;
    std::vector<Sample>& fSamples;
    Vector2 fFraction;
    Vector2 fDestination;
    bool fElongated = false;
    bool fTiny = false;
};

// The samples of a pixel as channel values in [0, 1]: 2 (grey, alpha) or 4 (red, green, blue,
// alpha) of them.
class Accumulator {
public:
    Accumulator(Resources& r, ReprojectHitFilter& filter) : fR(r), fFilter(filter) {
        if (r.bitsPerSample != 8 && r.bitsPerSample != 16) throw Error(Error::kChannelBits);
        if (r.samplesPerPixel != 2 && r.samplesPerPixel != 4) throw Error(Error::kChannelCount);
        fCount = r.samplesPerPixel;
        fScale = r.bitsPerSample == 8 ? 1.0 / 255 : 1.0 / 65535;
    }

    std::uint32_t Count() const noexcept { return fCount; }
    const double* Channels() const noexcept { return fChannels; }

    // False when no sample found a source pixel (the channels are then 0).
    bool Run(const std::vector<Sample>& samples) {
        double total = 0, used = 0;
        for (const Sample& s : samples) total += s.weight;
        std::fill(std::begin(fChannels), std::end(fChannels), 0.0);
        for (const Sample& s : samples) {
            double values[4] = {};
            double e = 1;
            if (s.offsetX == 0 && s.offsetY == 0) {
                if (!Inside(s.cell) || MapCoverage(s.cell) == 0) continue;
                Add(s.cell, 1, values);
            } else {
                const double* kernel = Kernel(s.offsetX, s.offsetY);
                double sum = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const double v = kernel[3 * (dr + 1) + dc + 1];
                        if (v == 0) continue;
                        GridLocale::Cell cell{s.cell.x + dc, s.cell.y + dr};
                        if (MapCoverage(cell) == 0 && !AcrossTheEdge(s, cell)) continue;
                        if (!Inside(cell)) continue;
                        Add(cell, v, values);
                        sum += v;
                    }
                if (sum == 0) {
                    // An offset on the kernel's rim (a position exactly between pixels, as at a
                    // pole or on a meridian between columns in mode 1) weighs every neighbour 0:
                    // the sample takes its own cell, the one the position rounded to.
                    if (!Inside(s.cell) || MapCoverage(s.cell) == 0) continue;
                    Add(s.cell, 1, values);
                    sum = 1;
                }
                e = 1 / sum;
            }
            used += s.weight;
            for (std::uint32_t k = 0; k < fCount; ++k) fChannels[k] += s.weight / total * e * values[k];
        }
        // A sample that found no pixel (its cell and its weighted neighbours all off the source's
        // map) leaves the mean to the others; counted in the total it would darken the pixel and
        // make an opaque source translucent.
        if (used == 0) return false;
        if (used != total)
            for (std::uint32_t k = 0; k < fCount; ++k) fChannels[k] *= total / used;
        return true;
    }

private:
    // The 3 x 3 neighbours' weights around a sub-pixel offset, rows first. A pixel's samples
    // mostly share one offset (the fraction of its start), so the last one is kept.
    const double* Kernel(double offsetX, double offsetY) {
        if (offsetX != fKernelX || offsetY != fKernelY) {
            fKernelX = offsetX;
            fKernelY = offsetY;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    fKernel[3 * (dr + 1) + dc + 1] =
                        Weight((dr - offsetY) * (dr - offsetY) + (dc - offsetX) * (dc - offsetX), fR.inverseRadiusSquared);
        }
        return fKernel;
    }

    bool Inside(const GridLocale::Cell& c) const noexcept {
        return c.x >= 0 && c.y >= 0 && static_cast<std::uint32_t>(c.x) < fR.pixelsWide &&
               static_cast<std::uint32_t>(c.y) < fR.pixelsHigh;
    }

    // The coverage at the cell's map-plane point (0 off the map).
    double MapCoverage(const GridLocale::Cell& c) const {
        if (c.x < 0 || c.y < 0) return 0;
        Vector2 point;
        if (!fR.context.sourceRangeMap->PixelToPoint(*fR.sourceRangeContext, static_cast<std::uint32_t>(c.x),
                                                     static_cast<std::uint32_t>(c.y), point))
            return 0;
        return fR.context.sourceRangeMap->Coverage(point);
    }

    // Replaces a neighbour off the map by the cell that continues the step across the edge.
    bool AcrossTheEdge(const Sample& s, GridLocale::Cell& neighbour) const {
        const double mirrorX = 2 * s.cell.x - neighbour.x, mirrorY = 2 * s.cell.y - neighbour.y;
        const Spherical n = Beyond(fFilter.Invert(s.cell.x + s.offsetX, s.cell.y + s.offsetY),
                                   fFilter.Invert(mirrorX + s.offsetX, mirrorY + s.offsetY));
        if (!Spherical::IsValid(n)) return false;
        const Vector2 p = fR.sourceProjection->Forward(n) * fR.context.sourcePlaneToPixel;
        if (IsNaN(p)) return false;
        const GridLocale::Cell cell{static_cast<std::int32_t>(Math::RoundHalfEven(p.x)),
                                    static_cast<std::int32_t>(Math::RoundHalfEven(p.y))};
        if (fFilter.SourceCoverage(cell) == 0) return false;
        neighbour = cell;
        return true;
    }

    void Add(const GridLocale::Cell& c, double weight, double* values) const {
        std::uint64_t pixel = 0;
        fR.context.pixels->GetPixel(static_cast<std::uint32_t>(c.x), static_cast<std::uint32_t>(c.y), &pixel);
        const std::uint32_t bits = fR.bitsPerSample;
        const std::uint64_t mask = bits == 8 ? 0xff : 0xffff;
        for (std::uint32_t k = 0; k < fCount; ++k) values[k] += weight * static_cast<double>((pixel >> (bits * k)) & mask) * fScale;
    }

    Resources& fR;
    ReprojectHitFilter& fFilter;
    std::uint32_t fCount;
    double fScale;
    double fChannels[4] = {};
    double fKernelX = 0, fKernelY = 0;  // (0, 0) never asks for a kernel
    double fKernel[9] = {};
};

std::uint16_t Channel16(double value) noexcept {
    const double v = value * 65536;
    if (!(v > 0)) return 0;
    return v >= 65535 ? 65535 : static_cast<std::uint16_t>(v);
}

}  // namespace

double Weight(double d2, double inverseRadiusSquared) noexcept {
    const double x = std::max(0.0, d2 * inverseRadiusSquared);
    if (!(x < 1)) return 0;
    const double rho = std::sqrt(x);
    const auto k = static_cast<std::size_t>(40 * rho);
    // The quadratic through the profile's points k, k + 1 and k + 2, as the general table
    // interpolation takes it (the line through the last two when rho falls on the last point,
    // 0 outside them), without its search: a weight is wanted nine times a destination pixel.
    const double* xs = kProfileX.data() + k;
    const double* ys = kProfile.data() + k;
    if (rho < xs[0] || rho > xs[2]) return 0;
    return rho < xs[2] ? Neville<3>(xs, ys, rho) : Neville<2>(xs + 1, ys + 1, rho);
}

void SetVisualizeContributions(bool on) noexcept { gVisualize.store(on, std::memory_order_relaxed); }
bool VisualizeContributions() noexcept { return gVisualize.load(std::memory_order_relaxed); }

void ContributionColor(std::uint32_t samples, std::uint16_t rgb[3]) noexcept {
    constexpr std::uint16_t F = 65535, H = 32767;
    static constexpr std::uint16_t kPalette[18][3] = {
        {H, 0, 0}, {F, 0, 0}, {F, H, H}, {0, H, 0}, {0, F, 0}, {H, F, H}, {0, 0, H}, {0, 0, F}, {H, H, F},
        {H, H, 0}, {F, F, 0}, {F, F, H}, {H, 0, H}, {F, 0, F}, {F, H, F}, {0, H, H}, {0, F, F}, {H, F, F}};
    if (samples >= 1 && samples <= 18) {
        for (int i = 0; i < 3; ++i) rgb[i] = kPalette[samples - 1][i];
        return;
    }
    const std::uint32_t grey = std::min<std::uint32_t>(samples >= 19 ? 500 * samples - 9500 : 0, 60000) + 3000;
    rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint16_t>(grey);
}

void AntialiasedParts::run() {
    WithResources([&](Resources& r) {
        const ContextImpl& c = r.context;
        const IRangeMap::Class& destination = *c.destinationRangeMap;
        const GraphicsMatrix toGrid = destination.GetMatrix(2, false);
        // Destination projection plane to the range map's plane, where the destination centres lie.
        const GraphicsMatrix toMap = destination.GetMatrix(0, false);
        const std::int64_t gridWidth = destination.Width(), gridHeight = destination.Height();
        const IColor::Ptr palette = Color::MakeRGB(0, 0, 0, 65535);
        const IColorConverter::Ptr paletteConverter = Color::MakeConverter(palette->GetColorSpace(), r.destinationColor->GetColorSpace());
        std::vector<Sample> samples;
        samples.reserve(256);
        SourceCarrier carrier(r, toMap);
        const PartGeometry& g = fGeometry;
        const auto nx = static_cast<std::uint32_t>(Math::RoundHalfEven(g.columns / g.xStep));
        const auto ny = static_cast<std::uint32_t>(Math::RoundHalfEven(g.rows / g.yStep));
        WrittenTiles written(c.destination->GetTiledImage(), g);
        TileTraversal order(nx, ny);
        std::uint32_t i = 0, j = 0;
        while (order.Next(i, j)) {
            const Vector2 p(g.xStart + i * g.xStep, g.yStart + j * g.yStep);
            const std::int32_t column = g.firstColumn + static_cast<std::int32_t>(i);
            const std::int32_t row = g.bottomRow - static_cast<std::int32_t>(j);
            CheckCancelled();
            const Vector2 cell = p * toGrid;
            const std::int64_t cx = Math::RoundHalfEven(cell.x), cy = Math::RoundHalfEven(cell.y);
            if (cx < 0 || cx >= gridWidth || cy < 0 || cy >= gridHeight) continue;
            const auto gx = static_cast<std::uint32_t>(cx), gy = static_cast<std::uint32_t>(cy);
            const double coverage = destination.Coverage(gx, gy);
            if (coverage == 0) continue;
            Spherical point;
            if (!destination.PixelToSpherical(*r.destinationRangeContext, gx, gy, &point, true) || !Spherical::IsValid(point))
                continue;
            const Vector2 s = r.sourceProjection->Forward(point) * c.sourcePlaneToPixel;
            const std::int64_t sx = SourcePixelIndex(s.x, r.pixelsWide), sy = SourcePixelIndex(s.y, r.pixelsHigh);
            if (IsNaN(s) || sx < 0 || sx >= r.pixelsWide || sy < 0 || sy >= r.pixelsHigh) continue;

            samples.clear();
            const GridLocale::Cell start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
            ReprojectHitFilter filter(r, carrier, samples, Vector2(s.x - static_cast<double>(sx), s.y - static_cast<double>(sy)), p, s);
            r.cellStack.clear();
            GridLocaleMap::FloodFill(start, filter, &r.cellStack, &r.visited);
            if (samples.empty()) continue;

            Accumulator accumulator(r, filter);
            if (!accumulator.Run(samples)) continue;
            std::uint16_t* channels = r.sourceColor->GetColorBase().Channels();
            for (std::uint32_t k = 0; k < accumulator.Count(); ++k) channels[k] = Channel16(accumulator.Channels()[k]);
            if (VisualizeContributions()) {
                std::uint16_t* rgb = palette->GetColorBase().Channels();
                ContributionColor(static_cast<std::uint32_t>(samples.size()), rgb);
                paletteConverter->ConvertColorBase(palette->GetColorBase(), r.destinationColor->GetColorBase());
            } else {
                if (coverage < 1) r.sourceColor->Scale(coverage);
                c.converter->ConvertColorBase(r.sourceColor->GetColorBase(), r.destinationColor->GetColorBase());
            }
            c.destination->StorePixel(*r.destinationColor, column, row);
            written.Note(column, row);
        }
    });
}

}  // namespace Reprojection
