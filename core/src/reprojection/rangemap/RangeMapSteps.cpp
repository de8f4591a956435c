// The construction steps of the rasterised range maps: edges traced into 4-bit work maps, regions
// decided by one exact test and a flood fill each, boundary pixels thinned, maps intersected and
// reduced to the final 2-bit codes. Whole-map passes read a word (8 pixels) at a time and skip
// words that cannot hold what they look for.

#include "reprojection/rangemap/RangeMap.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "imaging/flatten/FlattenedCurve.h"
#include "numerics/curves/LineCurve.h"
#include "numerics/planepath/PlanePath.h"
#include "reprojection/rangemap/RangeCurves.h"
#include "runtime/angles/Rounding.h"

#include <cmath>
#include <limits>

namespace IRangeMap {

namespace {

using Word = WorkMap::Word;
constexpr std::uint32_t kPixelsPerWord = WorkMap::kPixelsPerWord;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr Word kLowBits = 0x11111111u;

// Whether any of the word's eight nibbles is zero (exact: a borrow starts only at a zero nibble).
constexpr bool HasZeroNibble(Word w) noexcept { return ((w - kLowBits) & ~w & 0x88888888u) != 0; }
// Whether any nibble equals `code`.
constexpr bool HasNibble(Word w, Word code) noexcept { return HasZeroNibble(w ^ WorkMap::Replicate(code)); }
// Whether any nibble has both low bits set: a boundary pixel, codes 3 and 7.
constexpr bool HasBoundaryNibble(Word w) noexcept { return ((w & (w >> 1)) & kLowBits) != 0; }

// The word of row y at index `index`, with the pixels beyond the width set to `outside` so that
// no test mistakes them for pixels of the map.
Word MaskedWord(Word w, bool last, Word lastMask, Word outside) noexcept {
    return last ? (w & lastMask) | (WorkMap::Replicate(outside) & ~lastMask) : w;
}

// Calls f(x) for each pixel column of word `index` that lies inside the width.
template <class F>
void ForEachLane(std::uint64_t index, std::uint32_t width, F&& f) {
    const std::uint64_t first = index * kPixelsPerWord;
    const std::uint64_t end = std::min<std::uint64_t>(first + kPixelsPerWord, width);
    for (std::uint64_t x = first; x < end; ++x) f(static_cast<std::uint32_t>(x));
}

bool HasNaN(const Rect2& r) noexcept { return std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1); }

bool InsidePath(const SharedUserPath& path, const Spherical& s) { return !path || path->Contains(s); }

// Grows a box (top-left x min / y max, bottom-right x max / y min) by a point; NaN coordinates
// (which the compressed ring of a finitized map yields beyond its outer circle) are passed over.
void Grow(Vector2& topLeft, Vector2& bottomRight, Vector2 p) noexcept {
    if (p.x < topLeft.x) topLeft.x = p.x;
    if (p.x > bottomRight.x) bottomRight.x = p.x;
    if (p.y > topLeft.y) topLeft.y = p.y;
    if (p.y < bottomRight.y) bottomRight.y = p.y;
}

std::int32_t RoundedSeed(double v) noexcept {
    const std::int64_t r = Math::RoundHalfEven(v);
    return r < INT32_MIN || r > INT32_MAX ? kNaNSeed : static_cast<std::int32_t>(r);
}

// The 2-bit codes of two 4-bit pixels (the high and the low nibble of a byte) as one 4-bit
// value, high pixel first.
struct NibblePairTable {
    std::uint8_t value[256];
    constexpr NibblePairTable() : value() {
        for (unsigned b = 0; b < 256; ++b) value[b] = static_cast<std::uint8_t>((((b >> 4) & 3) << 2) | (b & 3));
    }
};
constexpr NibblePairTable kNibblePairs;

// Eight 4-bit pixels as eight 2-bit pixels, in the low 16 bits in the order of a 2-bit word's
// first two bytes.
std::uint32_t ToTwoBits(Word w) noexcept {
    const std::uint32_t b0 = kNibblePairs.value[w & 0xFF], b1 = kNibblePairs.value[(w >> 8) & 0xFF];
    const std::uint32_t b2 = kNibblePairs.value[(w >> 16) & 0xFF], b3 = kNibblePairs.value[(w >> 24) & 0xFF];
    return ((b0 << 4) | b1) | (((b2 << 4) | b3) << 8);
}

}  // namespace

