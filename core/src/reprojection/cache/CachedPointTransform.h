#pragma once
// A plane point of one projection carried to the plane of another (the first's inverse, then the
// second's forward), behind a direct-mapped cache of 65536 slots keyed by the point's exact bits.
// The antialiased reprojection carries every source pixel position it examines through one, and
// neighbouring destination pixels examine mostly the same positions.
//
// A point whose inverse is not a valid spherical point (latitude in [-pi/2, pi/2], longitude in
// [-pi, pi], height a number) gives (NaN, NaN), which is cached like any other answer. Not
// thread-safe: each worker owns one, over its own projection clones. 2 MiB of table, made at the
// first carry (std::bad_alloc when it cannot be had), no allocation after it: a worker of a
// reprojection that carries no point (an aliased one) neither makes nor clears one.

#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <memory>

class CachedPointTransform {
public:
    static constexpr std::uint32_t kSlots = 65536;

    // `first` inverts (source plane to sphere), `second` projects on (sphere to destination
    // plane); both are kept.
    CachedPointTransform(std::shared_ptr<IFullProjection> first, std::shared_ptr<IFullProjection> second);

    Vector2 operator()(Vector2 point);
    // The chain itself, past the table (neither read nor written): what operator() answers for
    // `point`, bit for bit. For a caller whose points never come twice.
    Vector2 Uncached(Vector2 point) const;

    std::uint64_t Calls() const noexcept { return fCalls; }
    std::uint64_t Hits() const noexcept { return fHits; }

    // The slot of a point: the lookup3 final mix of its first three 32-bit words (x low, x high,
    // y low) xor the six-shift integer hash of the fourth, masked to the table.
    static std::uint32_t SlotOf(Vector2 point) noexcept;

private:
    void MakeTable();

    struct alignas(32) Slot {
        std::uint64_t keyX, keyY;  // the key's bits; a NaN pattern in an unused slot
        double resultX, resultY;
    };

    std::shared_ptr<IFullProjection> fFirst;
    std::shared_ptr<IFullProjection> fSecond;
    std::unique_ptr<Slot[]> fTable;
    std::uint64_t fCalls = 0;
    std::uint64_t fHits = 0;
};
