#pragma once
// Numeric inversion of a forward mapping: for a plane point, the spherical point whose forward
// image it is, searched by a damped two-dimensional Newton iteration in a polar stereographic
// chart of the sphere. TransformationInverter starts from a prediction along the line of its last
// two answers (raster rows) or from the nearest forward-projected sample of a density tree, and
// restarts from the next nearest sample when an attempt fails; SimpleTransformationInverter
// iterates from one start point given at construction.
//
// A point that cannot be inverted gives NaN latitude and longitude with height 0. Nothing here
// throws of its own accord; exceptions of the forward mapping or of the tree's construction (such
// as cancel_exception while the tree is sampled) pass through.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/inversion/DensityTree.h"
#include "projection/inversion/ImageCover.h"
#include "projection/inversion/OrderedPair.h"
#include "projectionbase/ForwardTransformation.h"

#include <limits>
#include <memory>
#include <mutex>

class SphericalTransform;

// Where an inverter's start points come from.
class DensityTreeFactory {
public:
    virtual ~DensityTreeFactory() = default;
    // The tree, owned elsewhere and alive as long as the factory; the first call may build it.
    // Null when there is none (then every search answers NaN).
    virtual const DensityTree* GetTree() const = 0;
    // The image cover that every inverter of the sampled mapping shares (owned elsewhere and alive
    // as long as the factory); null where each inverter makes its own.
    virtual SharedImageCover* GetCover() const { return nullptr; }
};

// The forward mapping as an inverter calls it.
class TransformProxy : public ForwardTransformation {
public:
    // Whether the mapping applies its range test when the inverter calls it.
    virtual bool GetTestFlag() const = 0;
    virtual void SetTestFlag(bool test) = 0;
};

// A plain forward transformation, not owned; it has no range test.
class BaseProxy final : public TransformProxy {
public:
    explicit BaseProxy(const ForwardTransformation& forward) noexcept : fForward(&forward) {}
    Vector2 Forward(const Spherical& point) const override { return fForward->Forward(point); }
    bool GetTestFlag() const override { return false; }
    void SetTestFlag(bool) override {}

private:
    const ForwardTransformation* fForward;
};

// A forward mapping with a caller-controlled range test (a full projection), not owned. The flag
// starts false: the inversion never applies the user boundary.
class FullProxy final : public TransformProxy {
public:
    explicit FullProxy(const CheckedForwardTransformation& forward) noexcept : fForward(&forward) {}
    Vector2 Forward(const Spherical& point) const override { return fForward->ForwardChecked(point, fTest); }
    bool GetTestFlag() const override { return fTest; }
    void SetTestFlag(bool test) override { fTest = test; }

private:
    const CheckedForwardTransformation* fForward;
    bool fTest = false;
};

// A map of the sphere to the plane that the search runs in.
class SphericalToPlanar : public IProjectionBase {};

// The polar stereographic chart of one hemisphere (sign +1 north, -1 south): that pole at the
// origin, the equator on the unit circle, radius 8 about 165.75 degrees from the pole. The far
// pole's neighbourhood is taken through a series, so no point divides by zero but the far pole
// itself (infinite radius).
class Stereographic final : public SphericalToPlanar {
public:
    explicit Stereographic(double sign = 1) noexcept : fSign(sign) {}
    // (rho sin lambda, rho cos lambda) with rho = (1 - s sin phi) / cos phi.
    Vector2 Forward(const Spherical& point) const override;
    // Latitude s (pi/2 - 2 atan rho), longitude atan2(x, y), height 0, wrap count 0.
    Spherical Inverse(const Vector2& point) const override;
    double GetSign() const noexcept { return fSign; }
    void SetSign(double sign) noexcept { fSign = sign; }

private:
    double fSign;
};

namespace NumericInversion {

// 512 units of 2^-53: the least drop of the error that counts as progress.
inline constexpr double kProgress = 0x1p-44;

// Targets nearer the plane origin than 1e-12 plane units count as the origin.
inline constexpr double kOriginSquared = 1e-24;

// How far the image f lies from the target t: 0 when they are equal; |f - t|^2 / |f + t|^2
// otherwise, except that a target at the plane origin, or within rounding of it (a map centre's
// image computed as 1e-16), where that ratio is near 1 for every other image, measures
// |f - t|^2. May be NaN.
inline double RelativeError(const Vector2& f, const Vector2& t) noexcept {
    if (f.x == t.x && f.y == t.y) return 0;
    if (t.LengthSquared() < kOriginSquared) return (f - t).LengthSquared();
    return (f - t).LengthSquared() / (f + t).LengthSquared();
}

// The derivatives of a forward mapping in a chart: its image moves by (a, c) per unit of the
// first chart coordinate and by (b, g) per unit of the second.
struct ChartJacobian {
    double a, b, c, g;
};

// The Jacobian at the chart point u, whose preimage p maps to f, from forward differences of
// sizes du and dv along the chart axes, each shrunk (and turned round once) where the image jumps
// or is NaN. False when a column cannot be formed. Each moved point is the chart's inverse of the
// moved chart point, taken as p plus its small change of latitude and longitude.
bool Differentiate(const Vector2& u, const Spherical& p, const Vector2& f, double du, double dv,
                   const ForwardTransformation& forward, const Stereographic& chart, ChartJacobian& jacobian);

// The Newton step from the chart point u with image f toward the target t under `jacobian`.
// Where the Jacobian is singular: u itself when f is already the target, else (NaN, NaN).
Vector2 Solve(const ChartJacobian& jacobian, const Vector2& u, const Vector2& f, const Vector2& t) noexcept;

// One Newton step from the chart point u, whose preimage maps to f, toward the target t: Solve
// under the Jacobian of Differentiate at u. (NaN, NaN) when no step can be formed.
Vector2 NewtonStep(const Vector2& u, const Vector2& f, const Vector2& t, double du, double dv,
                   const ForwardTransformation& forward, const Stereographic& chart);

}  // namespace NumericInversion