// ---- Work maps ----

SharedWorkMap RangeMap::NewWorkMap() const { return std::make_shared<WorkMap>(fWidth, fHeight); }

void RangeMap::Clear(WorkMap& map) const {
    for (std::uint32_t y = 0; y < map.Height(); ++y)
        for (auto it = map.RowBegin(y), end = map.RowEnd(y); !(it == end); ++it) *it = 0;
}

void RangeMap::MarkPixels(WorkMap& map, const std::vector<Seed>& seeds, std::uint8_t code, bool force) {
    for (const Seed& seed : seeds) {
        if (seed.first < 0 || seed.second < 0 || std::uint32_t(seed.first) >= map.Width() ||
            std::uint32_t(seed.second) >= map.Height())
            continue;
        const auto x = std::uint32_t(seed.first), y = std::uint32_t(seed.second);
        if (!force && map.GetPixel(x, y) == kExterior) continue;
        map.SetPixel(code, x, y);
    }
}

void RangeMap::CollectMidpoints(const IBoundingPixels::PolylineList& polylines, std::vector<Seed>& seeds) {
    for (const auto& polyline : polylines) {
        if (!polyline) continue;
        for (std::size_t k = 1; k < polyline->size(); ++k) {
            const Vector2 mid = ((*polyline)[k - 1] + (*polyline)[k]) * 0.5;
            if (std::isnan(mid.x) || std::isnan(mid.y)) seeds.emplace_back(kNaNSeed, kNaNSeed);
            else seeds.emplace_back(RoundedSeed(mid.x), RoundedSeed(mid.y));
        }
    }
}

void RangeMap::CopyCode(const WorkMap& from, WorkMap& to, std::uint8_t code) {
    const std::uint64_t words = from.WordsPerRow();
    for (std::uint32_t y = 0; y < from.Height(); ++y) {
        std::uint64_t index = 0;
        for (auto it = from.RowBegin(y), end = from.RowEnd(y); !(it == end); ++it, ++index) {
            const Word w = MaskedWord(*it, index + 1 == words, from.LastWordMask(), code ^ 0xF);
            if (!HasNibble(w, code)) continue;
            ForEachLane(index, from.Width(), [&](std::uint32_t x) {
                if (from.GetPixel(x, y) == code) to.SetPixel(code, x, y);
            });
        }
    }
}

void RangeMap::ResetInterior(WorkMap& map) {
    const std::uint64_t words = map.WordsPerRow();
    for (std::uint32_t y = 0; y < map.Height(); ++y) {
        std::uint64_t index = 0;
        for (auto it = map.RowBegin(y), end = map.RowEnd(y); !(it == end); ++it, ++index) {
            const Word w = *it;
            if (w == WorkMap::Replicate(kInterior) && index + 1 < words) {
                *it = 0;
                continue;
            }
            if (!HasNibble(MaskedWord(w, index + 1 == words, map.LastWordMask(), 0), kInterior)) continue;
            ForEachLane(index, map.Width(), [&](std::uint32_t x) {
                if (map.GetPixel(x, y) == kInterior) map.SetPixel(kUnknownTerior, x, y);
            });
        }
    }
}

