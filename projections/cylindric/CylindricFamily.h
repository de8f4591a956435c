#pragma once
// What the aspect classes, descriptors and presets of the cylindric family share.
//
// Every aspect class derives from Projection and follows one pattern: its constructors end in a
// private Setup that derives the class's constants from the datum and the parameter array (never
// copied from a source object, except the ellipsoid's converters, which are plain values) and
// then builds the outline, so a copy or clone never refers to the outline of its source. Aspect
// kind and boundary mode are constants of each class (kAspectKind, kBoundaryMode). The forward
// formulas take the unwrapped longitude (WrappedLongitude::Value), so maps may run past +-180
// degrees; they do not test their domain, which IsForwardDefined does.
//
// Descriptors are built by their creators, once, when the registry is built. A preset is a
// registered name for one fixed form of another projection: its creator looks the base up by
// name (failing with ProjectionManagerError 1 while the base is not registered yet, which makes
// the registry call it again later), clones the base's default factory and initialises the clone
// again with the preset's names, centre, restrictions and property byte and code 768.

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/Aspect.h"
#include "catalogue/factories/AspectFlags.h"
#include "catalogue/registry/AddAspect.h"
#include "catalogue/registry/ProjectionDescriptor.h"
#include "evaluation/interruption/IInterruption.h"
#include "numerics/geometry/Spherical.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace CylindricFamily {

using lum::kPi;
using lum::kHalfPi;
// Degrees to radians and back, as the parameters are converted.
using lum::kRadiansPerDegree;
using lum::kDegreesPerRadian;

// The domain of every cylindric aspect: latitude in [-pi/2, pi/2], longitude in [-pi, pi] and a
// height that is a number (NaN coordinates fail every comparison).
inline bool InWorld(const Spherical& p) noexcept {
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height;
}

// The latitude at which `ordinate`, the forward's y as a function of the latitude alone that
// grows from ordinate(-pi/2) to ordinate(pi/2), reaches y: the bracketed root on [-pi/2, pi/2] to
// the last bit (the bracket closes to two neighbouring doubles, or the ordinate hits y exactly).
// The poles' own ordinates give +-pi/2 exactly; y beyond them, or NaN, gives NaN. The numeric
// inverse of every cylindric aspect without a closed form: the longitude then follows from x
// alone.
//
// The search is the Illinois form of regula falsi: a chord step, with the value kept at the end
// that stays put halved so the chord cannot stall against it. A bisection replaces the chord
// whenever two steps have not halved the bracket, and whenever an end's value is infinite. Sign
// tests compare, never multiply, so ordinates next to 1e-300 keep their signs.
template <class Ordinate>
double LatitudeAtOrdinate(double y, const Ordinate& ordinate) {
    const double south = ordinate(-kHalfPi), north = ordinate(kHalfPi);
    if (!(y >= south && y <= north)) return std::numeric_limits<double>::quiet_NaN();
    if (y == north) return kHalfPi;
    if (y == south) return -kHalfPi;
    double lo = -kHalfPi, hi = kHalfPi;
    double gLo = south - y, gHi = north - y;  // gLo < 0 < gHi, as the chord weighs them
    double missLo = gLo, missHi = gHi;        // the ordinates' true misses at lo and hi
    int kept = 0;                             // the end that stayed put last step: -1 lo, +1 hi
    double checkpoint = hi - lo;              // the width two steps ago
    int stepsSinceCheckpoint = 0;
    bool bisect = false;
    for (;;) {
        double x = lo + (hi - lo) * 0.5;
        if (!bisect && std::isfinite(gLo) && std::isfinite(gHi)) {
            const double chord = lo - gLo * ((hi - lo) / (gHi - gLo));
            if (chord > lo && chord < hi) x = chord;
        }
        if (!(x > lo && x < hi)) break;  // lo and hi are neighbours
        const double g = ordinate(x) - y;
        if (g < 0) {
            lo = x, gLo = g, missLo = g;
            if (kept == 1) gHi *= 0.5;
            kept = 1;
        } else if (g > 0) {
            hi = x, gHi = g, missHi = g;
            if (kept == -1) gLo *= 0.5;
            kept = -1;
        } else {
            return g == 0 ? x : std::numeric_limits<double>::quiet_NaN();
        }
        bisect = false;
        if (++stepsSinceCheckpoint == 2) {
            bisect = hi - lo > checkpoint * 0.5;
            checkpoint = hi - lo;
            stepsSinceCheckpoint = 0;
        }
    }
    // Of the two neighbours, the one whose ordinate is nearer y.
    return std::fabs(missLo) <= std::fabs(missHi) ? lo : hi;
}

