#pragma once
// What an aspect lets a user change, as one growable bit set (32-bit blocks, bit i in block i/32).
// A set made for an aspect of n parameters holds 8 + n bits:
//   0      every parameter is invariant (also set when there are none)
//   1      the centre is fixed: latitude and rotation must equal the default centre's
//   2      the centre's longitude is fixed too (meaningful with bit 1)
//   3      the datum is restricted to what the aspect's datum requirement accepts
//   4..7   no meaning: 0 from Make and AllFree, 1 from AllFixed
//   8 + i  parameter i is invariant: its value must equal the default value
// Every query needs its bit inside the set. A query outside it is a programming error: it is
// reported through AssertionFailed, reads nothing and answers false (SetInvariant sets nothing).

#include <cstdint>
#include <memory>
#include <vector>

class ProjectionParameterArray;

class AspectFlags {
public:
    // One bit per parameter: bit i set makes parameter i invariant.
    using Mask = std::vector<bool>;

    // No bits at all.
    AspectFlags() = default;

    // 8 + m bits (m the mask's size): bit 0 when every mask bit is set, bits 1 to 3 from the
    // arguments, bit 8 + i from mask bit i. The array only stands for the aspect's defaults; the
    // mask alone decides the size.
    static AspectFlags Make(bool datumRestricted, bool centerFixed, bool longitudeFixed,
                            const std::shared_ptr<const ProjectionParameterArray>& defaults, const Mask& invariant);
    // 8 + n bits, all clear (n the array's number of values).
    static AspectFlags AllFree(const ProjectionParameterArray& parameters);
    // 8 + n bits, all set but bit 2: every parameter invariant, the centre fixed but for its
    // longitude, the datum restricted.
    static AspectFlags AllFixed(const ProjectionParameterArray& parameters);

    bool CenterFixed() const { return Test(1); }
    bool LongitudeFixed() const { return Test(2); }
    bool DatumRestricted() const { return Test(3); }
    bool IsInvariant(std::uint64_t i) const { return Test(kFirstParameterBit + i); }
    void SetInvariant(std::uint64_t i);
    // The number of parameter bits: the size less 8 (0 for a set of fewer than 8 bits).
    std::uint64_t ParameterCount() const { return fSize < kFirstParameterBit ? 0 : fSize - kFirstParameterBit; }
    // Whether some parameter bit is set.
    bool AnyInvariant() const;

    // The number of bits and one bit by its position (for inspection).
    std::uint64_t Size() const { return fSize; }
    bool Bit(std::uint64_t i) const { return Test(i); }

    friend bool operator==(const AspectFlags&, const AspectFlags&) = default;

private:
    static constexpr std::uint64_t kFirstParameterBit = 8;

    explicit AspectFlags(std::uint64_t size) : fBlocks((size + 31) / 32, 0), fSize(size) {}
    bool Test(std::uint64_t i) const;
    // Bit i, which the caller has checked to lie inside the set.
    void Set(std::uint64_t i) { fBlocks[i / 32] |= std::uint32_t{1} << (i % 32); }
    bool Get(std::uint64_t i) const { return (fBlocks[i / 32] >> (i % 32)) & 1u; }

    std::vector<std::uint32_t> fBlocks;
    std::uint64_t fSize = 0;
};
