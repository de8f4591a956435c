/*
 * Colours a map image by projection distortion, in two stages. Prepare only checks the extent and
 * stores its arguments; Run derives the nominal scale, builds a partials map and hands it a
 * generator that makes the pixel placers. For a pixel, a placer turns the partials into scales,
 * feeds them to the transfer functions according to each function's Kind, and blends the values
 * into one colour. The same nominal scale has to reach both the partials map and the placers,
 * since the placers divide it out again. Transfer functions hold no changing state, while each
 * placer reuses its own colour objects from pixel to pixel.
 */
#include "reprojection/distortion/DistortionMap.h"

#include "evaluation/full/IFullProjection.h"
#include "imaging/color/Color.h"
#include "imaging/color/ColorClasses.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/model/IImageModel.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/geometry/IntRange.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DistortionMap {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Into [0, 1]; NaN stays NaN.
double Clamp01(double x) noexcept { return x < 0 ? 0 : x > 1 ? 1 : x; }

// Functions defined on the semi-axes.
class AxesExpression : public IExpression {
public:
    // Inverts s = a b, r = a / b: s 6 and r 1.5 give a = sqrt(9) = 3 and b = sqrt(4) = 2. This
    // base and the next each forward to the form they leave open, so a subclass must define that
    // other form.
    double EvaluateArealRatio(double s, double r) const override { return EvaluateAxes(std::sqrt(s * r), std::sqrt(s / r)); }
};

// Functions defined on areal inflation and axis ratio.
class ArealRatioExpression : public IExpression {
public:
    double EvaluateAxes(double a, double b) const override { return EvaluateArealRatio(a * b, a / b); }
};

class LinearAngular final : public AxesExpression {
public:
    LinearAngular(double lo, double hi) : fLo(lo), fK(1 / (hi - lo)) {}
    double EvaluateAxes(double a, double b) const override {
        a = std::fabs(a);
        b = std::fabs(b);
        if (b > a) std::swap(a, b);
        // For semi-axes 2 and 1 this is 2 asin(1/3), about 0.68 radians. Two zero axes give 0/0,
        // and the NaN passes through Clamp01 to the caller.
        const double omega = 2 * std::asin((a - b) / (a + b));  // NaN outside [-1, 1]
        return Clamp01((omega - fLo) * fK);
    }
    std::int32_t Kind() const override { return kAngular; }

private:
    double fLo, fK;
};

class LinearAreal final : public AxesExpression {
public:
    LinearAreal(double lo, double hi) : fLo(lo), fHi(hi), fK(1 / (hi - lo)) {}
    double EvaluateAxes(double a, double b) const override {
        double d = std::sqrt(std::fabs(a * b)) - fLo;
        // An undefined product counts as hi, which the clamp turns into 1 whenever lo < hi, as
        // LinearBounds keeps lo from being negative.
        if (std::isnan(d)) d = fHi;
        // The distance from lo counts in both directions: with lo 1 and hi 3, a root of 0.5 gives
        // 0.25, just as 1.5 does.
        return Clamp01(std::fabs(std::min(d, fHi)) * fK);
    }
    std::int32_t Kind() const override { return kAreal; }

private:
    double fLo, fHi, fK;
};

class LinearScalar final : public AxesExpression {
public:
    LinearScalar(double lo, double hi) : fLo(lo), fHi(hi), fK(1 / (hi - lo)) {}
    double EvaluateAxes(double a, double b) const override {
        double v = ScalarDistortion(a, b);
        // Two zero axes make ScalarDistortion NaN and land here, so they get the value of hi, as
        // does the infinite result for a single zero axis through the min below.
        if (std::isnan(v)) v = fHi;
        return Clamp01(std::fabs(std::min(v, fHi) - fLo) * fK);
    }
    std::int32_t Kind() const override { return kScalar; }

private:
    double fLo, fHi, fK;
};