std::shared_ptr<PixelMap<2>> RangeMap::ToTeriorMap(const WorkMap& map) {
    auto result = std::make_shared<PixelMap<2>>(map.Width(), map.Height());
    for (std::uint32_t y = 0; y < map.Height(); ++y) {
        auto in = map.RowBegin(y);
        const auto inEnd = map.RowEnd(y);
        for (auto out = result->RowBegin(y), end = result->RowEnd(y); !(out == end); ++out) {
            std::uint32_t word = ToTwoBits(*in);
            ++in;
            if (!(in == inEnd)) {
                word |= ToTwoBits(*in) << 16;
                ++in;
            }
            *out = word;
        }
    }
    return result;
}

bool RangeMap::Intersect(const WorkMap& a, const WorkMap& b, WorkMap& out) const {
    bool coherent = true;
    const std::uint64_t words = a.WordsPerRow();
    for (std::uint32_t y = 0; y < a.Height(); ++y) {
        auto ia = a.RowBegin(y), ib = b.RowBegin(y);
        std::uint64_t index = 0;
        for (auto io = out.RowBegin(y), end = out.RowEnd(y); !(io == end); ++io, ++ia, ++ib, ++index) {
            const Word wa = *ia, wb = *ib;
            // Equal words stand; any other word, and every word of unknown pixels, is rebuilt.
            const Word w = wa == wb ? wa : 0;
            if ((w & (index + 1 == words ? a.LastWordMask() : WorkMap::Layout::kFullWordMask)) != 0) {
                *io = w;
                continue;
            }
            Word rebuilt = 0;
            const std::uint32_t first = static_cast<std::uint32_t>(index * kPixelsPerWord);
            ForEachLane(index, a.Width(), [&](std::uint32_t x) {
                const unsigned lane = x - first;
                const Word ca = WorkMap::PixelOfWord(wa, lane) & 3, cb = WorkMap::PixelOfWord(wb, lane) & 3;
                Word code;
                if (ca == kExterior || cb == kExterior) code = kExterior;
                else if (ca == kUnknownTerior && cb == kUnknownTerior) code = kUnknownTerior;
                else if (ca == kInterior && cb == kInterior) code = kInterior;
                else code = kBoundary;
                if ((cb & 2) != 0 && (ca & 2) == 0) coherent = false;
                rebuilt = WorkMap::WithPixel(rebuilt, lane, code);
            });
            *io = rebuilt;
        }
    }
    return coherent;
}

RangeMap::Boxes RangeMap::ComputeBoundaryBoxes(const WorkMap& map) const {
    Boxes boxes{{kInfinity, -kInfinity}, {-kInfinity, kInfinity}, {kInfinity, -kInfinity}, {-kInfinity, kInfinity}};
    const std::uint64_t words = map.WordsPerRow();
    for (std::uint32_t y = 0; y < map.Height(); ++y) {
        std::uint64_t index = 0;
        for (auto it = map.RowBegin(y), end = map.RowEnd(y); !(it == end); ++it, ++index) {
            if (!HasBoundaryNibble(MaskedWord(*it, index + 1 == words, map.LastWordMask(), 0))) continue;
            ForEachLane(index, map.Width(), [&](std::uint32_t x) {
                const auto code = map.GetPixel(x, y);
                if ((code & 3) != kBoundary) return;
                for (const Vector2 corner : {Vector2(-1.5, -1.5), Vector2(1.5, -1.5), Vector2(-1.5, 1.5), Vector2(1.5, 1.5)}) {
                    const Vector2 p = PixelToPlane(Vector2(x, y) + corner);
                    Grow(boxes.allTopLeft, boxes.allBottomRight, p);
                    if (code == kPathBoundary) Grow(boxes.pathTopLeft, boxes.pathBottomRight, p);
                }
            });
        }
    }
    return boxes;
}

// ---- Deciding regions ----

