#pragma once
// The kit an aspect class of any projection family is made with. A projection's own file holds
// its formulas as a plain struct F (its named constants, the values made from its parameters,
// its forward and inverse side by side, its domain and its outline) and names its class in one
// line:
//
//   struct Miller : CylindricFamily::Formulas {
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
//             with neither: the generic numeric inverse of Projection, or, where F has
//             Refine(const Vector2&, const Spherical& guess), that inverse polished by F;
//   domain    InDomain(const Spherical&) for IsForwardDefined (else both coordinates numbers);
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

#include "earth/Datum.h"
#include "projection/kit/LatitudeSearch.h"
#include "projection/kit/ParameterReader.h"
#include "projection/object/Projection.h"
#include "projectionbase/WrappedLongitude.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>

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

template <class Self, class F>
class Aspect : public Projection, public F {
public:
    static constexpr std::int32_t kAspectKind = F::kAspectKind;
    static constexpr std::int32_t kBoundaryMode = F::kBoundaryMode;

    Aspect(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
           std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
        : Projection(std::move(datum), Imposed(center, *parameters), Imposed(center2, *parameters), parameters, flags),
          F(Make(*this)) {
        BuildBoundary();
    }
    // Shares the source's datum and parameters; F is made again from them, never copied.
    Aspect(const Aspect& source) : IProjection(source), Projection(source), F(Make(*this)) { BuildBoundary(); }

    // The operations of the projection, not the formulas' own of the same names.
    using Projection::Forward;
    using Projection::Inverse;

    std::shared_ptr<IProjection> Clone() const final { return std::make_shared<Self>(static_cast<const Self&>(*this)); }

    std::uint16_t GetVersion() const final {
        if constexpr (requires(const F& f) { f.Version(); })
            return GetFormulas().Version();
        else
            return Projection::GetVersion();
    }

    bool InvertsDirectly() const final {
        if constexpr (requires { F::kInvertsDirectly; })
            return F::kInvertsDirectly;
        else
            return kSearched || kOwnInverse || kRefined || HasInverse();
    }

    bool IsForwardDefined(const Spherical& point) const final {
        if constexpr (requires(const F& f) { f.InDomain(point); })
            return GetFormulas().InDomain(point);
        else
            return Projection::IsForwardDefined(point);
    }

    const F& GetFormulas() const noexcept { return *this; }

    // Formulas that read a turned unit vector declare ForwardUnit(const Vector3&, Vector2&),
    // answering false where they want the angles instead (next to an edge of their domain, or
    // where their series serves): the angles are then taken as the rotation takes them.
    bool UsesUnitVectors() const final { return kUnitForward; }
    [[gnu::flatten]] Vector2 ForwardUnitVector(const Vector3& unit) const final {
        if (!(std::isfinite(unit.x) && std::isfinite(unit.y) && std::isfinite(unit.z))) return kNoImage;
        if constexpr (kUnitForward) {
            Vector2 image;
            if (GetFormulas().ForwardUnit(unit, image)) return image;
        }
        return ForwardImpl(UnitVectorAngles(unit));
    }
    // Likewise InverseUnit(const Vector2&, Vector3&) builds the inverse's unit vector, answering
    // false where it wants the angles' inverse instead.
    bool InvertsToUnitVectors() const final { return kUnitInverse; }
    [[gnu::flatten]] Vector3 InverseUnitVector(const Vector2& point) const final {
        if (!(std::isfinite(point.x) && std::isfinite(point.y))) return Vector3{};
        if constexpr (kUnitInverse) {
            Vector3 unit;
            if (GetFormulas().InverseUnit(point, unit)) return unit;
        }
        return UnitVectorOf(InverseImpl(point));
    }

protected:
    // Flattened: the formulas and the small helpers they call (the unwrapped longitude, the
    // trigonometric kernels) are inlined whatever the number of projections a translation unit
    // instantiates, as they were in a file of one projection.
    [[gnu::flatten]] Vector2 ForwardImpl(const Spherical& point) const final {
        // An infinite or NaN angle has no image in any projection, so no formula sees one and no
        // map gets an infinity from one.
        if (!(std::isfinite(point.latitude) && std::isfinite(point.longitude))) return kNoImage;
        const F& f = GetFormulas();
        if constexpr (kAxesForward)
            return {f.Abscissa(WrappedLongitude::Value(point)), f.Ordinate(point.latitude)};
        else if constexpr (requires { f.Forward(point); })
            return f.Forward(point);
        else if constexpr (requires { f.Forward(0.0, 0.0); })
            return f.Forward(point.latitude, WrappedLongitude::Value(point));
        else
            return {f.Abscissa(point.latitude, WrappedLongitude::Value(point)), f.Ordinate(point.latitude)};
    }

    [[gnu::flatten]] Spherical InverseImpl(const Vector2& point) const final {
        // Nor has an infinite or NaN plane point a preimage: no inverse makes one up from the
        // finite coordinate.
        if (!(std::isfinite(point.x) && std::isfinite(point.y))) return kNoPoint;
        const F& f = GetFormulas();
        if constexpr (kAxesInverse) {
            return {f.InverseLatitude(point.y), f.InverseLongitude(point.x), 0.0};
        } else if constexpr (requires { f.Inverse(point); }) {
            return f.Inverse(point);
        } else if constexpr (kRefined) {
            return f.Refine(point, Projection::InverseImpl(point));
        } else if constexpr (kSearched) {
            const double phi = LatitudeAtOrdinate(point.y, [&f](double latitude) { return f.Ordinate(latitude); });
            return {phi, phi == phi ? f.Longitude(point.x, phi) : phi, 0};
        } else {
            return Projection::InverseImpl(point);
        }
    }

    void BuildBoundary() final { StoreBoundary(GetFormulas().Outline(*this)); }

public:
    // The halves of ForwardImpl and InverseImpl above, by the same expressions.
    bool ForwardsByAxes() const final { return kAxesForward; }
    [[gnu::flatten]] double ForwardX(const Spherical& point) const final {
        if constexpr (kAxesForward)
            return GetFormulas().Abscissa(WrappedLongitude::Value(point));
        else
            return Projection::ForwardX(point);
    }
    [[gnu::flatten]] double ForwardY(double latitude) const final {
        if constexpr (kAxesForward)
            return GetFormulas().Ordinate(latitude);
        else
            return Projection::ForwardY(latitude);
    }
    bool InvertsByAxes() const final { return kAxesInverse; }
    bool InvertsValidByAxes() const final { return kInverseHalves; }
    [[gnu::flatten]] double InverseLatitude(double y) const final {
        if constexpr (kInverseHalves)
            return GetFormulas().InverseLatitude(y);
        else
            return Projection::InverseLatitude(y);
    }
    [[gnu::flatten]] double InverseLongitude(double x) const final {
        if constexpr (kInverseHalves)
            return GetFormulas().InverseLongitude(x);
        else
            return Projection::InverseLongitude(x);
    }

protected:

    std::shared_ptr<IProjectionAnalyzer> CreateAnalyzer() const final {
        if constexpr (requires(const F& f, const Projection& p) { f.Analyzer(p); })
            return GetFormulas().Analyzer(*this);
        else
            return Projection::CreateAnalyzer();
    }

private:
    // F inverts by a method of its own, exact whatever the property byte declares (a preset's
    // byte withholds the inverse bit of its base's closed form).
    static constexpr bool kUnitForward = requires(const F& f, const Vector3& u, Vector2& v) {
        { f.ForwardUnit(u, v) } -> std::same_as<bool>;
    };
    static constexpr bool kUnitInverse = requires(const F& f, const Vector2& p, Vector3& u) {
        { f.InverseUnit(p, u) } -> std::same_as<bool>;
    };
    // x of the longitude alone and y of the latitude alone, and back.
    static constexpr bool kAxesForward = requires(const F& f) {
        { f.Abscissa(0.0) } -> std::same_as<double>;
        { f.Ordinate(0.0) } -> std::same_as<double>;
    };
    static constexpr bool kInverseHalves = requires(const F& f) {
        { f.InverseLatitude(0.0) } -> std::same_as<double>;
        { f.InverseLongitude(0.0) } -> std::same_as<double>;
    };
    // Halves beside an Inverse of F's own only vouch for its valid answers: F's Inverse serves.
    static constexpr bool kAxesInverse = kInverseHalves && !requires(const F& f, const Vector2& p) { f.Inverse(p); };
    static constexpr bool kOwnInverse = kInverseHalves || requires(const F& f, const Vector2& p) { f.Inverse(p); };
    // The generic inverse serves as the start of a method of F's own.
    static constexpr bool kRefined =
        !kOwnInverse && requires(const F& f, const Vector2& p, const Spherical& guess) { f.Refine(p, guess); };
    // Inverted by the one-dimensional search: y depends on the latitude alone and F has no
    // inverse of its own.
    static constexpr bool kSearched =
        !kOwnInverse && !kRefined &&
        requires(const F& f) {
            f.Ordinate(0.0);
            f.Longitude(0.0, 0.0);
        };

    static F Make(const Projection& self) {
        if constexpr (std::is_constructible_v<F, const Inputs&>)
            return F(Inputs{self, *self.GetDatum(), self.GetCenter(), self.GetCenter2(), ParameterReader(*self.GetParameters())});
        else
            return F();
    }

    static ProjectionCenter Imposed(const ProjectionCenter& center, const ProjectionParameterArray& parameters) {
        if constexpr (requires { F::ImposedCenter(parameters); })
            return F::ImposedCenter(parameters);
        else
            return center;
    }
};

}  // namespace kit