// The argument of the logarithm: s, r or their sum folded above 1, relative to lo.
double LogArgument(std::int32_t mode, double inverseLo, double s, double r) noexcept {
    // In the summed mode each term is folded to at least 1 and one is taken off, so that s = r =
    // lo gives 1 and a logarithm of 0. With lo 1, s 0.5 and r 3 the result is 2 + 3 - 1 = 4.
    const double x = std::fabs(s * inverseLo), y = std::fabs(r * inverseLo);
    if (mode == 0) return x;
    if (mode == 1) return y;
    const double xf = x < 1 ? 1 / x : x, yf = y < 1 ? 1 / y : y;
    return xf + yf - 1;
}

class FiniteLogarithmic final : public ArealRatioExpression {
public:
    FiniteLogarithmic(std::int32_t mode, double lo, double hi)
        : fMode(mode), fInverseLo(1 / lo), fK(1 / std::log(hi / lo)) {}
    double EvaluateArealRatio(double s, double r) const override {
        // The absolute logarithm treats a ratio and its reciprocal alike: in mode 0 with lo 1 and
        // hi 4, both s = 2 and s = 0.5 give ln 2 / ln 4 = 0.5.
        return Clamp01(std::fabs(std::log(LogArgument(fMode, fInverseLo, s, r))) * fK);
    }
    // The mode doubles as the Kind: 0, 1 and 2 are kAreal, kAngular and kScalar, and
    // PixelPlacer::Place picks its shortcuts by it. Renumbering either set would break that match.
    std::int32_t Kind() const override { return fMode; }

private:
    std::int32_t fMode;
    double fInverseLo, fK;
};

class InfiniteLogarithmic final : public ArealRatioExpression {
public:
    InfiniteLogarithmic(std::int32_t mode, double lo) : fMode(mode), fInverseLo(1 / lo) {}
    double EvaluateArealRatio(double s, double r) const override {
        const double l = std::fabs(std::log(LogArgument(fMode, fInverseLo, s, r)));
        // Without an upper bound the value nears 1 but has no finite point of arrival: l = 0 gives
        // 0, l = 2 gives 0.5 and l = 6 gives 0.75.
        return Clamp01(1 - 1 / (l / 2 + 1));
    }
    std::int32_t Kind() const override { return fMode; }

private:
    std::int32_t fMode;
    double fInverseLo;
};

class GradationMapper final : public IExpression {
public:
    GradationMapper(SharedExpression transfer, double n, double alpha)
        : fTransfer(std::move(transfer)), fN(n), fStep(1 / n),
          fW0(0.1 * (1 / n) * std::sqrt(1 / (alpha * lum::kDegreesPerRadian))) {}

    double EvaluateAxes(double a, double b) const override { return Quantise(fTransfer->EvaluateAxes(a, b), a, b); }
    double EvaluateArealRatio(double s, double r) const override {
        const double a = std::sqrt(s * r), b = std::sqrt(s / r);
        // Goes through the axes even when the transfer function is defined on s and r, because
        // Quantise needs a and b for the ramp width.
        return Quantise(fTransfer->EvaluateAxes(a, b), a, b);
    }
    std::int32_t Kind() const override { return fTransfer->Kind(); }

private:
    double Quantise(double v, double a, double b) const noexcept {
        // The linear scale at the pixel; dividing by it narrows the ramp where the map is
        // enlarged. The negated test below also catches a NaN scale, besides zero.
        const double g = std::sqrt(a * b);
        if (std::isnan(v) || !(g > 0)) return kNaN;
        const double k = std::trunc(v * fN);
        const double level = k / fN, upper = (k + 1) / fN;
        const double w = fW0 / g;
        // The bottom of a gradation is held flat before the ramp is considered. For a whole n, v =
        // 1 gives k = n and level 1, and must not be ramped towards the level above. A w wider
        // than the whole step leaves no ramp.
        if (v - level < w) return level;
        const double d = upper - v;
        // The ramp starts at level where d = w and reaches the next level at d = 0. With n 4, v
        // 0.49 and w 0.02: k is 1, level 0.25, d 0.01, and the result 0.25 + 0.25 * 0.5 = 0.375.
        return d < w ? level + fStep * (1 - d / w) : level;
    }

