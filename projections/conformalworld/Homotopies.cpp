/*
 * Blends two conformal world maps by composition: one map's plane is shrunk about the origin, read
 * back to the globe through that map's own inverse, and projected by the other. The constructors
 * do the set-up once, storing the root of the weight, its reciprocal and the component maps; the
 * Forward and Outline methods then only read that state. The optimal homotopy sits one level
 * higher: it turns its mode and weight into a single component weight, hands it to both
 * compositions in a parameter array, and selects one composition or mixes the two images.
 */
#include "projections/conformalworld/Homotopies.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "numerics/geometry/IntRange.h"
#include "numerics/planepath/PlanePath.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"

#include <vector>

DoubleHemisphericStereographic::DoubleHemisphericStereographic(std::shared_ptr<const Datum> datum)
    : DoubleHemisphericStereographic(std::move(datum), ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0),
                                     std::make_shared<ProjectionParameterArray>(), Projection::kConformal) {}

namespace ConformalWorldFamily {

namespace {

// w, 1/w and the components; the Eisenlohr map's centre as each class gives it (its forward, the
// only operation used, does not depend on it).
HomotopyParts MakeParts(const kit::Inputs& in, const ProjectionCenter& centre, bool stereographicFirst) {
    HomotopyParts parts;
    parts.w = lum::Sqrt(in.parameters.Real(kComponentWeight));
    if (parts.w < 1e-8) parts.w = 0;
    // Infinite when w is 0. Both homotopies return a pure component for w = 0 before Through could
    // multiply by it, so keep those early returns ahead of the composition.
    parts.iw = 1 / parts.w;
    auto makeEisenlohr = [&] {
        const auto entry = ProjectionManager::FindEntry(UTF8String("Eisenlohr"));
        return std::shared_ptr<IProjection>(
            entry->descriptor->GetAspectList()->At(0)->Create(in.projection.GetDatum(), centre, centre, std::make_shared<ProjectionParameterArray>()));
    };
    if (stereographicFirst) {
        parts.stereographic = std::make_shared<DoubleHemisphericStereographic>(in.projection.GetDatum());
        parts.eisenlohr = makeEisenlohr();
    } else {
        parts.eisenlohr = makeEisenlohr();
        parts.stereographic = std::make_shared<DoubleHemisphericStereographic>(in.projection.GetDatum());
    }
    return parts;
}

// `first`, then back to the sphere through `first`'s inverse of the plane shrunk by w, then
// `second`, enlarged by 1/w.
Vector2 Through(const HomotopyParts& parts, const IProjection& first, const IProjection& second, const Spherical& p) {
    // With the stereographic map first and w = 0.5, the point (0, 90 E) has v = (2, 0), which
    // shrinks to (1, 0); the inverse gives longitude 90 - 2 atan(1/2) = 36.87 degrees on the
    // equator. The second map projects that point and the result is doubled. The two discs touch
    // at the origin, so shrinking by w <= 1 keeps a point in its own disc and hemisphere.
    const Vector2 v = first.Forward(p);
    const Vector2 image = second.Forward(first.Inverse({parts.w * v.x, parts.w * v.y}));
    return {parts.iw * image.x, parts.iw * image.y};
}

// The two hemispheres' outlines: meridians -180 up and -1e-9 down, 1e-9 up and 180 down.
IProjection::Boundary TwoHemispheres(const ForwardTransformation& projection) {
    using BoundingPlaneCurves::MakeMeridian;
    auto paths = std::make_shared<std::vector<std::shared_ptr<IPlanePath::IWritable>>>();
    // The stereographic map is cut along the central meridian and counts longitude 0 as eastern.
    // The offset of 1e-9 puts each inner edge on its own side of the cut; at exactly 0 the western
    // edge would be drawn on the eastern disc.
    for (const auto& [first, second] : {std::pair{-kPi, -1e-9}, std::pair{1e-9, kPi}}) {
        const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
        path->AddCurve(MakeMeridian(projection, first, -kHalfPi, kHalfPi));
        path->AddCurve(MakeMeridian(projection, second, kHalfPi, -kHalfPi));
        path->Finish();
        paths->push_back(path);
    }
    return IPlanePath::ToReadable(paths);
}

}  // namespace

StereographicEisenlohrFormulas::StereographicEisenlohrFormulas(const kit::Inputs& in)
    : parts(MakeParts(in, ProjectionCenter(0, 0, 0), true)) {}

Vector2 StereographicEisenlohrFormulas::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    if (parts.w == 0) return parts.stereographic->Forward(p);
    // At w = 1 the composition would undo the first map exactly and leave the second, so calling
    // the second directly gives the same image without the rounding of an inverse.
    if (parts.w == 1) return parts.eisenlohr->Forward(p);
    return Through(parts, *parts.stereographic, *parts.eisenlohr, p);
}

