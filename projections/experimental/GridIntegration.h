#pragma once
// The numerical pieces of the experimental maps: the grid they are sampled on, a running integral
// extended one grid step at a time with closed Newton-Cotes weights, and a tabulated real function
// read by local cubic interpolation.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <vector>

namespace Experimental {

// The grid: N = 1024 steps over the span Phi = 1.5707963267923333 (2.6e-12 short of pi/2), so the
// step h = Phi / N = 0.001533980787883138 rad.
struct Grid {
    static constexpr std::uint32_t kSteps = 1024;
    static constexpr double kSpan = 1.5707963267923333;
    static constexpr double kStep = kSpan / kSteps;
};

// A running integral on the grid: abscissae x0, x1, ...; samples already multiplied by the step
// (S_k = h f(x_k)); cumulative values C0 (the start) and the integral at later grid points.
class Integrator {
public:
    // One sample: the start of a running integral.
    Integrator(double firstAbscissa, double firstScaledSample, double firstCumulative);
    // Several, as this integrator's Value made them (equal non-empty lengths; the cumulative
    // values may be fewer). The step is the grid's.
    Integrator(std::vector<double> abscissae, std::vector<double> scaledSamples, std::vector<double> cumulative);

    // The running integral at the next grid point when x is the (unscaled) integrand there: C0
    // plus the closed Newton-Cotes increment over all stored samples and the new one (trapezoid,
    // Simpson, 3/8, Boole, the third- and fourth-order extended rules; from eight samples on the
    // fourth-order rule extended by one step from the last cumulative value). Writes "WTF\n" to
    // standard error when the result falls below the last cumulative value. Stores nothing.
    double Value(double x) const;
    // The grid position the next sample belongs to.
    double NextAbscissa() const noexcept { return fAbscissae.back() + fStep; }
    double Step() const noexcept { return fStep; }

private:
    double fStep;
    std::vector<double> fAbscissae;
    std::vector<double> fScaled;
    std::vector<double> fCumulative;
};

// A tabulated function: ascending xs with their values.
class ContinuousMap {
public:
    class Error : public lum::CodedError<Error> {
    public:
        enum : std::int32_t { kIncoherentTable = 0 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kIncoherentTable, "Incoherent table"},
        };
        static constexpr const char* kUnknownText = "ContinuousMap: unknown error";
    };

    // Appends a pair; x should exceed the last x (not checked: an equal one makes the windows
    // holding both incoherent).
    void Append(double x, double y);
    // The cubic through the four table points around x (the first four below the table, the last
    // four above it: extrapolated), or through all points of a table of fewer. Error 0 ("Incoherent
    // table") when two abscissae of the window are equal, or the table is empty.
    double Value(double x) const;
    std::size_t Size() const noexcept { return fXs.size(); }

private:
    std::vector<double> fXs;
    std::vector<double> fYs;
};

}  // namespace Experimental