    SharedExpression fTransfer;
    // Height of one gradation, and the ramp width where a b = 1.
    double fN, fStep, fW0;
};

// One 16-bit channel: rounded half to even, NaN counting as -2^31, its low 16 bits.
std::uint16_t Channel(double value) noexcept {
    // 32767.5 goes to the even 32768, and NaN ends as 0. Values outside 0 to 65535 wrap instead of
    // saturating, so callers have to pass them in range.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(Math::RoundHalfEven(value)) & 0xffffu);
}

class Context final : public IContext {
public:
    Context(std::shared_ptr<IFullProjection> first, std::shared_ptr<IFullProjection> second,
            std::shared_ptr<const UserPath> userPath, const GraphicsMatrix& matrix, std::shared_ptr<IImageModel> image,
            std::shared_ptr<const IRangeMap::Class> rangeMap, Vector2 extentA, Vector2 extentB, std::uint16_t scheme)
        : fFirst(std::move(first)), fSecond(std::move(second)), fUserPath(std::move(userPath)), fMatrix(matrix),
          fImage(std::move(image)), fRangeMap(std::move(rangeMap)), fExtentA(extentA), fExtentB(extentB),
          fScheme(scheme) {}

    std::shared_ptr<IImageModel> Image() const override { return fImage; }
    void Run(const ExpressionList& transferFunctions) override { Run(transferFunctions, thread_pool::Instance()); }
    void Run(const ExpressionList& transferFunctions, thread_pool& pool) override {
        if (!fImage) return;
        const std::uint32_t width = fImage->GetWidth(), height = fImage->GetHeight();
        GraphicsMatrix partialsMatrix;
        // Fills partialsMatrix as well, so it has to run before the partials map is created from
        // that matrix.
        const double scale = NominalScale(fMatrix, partialsMatrix);
        const auto partials = PartialsMap::Create(fFirst, fSecond, fUserPath, partialsMatrix,
                                                  scale * lum::kRadiansPerDegree, fExtentA, fExtentB, width, height,
                                                  fRangeMap);
        // The generator keeps a reference to transferFunctions, so the list must stay alive and
        // unchanged while it makes placers; each placer then copies the list.
        partials->Compute(std::make_shared<PlacerGenerator>(transferFunctions, fImage, scale, fScheme), pool);
    }

private:
    std::shared_ptr<IFullProjection> fFirst;
    std::shared_ptr<IFullProjection> fSecond;
    std::shared_ptr<const UserPath> fUserPath;
    GraphicsMatrix fMatrix;
    std::shared_ptr<IImageModel> fImage;
    std::shared_ptr<const IRangeMap::Class> fRangeMap;
    Vector2 fExtentA;
    Vector2 fExtentB;
    std::uint16_t fScheme;
};

}  // namespace

double ScalarDistortion(double a, double b) {
    a = std::fabs(a);
    b = std::fabs(b);
    const double m = std::min(a, b), ratio = std::max(a, b) / m;
    // Holds only for an infinite ratio, as when one axis is 0 and the other is not; the squares
    // below could not be used then. Two zero axes give a NaN ratio and go on to a NaN result.
    if (1 / ratio == 0) return ratio;
    const double r2 = ratio * ratio;
    return 2 / lum::kPi * m * EllipticIntegrals::Cel(1 / ratio, r2, r2, 1);
}

SharedExpression MakeLinearAngular(double lower, double upper) {
    double lo = upper < lower ? upper : lower;
    lo = std::clamp(lo, 0.0, lum::kPi);
    double hi = std::isnan(upper) ? lo : std::max(upper, lo);
    hi = std::clamp(hi, 0.0, lum::kPi);
    // Tested after the clamp, so bounds that differ only outside [0, pi] are refused too: 4 and 5
    // both become pi. Equal bounds would divide by zero in LinearAngular.
    if (lo == hi) throw Error(Error::kBadParameter);
    return std::make_shared<LinearAngular>(lo, hi);
}

