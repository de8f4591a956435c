#pragma once
// A subtractive generator of uniform doubles in [0, 1), seeded with a double: Knuth's method with
// a table of 55 doubles. Deterministic in its seed; never seeded from the clock. A context is used
// by one thread at a time.

#include <memory>

namespace LumRandom {

class ContextImpl;

// The generator's state, held by shared pointer. Only ContextImpl derives from it.
class Context {
public:
    virtual ~Context() = default;

    // A new context seeded with `seed` (its fraction is kept).
    static std::shared_ptr<Context> Create(double seed);

private:
    friend class ContextImpl;
    Context() = default;
};

// The next value, in [0, 1); a value of 0 is possible, 1 is not.
double Next(Context& context) noexcept;
inline double Next(const std::shared_ptr<Context>& context) noexcept { return Next(*context); }

}  // namespace LumRandom
