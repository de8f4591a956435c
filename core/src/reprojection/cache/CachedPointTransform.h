#pragma once
// A plane point of one projection carried to the plane of another (the first's inverse, then the
// second's forward), behind a direct-mapped cache of 65536 slots keyed by the point's exact bits.
// The antialiased reprojection carries every source pixel position it examines through one, and
// neighbouring destination pixels examine mostly the same positions.
//
// A point whose inverse is not a valid spherical point (latitude in [-pi/2, pi/2], longitude in
// [-pi, pi], height a number) gives (NaN, NaN), which is cached like any other answer. Not
// thread-safe: each worker owns one, over its own projection clones. No allocation after
// construction; 2 MiB of table.

#include "evaluation/full/FullProjection.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/gridmap/GridLocale.h"
#include "numerics/hash/Hash.h"

#include <bit>
#include <cstdint>
#include <memory>

class CachedPointTransform {
public:
    static constexpr std::uint32_t kSlots = 65536;

    // `first` inverts (source plane to sphere), `second` projects on (sphere to destination
    // plane); both are kept.
    CachedPointTransform(std::shared_ptr<IFullProjection> first, std::shared_ptr<IFullProjection> second);

    Vector2 operator()(Vector2 point);

    // Starts loading the slot of `point` into the processor's cache, for a caller that knows a
    // few points ahead which it will ask for: the table is too large to stay cached, and a
    // lookup otherwise waits on memory. Changes no slot and no counter. Always inlined: the
    // compiler takes an out-of-line prefetch for a function without effects and drops its calls.
    [[gnu::always_inline]] void Prefetch(Vector2 point) const noexcept { __builtin_prefetch(&fTable[SlotOf(point)]); }

    std::uint64_t Calls() const noexcept { return fCalls; }
    std::uint64_t Hits() const noexcept { return fHits; }

    // The slot of a point: the lookup3 final mix of its first three 32-bit words (x low, x high,
    // y low) xor the six-shift integer hash of the fourth, masked to the table.
    static std::uint32_t SlotOf(Vector2 point) noexcept {
        const std::uint64_t x = std::bit_cast<std::uint64_t>(point.x), y = std::bit_cast<std::uint64_t>(point.y);
        std::uint32_t a = static_cast<std::uint32_t>(x), b = static_cast<std::uint32_t>(x >> 32), c = static_cast<std::uint32_t>(y);
        Hash::Lookup3Final(a, b, c);
        return (c ^ GridLocale::HashSixShift(static_cast<std::uint32_t>(y >> 32))) & (kSlots - 1);
    }

private:
    struct alignas(32) Slot {
        std::uint64_t keyX, keyY;  // the key's bits; a NaN pattern in an unused slot
        double resultX, resultY;
    };

    std::shared_ptr<IFullProjection> fFirst;
    std::shared_ptr<IFullProjection> fSecond;
    // The same two when they are full projections of the evaluation kit (the usual case), called
    // directly rather than through the interface's virtual base.
    const FullProjection* fFirstFull;
    const FullProjection* fSecondFull;
    std::unique_ptr<Slot[]> fTable;
    std::uint64_t fCalls = 0;
    std::uint64_t fHits = 0;
};
