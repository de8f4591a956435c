#pragma once
// The kit an aspect class of any projection family is made with. A projection's own file holds
// its formulas as a plain struct F (its named constants, the values made from its parameters,
// its forward and inverse side by side, its domain and its outline) and names its class in one
// line:
//
//   struct Miller : CylindricFamily::Formulas {
//       static constexpr auto kHooks = kit::Provides<Miller>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain);
//       static double Ordinate(double phi) { return 1.25 * lum::Ln(lum::Tan(0.4 * phi + kQuarterPi)); }
//       Spherical Inverse(const Vector2& p) const { ... }
//   };
//   class MillerEquatorial final : public kit::Aspect<MillerEquatorial, Miller> { using Aspect::Aspect; };
//
// kit::Aspect supplies what the projection does not own: the constructor of Part-given shape
// (datum, centre, second centre, parameters, property byte) and the copy constructor, both of
// which make F afresh from the datum, the centres and the parameters (decoded once, by name and
// kind: kit::ParameterReader) and then build the outline; Clone; and Projection's operations,
// routed to F. What F declares picks the shape:
//
//   forward   Forward(const Spherical&), or Forward(phi, lambda) of the unwrapped longitude, or
//             Ordinate(phi) with Abscissa(phi, lambda): y of the latitude alone, or Ordinate(phi)
//             with Abscissa(lambda): x of the unwrapped longitude alone too (ForwardsByAxes);
//   inverse   Inverse(const Vector2&): a closed form (or an exact method of F's own);
//             or InverseLatitude(y) with InverseLongitude(x), a closed form whose latitude
//             reads y alone and whose longitude x alone (InvertsByAxes); beside an Inverse of
//             F's own, the same halves say that Inverse answers a valid point exactly where both
//             halves are valid angles, and then the halves (InvertsValidByAxes);
//             without it, Ordinate(phi) with Longitude(x, phi): the one-dimensional search
//             (kit::LatitudeAtOrdinate), exact to the last bits;
//             or RowAt(y) with LongitudeInRow(x, row): a closed form whose latitude reads y
//             alone and whose longitude x and the row's data (IProjection::InverseRow), composed
//             by IProjection::PointInRow (InvertsByRows; the search above inverts by rows too,
//             and so gives no point where its longitude is NaN, save in a pointwise row);
//             with neither: the generic numeric inverse of Projection, or, where F has
//             Refine(const Vector2&, const Spherical& guess), that inverse polished by F;
//             beside an Inverse of F's own, InverseServes() says whether that Inverse serves
//             the parameters F was made from; where it does not, the generic inverse (polished
//             by Refine where F has it) serves instead;
//             the search and the rows answer no point off the globe (GlobeEdges::OntoGlobe); an
//             Inverse of F's own answers as F's formulas say, and a full projection takes no
//             point of it off the globe;
//   domain    InDomain(const Spherical&) for IsForwardDefined (else both coordinates numbers);
//   parallels kWidthTimesLongitude = true where y is a function of the latitude alone and x the
//             longitude times a width of the latitude (the pseudocylindrics): F's own Inverse too
//             then answers no point off the globe, and its answers at a pole stand only where
//             their image is the plane point; elsewhere on a pole's line, beside its point and
//             next to it beyond the side meridians they are taken on the parallel that reaches x
//             among those that share y (kit::AtParallelReaching); rows next to a pole
//             (kPoleReach) are then pointwise (IProjection::InverseRow), as that walk reads x;
//   outline   Outline(const ForwardTransformation&), required;
//   analyzer  Analyzer(const Projection&) where F gives its distortion in closed form;
//   version   Version() where the projection reports another version than 768;
//   aspect    kAspectKind and kBoundaryMode, read by the factory (AddAspect);
//   centre    ImposedCenter(parameters) where the parameters decide the centre, whatever centres
//             the factory passes (both centres become it);
//   kInvertsDirectly = false where F's Inverse is no better than the generic numeric inverse
//             (a full projection then inverts the whole chain numerically). By default an
//             Inverse of F's own, or the search, serves directly whatever the property byte says:
//             presets withhold the inverse bit of their base's closed form.
// F is made from kit::Inputs when it has such a constructor, else default-constructed. Every
// forward of every kit projection passes through Aspect::ForwardImpl, the one place for a check
// that all projections share.
//
// The optional hooks are found by name, so F says which it has in kHooks (above; the family's
// Longitude and InDomain are Miller's too), and the class does not compile where the list and F
// disagree: a hook listed that F lacks (a misspelt `Invers`, an `inverse`, a wrong signature),
// one F has that is not listed (inherited ones count), or a member with a hook's name but not its
// signature.

#include "earth/Datum.h"
#include "projection/kit/LatitudeSearch.h"
#include "projection/kit/ParameterReader.h"
#include "projection/object/Projection.h"
#include "projectionbase/GlobeEdges.h"
#include "projectionbase/WrappedLongitude.h"
#include "runtime/math/Constants.h"

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

// Flattened: the formulas and the small helpers they call (the unwrapped longitude, the
// trigonometric kernels) are inlined into the projection's operations whatever the number of
// projections a translation unit instantiates, as they were in a file of one projection. It
// triples the optimiser's time on a catalogue file, so the sanitizer and fuzzing builds
// (LUM_KIT_NO_FLATTEN), which look for races and memory faults rather than speed, leave the
// inlining to the compiler's own limits. An attribute, so a macro.
#ifdef LUM_KIT_NO_FLATTEN
#define LUM_KIT_FLATTEN
#else
#define LUM_KIT_FLATTEN [[gnu::flatten]]
#endif

