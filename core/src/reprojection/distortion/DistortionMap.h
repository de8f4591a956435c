#pragma once
// The distortion map: every pixel of a map image coloured by how much the map's projection
// distorts there. From the partials map's derivatives at a pixel come the meridian and parallel
// scales h and k and Tissot's semi-axes a >= b (relative to the nominal scale); transfer
// functions turn them into values in [0, 1] (areal inflation s = a b, axis ratio r = a / b,
// angular deformation 2 asin((a - b)/(a + b)), or the scalar distortion below), optionally
// quantised into gradations; the values become a CIELab colour (lightness from the value, a tint
// from the difference of the angular and areal values), converted to RGB and weighted by the
// pixel's coverage, written once per pixel into a 32-bit RGB image.
//
// Transfer functions are immutable and shared by all workers. A context is made by Prepare and
// drawn by Run on a rendering thread; the pixel work runs on the worker pool, one placer per
// worker.

#include "runtime/exceptions/CodedError.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "reprojection/distortion/PartialsMap.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class IImageModel;
class IProjectionAnalyzer;
class thread_pool;
class UserPath;

namespace DistortionMap {

// The mean scale over all directions of an ellipse of semi-axes a and b (their order and signs
// do not matter): (2/pi) m cel(1/R, R^2, R^2, 1), m the smaller and R the ratio; S(a, a) = a, and
// +inf when only the smaller is 0.
double ScalarDistortion(double a, double b);

class Error : public lum::CodedError<Error> {
public:
    enum : std::int32_t { kCannotAllocate = 0, kBadParameter = 1 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kCannotAllocate, "DistortionMap::Error: Cannot allocate; map is probably too large"},
        {kBadParameter, "DistortionMap::Error: Bad parameter for distortion transfer function"},
    };
    static constexpr const char* kUnknownText = "DistortionMap::Error: unknown error";
};

// A transfer function from a distortion to [0, 1] (NaN where undefined). A function is defined
// either on the semi-axes or on (areal inflation, axis ratio); each form answers the other
// through a = sqrt(s r), b = sqrt(s / r) and s = a b, r = a / b.
class IExpression {
public:
    enum Kind : std::int32_t { kAreal = 0, kAngular = 1, kScalar = 2 };

    virtual double EvaluateAxes(double a, double b) const = 0;
    virtual double EvaluateArealRatio(double s, double r) const = 0;
    virtual std::int32_t Kind() const = 0;
    virtual ~IExpression() = default;
};

using SharedExpression = std::shared_ptr<const IExpression>;
using ExpressionList = std::vector<SharedExpression>;

// Angular deformation, linear between lo and hi (radians, within [0, pi]); lo is the smaller of
// the two (a NaN upper is ignored). Equal bounds: Error kBadParameter.
SharedExpression MakeLinearAngular(double lower, double upper);
// sqrt|a b|, linear between the smaller and larger of |x| and |y| (a NaN one ignored; both NaN
// gives 0). Equal bounds give an infinite slope.
SharedExpression MakeLinearAreal(double x, double y);
// ScalarDistortion(a, b), with bounds as MakeLinearAreal.
SharedExpression MakeLinearScalar(double x, double y);
// Logarithmic in s (mode 0), r (mode 1) or the sum of both folded above 1 (mode 2), relative to
// lo: |ln u| / ln(hi/lo) for a finite hi (Error kBadParameter unless 0 < lo <= hi), and
// 1 - 1/(|ln u|/2 + 1) for hi = +inf (Error kBadParameter unless lo > 0).
SharedExpression MakeLogarithmic(std::int32_t mode, double lo, double hi);
// The transfer function quantised into `count` gradations (0 and 1 mean 2), ramped to the next
// level over a width that shrinks with the map's scale (taken from `matrix`).
SharedExpression MakeGradationMapper(SharedExpression transfer, std::uint32_t count, const GraphicsMatrix& matrix);

// The gradation mapper itself, for its tests: n gradations, alpha the angle of one pixel
// (radians).
SharedExpression MakeGradationMapper(SharedExpression transfer, double n, double alpha);

