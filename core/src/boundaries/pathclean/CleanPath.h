#pragma once
// Cleaning of point lists that come out of projecting and flattening curves: points with a NaN
// coordinate are dropped, and so is every point within 1e-4 of the last point kept, so that
// later steps never divide by near-zero lengths. A list that is already clean is not copied.
//
// Two list types share one algorithm: std::vector<Vector2> and std::vector<ParameterVector>.
// The parameter t of a ParameterVector makes a point invalid when it is NaN but never enters
// a distance. Usage:
//   CleanPathRefs<V> cleaner(scratch);  CleanPath(input, cleaner);
//   const V& result = cleaner.Changed() ? scratch : input;
// or, over a shared list, CleanPathPtr<V> and cleaner.Result() in place of scratch.

#include "numerics/curves/NormalCurve.h"
#include "numerics/geometry/Vector2.h"

#include <cstddef>
#include <memory>

namespace PathPoints {

inline bool IsValid(const Vector2& p) noexcept { return p.x == p.x && p.y == p.y; }
inline bool IsValid(const ParameterVector& p) noexcept {
    const double t = p.t;
    return t == t && IsValid(p.point);
}
inline const Vector2& Position(const Vector2& p) noexcept { return p; }
inline const Vector2& Position(const ParameterVector& p) noexcept { return p.point; }

// Two points are apart when their squared plane distance is at least 1e-8.
inline constexpr double kApartSquared = 1e-8;

template <class P>
bool Apart(const P& a, const P& b) noexcept {
    const Vector2& u = Position(a);
    const Vector2& v = Position(b);
    const double dx = v.x - u.x, dy = v.y - u.y;
    return dx * dx + dy * dy >= kApartSquared;
}

}  // namespace PathPoints

// Where the cleaned list goes. The algorithm asks for the output only when the input has to
// change; Changed() then becomes true.
template <class V>
class CleanPathMethods {
public:
    virtual ~CleanPathMethods() = default;
    // Sets the changed flag and makes an empty output list available.
    virtual void BeginOutput() = 0;
    // The output list, for appending.
    virtual V& Output() = 0;

    bool Changed() const noexcept { return fChanged; }

protected:
    bool fChanged = false;
};

// Writes into a list the caller owns; the constructor empties it.
template <class V>
class CleanPathRefs final : public CleanPathMethods<V> {
public:
    explicit CleanPathRefs(V& output) : fOutput(output) { fOutput.clear(); }
    void BeginOutput() override { this->fChanged = true; }
    V& Output() override { return fOutput; }

private:
    V& fOutput;
};

// Makes a new shared list when the input has to change.
template <class V>
class CleanPathPtr final : public CleanPathMethods<V> {
public:
    void BeginOutput() override {
        this->fChanged = true;
        fOutput = std::make_shared<V>();
    }
    V& Output() override { return *fOutput; }
    // The new list; empty until output began.
    const std::shared_ptr<V>& Result() const noexcept { return fOutput; }

private:
    std::shared_ptr<V> fOutput;
};

// Cleans `input` into `cleaner`. The last valid point of the input, and the last valid point
// before each run of invalid ones, always ends its stretch of the output exactly: it replaces a
// kept point that lay within 1e-4 of it. An empty list, or one without a valid point, gives an
// empty output (changed).
template <class V>
void CleanPath(const V& input, CleanPathMethods<V>& cleaner) {
    using PathPoints::Apart;
    using PathPoints::IsValid;
    const std::size_t n = input.size();
    std::size_t p = 0;
    while (p < n && !IsValid(input[p])) ++p;
    if (p == n) {
        cleaner.BeginOutput();
        return;
    }
    std::size_t s = p + 1;
    if (p == 0) {
        while (s < n && IsValid(input[s]) && Apart(input[s - 1], input[s])) ++s;
        if (s == n) return;  // clean: used as it is
    }
    cleaner.BeginOutput();
    V& out = cleaner.Output();
    out.reserve(n);
    out.insert(out.end(), input.begin() + static_cast<std::ptrdiff_t>(p), input.begin() + static_cast<std::ptrdiff_t>(s));

    std::size_t lastKept = s - 1;
    std::size_t lastSeen = lastKept;
    for (std::size_t q = s; q < n; ++q) {
        if (!IsValid(input[q])) {
            // The points since the last kept one were dropped as too close: the last of them
            // ends this stretch instead.
            if (lastSeen > lastKept) out.back() = input[lastSeen];
            lastSeen = lastKept;
            continue;
        }
        lastSeen = q;
        if (Apart(input[lastKept], input[q])) {
            out.push_back(input[q]);
            lastKept = q;
        }
    }
    if (lastSeen > lastKept) out.back() = input[lastSeen];
}