namespace kit {

// What a projection's formulas are made from: the projection they are made for (whose datum,
// centres and parameters these are), and its parameters' reader.
struct Inputs {
    const Projection& projection;
    const Datum& datum;
    const ProjectionCenter& center;
    const ProjectionCenter& center2;
    ParameterReader parameters;
};

// The result of an inverse that has no point: latitude and longitude NaN, height 0.
inline constexpr Spherical kNoPoint{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
// The result of a forward that has no image: both coordinates NaN.
inline constexpr Vector2 kNoImage = Vector2::NaN();

// The domain of an aspect that shows the whole world: latitude in [-pi/2, pi/2], longitude in
// [-pi, pi] and a height that is a number (NaN coordinates fail every comparison).
inline bool InWorld(const Spherical& p) noexcept {
    return p.latitude >= -lum::kHalfPi && p.latitude <= lum::kHalfPi && p.longitude >= -lum::kPi && p.longitude <= lum::kPi &&
           p.height == p.height;
}

// How close to a pole an inverse's answer of a map whose y is a function of the latitude alone
// may be for the parallels next to it to share its ordinate (ParallelReaching below), in radians.
inline constexpr double kPoleReach = 1e-3;

// Where an inverse's formulas put a plane point at or next to a pole, at latitude `phi`, on a map
// whose y is a function of the latitude alone, `forward(phi, lambda)` its image: there a parallel
// of no width (or the width's rounding) tells little of x, and the parallels around it may share
// its ordinate. Those whose ordinates the rounding of y cannot tell from the point's are walked,
// from `phi` towards the equator, for the first whose parallel reaches the point's x: its
// latitude, with the images of the longitude 0 and of the edge (+-pi on the point's side) on it;
// a pole with the longitude 0 where the pole's image is the point. Beyond the widest of them the
// point lies off the map: a NaN latitude.
struct ParallelOfPoint {
    double latitude;
    Vector2 middle, edge;
    double edgeLongitude;
};
template <class Forward>
ParallelOfPoint ParallelReaching(const Forward& forward, const Vector2& point, double phi) {
    const double scale = std::fmax(1.0, std::fmax(std::fabs(point.x), std::fabs(point.y)));
    const double tolerance = 8 * lum::kUnitRoundoff * scale;
    const Vector2 centre = forward(phi, 0.0);
    if (std::fabs(phi) == lum::kHalfPi && std::fabs(centre.x - point.x) <= tolerance && std::fabs(centre.y - point.y) <= tolerance)
        return {phi, centre, centre, 0};
    const double edge = point.x < centre.x ? -lum::kPi : lum::kPi;
    for (double d = 0; d < kPoleReach; d = d == 0 ? lum::kUnitRoundoff : d + d) {
        const double q = phi < 0 ? phi + d : phi - d;
        const Vector2 middle = d == 0 ? centre : forward(q, 0.0), rim = forward(q, edge);
        if (!(std::fabs(rim.y - point.y) <= tolerance)) break;
        if (std::fabs(point.x - middle.x) <= std::fabs(rim.x - middle.x)) return {q, middle, rim, edge};
    }
    return {std::numeric_limits<double>::quiet_NaN(), {}, {}, 0};
}

// The point there of a map whose x is moreover the longitude times a width of the latitude: the
// longitude that puts x on the parallel ParallelReaching finds; none beyond it.
template <class Forward>
Spherical AtParallelReaching(const Forward& forward, const Vector2& point, double phi) {
    const ParallelOfPoint q = ParallelReaching(forward, point, phi);
    if (q.latitude != q.latitude) return kNoPoint;
    const double reach = q.edge.x - q.middle.x;
    return {q.latitude, reach == 0 ? 0 : q.edgeLongitude * ((point.x - q.middle.x) / reach), 0};
}

// The optional hooks of a formula struct F, each with the exact signature it is found by (the
// forward shapes and Outline are required and fail to compile when missing).
enum class Hook : std::uint16_t {
    kInverse = 1u << 0,          // Spherical Inverse(const Vector2&) const
    kInverseHalves = 1u << 1,    // double InverseLatitude(double) const, double InverseLongitude(double) const
    kSearch = 1u << 2,           // double Longitude(double x, double phi) const, beside Ordinate(phi)
    kRefine = 1u << 3,           // Spherical Refine(const Vector2&, const Spherical& guess) const
    kInDomain = 1u << 4,         // bool InDomain(const Spherical&) const
    kAnalyzer = 1u << 5,         // std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection&) const
    kVersion = 1u << 6,          // std::uint16_t Version() const
    kImposedCenter = 1u << 7,    // static ProjectionCenter ImposedCenter(const ProjectionParameterArray&)
    kForwardUnit = 1u << 8,      // bool ForwardUnit(const Vector3&, Vector2&) const
    kInverseUnit = 1u << 9,      // bool InverseUnit(const Vector2&, Vector3&) const
    kInvertsDirectly = 1u << 10, // static constexpr bool kInvertsDirectly
    kInverseServes = 1u << 11,   // bool InverseServes() const
    kInverseRows = 1u << 12      // IProjection::InverseRow RowAt(double) const, double LongitudeInRow(double, const IProjection::InverseRow&) const
};

// The hooks formula struct F declares, as F::kHooks; of F's own type, so that a struct that
// inherits its base's list must still state its own.
template <class F>
struct HookSet {
    std::uint16_t bits;
    constexpr bool Has(Hook hook) const noexcept { return (bits & static_cast<std::uint16_t>(hook)) != 0; }
};

template <class F, class... Hooks>
    requires(std::same_as<Hooks, Hook> && ...)
consteval HookSet<F> Provides(Hooks... hooks) {
    return {static_cast<std::uint16_t>((0u | ... | static_cast<unsigned>(hooks)))};
}

namespace hooks {

// Each hook found by its exact signature.
template <class F>
concept Inverse = requires(const F& f, const Vector2& p) {
    { f.Inverse(p) } -> std::same_as<Spherical>;
};
template <class F>
concept InverseHalves = requires(const F& f, double v) {
    { f.InverseLatitude(v) } -> std::same_as<double>;
    { f.InverseLongitude(v) } -> std::same_as<double>;
};
template <class F>
concept InverseRows = requires(const F& f, double v, const IProjection::InverseRow& row) {
    { f.RowAt(v) } -> std::same_as<IProjection::InverseRow>;
    { f.LongitudeInRow(v, row) } -> std::same_as<double>;
};
template <class F>
concept Search = requires(const F& f, double x, double phi) {
    { f.Longitude(x, phi) } -> std::same_as<double>;
};
template <class F>
concept Refine = requires(const F& f, const Vector2& p, const Spherical& guess) {
    { f.Refine(p, guess) } -> std::same_as<Spherical>;
};
template <class F>
concept InDomain = requires(const F& f, const Spherical& p) {
    { f.InDomain(p) } -> std::same_as<bool>;
};
template <class F>
concept Analyzer = requires(const F& f, const Projection& projection) {
    { f.Analyzer(projection) } -> std::convertible_to<std::shared_ptr<IProjectionAnalyzer>>;
};
template <class F>
concept Version = requires(const F& f) {
    { f.Version() } -> std::same_as<std::uint16_t>;
};
template <class F>
concept ImposedCenter = requires(const ProjectionParameterArray& parameters) {
    { F::ImposedCenter(parameters) } -> std::same_as<ProjectionCenter>;
};
template <class F>
concept ForwardUnit = requires(const F& f, const Vector3& u, Vector2& v) {
    { f.ForwardUnit(u, v) } -> std::same_as<bool>;
};
template <class F>
concept InverseUnit = requires(const F& f, const Vector2& p, Vector3& u) {
    { f.InverseUnit(p, u) } -> std::same_as<bool>;
};
template <class F>
concept InvertsDirectly = std::same_as<decltype(F::kInvertsDirectly), const bool>;
template <class F>
concept InverseServes = requires(const F& f) {
    { f.InverseServes() } -> std::same_as<bool>;
};

// Whether F has any member of a hook's name, whatever its signature: the name is ambiguous in a
// class derived from F and from a struct that has it.
template <class F, class Name>
struct Both : F, Name {};
struct InverseName { int Inverse; };
struct InverseLatitudeName { int InverseLatitude; };
struct InverseLongitudeName { int InverseLongitude; };
struct LongitudeName { int Longitude; };
struct RefineName { int Refine; };
struct InDomainName { int InDomain; };
struct AnalyzerName { int Analyzer; };
struct VersionName { int Version; };
struct ImposedCenterName { int ImposedCenter; };
struct ForwardUnitName { int ForwardUnit; };
struct InverseUnitName { int InverseUnit; };
struct InvertsDirectlyName { int kInvertsDirectly; };
struct InverseServesName { int InverseServes; };
struct RowAtName { int RowAt; };
struct LongitudeInRowName { int LongitudeInRow; };
template <class F> concept NamesInverse = !requires { &Both<F, InverseName>::Inverse; };
template <class F> concept NamesInverseHalves =
    !requires { &Both<F, InverseLatitudeName>::InverseLatitude; } || !requires { &Both<F, InverseLongitudeName>::InverseLongitude; };
template <class F> concept NamesSearch = !requires { &Both<F, LongitudeName>::Longitude; };
template <class F> concept NamesRefine = !requires { &Both<F, RefineName>::Refine; };
template <class F> concept NamesInDomain = !requires { &Both<F, InDomainName>::InDomain; };
template <class F> concept NamesAnalyzer = !requires { &Both<F, AnalyzerName>::Analyzer; };
template <class F> concept NamesVersion = !requires { &Both<F, VersionName>::Version; };
template <class F> concept NamesImposedCenter = !requires { &Both<F, ImposedCenterName>::ImposedCenter; };
template <class F> concept NamesForwardUnit = !requires { &Both<F, ForwardUnitName>::ForwardUnit; };
template <class F> concept NamesInverseUnit = !requires { &Both<F, InverseUnitName>::InverseUnit; };
template <class F> concept NamesInvertsDirectly = !requires { &Both<F, InvertsDirectlyName>::kInvertsDirectly; };
template <class F> concept NamesInverseServes = !requires { &Both<F, InverseServesName>::InverseServes; };
template <class F> concept NamesInverseRows =
    !requires { &Both<F, RowAtName>::RowAt; } || !requires { &Both<F, LongitudeInRowName>::LongitudeInRow; };

// The list agrees with F on `hook`: listed exactly when found, and its name on nothing else.
template <class F>
consteval bool Agrees(Hook hook, bool found, bool named) {
    return F::kHooks.Has(hook) == found && (found || !named);
}

}  // namespace hooks

// F lists its hooks in kHooks, of its own HookSet<F>.
template <class F>
concept DeclaresHooks = std::same_as<decltype(F::kHooks), const HookSet<F>>;

template <class Self, class F>
class Aspect : public Projection, public F {
    static_assert(DeclaresHooks<F>, "the formulas list their hooks: static constexpr auto kHooks = kit::Provides<F>(kit::Hook::k...)");
    static_assert(hooks::Agrees<F>(Hook::kInverse, hooks::Inverse<F>, hooks::NamesInverse<F>),
                  "kHooks and the formulas disagree on Spherical Inverse(const Vector2&) const");
    static_assert(hooks::Agrees<F>(Hook::kInverseHalves, hooks::InverseHalves<F>, hooks::NamesInverseHalves<F>),
                  "kHooks and the formulas disagree on double InverseLatitude(double) const and double InverseLongitude(double) const");
    static_assert(hooks::Agrees<F>(Hook::kSearch, hooks::Search<F>, hooks::NamesSearch<F>),
                  "kHooks and the formulas disagree on double Longitude(double x, double phi) const");
    static_assert(hooks::Agrees<F>(Hook::kRefine, hooks::Refine<F>, hooks::NamesRefine<F>),
                  "kHooks and the formulas disagree on Spherical Refine(const Vector2&, const Spherical&) const");
    static_assert(hooks::Agrees<F>(Hook::kInDomain, hooks::InDomain<F>, hooks::NamesInDomain<F>),
                  "kHooks and the formulas disagree on bool InDomain(const Spherical&) const");
    static_assert(hooks::Agrees<F>(Hook::kAnalyzer, hooks::Analyzer<F>, hooks::NamesAnalyzer<F>),
                  "kHooks and the formulas disagree on std::shared_ptr<IProjectionAnalyzer> Analyzer(const Projection&) const");
    static_assert(hooks::Agrees<F>(Hook::kVersion, hooks::Version<F>, hooks::NamesVersion<F>),
                  "kHooks and the formulas disagree on std::uint16_t Version() const");
    static_assert(hooks::Agrees<F>(Hook::kImposedCenter, hooks::ImposedCenter<F>, hooks::NamesImposedCenter<F>),
                  "kHooks and the formulas disagree on static ProjectionCenter ImposedCenter(const ProjectionParameterArray&)");
    static_assert(hooks::Agrees<F>(Hook::kForwardUnit, hooks::ForwardUnit<F>, hooks::NamesForwardUnit<F>),
                  "kHooks and the formulas disagree on bool ForwardUnit(const Vector3&, Vector2&) const");
    static_assert(hooks::Agrees<F>(Hook::kInverseUnit, hooks::InverseUnit<F>, hooks::NamesInverseUnit<F>),
                  "kHooks and the formulas disagree on bool InverseUnit(const Vector2&, Vector3&) const");
    static_assert(hooks::Agrees<F>(Hook::kInvertsDirectly, hooks::InvertsDirectly<F>, hooks::NamesInvertsDirectly<F>),
                  "kHooks and the formulas disagree on static constexpr bool kInvertsDirectly");
    static_assert(hooks::Agrees<F>(Hook::kInverseServes, hooks::InverseServes<F>, hooks::NamesInverseServes<F>),
                  "kHooks and the formulas disagree on bool InverseServes() const");
    static_assert(!hooks::InverseServes<F> || hooks::Inverse<F>, "InverseServes() says when F's own Inverse serves: F has one");
    static_assert(hooks::Agrees<F>(Hook::kInverseRows, hooks::InverseRows<F>, hooks::NamesInverseRows<F>),
                  "kHooks and the formulas disagree on IProjection::InverseRow RowAt(double) const and double LongitudeInRow(double, const IProjection::InverseRow&) const");
    static_assert(!hooks::InverseRows<F> || !(hooks::Inverse<F> || hooks::InverseHalves<F>),
                  "the rows are the formulas' inverse: no Inverse or halves beside them");

public:
    static constexpr std::int32_t kAspectKind = F::kAspectKind;
    static constexpr std::int32_t kBoundaryMode = F::kBoundaryMode;

    Aspect(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
           std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
        : Projection(std::move(datum), Imposed(center, *parameters), Imposed(center2, *parameters), parameters, flags),
          F(Make(*this)) {
        TakeNodes();
        BuildBoundary();
    }
    // Shares the source's datum and parameters; F is made again from them, never copied.
    Aspect(const Aspect& source) : IProjection(source), Projection(source), F(Make(*this)) {
        TakeNodes();
        BuildBoundary();
    }

    // The operations of the projection, not the formulas' own of the same names.
    using Projection::Forward;
    using Projection::Inverse;

    std::shared_ptr<IProjection> Clone() const final { return std::make_shared<Self>(static_cast<const Self&>(*this)); }

    std::uint16_t GetVersion() const final {
        if constexpr (hooks::Version<F>)
            return GetFormulas().Version();
        else
            return Projection::GetVersion();
    }

    bool InvertsDirectly() const final {
        if constexpr (hooks::InvertsDirectly<F>)
            return F::kInvertsDirectly;
        else
            return kSearched || kOwnInverse || kRefined || HasInverse();
    }

    bool IsForwardDefined(const Spherical& point) const final {
        if constexpr (hooks::InDomain<F>) {
            // As the forward, which no infinite or NaN angle reaches.
            return std::isfinite(point.latitude) && std::isfinite(point.longitude) && GetFormulas().InDomain(point);
        } else {
            return Projection::IsForwardDefined(point);
        }
    }

    const F& GetFormulas() const noexcept { return *this; }

    // Formulas that read a turned unit vector declare ForwardUnit(const Vector3&, Vector2&),
    // answering false where they want the angles instead (next to an edge of their domain, or
    // where their series serves): the angles are then taken as the rotation takes them.
    bool UsesUnitVectors() const final { return kUnitForward; }
    // Not flattened: callers ask UsesUnitVectors() first, so formulas that read angles are given
    // a unit vector only off the hot paths, and those that read unit vectors leave them for the
    // angles only at an edge of their domain. Either way the angles' route calls ForwardImpl
    // instead of holding a flattened copy of it (a quarter of a catalogue file's code); the
    // compiler inlines ForwardUnit itself.
    Vector2 ForwardUnitVector(const Vector3& unit) const final {
        if (!(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z))) return kNoImage;
        if constexpr (kUnitForward) {
            Vector2 image;
            if (GetFormulas().ForwardUnit(unit, image)) return OnPlane(image);
        }
        return ForwardImpl(UnitVectorAngles(unit));
    }
    // Likewise InverseUnit(const Vector2&, Vector3&) builds the inverse's unit vector, answering
    // false where it wants the angles' inverse instead.
    bool InvertsToUnitVectors() const final { return kUnitInverse; }
    // Not flattened either: the full projection asks for unit vectors only of formulas that build
    // them (InvertsToUnitVectors), and the angles' route calls InverseImpl and ForwardImpl instead
    // of holding flattened copies of both (a third of a catalogue file's code).
    Vector3 InverseUnitVector(const Vector2& point) const final {
        if (!(std::isfinite(point.x) && std::isfinite(point.y))) return Vector3{};
        if constexpr (kUnitInverse) {
            Vector3 unit;
            if (FormulasUnitInverse(point, unit)) {
                if (std::isinf(unit.x) || std::isinf(unit.y) || std::isinf(unit.z)) return UnitVectorOf(kNoPoint);
                // An answer at an edge (a vector at a pole, whose longitude it may have lost, or on
                // the seam), or of an extreme plane point, is taken by the angles (InverseImpl).
                if (!(Extreme(point) || std::fabs(unit.z) == 1 || (unit.y == 0 && unit.x < 0))) [[likely]]
                    return unit;
            }
        }
        // A vector holds no angle off the globe: an answer there is no point (GlobeEdges).
        return UnitVectorOf(GlobeEdges::OntoGlobeWhereImaged(InverseImpl(point), point, [this](const Spherical& p) { return ForwardImpl(p); }));
    }

protected:
    // Flattened (LUM_KIT_FLATTEN, above).
    LUM_KIT_FLATTEN Vector2 ForwardImpl(const Spherical& point) const final {
        // An infinite or NaN angle has no image in any projection, so no formula sees one and no
        // map gets an infinity from one.
        if (!(std::isfinite(point.latitude) && std::isfinite(point.longitude))) return kNoImage;
        const F& f = GetFormulas();
        // Nor is an image at infinity (a pole of a cylinder, the horizon of a gnomonic, a
        // coordinate that overflows) a point of the plane: it is NaN, like every point a map
        // leaves out. A map by axes takes each half so (ForwardX, ForwardY), which keeps its
        // image the pair of its halves.
        if constexpr (kAxesForward)
            return {Finite(f.Abscissa(WrappedLongitude::Value(point))), Finite(f.Ordinate(point.latitude))};
        else if constexpr (requires { f.Forward(point); })
            return OnPlane(f.Forward(point));
        else if constexpr (requires { f.Forward(0.0, 0.0); })
            return OnPlane(f.Forward(point.latitude, WrappedLongitude::Value(point)));
        else
            return OnPlane({f.Abscissa(point.latitude, WrappedLongitude::Value(point)), f.Ordinate(point.latitude)});
    }

    LUM_KIT_FLATTEN Spherical InverseImpl(const Vector2& point) const final {
        // Nor has an infinite or NaN plane point a preimage: no inverse makes one up from the
        // finite coordinate. Nor is an infinite angle a point of the globe.
        if (!(std::isfinite(point.x) && std::isfinite(point.y))) return kNoPoint;
        if constexpr (kFormulasFirst) {
            const Spherical raw = GetFormulas().Inverse(point);
            // Nearly every answer lies strictly inside the globe, of a plane point that is not
            // extreme: every step below would leave it as it is, so it stands without them.
            if (std::fabs(raw.latitude) < lum::kHalfPi && std::fabs(raw.longitude) < lum::kPi && !std::isinf(raw.height) &&
                !Extreme(point)) [[likely]]
                return raw;
            if constexpr (kPolesWalked)
                return AtEdges(point, OnGlobe(OnMap(point, raw)));
            else
                return AtEdges(point, OnGlobe(raw));
        } else {
            return AtEdges(point, OnGlobe(Preimage(point)));
        }
    }

    // InverseImpl's answer for `point` once on the globe: at the edges confirmed (below).
    Spherical AtEdges(const Vector2& point, const Spherical& answer) const {
        // Formulas meet their limits at the edges: a plane point far beyond the map, or next to
        // its centre by less than any map's rounding, and answers on a pole or the seam, which
        // is where formulas put the points they cannot place (an arc sine held to 1, a quotient
        // of zeros). Those answers stand only where their image is the point (Confirmed); the
        // rest of the plane, nearly every point, costs a few comparisons. (Rows and halves answer
        // as their own routes say, which RowAtY checks; a longitude beyond the seam is the
        // formulas' own answer, which a full projection refuses.)
        if constexpr (!kByRows && !kInverseHalves) {
            const bool onEdge = (std::fabs(answer.latitude) == lum::kHalfPi || std::fabs(answer.longitude) == lum::kPi) &&
                                std::fabs(answer.longitude) <= lum::kPi;
            if (onEdge || Extreme(point)) [[unlikely]]
                return Confirmed(point, answer);
        }
        return answer;
    }

    void BuildBoundary() final { StoreBoundary(GetFormulas().Outline(*this)); }

public:
    // The halves of ForwardImpl and InverseImpl above, by the same expressions.
    bool ForwardsByAxes() const final { return kAxesForward; }
    LUM_KIT_FLATTEN double ForwardX(const Spherical& point) const final {
        if constexpr (kAxesForward)
            return Finite(GetFormulas().Abscissa(WrappedLongitude::Value(point)));
        else
            return Projection::ForwardX(point);
    }
    LUM_KIT_FLATTEN double ForwardY(double latitude) const final {
        if constexpr (kAxesForward)
            return Finite(GetFormulas().Ordinate(latitude));
        else
            return Projection::ForwardY(latitude);
    }
    bool InvertsByAxes() const final { return kAxesInverse; }
    bool InvertsValidByAxes() const final { return kInverseHalves; }
    LUM_KIT_FLATTEN double InverseLatitude(double y) const final {
        if constexpr (kInverseHalves)
            return Finite(GetFormulas().InverseLatitude(y));
        else
            return Projection::InverseLatitude(y);
    }
    LUM_KIT_FLATTEN double InverseLongitude(double x) const final {
        if constexpr (kInverseHalves)
            return Finite(GetFormulas().InverseLongitude(x));
        else
            return Projection::InverseLongitude(x);
    }

    // The row and longitude of Preimage's by-rows routes, by the same expressions.
    bool InvertsByRows() const final { return kByRows; }
    LUM_KIT_FLATTEN InverseRow InverseRowAt(double y) const final {
        if constexpr (kByRows) {
            if (!std::isfinite(y)) return {};
            return RowAtY(y);
        } else {
            return Projection::InverseRowAt(y);
        }
    }
    LUM_KIT_FLATTEN double InverseLongitudeInRow(double x, const InverseRow& row) const final {
        if constexpr (kByRows) {
            if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
            return LongitudeOnRow(x, row);
        } else {
            return Projection::InverseLongitudeInRow(x, row);
        }
    }

protected:

    std::shared_ptr<IProjectionAnalyzer> CreateAnalyzer() const final {
        if constexpr (hooks::Analyzer<F>)
            return GetFormulas().Analyzer(*this);
        else
            return Projection::CreateAnalyzer();
    }

private:
    // F inverts by a method of its own, exact whatever the property byte declares (a preset's
    // byte withholds the inverse bit of its base's closed form).
    static constexpr bool kUnitForward = hooks::ForwardUnit<F>;
    static constexpr bool kUnitInverse = hooks::InverseUnit<F>;
    // x of the longitude alone and y of the latitude alone, and back.
    static constexpr bool kAxesForward = requires(const F& f) {
        { f.Abscissa(0.0) } -> std::same_as<double>;
        { f.Ordinate(0.0) } -> std::same_as<double>;
    };
    static constexpr bool kInverseHalves = hooks::InverseHalves<F>;
    // Halves beside an Inverse of F's own only vouch for its valid answers: F's Inverse serves.
    static constexpr bool kAxesInverse = kInverseHalves && !hooks::Inverse<F>;
    static constexpr bool kOwnInverse = kInverseHalves || hooks::Inverse<F> || hooks::InverseRows<F>;
    // The generic inverse serves as the start of a method of F's own.
    static constexpr bool kRefined = !kOwnInverse && hooks::Refine<F>;
    // Inverted by the one-dimensional search: y depends on the latitude alone and F has no
    // inverse of its own.
    static constexpr bool kSearched =
        !kOwnInverse && !kRefined && hooks::Search<F> && requires(const F& f) { f.Ordinate(0.0); };
    // Inverted row by row: by F's rows, or by the search, whose latitude reads y alone.
    static constexpr bool kByRows = hooks::InverseRows<F> || kSearched;

    // F's parallels are lines of widths (F::kWidthTimesLongitude).
    static consteval bool PolesWalked() {
        if constexpr (requires { F::kWidthTimesLongitude; })
            return F::kWidthTimesLongitude;
        else
            return false;
    }
    static constexpr bool kPolesWalked = PolesWalked();
    // Inverted by F's own Inverse, which always serves (Preimage's third route): InverseImpl asks
    // it first and keeps its answers inside the globe as they are.
    static constexpr bool kFormulasFirst = !kAxesInverse && !kByRows && hooks::Inverse<F> && !hooks::InverseServes<F>;

    // A formula's answer for `point` on the globe (GlobeEdges::OntoGlobe). Where F's parallels are
    // lines of widths, an answer at a pole, or next to one beyond the side meridians, is taken on
    // the parallel that reaches x among those that share its ordinate (AtParallelReaching).
    Spherical OnMap(const Vector2& point, const Spherical& answer) const {
        if constexpr (kPolesWalked) {
            const double gap = lum::kHalfPi - std::fabs(answer.latitude);
            if (gap == 0 || (gap < kPoleReach && !(std::fabs(answer.longitude) <= lum::kPi + GlobeEdges::kTolerance)))
                return WalkedFromPole(point, answer.latitude);
        }
        return GlobeEdges::OntoGlobe(answer);
    }
    // OnMap's walk, out of line: the few answers at a pole take it, and inlined its loops and
    // forwards made every inverse carry their frame.
    [[gnu::noinline, gnu::cold]] Spherical WalkedFromPole(const Vector2& point, double latitude) const {
        return AtParallelReaching([this](double phi, double lambda) { return ForwardImpl({phi, lambda, 0}); }, point, latitude);
    }

    // Plane coordinates whose squares and higher powers, which formulas take, leave the doubles'
    // range: beyond 1e30 no map reaches, and below 1e-30 (but not 0) every map rounds to its centre.
    // Of a finite point (every caller has tested it), each coordinate's magnitude read as an
    // unsigned integer, which keeps the doubles' order: one subtraction and comparison each
    // outside [kNear, kFar], where the four comparisons of doubles and their branches cost
    // every inverse more than some maps' formulas.
    static constexpr double kFar = 1e30, kNear = 1e-30;
    static bool Extreme(const Vector2& point) noexcept {
        constexpr std::uint64_t kMagnitude = 0x7fffffffffffffffu;
        constexpr std::uint64_t kNearBits = std::bit_cast<std::uint64_t>(kNear), kSpan = std::bit_cast<std::uint64_t>(kFar) - kNearBits;
        const std::uint64_t x = std::bit_cast<std::uint64_t>(point.x) & kMagnitude, y = std::bit_cast<std::uint64_t>(point.y) & kMagnitude;
        return ((x - kNearBits > kSpan) & (x != 0)) | ((y - kNearBits > kSpan) & (y != 0));
    }

    // The answer of InverseImpl's edges where its image is `point`: within 1e-9 of the point's
    // size (or of 1), beside what moving the answer by four units in the last place of either
    // angle (or 1e-15 rad) moves its image, which is large next to a pole at infinity; else no
    // point. The answer is imaged where it lies on the globe (an angle a rounding beyond an edge
    // set onto it), and the moves stay on the globe. Where the answer itself has no image (a horizon, an azimuthal's
    // antipode that the forward leaves out) it stands when a moved point's image is the point.
    // Out of line: few points come here.
    [[gnu::noinline, gnu::cold]] Spherical Confirmed(const Vector2& point, const Spherical& answer) const {
        if (answer.latitude != answer.latitude || answer.longitude != answer.longitude) return kNoPoint;
        const Spherical onGlobe = GlobeEdges::OntoGlobe(answer), at = onGlobe.latitude == onGlobe.latitude ? onGlobe : answer;
        const auto finite = [](const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); };
        const auto distance = [&point](const Vector2& v) { return std::hypot(v.x - point.x, v.y - point.y); };
        const double allowed = 1e-9 * std::fmax(1.0, std::fmax(std::fabs(point.x), std::fabs(point.y)));
        const Vector2 image = ForwardImpl(at);
        if (finite(image) && distance(image) <= allowed) return answer;
        double slack = 0, nearest = std::numeric_limits<double>::infinity();
        for (int axis = 0; axis < 2; ++axis) {
            const double angle = axis == 0 ? at.latitude : at.longitude, edge = axis == 0 ? lum::kHalfPi : lum::kPi;
            const double unit = std::nextafter(std::fabs(angle), 4.0) - std::fabs(angle);
            // One unit too: next to a pole at infinity only the nearest double has the image.
            for (const double step : {unit, std::fmax(4 * unit, 1e-15)}) {
                for (const double sign : {-1.0, 1.0}) {
                    Spherical moved = at;
                    double& moving = axis == 0 ? moved.latitude : moved.longitude;
                    moving += sign * step;
                    if (std::fabs(moving) > edge) continue;
                    const Vector2 w = ForwardImpl(moved);
                    if (!finite(w)) continue;
                    nearest = std::fmin(nearest, distance(w));
                    if (finite(image)) slack = std::fmax(slack, std::hypot(w.x - image.x, w.y - image.y));
                }
            }
        }
        const bool stands = finite(image) ? distance(image) <= allowed + 4 * slack : nearest <= allowed;
        if (stands) return answer;
        return std::fabs(at.latitude) == lum::kHalfPi ? OnPoleLine(point, at, allowed) : kNoPoint;
    }

    // A pole is one point whatever its longitude, but a map may draw it as a line or a curve:
    // an answer there stands with the longitude whose image on the pole is nearest the point,
    // where that image is the point; else no point. The nearest of 64 longitudes, then golden
    // sections about it.
    [[gnu::noinline, gnu::cold]] Spherical OnPoleLine(const Vector2& point, const Spherical& pole, double allowed) const {
        // Where the pole itself has no image (an azimuthal's antipode), its line is imaged at the
        // nearest latitude inside it.
        const double inside = std::nextafter(pole.latitude, 0.0);
        const auto miss = [&](double lambda) {
            Vector2 w = ForwardImpl({pole.latitude, lambda, 0});
            if (!(std::isfinite(w.x) && std::isfinite(w.y))) w = ForwardImpl({inside, lambda, 0});
            return std::isfinite(w.x) && std::isfinite(w.y) ? std::hypot(w.x - point.x, w.y - point.y) : std::numeric_limits<double>::infinity();
        };
        constexpr int kSamples = 64;
        const double spacing = 2 * lum::kPi / kSamples;
        double best = lum::kPi, bestMiss = miss(best);
        for (int i = 0; i < kSamples; ++i) {
            const double lambda = -lum::kPi + i * spacing, m = miss(lambda);
            if (m < bestMiss) best = lambda, bestMiss = m;
        }
        if (!(bestMiss < std::numeric_limits<double>::infinity())) return kNoPoint;
        const double ratio = 0.5 * (std::sqrt(5.0) - 1);
        double a = std::fmax(-lum::kPi, best - spacing), b = std::fmin(lum::kPi, best + spacing);
        double c = b - ratio * (b - a), d = a + ratio * (b - a), mc = miss(c), md = miss(d);
        for (int k = 0; k < 80 && b - a > 1e-15; ++k) {
            if (mc < md) {
                b = d, d = c, md = mc;
                c = b - ratio * (b - a), mc = miss(c);
            } else {
                a = c, c = d, mc = md;
                d = a + ratio * (b - a), md = miss(d);
            }
        }
        if (mc < bestMiss) best = c, bestMiss = mc;
        if (md < bestMiss) best = d, bestMiss = md;
        return bestMiss <= allowed ? Spherical(pole.latitude, best, pole.height) : kNoPoint;
    }

    // A coordinate at infinity is NaN; an image with one is NaN in both.
    static double Finite(double v) noexcept { return std::isinf(v) ? std::numeric_limits<double>::quiet_NaN() : v; }
    static Vector2 OnPlane(const Vector2& v) noexcept { return std::isinf(v.x) || std::isinf(v.y) ? kNoImage : v; }
    static Spherical OnGlobe(const Spherical& s) noexcept {
        return std::isinf(s.latitude) || std::isinf(s.longitude) || std::isinf(s.height) ? kNoPoint : s;
    }

    // The inverse of a finite plane point by the route F declares (above).
    LUM_KIT_FLATTEN Spherical Preimage(const Vector2& point) const {
        const F& f = GetFormulas();
        if constexpr (kAxesInverse) {
            // No point where either half has none.
            const double latitude = Finite(f.InverseLatitude(point.y)), longitude = Finite(f.InverseLongitude(point.x));
            if (latitude != latitude || longitude != longitude) return kNoPoint;
            return {latitude, longitude, 0.0};
        } else if constexpr (kByRows) {
            const InverseRow row = RowAtY(point.y);
            if constexpr (kPolesWalked) {
                if (row.pointwise) [[unlikely]] {
                    // The formulas' answer, its longitude beyond the side meridians as they give it.
                    const double lambda = FormulasLongitude(point.x, row);
                    return OnMap(point, hooks::InverseRows<F> ? PointInRow(row, lambda) : Spherical(row.latitude, lambda, 0));
                }
            }
            return PointInRow(row, LongitudeOnRow(point.x, row));
        } else if constexpr (hooks::Inverse<F>) {
            if constexpr (hooks::InverseServes<F>) {
                if (!f.InverseServes()) return NumericInverse(point);
            }
            if constexpr (kPolesWalked)
                return OnMap(point, f.Inverse(point));
            else
                return f.Inverse(point);
        } else if constexpr (kRefined) {
            return NumericInverse(point);
        } else {
            return Projection::InverseImpl(point);
        }
    }

    // The row of a finite y and the longitude of a finite x on it, each NaN at infinity, both on
    // the globe (OnMap): the row's latitude set onto a pole it rounds beyond, the longitude onto a
    // side meridian. Where F's parallels are lines of widths, a row whose latitude is next to a
    // pole (kPoleReach) is pointwise: OnMap may walk its points to the parallels around it, so
    // its latitude stays as the formulas give it.
    LUM_KIT_FLATTEN InverseRow RowAtY(double y) const {
        const F& f = GetFormulas();
        InverseRow row;
        if constexpr (hooks::InverseRows<F>) {
            row = f.RowAt(y);
            row.latitude = Finite(row.latitude);
        } else {
            row.latitude = fNodes.Latitude(y, [&f](double latitude) { return f.Ordinate(latitude); });
        }
        // A y far beyond the map (Extreme) has a row only where the row's ordinate reaches it:
        // the search and the rows set such a y onto the pole, whose ordinate falls short of it.
        if constexpr (requires { f.Ordinate(0.0); }) {
            if (std::fabs(y) > kFar && !(std::fabs(Finite(f.Ordinate(row.latitude)) - y) <= 1e-9 * std::fabs(y)))
                row.latitude = std::numeric_limits<double>::quiet_NaN();
        }
        if constexpr (kPolesWalked) {
            if (lum::kHalfPi - std::fabs(row.latitude) < kPoleReach) {
                row.pointwise = true;
                return row;
            }
        }
        row.latitude = GlobeEdges::OntoLatitudes(row.latitude);
        return row;
    }
    LUM_KIT_FLATTEN double LongitudeOnRow(double x, const InverseRow& row) const {
        return GlobeEdges::OntoLongitudes(FormulasLongitude(x, row));
    }
    // The formulas' own unit inverse, flattened as their angles' inverse is.
    LUM_KIT_FLATTEN bool FormulasUnitInverse(const Vector2& point, Vector3& unit) const { return GetFormulas().InverseUnit(point, unit); }
    LUM_KIT_FLATTEN double FormulasLongitude(double x, const InverseRow& row) const {
        if constexpr (hooks::InverseRows<F>)
            return Finite(GetFormulas().LongitudeInRow(x, row));
        else
            return row.latitude == row.latitude ? Finite(GetFormulas().Longitude(x, row.latitude)) : row.latitude;
    }

    // The search's nodes (OrdinateNodes), taken of F's ordinate once F is made; none where F
    // inverts otherwise.
    struct NoNodes {};
    [[no_unique_address]] std::conditional_t<kSearched, OrdinateNodes, NoNodes> fNodes;
    void TakeNodes() {
        if constexpr (kSearched) {
            const F& f = GetFormulas();
            fNodes = OrdinateNodes([&f](double latitude) { return f.Ordinate(latitude); });
        }
    }

    // The generic numeric inverse, polished by F where F has Refine.
    Spherical NumericInverse(const Vector2& point) const {
        if constexpr (hooks::Refine<F>)
            return GetFormulas().Refine(point, Projection::InverseImpl(point));
        else
            return Projection::InverseImpl(point);
    }

    static F Make(const Projection& self) {
        if constexpr (std::is_constructible_v<F, const Inputs&>)
            return F(Inputs{self, *self.GetDatum(), self.GetCenter(), self.GetCenter2(), ParameterReader(*self.GetParameters())});
        else
            return F();
    }

    static ProjectionCenter Imposed(const ProjectionCenter& center, const ProjectionParameterArray& parameters) {
        if constexpr (hooks::ImposedCenter<F>)
            return F::ImposedCenter(parameters);
        else
            return center;
    }
};

}  // namespace kit
