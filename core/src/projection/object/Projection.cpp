/*
 * Holds what the aspect classes have in common: construction and copying, range checks on mapped
 * points, the numeric inverse and the standard outlines. Inverse reaches InverseImpl, which unless
 * overridden builds the inverter on first use and then asks it for each point. The inverter and
 * the analyzer are made over the object itself, while the shared state passes from source to copy.
 */
#include "projection/object/Projection.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "earth/Datum.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/object/Outline.h"
#include "projectionbase/AngleFromDMS.h"
#include "runtime/math/Constants.h"

namespace {

using lum::kPi;
using lum::kHalfPi;
// The eastern edges of the world outlines, eight and four units of 2^-53 inside pi.
constexpr double kE8 = kPi - 8 * 0x1p-53;
// Doubles between 2 and 4 lie 2^-51 apart, which is 4 * 2^-53, so kE4 is the neighbour just below
// kPi and kE8 the next one down.
constexpr double kE4 = kPi - 4 * 0x1p-53;

}  // namespace

// Members are initialised in the order they are declared, so ProjectionShared::Create receives an
// object whose datum, centres, parameters and flags are set, but whose outline and derived part do
// not exist yet.
Projection::Projection(std::shared_ptr<const Datum> datum, const ProjectionCenter& center, const ProjectionCenter& center2,
                       std::shared_ptr<const ProjectionParameterArray> parameters, std::uint8_t flags)
    : fDatum(std::move(datum)),
      fCenter(center),
      fCenter2(center2),
      fParameters(std::move(parameters)),
      fFlags(flags),
      fShared(ProjectionShared::Create(*this)),
      fBoundary(std::make_shared<IPlanePath::ReadableList>()) {}

// The analyzer and inverter are left out because they are built over the source object; a copied
// pointer would still refer to it.
Projection::Projection(const Projection& source)
    : IProjection(source),
      fDatum(source.fDatum),
      fCenter(source.fCenter),
      fCenter2(source.fCenter2),
      fParameters(source.fParameters),
      fFlags(source.fFlags),
      fShared(ProjectionShared::AddClient(source.fShared)),
      fBoundary(source.fBoundary) {}

bool Projection::IsInverseDefined(const Vector2& point) const {
    const Spherical s = Inverse(point);
    // A NaN angle fails its comparisons, and height == height is false only for NaN, so an
    // infinite height passes.
    return s.latitude >= -kHalfPi && s.latitude <= kHalfPi && s.longitude >= -kPi && s.longitude <= kPi && s.height == s.height;
}

bool Projection::IsForwardDefined(const Spherical& point) const { return Forward(point).IsValid(); }

std::shared_ptr<IProjectionAnalyzer> Projection::GetAnalyzer() const {
    // The lock is held while MakeAnalyzer runs, so an override must not call GetAnalyzer on this
    // object. If it throws, fAnalyzer stays null and the next call tries again.
    const std::lock_guard<std::mutex> lock(fAnalyzerLock);
    if (!fAnalyzer) fAnalyzer = MakeAnalyzer();
    return fAnalyzer;
}

std::shared_ptr<IProjectionAnalyzer> Projection::CreateAnalyzer() const {
    return ProjectionAnalyzer::Create(*this, fDatum->GetEccentricitySquared());
}

Spherical Projection::InverseImpl(const Vector2& point) const {
    RunOnce(fInverterOnce, [this] { BuildInverter(); });
    return fInverter->Inverse(point);
}

void Projection::BuildInverter() const {
    fInverter = TransformationInverter::Create(*this, std::make_shared<DTFactory>(fShared, *this));
}

// ---- standard outlines ----

IProjection::Boundary Projection::MakeOutlinePointPoles(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), MakeMeridian(projection, kE8, kHalfPi, -kHalfPi)});
}

IProjection::Boundary Projection::MakeOutlineLinePoles(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    // Each curve starts at the corner where the previous one ends, and the last returns to
    // longitude -pi, where the first began.
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), MakeParallel(projection, kHalfPi, -kPi, kE8, 1),
                    MakeMeridian(projection, kE8, kHalfPi, -kHalfPi), MakeParallel(projection, -kHalfPi, kE8, -kPi, 0)});
}

IProjection::Boundary Projection::MakeOutlineSouthLine(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), MakeMeridian(projection, kE8, kHalfPi, -kHalfPi),
                    MakeParallel(projection, -kHalfPi, kE8, -kPi, 0)});
}

IProjection::Boundary Projection::MakeOutlineNorthLine(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -kHalfPi, kHalfPi), MakeParallel(projection, kHalfPi, -kPi, kPi, 1),
                    MakeMeridian(projection, kE4, kHalfPi, -kHalfPi)});
}

IProjection::Boundary Projection::MakeOutlineSouthCircle(const ForwardTransformation& projection) {
    return kit::OutlineOf({BoundingPlaneCurves::MakeParallel(projection, -kHalfPi, AngleFromDMS(180, 0, 0), AngleFromDMS(-180, 0, 0), 0)});
}
