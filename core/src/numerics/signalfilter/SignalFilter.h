#pragma once
// One-dimensional reconstruction kernels for resampling: each gives the weight of a sample at an
// offset x (pixels) and the radius beyond which its weight is 0. A self-contained family: the
// reprojection engine samples with its own parts and constructs none of these.
//
// With t = |x|, weights are (a cut-off t > radius gives 0 and is tested first unless said):
//   SignalFilter        1 everywhere (a box); support 0.5
//   Kaiser              1 at x = 0; k I0(β sqrt(1 - (s x)^2)) sin(π x) / (π x); support R. The
//                       window is undefined (NaN) where (s x)^2 > 1 inside R: choose s <= 1/R.
//   Lanczos             1 at x = 0 (before the cut-off); sin(π a x) sin(π x) / (π a x π x)
//   Gaussian            exp(-q p x^2) - c
//   SquareGaussian      the Gaussian cut at Rc; reports support R
//   Bartlett            1 - s t
//   Pyramid             1 - s t cut at Rc; reports support R
//   MitchellNetravali   six times the published Mitchell-Netravali cubic of (B, C); support 2
//   Bicubic             the Keys cubic (a = -0.5) of u = s t, 0 beyond u = 2; support R
// Sines are lum::Sin. Kernels are immutable values; any thread may evaluate them.

namespace SignalFilters {

// The modified Bessel function I0 by the polynomial approximations of Abramowitz and Stegun
// 9.8.1 and 9.8.2 (relative error about 1e-7); even in t.
double BesselI0(double t) noexcept;

}  // namespace SignalFilters

class SignalFilter {
public:
    virtual ~SignalFilter() = default;
    virtual double Evaluate(double) const noexcept { return 1.0; }
    virtual double Support() const noexcept { return 0.5; }
};

class Kaiser final : public SignalFilter {
public:
    Kaiser(double support, double windowScale, double shape, double gain) noexcept
        : fR(support), fS(windowScale), fBeta(shape), fK(gain) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fS, fBeta, fK;
};

class Lanczos final : public SignalFilter {
public:
    Lanczos(double support, double scale) noexcept : fR(support), fA(scale) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fA;
};

class Gaussian final : public SignalFilter {
public:
    Gaussian(double support, double p, double q, double offset) noexcept : fR(support), fP(p), fQ(q), fC(offset) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fP, fQ, fC;
};

class SquareGaussian final : public SignalFilter {
public:
    SquareGaussian(double support, double cutoff, double p, double q, double offset) noexcept
        : fR(support), fRc(cutoff), fP(p), fQ(q), fC(offset) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fRc, fP, fQ, fC;
};

class Bartlett final : public SignalFilter {
public:
    Bartlett(double support, double slope) noexcept : fR(support), fS(slope) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fS;
};

class Pyramid final : public SignalFilter {
public:
    Pyramid(double support, double cutoff, double slope) noexcept : fR(support), fRc(cutoff), fS(slope) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fRc, fS;
};

class MitchellNetravali final : public SignalFilter {
public:
    MitchellNetravali(double b, double c) noexcept : fB(b), fC(c) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return 2.0; }

private:
    double fB, fC;
};

class Bicubic final : public SignalFilter {
public:
    Bicubic(double support, double scale) noexcept : fR(support), fS(scale) {}
    double Evaluate(double x) const noexcept override;
    double Support() const noexcept override { return fR; }

private:
    double fR, fS;
};
