#pragma once
// Numeric partial derivatives, up to third order, of a mapping of two arguments to the plane (the
// analyzer passes latitude and longitude in radians and gets the projected point). A subclass
// supplies the mapping; Compute fills the requested results from nine-sample stencils along each
// argument and along the two diagonals, falling back to one-sided stencils where the mapping is
// undefined or jumps on one side of the point. Results that are not requested, or cannot be
// formed, stay NaN. The object is a stack object for one point; no exceptions of its own
// (exceptions of Evaluate pass through).

#include "numerics/geometry/Vector2.h"

#include <array>
#include <cstdint>
#include <limits>

class DerivativesObject {
public:
    // The results, in their order (each a plane vector: the derivative of x and of y).
    enum Result : int { kX, kY, kXY, kXX, kYY, kXXX, kXXY, kXYY, kYYY, kResultCount };

    // Request bits.
    static constexpr std::uint64_t kRequestX = 0x001;     // d/dx
    static constexpr std::uint64_t kRequestY = 0x002;     // d/dy
    static constexpr std::uint64_t kRequestXX = 0x004;    // d2/dx2
    static constexpr std::uint64_t kRequestXY = 0x008;    // d2/dxdy
    static constexpr std::uint64_t kRequestYY = 0x010;    // d2/dy2
    static constexpr std::uint64_t kRequestXXX = 0x020;   // d3/dx3
    static constexpr std::uint64_t kRequestXXY = 0x040;   // d3/dx2dy (also gives d3/dy3)
    static constexpr std::uint64_t kRequestXYY = 0x080;   // d3/dxdy2 (needs d3/dx3: request it too)
    static constexpr std::uint64_t kRequestYYY = 0x100;   // d3/dy3

    // `tolerance` is kept for subclasses (the stencils do not use it); `step` is the spacing h of
    // the stencil samples in both arguments. Every result starts as NaN.
    DerivativesObject(double tolerance, double step, std::uint64_t request) noexcept;
    virtual ~DerivativesObject() = default;

    // The mapping at (x, y); NaN components where it is undefined.
    virtual Vector2 Evaluate(double x, double y) const = 0;

    // Fills the requested results at (x, y). First derivatives are exact for polynomials up to
    // degree 8 from central stencils and degree 4 from one-sided ones; second derivatives up to
    // degree 9, third up to 8; one-sided stencils give NaN second and third derivatives. Mixed
    // derivatives need both diagonal stencils central and are NaN otherwise. At most 56
    // evaluations.
    void Compute(double x, double y);

    const Vector2& Get(Result which) const noexcept { return fResults[which]; }
    // For kX and kY from central stencils: the length of what the first derivative of order six
    // from the same samples differs by, which bounds the error of the result (of order eight)
    // wherever the mapping is smooth over the stencil and is large where it is not. NaN for a
    // one-sided stencil, a result not requested, or any other `which`.
    double FirstError(Result which) const noexcept {
        return which == kX || which == kY ? fFirstErrors[which] : std::numeric_limits<double>::quiet_NaN();
    }
    double GetTolerance() const noexcept { return fTolerance; }
    double GetStep() const noexcept { return fStep; }
    std::uint64_t GetRequest() const noexcept { return fRequest; }

private:
    double fTolerance;
    double fStep;
    std::array<Vector2, kResultCount> fResults;
    std::array<double, 2> fFirstErrors;
    std::uint64_t fRequest;
};