bool RangeMap::ClassifyAndFill(WorkMap& map, const Rect2& rectangle, bool bounded, const SharedUserPath& userPath,
                               std::uint32_t column, std::uint32_t row) {
    const Vector2 q = PixelToPlane(Vector2(column, row));
    Terior code;
    if (!HasNaN(rectangle)) {
        code = Between(rectangle.x0, q.x, rectangle.x1) && Between(rectangle.y0, q.y, rectangle.y1) ? kInterior : kExterior;
    } else {
        const Spherical s = Inverse(q, bounded);
        if (!Spherical::IsValid(s)) {
            code = kExterior;
        } else {
            // How far the round trip lands from the pixel: within half a pixel decides, beyond
            // one and a half pixels is off the range, and between the two the pixel is left for
            // later (it may lie on a fold or a seam).
            const double d2 = (PlaneToPixel(Forward(s, bounded)) - Vector2(column, row)).LengthSquared();
            if (!(d2 <= 2.25)) code = kExterior;
            else if (d2 > 0.25) return false;
            else code = IsForwardDefined(s, bounded) && InsidePath(userPath, s) ? kInterior : kExterior;
        }
    }
    map.FloodFill(code, column, row);
    return true;
}

void RangeMap::FillUnknown(WorkMap& map, const SharedUserPath& userPath, bool bounded, const Rect2& rectangle) {
    const std::uint32_t w = map.Width(), h = map.Height();
    if (w == 0 || h == 0) return;
    auto allNeighboursUnknown = [&](std::uint32_t x, std::uint32_t y) {
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const std::int64_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                if (map.GetPixel(std::uint32_t(nx), std::uint32_t(ny)) != kUnknownTerior) return false;
            }
        return true;
    };
    // The centre first: most maps are one big region around it.
    const std::uint32_t cx = w / 2, cy = h / 2;
    if (map.GetPixel(cx, cy) == kUnknownTerior && allNeighboursUnknown(cx, cy))
        ClassifyAndFill(map, rectangle, bounded, userPath, cx, cy);

    // First the pixels deep inside an unknown region, then every pixel still unknown.
    const std::uint64_t words = map.WordsPerRow();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint64_t index = 0;
            for (auto it = map.RowBegin(y), end = map.RowEnd(y); !(it == end); ++it, ++index) {
                if (!HasZeroNibble(MaskedWord(*it, index + 1 == words, map.LastWordMask(), 0xF))) continue;
                ForEachLane(index, w, [&](std::uint32_t x) {
                    if (map.GetPixel(x, y) != kUnknownTerior) return;
                    if (pass == 0 && !allNeighboursUnknown(x, y)) return;
                    ClassifyAndFill(map, rectangle, bounded, userPath, x, y);
                });
            }
        }
    }
}

void RangeMap::ThinBoundary(WorkMap& map, const SharedUserPath& userPath, bool bounded, bool includePath) {
    const std::uint32_t w = map.Width(), h = map.Height();
    const bool testCorners = bounded && !IsWholeGlobe(userPath);
    const std::uint64_t words = map.WordsPerRow();
    // Whether a corner of the pixel shows a point of the globe inside the user path.
    auto anyCornerInside = [&](std::uint32_t x, std::uint32_t y) {
        for (const Vector2 corner : {Vector2(-0.5, -0.5), Vector2(0.5, -0.5), Vector2(-0.5, 0.5), Vector2(0.5, 0.5)}) {
            const Vector2 q = PixelToPlane(Vector2(x, y) + corner);
            if (std::isnan(q.x) || std::isnan(q.y)) continue;
            const Spherical s = Inverse(q, bounded);
            if (Spherical::IsValid(s) && InsidePath(userPath, s)) return true;
        }
        return false;
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint64_t index = 0;
            for (auto it = map.RowBegin(y), end = map.RowEnd(y); !(it == end); ++it, ++index) {
                if (!HasBoundaryNibble(MaskedWord(*it, index + 1 == words, map.LastWordMask(), 0))) continue;
                ForEachLane(index, w, [&](std::uint32_t x) {
                    const auto v = map.GetPixel(x, y);
                    if (v != kBoundary && !(includePath && v == kPathBoundary)) return;
                    int interior = 0, boundary = 0, unknown = 0;
                    for (std::int64_t dy = -1; dy <= 1; ++dy)
                        for (std::int64_t dx = -1; dx <= 1; ++dx) {
                            const std::int64_t nx = std::int64_t(x) + dx, ny = std::int64_t(y) + dy;
                            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            const auto n = map.GetPixel(std::uint32_t(nx), std::uint32_t(ny)) & 3;
                            interior += n == kInterior;
                            boundary += n == kBoundary;
                            unknown += n == kUnknownTerior;
                        }
                    const int exterior = 8 - interior - boundary - unknown;
                    if (interior == 0 && boundary <= 2) {
                        map.SetPixel(kExterior, x, y);  // separates nothing
                        changed = true;
                    } else if (testCorners && v == kBoundary && interior == 0 && !anyCornerInside(x, y)) {
                        map.SetPixel(kExterior, x, y);  // wholly outside the user path
                        changed = true;
                    } else if (unknown == 0 && exterior == 0 && x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
                        map.SetPixel(kInterior, x, y);  // enclosed by the map
                        changed = true;
                    }
                });
            }
        }
    }
}

