/*
 * Builds the bit sets that record what a user may change, and answers queries on them. The makers
 * size a set first and then set its bits. Set and Get index the blocks unchecked, so Test and
 * SetInvariant compare the position with the size before they use them.
 */
#include "catalogue/factories/AspectFlags.h"

#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/errors/Assertion.h"

#include <algorithm>

AspectFlags AspectFlags::Make(bool datumRestricted, bool centerFixed, bool longitudeFixed,
                              const std::shared_ptr<const ProjectionParameterArray>&, const Mask& invariant) {
    AspectFlags flags(kFirstParameterBit + invariant.size());
    // std::all_of holds for an empty range, which is why an empty mask sets bit 0. The mask {true,
    // false, true} gives 11 bits with 8 and 10 set and bit 0 clear.
    if (std::all_of(invariant.begin(), invariant.end(), [](bool b) { return b; })) flags.Set(0);
    if (centerFixed) flags.Set(1);
    if (longitudeFixed) flags.Set(2);
    if (datumRestricted) flags.Set(3);
    for (std::uint64_t i = 0; i < invariant.size(); ++i)
        if (invariant[i]) flags.Set(kFirstParameterBit + i);
    return flags;
}

AspectFlags AspectFlags::AllFree(const ProjectionParameterArray& parameters) {
    return AspectFlags(kFirstParameterBit + parameters.Count());
}

AspectFlags AspectFlags::AllFixed(const ProjectionParameterArray& parameters) {
    AspectFlags flags(kFirstParameterBit + parameters.Count());
    // Two parameters give 10 bits, of which all but bit 2 are set: 0x3FB.
    for (std::uint64_t i = 0; i < flags.fSize; ++i)
        if (i != 2) flags.Set(i);
    return flags;
}

bool AspectFlags::Test(std::uint64_t i) const {
    LUM_ASSERT(i < fSize);
    return i < fSize && Get(i);
}

void AspectFlags::SetInvariant(std::uint64_t i) {
    LUM_ASSERT(i < ParameterCount());
    if (i < ParameterCount()) Set(kFirstParameterBit + i);
}

bool AspectFlags::AnyInvariant() const {
    // Starts past the general bits, so a fixed centre or a restricted datum does not count here.
    for (std::uint64_t i = kFirstParameterBit; i < fSize; ++i)
        if (Get(i)) return true;
    return false;
}
