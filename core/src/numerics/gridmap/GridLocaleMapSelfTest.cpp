// Self-test of the grid locale map against an ordered set: regions of cells around a random
// origin, mostly inside the window and a few far outside it.

#include "numerics/gridmap/GridLocaleMap.h"
#include "numerics/random/LumRandom.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdint>
#include <set>

namespace {

// Failed checks are reported under the map's own source name.
void Check(bool condition, const char* expression, int line) {
    UnitTests::Check(condition, expression, "core/src/gridlocalemap", line);
}

// A whole number in [-half, half) from the generator.
std::int32_t Spread(LumRandom::Context& random, std::int32_t half) {
    return static_cast<std::int32_t>(LumRandom::Next(random) * (2.0 * half)) - half;
}

void Testset() {
    constexpr int kRounds = 10;
    constexpr int kCellsPerRound = 52400;
    const std::shared_ptr<LumRandom::Context> random = LumRandom::Context::Create(134.7);

    for (int round = 0; round < kRounds; ++round) {
        const GridLocale::Cell origin{Spread(*random, 5000), Spread(*random, 5000)};
        GridLocaleMap testSet(origin);
        std::set<GridLocale::Cell> reference;
        std::uint64_t count = 0;
        for (int i = 0; i < kCellsPerRound; ++i) {
            GridLocale::Cell cell;
            if (LumRandom::Next(*random) < 1e-4) {
                cell = {Spread(*random, 50000), Spread(*random, 50000)};
            } else {
                cell = GridLocale::Offset(origin, Spread(*random, 128), Spread(*random, 128));
            }
            if (reference.insert(cell).second) {
                testSet.insert(cell);
                ++count;
            }
        }
        Check(testSet.size() == count, "testSet.size() == count", __LINE__);
        for (auto refIx = reference.begin(); refIx != reference.end(); ++refIx) {
            Check(testSet.test (*refIx), "testSet.test (*refIx)", __LINE__);
            testSet.erase(*refIx);
        }
        Check(testSet.empty(), "testSet.empty()", __LINE__);
        Check(!testSet.size(), "!testSet.size()", __LINE__);
    }
}

const UnitTests::Register gTestset("Testset", Testset);

}  // namespace