namespace {
// The bounds of the linear areal and scalar functions.
void LinearBounds(double x, double y, double& lo, double& hi) noexcept {
    // Signs go before the ordering, so -3 and 1 give lo 1 and hi 3. A single NaN takes the other's
    // value, which makes the two bounds equal.
    x = std::fabs(x);
    y = std::fabs(y);
    if (std::isnan(x)) x = y;
    if (std::isnan(y)) y = x;
    lo = std::min(x, y);
    hi = std::max(x, y);
    if (std::isnan(lo)) lo = 0;
    if (std::isnan(hi)) hi = 0;
}
}  // namespace

SharedExpression MakeLinearAreal(double x, double y) {
    double lo, hi;
    LinearBounds(x, y, lo, hi);
    return std::make_shared<LinearAreal>(lo, hi);
}

SharedExpression MakeLinearScalar(double x, double y) {
    double lo, hi;
    LinearBounds(x, y, lo, hi);
    return std::make_shared<LinearScalar>(lo, hi);
}

SharedExpression MakeLogarithmic(std::int32_t mode, double lo, double hi) {
    // A NaN hi also enters this branch, since it differs from infinity, and the negated test below
    // then refuses it.
    if (hi != std::numeric_limits<double>::infinity()) {
        if (!(lo > 0 && hi > 0 && lo <= hi)) throw Error(Error::kBadParameter);
        return std::make_shared<FiniteLogarithmic>(mode, lo, hi);
    }
    // A NaN lower bound is as bad as a non-positive one: every value would be NaN.
    if (!(lo > 0)) throw Error(Error::kBadParameter);
    return std::make_shared<InfiniteLogarithmic>(mode, lo);
}

SharedExpression MakeGradationMapper(SharedExpression transfer, double n, double alpha) {
    return std::make_shared<GradationMapper>(std::move(transfer), n, alpha);
}

SharedExpression MakeGradationMapper(SharedExpression transfer, std::uint32_t count, const GraphicsMatrix& matrix) {
    const double sx = matrix.GetScaleX(), sy = matrix.GetScaleY();
    // The geometric mean for unequal scales: 4 and 9 give 6.
    const double factor = sx == sy ? sx : std::sqrt(sx * sy);
    const double n = count == 0 || count == 1 ? 2 : count;
    // The mapper converts back to degrees, so the ramp width where a b = 1 comes to 0.1 / (n
    // sqrt(factor)): n 5 and factor 4 give 0.01.
    return MakeGradationMapper(std::move(transfer), n, factor * lum::kRadiansPerDegree);
}

// ---- pixel scales ----

PixelScales::PixelScales(const Matrix22& jacobian, bool inverse, const Spherical& point, IProjectionAnalyzer& analyzer,
                         double inverseScale) {
    // From here on the rows are map x and y and the columns longitude and latitude, whichever
    // direction the partials came in. Dividing a column by its radius turns change per radian into
    // change per unit length.
    const Matrix22 j = inverse ? jacobian.Inverse() : jacobian;
    fDefined = std::isfinite(j[0].x) && std::isfinite(j[0].y) && std::isfinite(j[1].x) && std::isfinite(j[1].y);
    if (!fDefined) return;
    fNorth = Vector2(j[0].y, j[1].y) * (inverseScale / analyzer.MeridianRadius(point));
    fEast = Vector2(j[0].x, j[1].x) * (inverseScale / analyzer.ParallelRadius(point));
}

void PixelScales::Settle() {
    if (fSettled) return;
    fSettled = true;
    const double cross = fEast.x * fNorth.y - fEast.y * fNorth.x;
    fS = std::fabs(cross);
    // North turned a quarter towards east (either way round, as the map is mirrored or not) is
    // east itself where the map is conformal.
    const double turn = cross < 0 ? -1 : 1;
    // Zero for a conformal map, mirrored or not: east (1, 0) with north (0, -1) has cross -1 and
    // turn -1, and both terms vanish. For east (2, 0) and north (0, 1), s is 2 and the difference
    // 1, so a = (sqrt(5 + 4) + 1) / 2 = 2 and b = 1.
    const double difference = std::hypot(fNorth.x + turn * fEast.y, fNorth.y - turn * fEast.x);
    fA = (std::sqrt(E() + 2 * fS) + difference) / 2;
    // The min keeps rounding from pushing b above a, and the test avoids 0/0 when both partials
    // vanish.
    fB = fA > 0 ? std::min(fA, fS / fA) : 0;
}

