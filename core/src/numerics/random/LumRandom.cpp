/*
 * Seeding fills a table of 55 doubles and mixes it in four rounds. Each draw then replaces one
 * entry by its difference from another, adds 1e9 when that is negative, and returns it scaled by
 * 1e-9.
 */
#include "numerics/random/LumRandom.h"

#include <cmath>
#include <cstdint>

namespace LumRandom {

namespace {
constexpr double kBig = 1e9;
constexpr double kSeed = 161803398;
}  // namespace

class ContextImpl final : public Context {
public:
    explicit ContextImpl(double seed) noexcept {
        double m = seed + kSeed;
        // Brings the start value into range: seed 0 gives 161803398, and a sum of -1 gives
        // 999999999.
        if (m >= 0) m -= std::trunc(m / kBig) * kBig;
        else m += kBig + std::trunc(m / -kBig) * kBig;
        fTable[54] = m;
        double k = 1;
        for (int i = 1; i <= 54; ++i) {
            // 21 and 55 share no factor, so j takes each value from 1 to 54 once; slot 54 is
            // already set.
            const int j = (21 * i) % 55;
            fTable[j - 1] = k;
            double next = m - k;
            if (next < 0) next += kBig;
            m = k;
            k = next;
        }
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 55; ++i) {
                // From i = 24 on, the index wraps to entries already changed in this round, so the
                // order matters.
                fTable[i] -= fTable[(i + 31) % 55];
                if (fTable[i] < 0) fTable[i] += kBig;
            }
        }
    }

    double Next() noexcept {
        // The two positions stay 31 apart around the table.
        if (fFirst == 55) fFirst = 0;
        if (fSecond == 55) fSecond = 0;
        double x = fTable[fFirst] - fTable[fSecond];
        if (x < 0) x += kBig;
        fTable[fFirst] = x;
        ++fFirst;
        ++fSecond;
        return x * 1e-9;
    }

private:
    double fTable[55];
    std::uint32_t fFirst = 0;
    std::uint32_t fSecond = 31;
};

std::shared_ptr<Context> Context::Create(double seed) { return std::make_shared<ContextImpl>(seed); }

// Only ContextImpl can derive from Context (its constructor is private), so the cast is sound.
double Next(Context& context) noexcept { return static_cast<ContextImpl&>(context).Next(); }

}  // namespace LumRandom