// ---- Tracing ----

void RangeMap::TraceOutline(WorkMap& map, const IProjection::Boundary& outline, RangeXYCurve& curve, bool mirrored) {
    if (!outline) return;
    for (const auto& path : *outline) {
        if (!path) continue;
        const auto end = path->End();
        for (auto it = path->Begin(); !it->Equals(*end); it->Next()) {
            curve.SetCurve(it->Current());
            FlattenedCurve flattened;
            flattened.Flatten(curve);
            const auto polylines = flattened.ToPointPaths();
            fAccumulator->Add(polylines->cbegin(), polylines->cend(), !mirrored, 0);
            std::vector<Seed> midpoints;
            CollectMidpoints(*polylines, midpoints);
            MarkPixels(map, midpoints, kBoundary, true);
        }
    }
}

void RangeMap::TraceUserPath(WorkMap* map, const SharedUserPath& userPath, RangeCurve& curve,
                             IProjectionBase* projection) {
    if (IsWholeGlobe(userPath)) return;
    std::vector<Seed> interiorSeeds;
    for (const auto& path : userPath->GetPaths()) {
        if (!path) continue;
        for (const SmallCircle& arc : path->GetSegments()) {
            curve.SetArc(arc);
            FlattenedCurve flattened;
            flattened.Flatten(curve);
            const auto polylines = flattened.ToPointPaths();
            std::vector<Seed> midpoints;
            CollectMidpoints(*polylines, midpoints);
            if (projection && map) {
                bool orientation;
                {
                    const RangeTestOn rangeTest(projection);
                    orientation = FindInteriorSeeds(*projection, *userPath, *polylines, interiorSeeds);
                }
                fAccumulator->Add(polylines->cbegin(), polylines->cend(), orientation, 1);
            }
            if (map) MarkPixels(*map, midpoints, kPathBoundary, false);
        }
    }
    if (!map) return;
    for (const Seed& seed : interiorSeeds) {
        if (seed.first < 0 || seed.second < 0 || std::uint32_t(seed.first) >= map->Width() ||
            std::uint32_t(seed.second) >= map->Height())
            continue;
        if (map->GetPixel(std::uint32_t(seed.first), std::uint32_t(seed.second)) == kUnknownTerior)
            map->FloodFill(kInterior, std::uint32_t(seed.first), std::uint32_t(seed.second));
    }
}