// The standard parallel of parameter 0 (a latitude in degrees), clamped to
// [-(1 - 2^-53) 90, (1 - 2^-53) 90] and converted to radians; NaN when the array holds no such
// value (a NaN value passes the clamp unchanged).
double StandardParallel(const ProjectionParameterArray& parameters) noexcept;

// A new parameter array holding one latitude labelled "Standard parallel", 30 degrees by
// default, guarded by a StandardParallelFilter (a value outside (-90, 90) becomes 45), with both
// state flags set.
std::shared_ptr<ProjectionParameterArray> StandardParallelParameters();

// A new empty parameter array.
std::shared_ptr<ProjectionParameterArray> NoParameters();

// What a descriptor's constructor gives every aspect of this family besides its class: the
// datum requirement, the parameters, the registered names and their menu labels (pairwise), the
// default extent and centre and the property byte. Restrictions are given only by the aspects
// that fix something.
struct AspectDeclaration {
    std::int32_t datumKind;  // AspectDatum::kSphere or kEllipsoid
    std::shared_ptr<const ProjectionParameterArray> parameters;
    std::vector<const char*> registeredNames;
    std::vector<const char*> menuLabels;
    std::uint8_t properties;
    ProjectionCenter center{0, 0, 0};
    bool whole = true;  // the default extent: the whole globe, else the +-75 degree band
};

// The default extents: the whole globe, or the band between 75 S and 75 N.
std::shared_ptr<const UserPathSpec> DefaultExtent(bool whole);
// A name list of the texts, in order.
std::shared_ptr<const NameList> NameListOf(const std::vector<const char*>& names);

// Appends an aspect of class T to the descriptor's list as declared (nil interruption, prime
// meridian 0, no parametric centre), with `flags` when given; returns the entry's index.
template <class T>
std::uint32_t Declare(AspectList& aspects, const AspectDeclaration& d, const std::optional<AspectFlags>& flags = std::nullopt) {
    return AddAspect<T>(aspects, AspectDatum(d.datumKind), d.parameters, NameListOf(d.registeredNames),
                        NameListOf(d.menuLabels), flags, DefaultExtent(d.whole), d.center, d.properties,
                        IInterruption::MakeNil());
}

// The preset's factory: a clone of the base's default factory, initialised again with code 768,
// the base's aspect kind, datum requirement, extent, boundary mode, interruption and prime
// meridian, and the preset's `parameters` (a clone of the base's defaults with the preset's
// values), names, `flags`, `center` and `properties`.
std::shared_ptr<IProjectionFactory> MakePresetFactory(const IProjectionDescriptor& base,
                                                      std::shared_ptr<const ProjectionParameterArray> parameters,
                                                      const std::vector<const char*>& registeredNames,
                                                      const std::vector<const char*>& menuLabels,
                                                      const AspectFlags& flags, const ProjectionCenter& center,
                                                      std::uint8_t properties);

// A clone of the base's default parameters in which value 0, cloned once more, holds `degrees`
// (assigned through its filter).
std::shared_ptr<ProjectionParameterArray> ParametersWithStandardParallel(const IProjectionDescriptor& base, double degrees);

}  // namespace CylindricFamily