class TransformationInverter final : public InverseTransformation {
public:
    // An inverter of `forward` (not owned: it must outlive the inverter) starting from the trees
    // of `factory`. A mapping with a switchable range test (a full projection) is called with the
    // test off (a FullProxy); any other through a BaseProxy.
    static std::shared_ptr<TransformationInverter> Create(const ForwardTransformation& forward,
                                                          std::shared_ptr<const DensityTreeFactory> factory);

    // The spherical point whose image is `target`, normalised (latitude clamped, longitude
    // wrapped). Without a tree, or when every attempt (at most twelve) fails, the best candidate
    // whose relative error stayed below 1e-5, else (NaN, NaN, 0). Whatever the route, an answer
    // whose image lies farther than 1e-10 from the target (relative to the target's length or to
    // 1, whichever is larger) is (NaN, NaN, 0): the target is off the map. A NaN or infinite
    // target gives (NaN, NaN, 0) at once and leaves the history alone.
    //
    // A target far beyond the samples' images (next to a point the map sends to infinity) starts
    // from the sample nearest relative to the lengths, and its steps are taken on the plane's
    // inversion z / |z|^2 where the plain ones overshoot. An answer missing, short of the digits,
    // or next to the equator or the meridian of longitude 0 where the chart's Jacobian degenerates
    // is also searched for along that line, where maps fold or draw the line apart from its sides.
    //
    // After its first refusal the inverter covers the map's image coarsely (ImageCover, as many
    // evaluations as a few refusals), and from then on refuses a target outside the cover at once:
    // a search there ends in NaN all the same, after hundreds or thousands of evaluations. The
    // cover is the factory's shared one where it has one (then an inverter takes it up as soon as
    // another inverter of the same mapping has made it), else the inverter's own.
    //
    // Calls on one inverter are serialised by its lock (they share the history and the search
    // state); copies of a projection have their own inverters and never wait for each other.
    Spherical Inverse(const Vector2& target) const override;

    TransformationInverter(std::shared_ptr<TransformProxy> proxy, std::shared_ptr<const DensityTreeFactory> factory) noexcept;

    // The frame of the mapping's own poles, where they are not the sphere's (a map turned to
    // another centre): the transform that takes the latitude and longitude its class sees to the
    // sphere's. The search next to a pole (SearchAtPoles) runs about those poles. None (the
    // default): the sphere's own. `ownForward`, where given, is the mapping taken in that frame's
    // own latitude and longitude (the image of the point `frame` takes to the sphere, without the
    // turn's rounding): the search then runs there, and the answer is the double of the sphere
    // about the turned point whose own image is nearest the target. Set before the first query.
    void SetPoleFrame(std::shared_ptr<const SphericalTransform> frame,
                      std::shared_ptr<const ForwardTransformation> ownForward = nullptr) noexcept {
        fPoleFrame = std::move(frame);
        fOwnForward = fPoleFrame ? std::move(ownForward) : nullptr;
    }

private:
    // A converged attempt's answer with its chart point and the Jacobian of the Newton step that
    // led to it, in the chart of the attempt (the hemisphere of its start).
    struct Converged {
        Spherical point;
        Vector2 chartPoint;
        NumericInversion::ChartJacobian jacobian;
        double sign;
        double error;   // the answer's relative error
        Vector2 image;  // the answer's image
    };