bool RangeMap::FindInteriorSeeds(IProjectionBase& projection, const UserPath& userPath,
                                 const IBoundingPixels::PolylineList& polylines, std::vector<Seed>& seeds) const {
    const Matrix22 toMap = Matrix(2, true).Linear(), toPixels = Matrix(2, false).Linear();
    auto sphericalAt = [&](Vector2 pixel) { return projection.Inverse(PixelToPlane(pixel)); };
    auto insideAt = [&](Vector2 pixel) {
        const Spherical s = sphericalAt(pixel);
        return Spherical::IsValid(s) && userPath.Contains(s);
    };
    bool orientation = true, found = false;
    for (const auto& polyline : polylines) {
        if (!polyline || polyline->size() < 2) continue;
        const std::size_t n = polyline->size();
        for (std::size_t k = 5 * n / 16; k + 1 < n; ++k) {
            const Vector2 a = (*polyline)[k], b = (*polyline)[k + 1];
            const Vector2 along = (b - a) * toMap;
            const double length = along.Length();
            if (!(length > 0)) continue;
            Vector2 d = along / length;
            Vector2 normal(d.y, -d.x);  // on the right of d, y up
            bool passed = false;
            Vector2 candidate;
            Spherical s;
            for (int side = 0; side < 2 && !passed; ++side) {
                if (side == 1) {
                    d = -d;
                    normal = -normal;
                }
                candidate = a + normal * toPixels;
                s = sphericalAt(candidate);
                passed = Spherical::IsValid(s) && userPath.Contains(s) &&
                         (PlaneToPixel(projection.Forward(s)) - candidate).LengthSquared() < 1;
            }
            if (!passed) continue;
            const Vector2 alongPoint = candidate + d * toPixels, beyondPoint = candidate + normal * toPixels;
            if (!insideAt(alongPoint) || !insideAt(beyondPoint)) continue;
            seeds.emplace_back(RoundedSeed(candidate.x), RoundedSeed(candidate.y));
            if (!found) {
                found = true;
                // The turning sense of the three points on a polar stereographic plane about the
                // seed's pole (as seen from outside the globe) against that of their
                // projection-plane images.
                const double sign = s.latitude < 0 ? -1.0 : 1.0;
                auto stereographic = [&](const Spherical& p) {
                    const double r = std::tan(0.7853981633974483 - sign * p.latitude / 2);
                    return Vector2(r * std::sin(p.longitude), -sign * r * std::cos(p.longitude));
                };
                auto turnsLeft = [](Vector2 p, Vector2 q, Vector2 r) {
                    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x) >= 0;
                };
                const bool onGlobe = turnsLeft(stereographic(s), stereographic(sphericalAt(alongPoint)),
                                               stereographic(sphericalAt(beyondPoint)));
                const bool onPlane = turnsLeft(PixelToPlane(candidate), PixelToPlane(alongPoint), PixelToPlane(beyondPoint));
                orientation = onGlobe == onPlane;
            }
            break;
        }
    }
    return orientation;
}

void RangeMap::ClipToProjectionRectangle(SharedWorkMap& holder, const IFullProjection& projection, RangeXYCurve& curve) {
    const Rect2 clip = projection.GetCropRectangle();
    if (!std::isfinite(clip.x0) || !std::isfinite(clip.y0) || !std::isfinite(clip.x1) || !std::isfinite(clip.y1)) return;
    const auto path = IPlanePath::NewWritable();
    const Vector2 corners[] = {{clip.x0, clip.y0}, {clip.x1, clip.y0}, {clip.x1, clip.y1}, {clip.x0, clip.y1}};
    for (int k = 0; k < 4; ++k) path->AddCurve(LineCurve::Create(corners[k], corners[(k + 1) % 4]));
    path->Finish();
    const auto outline = std::make_shared<IPlanePath::ReadableList>(1, path);

    const SharedWorkMap rectangle = NewWorkMap();
    TraceOutline(*rectangle, outline, curve, projection.IsMirrored());
    FillUnknown(*rectangle, nullptr, false, clip);
    const SharedWorkMap clipped = NewWorkMap();
    Intersect(*holder, *rectangle, *clipped);
    holder = clipped;
}

}  // namespace IRangeMap