// ---- the placer ----

struct PixelPlacer::Colours {
    // Overwritten by each Place call, so one placer must not be used by two threads at once.
    std::shared_ptr<CIELabClass> lab;
    IColor::Ptr rgb;
    IColorSpace::Ptr labSpace;
    IColorSpace::Ptr rgbSpace;
    std::shared_ptr<const CIEXYZToRGB> toRGB;
};

// The initialisers after the first read fProjection, not the parameter, which has been moved from
// by then. This relies on fProjection being declared first.
PixelPlacer::PixelPlacer(std::shared_ptr<IFullProjection> projection, const ExpressionList& transfer,
                         std::shared_ptr<IImageModel> image, double scale, std::uint16_t scheme)
    : fProjection(std::move(projection)), fAnalyzer(fProjection->GetAnalyzer()), fTransfer(transfer),
      fImage(std::move(image)), fInverseScale(1 / scale), fConformal(fProjection->IsConformal()),
      fEqualArea(fProjection->IsEqualArea()), fScheme(scheme), fColours(std::make_unique<Colours>()) {
    fColours->labSpace = ColorSpace::MakeCIELab();
    fColours->rgbSpace = ColorSpace::MakeRGB();
    fColours->lab = std::make_shared<CIELabClass>(fColours->labSpace, ColorCIELab(0, 0, 0, 0));
    fColours->rgb = Color::MakeRGB(0, 0, 0, 0);
    fColours->toRGB = ColorSpace::FindConverter<CIEXYZToRGB>(fColours->rgbSpace->GetConverter());
}

// Defined here because the unique_ptr can only delete Colours where that type is complete.
PixelPlacer::~PixelPlacer() = default;

void PixelPlacer::Place(double coverage, std::uint32_t column, std::uint32_t row, const Matrix22& jacobian,
                        const Spherical& point, Vector2, const Spherical&, bool inverse) {
    CheckCancelled();
    // These stay 0 for a pixel off the map, giving full lightness and a chroma of 32768, equal to
    // neutral: white, before coverage is applied.
    double g = 0, f = 0, e = 0;  // areal, angular, lightness
    if (Spherical::IsValid(point)) {
        PixelScales scales(jacobian, inverse, point, *fAnalyzer, fInverseScale);
        // Partials that are not numbers leave the pixel as one off the map, not coloured from them.
        if (scales.Defined())
            for (const SharedExpression& t : fTransfer) {
                const std::int32_t kind = t->Kind();
                bool general = false;
                // On a conformal map h = k, so h^2 is already the areal inflation and the
                // semi-axes are not needed. On an equal-area map the function is skipped and g
                // stays 0.
                if (kind == IExpression::kAreal) {
                    if (fConformal)
                        g = e = t->EvaluateArealRatio(scales.H2(), 1);
                    else
                        general = !fEqualArea;
                } else if (kind == IExpression::kAngular) {
                    // The axis ratio from the semi-axes, not from h^2 + k^2 = r + 1/r alone: near r = 1
                    // that would magnify an error of the partials to its square root.
                    if (fEqualArea) {
                        f = e = t->EvaluateArealRatio(1, scales.AxisRatio());
                    } else {
                        // A conformal map has no angular deformation, so the function is skipped
                        // and f stays 0.
                        general = !fConformal;
                    }
                } else if (kind == IExpression::kScalar) {
                    general = true;
                }
                if (!general) continue;
                // Every function evaluated sets e, so the last one in the list decides the
                // lightness, while f and g keep the latest angular and areal values for the tint.
                const double v = t->EvaluateAxes(scales.A(), scales.B());
                if (kind == IExpression::kAngular)
                    f = e = v;
                else if (kind == IExpression::kAreal)
                    g = e = v;
                else
                    e = v;
            }
    }

    // A value of 0.25 gives 49151; a NaN, as GradationMapper returns where it has no positive
    // scale, gives 0.
    const std::uint16_t lightness = Channel((1 - e) * 65535);
    // Equal angular and areal values sit at the neutral 32768; a purely angular 1 gives 65535 and
    // a purely areal 1 gives 0.
    const std::uint16_t chroma = Channel(((f - g) * 0.5 + 0.5) * 65535);
    const std::uint16_t neutral = Channel(32767.5);
    const ColorCIELab lab = fScheme == 0 ? ColorCIELab(lightness, chroma, neutral, 65535)
                                         : ColorCIELab(lightness, neutral, chroma, 65535);
    fColours->lab->SetColorBase(lab);
    ColorRGB rgb = fColours->lab->ToRGB(*fColours->toRGB);

    // Coverage outside [0, 1] throws before the pixel is written; above 1 the scaled channels
    // might not fit in 16 bits.
    if (coverage < 0) throw IntRangeError(IntRangeError::kUnderflow);
    if (coverage > 1) throw IntRangeError(IntRangeError::kOverflow);
    // The fourth channel is weighted like the others, and fractions are cut off: 65535 at coverage
    // 0.5 becomes 32767.
    for (int k = 0; k < 4; ++k)
        rgb.Channels()[k] = static_cast<std::uint16_t>(std::trunc(rgb.Channels()[k] * coverage));
    fColours->rgb->SetColorBase(rgb);
    fImage->SetPixel(*fColours->rgb, static_cast<std::int32_t>(column), static_cast<std::int32_t>(row));
}