    // One query's search as its stages pass it on: the answer so far, how the chart's attempts
    // ended, and the relative error of the answer's image where a step of the search measured it
    // (NaN where the polishing steps left it unmeasured).
    struct Query {
        Vector2 target;
        Spherical result{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
        Converged answer{};
        bool converged = false;
        Spherical firstStart{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
        double resultError = std::numeric_limits<double>::quiet_NaN();
        bool answered = false;  // the result's image was checked against the closing tolerance and met it
    };

    // A target off the map: NaN, recorded in the history as a refusal.
    Spherical Refuse(const Vector2& target) const;
    // The start predicted along the line of the last two answers (a raster row), NaN where they
    // do not continue to `target`; `startChart` gets its chart point when it lies in the chart.
    Spherical Predict(const Vector2& target, Vector2& startChart) const;
    // The attempts from `start` (when valid) and then from the tree's starts, at most twelve: the
    // converged answer, else the best candidate, normalised, into `query`. False when the cover
    // shows after the first failure that nothing maps to the target.
    bool SearchFromTree(const DensityTree& tree, Spherical start, Vector2 startChart, Query& query) const;
    // The polishing steps the searched answer needs (or, with none, from the first start).
    void PolishSearched(Query& query) const;
    // Steps in the isometric latitude for an answer next to a pole, kept where they come closer.
    void RetryNearPole(Query& query) const;
    // The search along the equator or the central meridian, where the answer is missing, short,
    // or next to the line where the chart degenerates.
    void SearchAlongLines(Query& query) const;
    // Where the answer does not meet the closing check: the search at either pole (AtPole), whose
    // point replaces it when that one does.
    void SearchAtPoles(Query& query) const;
    // The point within 0.1 rad of the pole of sign `pole` whose image is nearest `target`, from
    // samples about the pole then Newton steps in the logarithm of the distance from the pole and
    // the longitude; NaN when the target lies outside the images of that neighbourhood. Searched
    // in the own frame (fOwnForward), `ownError` is |image - target|^2 of the point there, before
    // its turn to the sphere; NaN otherwise.
    Spherical AtPole(double pole, const Vector2& target, double& ownError) const;
    // The closing check of the answer and the history's update; after a search (`searched`) a
    // refused target makes the cover.
    Spherical Close(const Query& query, bool searched) const;
    // One attempt from `start`, whose chart point is `startChart` when known (else NaN); true with
    // the answer in `answer` when it converged. Failed attempts that came close enough leave
    // their point in `best`.
    bool Attempt(const Spherical& start, const Vector2& startChart, const Vector2& target, Converged& answer, Spherical& best,
                 double& bestScore) const;
    // Newton steps in latitude and longitude themselves from an answer the chart left short of
    // the last digits, each taken while it brings the image closer. Next to a pole that a map
    // spreads into a line, and next to the seam, the chart's Jacobian degenerates where these
    // coordinates' does not.
    Spherical Polish(Spherical p, const Vector2& target) const;
    // The same in the isometric latitude asinh(tan phi) and the longitude, for answers next to a
    // pole.
    Spherical PolishIsometric(Spherical p, const Vector2& target) const;
    // The point of the central meridian (meridian true) or of the equator nearest in its image to
    // `target`, searched from `from`'s latitude or longitude; `error` is its image's relative
    // error (infinite when the line has no image there).
    Spherical AlongLine(const Spherical& from, const Vector2& target, bool meridian, double& error) const;
    // Whether p's image lies within the closing tolerance of the target (one evaluation).
    bool Answers(const Spherical& p, const Vector2& target) const;
    // Whether an answer is polished: the best candidate of failed attempts always, a converged one
    // whose error is above rounding either clearly or where the chart's Jacobian degenerates.
    static bool NeedsPolish(bool converged, const Converged& answer) noexcept;
    // Whether a chart Jacobian is too near singular for a small error of the image to mean a small
    // one of the point.
    static bool NearlySingular(const NumericInversion::ChartJacobian& jacobian) noexcept;

    std::shared_ptr<TransformProxy> fProxy;
    mutable std::mutex fLock;
    mutable OrderedPair fLast;
    mutable OrderedPair fPrevious;
    // How the queries of fLast and fPrevious converged (where they did): the next query's warm
    // start takes the answers' chart points and the Jacobian of the last one's final step.
    mutable Converged fLastConverged{}, fPreviousConverged{};
    mutable bool fLastConvergedValid = false, fPreviousConvergedValid = false;
    mutable StartSearchState fSearch;
    // The cover, once made (after the first refusal here or by another inverter sharing it); null
    // before.
    mutable const ImageCover* fCover = nullptr;
    std::shared_ptr<const DensityTreeFactory> fFactory;
    std::shared_ptr<const SphericalTransform> fPoleFrame;
    std::shared_ptr<const ForwardTransformation> fOwnForward;
    // Where the cover is made: the factory's shared one, else fOwnCover.
    SharedImageCover* fCovers;
    mutable SharedImageCover fOwnCover;
};

class SimpleTransformationInverter final : public InverseTransformation {
public:
    // An inverter of `forward` (not owned) iterating from `start`.
    static std::shared_ptr<SimpleTransformationInverter> Create(const ForwardTransformation& forward, const Spherical& start);

    // Newton steps from the start while each lowers the error by more than NumericInversion::
    // kProgress (no other limit). When they stop, the better of the last two points if its error
    // is below 1e-7, normalised; otherwise (NaN, NaN, 0), as for a NaN or infinite target or an
    // invalid start. Changes nothing, so it may serve several threads when the mapping may.
    Spherical Inverse(const Vector2& target) const override;

    SimpleTransformationInverter(std::shared_ptr<TransformProxy> proxy, const Spherical& start) noexcept
        : fProxy(std::move(proxy)), fStart(start) {}

private:
    std::shared_ptr<TransformProxy> fProxy;
    Spherical fStart;
};