IProjection::Boundary StereographicEisenlohrFormulas::Outline(const ForwardTransformation& projection) const {
    // Only the pure Eisenlohr map, here at w = 1, is whole across the central meridian; at other
    // weights the stereographic step splits the image in two.
    return parts.w == 1 ? Projection::MakeOutlineLinePoles(projection) : TwoHemispheres(projection);
}

EisenlohrStereographicFormulas::EisenlohrStereographicFormulas(const kit::Inputs& in)
    : parts(MakeParts(in, ProjectionCenter(kHalfPi, 0, 0), false)) {}

Vector2 EisenlohrStereographicFormulas::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    if (parts.w == 0) return parts.eisenlohr->Forward(p);
    if (parts.w == 1) return parts.stereographic->Forward(p);
    return Through(parts, *parts.eisenlohr, *parts.stereographic, p);
}

IProjection::Boundary EisenlohrStereographicFormulas::Outline(const ForwardTransformation& projection) const {
    // The order of the maps is reversed here, so the pure Eisenlohr case is w = 0.
    return parts.w == 0 ? Projection::MakeOutlineLinePoles(projection) : TwoHemispheres(projection);
}

OptimalHomotopyFormulas::OptimalHomotopyFormulas(const kit::Inputs& in) {
    const std::uint16_t m = in.parameters.Choice(kMode);
    const double v = in.parameters.Real(kWeight);
    weight = v;
    stereographicFirstOnly = m == 1;
    eisenlohrFirstOnly = m == 0;
    if (m == 2) {
        mix = v;
        // The component weight runs through its range twice while mix keeps v: 0.3 gives 0.6, 0.5
        // gives 1, and 0.75 gives 0.5.
        weight = v <= 0.5 ? 2 * v : 2 * (v - 0.5);
    }
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The label must be the one MakeParts reads. UnitInterval rejects a weight outside [0, 1]
    // before either component is built; in mode 2 this also confines mix, since v = 1.2 would give
    // 1.4.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kComponentWeight), UnitInterval(weight).Value(),
                                                            std::make_shared<ParametricFilter>()),
                       1, 1);
    const Projection& self = in.projection;
    eisenlohrStereographic = std::make_shared<EisenlohrStereographic>(self.GetDatum(), self.GetCenter(), self.GetCenter2(), parameters,
                                                                      self.GetFlags());
    stereographicEisenlohr = std::make_shared<StereographicEisenlohr>(self.GetDatum(), self.GetCenter(), self.GetCenter2(), parameters,
                                                                      self.GetFlags());
}

Vector2 OptimalHomotopyFormulas::Forward(const Spherical& p) const noexcept {
    if (eisenlohrFirstOnly) return eisenlohrStereographic->Forward(p);
    if (stereographicFirstOnly) return stereographicEisenlohr->Forward(p);
    const Vector2 s = stereographicEisenlohr->Forward(p), e = eisenlohrStereographic->Forward(p);
    // A weighted sum of two analytic functions is analytic, so mixing in the plane keeps angles
    // wherever the derivative is not zero. A mix of 0.25 takes a quarter of s and three quarters
    // of e.
    return {(1 - mix) * e.x + s.x * mix, s.y * mix + e.y * (1 - mix)};
}

IProjection::Boundary OptimalHomotopyFormulas::Outline(const ForwardTransformation&) const {
    return stereographicFirstOnly ? stereographicEisenlohr->GetBoundary() : eisenlohrStereographic->GetBoundary();
}

}  // namespace ConformalWorldFamily
