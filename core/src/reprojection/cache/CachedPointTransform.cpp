/*
 * Carries points through two projections and remembers the answers, comparing keys as 64-bit
 * patterns rather than as doubles, so that +0 and -0 are separate points and a NaN can match
 * itself. The first call makes the table; after that a lookup hashes the point to one slot and
 * either returns its result or runs the uncached chain and overwrites the slot.
 */
#include "reprojection/cache/CachedPointTransform.h"

#include "numerics/gridmap/GridLocale.h"
#include "numerics/hash/Hash.h"

#include <bit>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

CachedPointTransform::CachedPointTransform(std::shared_ptr<IFullProjection> first, std::shared_ptr<IFullProjection> second)
    : fFirst(std::move(first)), fSecond(std::move(second)) {}

void CachedPointTransform::MakeTable() {
    fTable.reset(new Slot[kSlots]);
    const std::uint64_t nan = std::bit_cast<std::uint64_t>(kNaN);
    // A point whose two coordinates have exactly these NaN bits matches an unused slot, counts as
    // a hit and gets (NaN, NaN) without either projection being called.
    for (std::uint32_t i = 0; i < kSlots; ++i) fTable[i] = Slot{nan, nan, kNaN, kNaN};
}

std::uint32_t CachedPointTransform::SlotOf(Vector2 point) noexcept {
    const std::uint64_t x = std::bit_cast<std::uint64_t>(point.x), y = std::bit_cast<std::uint64_t>(point.y);
    std::uint32_t a = static_cast<std::uint32_t>(x), b = static_cast<std::uint32_t>(x >> 32), c = static_cast<std::uint32_t>(y);
    Hash::Lookup3Final(a, b, c);
    return (c ^ GridLocale::HashSixShift(static_cast<std::uint32_t>(y >> 32))) & (kSlots - 1);
}

Vector2 CachedPointTransform::operator()(Vector2 point) {
    if (!fTable) [[unlikely]]
        MakeTable();
    ++fCalls;
    Slot& slot = fTable[SlotOf(point)];
    const std::uint64_t x = std::bit_cast<std::uint64_t>(point.x), y = std::bit_cast<std::uint64_t>(point.y);
    if (slot.keyX == x && slot.keyY == y) {
        ++fHits;
        return {slot.resultX, slot.resultY};
    }
    const Vector2 result = Uncached(point);
    slot = Slot{x, y, result.x, result.y};
    return result;
}

Vector2 CachedPointTransform::Uncached(Vector2 point) const {
    const Spherical s = fFirst->Inverse(point);
    return Spherical::IsValid(s) ? fSecond->Forward(s) : Vector2(kNaN, kNaN);
}