std::shared_ptr<PartialsCallback> PlacerGenerator::MakeCallback(const std::shared_ptr<IFullProjection>& projection) {
    return std::make_shared<PixelPlacer>(projection, fTransfer, fImage, fScale, fScheme);
}

// ---- the context ----

double NominalScale(const GraphicsMatrix& mapMatrix, GraphicsMatrix& partialsMatrix) {
    double sx = 0, sy = 0;
    mapMatrix.Decompose(&sx, &sy, nullptr, nullptr, nullptr, nullptr);
    sx = std::fabs(sx);
    sy = std::fabs(sy);
    const double a = mapMatrix[0].x, b = mapMatrix[0].y, c = mapMatrix[1].x, d = mapMatrix[1].y;
    const double det = a * d - b * c, q = a * c + b * d;
    // q is the dot product of the rows, 0 when they are orthogonal, so rotations and mirrorings
    // pass and a shear does not. The strict comparison also sends a singular matrix to the
    // fallback.
    if (sx == sy && det * det * 3 * 0x1p-53 > std::fabs(q)) {
        partialsMatrix = mapMatrix;
        return sx;
    }
    // Scales 2 and 8 give 4; rotation, shear and mirroring are dropped from the matrix passed on.
    const double scale = std::sqrt(sx * sy);
    partialsMatrix = GraphicsMatrix(scale, 0, 0, scale, 0, 0);
    return scale;
}

std::shared_ptr<IContext> Prepare(std::shared_ptr<IFullProjection> firstProjection,
                                  std::shared_ptr<IFullProjection> secondProjection,
                                  std::shared_ptr<const UserPath> userPath, const GraphicsMatrix& mapMatrix,
                                  std::shared_ptr<IImageModel> image, std::shared_ptr<const IRangeMap::Class> rangeMap,
                                  Vector2 extentA, Vector2 extentB, std::uint16_t colourScheme) {
    if (!extentA.IsValid() || !extentB.IsValid()) return nullptr;
    const double dx = extentB.x - extentA.x, dy = extentB.y - extentA.y;
    // Negated so that a NaN distance, as between two equal infinite coordinates, is refused as
    // well. A null image is not checked here; Run then draws nothing.
    if (!(std::sqrt(dx * dx + dy * dy) < SpecialSettings::MaxLinearPixels())) return nullptr;
    return std::make_shared<Context>(std::move(firstProjection), std::move(secondProjection), std::move(userPath),
                                     mapMatrix, std::move(image), std::move(rangeMap), extentA, extentB, colourScheme);
}

}  // namespace DistortionMap