// What a pixel's partials give, relative to the nominal scale: the squared meridian and parallel
// scales, their sum, and on demand (computed once) the areal inflation s and the semi-axes. They
// come from the partials per unit length north and east, u and v, so that nothing cancels: h = |u|,
// k = |v|, s = |u x v|, a + b = sqrt(h^2 + k^2 + 2 s), a - b = |u - v turned a quarter| (the
// length of what keeps the map from being conformal, which is sqrt(h^2 + k^2 - 2 s)), b = s / a.
class PixelScales {
public:
    // `jacobian` forward or inverse (see PartialsCallback), map-plane units; `point` valid;
    // inverseScale = 1 / (map-plane units per plane unit).
    PixelScales(const Matrix22& jacobian, bool inverse, const Spherical& point, IProjectionAnalyzer& analyzer,
                double inverseScale);

    // Whether every partial is a number: a pixel without them is drawn as one off the map.
    bool Defined() const noexcept { return fDefined; }
    double H2() const noexcept { return fNorth.LengthSquared(); }
    double K2() const noexcept { return fEast.LengthSquared(); }
    double E() const noexcept { return H2() + K2(); }
    double ArealInflation() { Settle(); return fS; }
    double A() { Settle(); return fA; }
    double B() { Settle(); return fB; }
    // a / b (infinite where b is 0).
    double AxisRatio() { Settle(); return fA / fB; }

private:
    void Settle();

    Vector2 fNorth{0, 0}, fEast{0, 0};  // the partials per unit length north and east
    double fS = 0, fA = 0, fB = 0;
    bool fDefined = false;
    bool fSettled = false;
};

// A pixel placer: the callback that colours pixels. One per pool entry.
class PixelPlacer final : public PartialsCallback {
public:
    PixelPlacer(std::shared_ptr<IFullProjection> projection, const ExpressionList& transfer,
                std::shared_ptr<IImageModel> image, double scale, std::uint16_t scheme);
    ~PixelPlacer() override;

    void Place(double coverage, std::uint32_t column, std::uint32_t row, const Matrix22& jacobian,
               const Spherical& point, Vector2 gridPoint, const Spherical& secondPoint, bool inverse) override;

private:
    struct Colours;
    std::shared_ptr<IFullProjection> fProjection;
    std::shared_ptr<IProjectionAnalyzer> fAnalyzer;
    ExpressionList fTransfer;
    std::shared_ptr<IImageModel> fImage;
    double fInverseScale;
    bool fConformal;
    bool fEqualArea;
    std::uint16_t fScheme;
    std::unique_ptr<Colours> fColours;
};

class PlacerGenerator final : public PartialsCallbackGenerator {
public:
    // `transfer` is borrowed for the run.
    PlacerGenerator(const ExpressionList& transfer, std::shared_ptr<IImageModel> image, double scale,
                    std::uint16_t scheme)
        : fTransfer(transfer), fImage(std::move(image)), fScale(scale), fScheme(scheme) {}
    std::shared_ptr<PartialsCallback> MakeCallback(const std::shared_ptr<IFullProjection>& projection) override;

private:
    const ExpressionList& fTransfer;
    std::shared_ptr<IImageModel> fImage;
    double fScale;
    std::uint16_t fScheme;
};

class IContext {
public:
    virtual ~IContext() = default;
    virtual std::shared_ptr<IImageModel> Image() const = 0;
    // Draws the whole image (nothing without one) on the process-wide pool. Throws what the
    // partials map throws, cancel_exception included; pixels already written stay.
    virtual void Run(const ExpressionList& transferFunctions) = 0;
    // The same on a pool of the caller's choosing.
    virtual void Run(const ExpressionList& transferFunctions, thread_pool& pool) = 0;
};

// A context for the map, or null when an extent point has a NaN coordinate or the two lie as far
// apart as "map/max_linear_pixels" or farther. mapMatrix: projection plane to map plane;
// colourScheme 0 tints green/magenta (on a*), any other blue/ochre (on b*).
std::shared_ptr<IContext> Prepare(std::shared_ptr<IFullProjection> firstProjection,
                                  std::shared_ptr<IFullProjection> secondProjection,
                                  std::shared_ptr<const UserPath> userPath, const GraphicsMatrix& mapMatrix,
                                  std::shared_ptr<IImageModel> image, std::shared_ptr<const IRangeMap::Class> rangeMap,
                                  Vector2 extentA, Vector2 extentB, std::uint16_t colourScheme);

// The nominal scale (map-plane units per plane unit) of a map matrix, and the matrix the partials
// map gets: the matrix itself for a uniform scale with orthogonal rows, else the pure scaling.
double NominalScale(const GraphicsMatrix& mapMatrix, GraphicsMatrix& partialsMatrix);

}  // namespace DistortionMap
