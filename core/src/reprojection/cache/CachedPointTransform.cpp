#include "reprojection/cache/CachedPointTransform.h"

#include <bit>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

CachedPointTransform::CachedPointTransform(std::shared_ptr<IFullProjection> first, std::shared_ptr<IFullProjection> second)
    : fFirst(std::move(first)),
      fSecond(std::move(second)),
      fFirstFull(dynamic_cast<const FullProjection*>(fFirst.get())),
      fSecondFull(dynamic_cast<const FullProjection*>(fSecond.get())),
      fTable(new Slot[kSlots]) {
    const std::uint64_t nan = std::bit_cast<std::uint64_t>(kNaN);
    for (std::uint32_t i = 0; i < kSlots; ++i) fTable[i] = Slot{nan, nan, kNaN, kNaN};
}

Vector2 CachedPointTransform::operator()(Vector2 point) {
    ++fCalls;
    Slot& slot = fTable[SlotOf(point)];
    const std::uint64_t x = std::bit_cast<std::uint64_t>(point.x), y = std::bit_cast<std::uint64_t>(point.y);
    if (slot.keyX == x && slot.keyY == y) {
        ++fHits;
        return {slot.resultX, slot.resultY};
    }
    const Spherical s = fFirstFull ? fFirstFull->Inverse(point) : fFirst->Inverse(point);
    const Vector2 result = !Spherical::IsValid(s) ? Vector2(kNaN, kNaN) : fSecondFull ? fSecondFull->Forward(s) : fSecond->Forward(s);
    slot = Slot{x, y, result.x, result.y};
    return result;
}
