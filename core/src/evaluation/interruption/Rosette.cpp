/*
 * Cuts the globe into equal longitude lobes around each pole, then projects points and draws the
 * map outline for that cut. Rosette holds the checked count and the flag, stores them in documents
 * and passes them to RosetteFunc, which takes the images of the poles and the origin once, at
 * construction. For each point, Place finds the lobe and Forward projects the point there and
 * turns it about a pole's image. BuildBoundary lays its curves just inside the same lobe edges
 * that Place uses, so the two must change together.
 */
#include "evaluation/interruption/Rosette.h"

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistStream.h"

#include <limits>

namespace IInterruption {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kHalfPi;
// Outline curves keep this far (64 * 2^-53 rad) inside their lobe and off the equator.
constexpr double kInset = 7.105427357601002e-15;

void CheckCount(std::uint32_t lobeCount) {
    if (lobeCount < Rosette::kMinLobes || lobeCount > Rosette::kMaxLobes) throw Error(Error::kRosetteCount);
}

}  // namespace

// ---- Rosette ----

Rosette::Rosette(std::uint32_t lobeCount, bool symmetric) : fLobeCount(lobeCount), fSymmetric(symmetric) {
    CheckCount(lobeCount);
}

// The flag starts as true because the count-only form has none to read and leaves it so. The count
// starts at 0 and is set only after the check, so a refused stream yields no object.
Rosette::Rosette(PersistIStream& stream) : fLobeCount(0), fSymmetric(true) {
    const PersistObjectVersion version = stream.ReadVersion();
    if (version != kVersion && version != kCountOnlyVersion) PersistIStream::RaiseUnexpectedVersion(version);
    std::uint16_t count = 0;
    stream.ReadUInt16(count);
    if (version == kVersion) stream.ReadBool(fSymmetric);
    // A count of 0 would give lobes of infinite width, and one lobe no interruption at all: a
    // damaged document is refused as the maker refuses such counts.
    CheckCount(count);
    fLobeCount = count;
}

void Rosette::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    // The cast loses nothing, since the constructors admit no count above 45. The order of writes
    // must stay that of the reads in the stream constructor.
    stream.WriteUInt16(static_cast<std::uint16_t>(fLobeCount));
    stream.WriteBool(fSymmetric);
}

std::shared_ptr<ForwardInterceptor> Rosette::MakeForwardInterceptor(const IProjection& projectionClass) const {
    // RosetteFunc divides by the count without checking it; the limits enforced by the
    // constructors above are what keep it from being 0.
    return std::make_shared<RosetteFunc>(projectionClass, fLobeCount, fSymmetric);
}

IProjection::Boundary Rosette::BuildBoundary(const ForwardTransformation& projection) const {
    using namespace BoundingPlaneCurves;
    const double h = lum::kPi / fLobeCount;
    const double w = 2 * h;
    const auto wrap = [](double angle) { return Angle::NormalizedRadians(angle); };
    auto outline = std::make_shared<IPlanePath::ReadableList>();

    // Around the north pole, lobe by lobe eastward: down the east edge, west along the parallel
    // near the equator, up the west edge.
    const auto north = IPlanePath::NewWritable();
    // With 3 lobes h is 60 degrees and the northern lobes run from -60 to 60, 60 to 180 and 180 to
    // 300. The running edge passes half a turn, hence the wrap on each use.
    double edge = -h;
    for (std::uint32_t k = 0; k < fLobeCount; ++k) {
        const double west = wrap(edge + kInset);
        edge += w;
        // Place gives a point exactly on an east edge to the next lobe, so without the inset this
        // meridian would be drawn on the neighbouring petal.
        const double east = wrap(edge - kInset);
        north->AddCurve(MakeMeridian(projection, east, kHalfPi, kInset));
        north->AddCurve(MakeParallel(projection, kInset, east, west, 0));
        north->AddCurve(MakeMeridian(projection, west, kInset, kHalfPi));
    }
    north->Finish();
    outline->push_back(north);

    // Around the south pole, lobe by lobe westward, mirrored.
    const auto south = IPlanePath::NewWritable();
    edge = h;
    for (std::uint32_t k = 0; k < fLobeCount; ++k) {
        const double east = wrap(edge - kInset);
        edge -= w;
        const double west = wrap(edge + kInset);
        south->AddCurve(MakeMeridian(projection, west, -kHalfPi, -kInset));
        // The latitude must stay below 0: Place counts the equator itself as northern and would
        // put this curve on a northern lobe.
        south->AddCurve(MakeParallel(projection, -kInset, west, east, 1));
        south->AddCurve(MakeMeridian(projection, east, -kInset, -kHalfPi));
    }
    south->Finish();
    outline->push_back(south);
    return outline;
}

bool Rosette::GetFixedCenter(ProjectionCenter& center) const {
    center.SetDegrees(0, 0, 0);
    return true;
}

bool Rosette::IsSameKind(const Base& other) const {
    const auto* that = dynamic_cast<const Rosette*>(&other);
    return that && that->GetLobeCount() == fLobeCount && that->IsSymmetric() == fSymmetric;
}

std::shared_ptr<Base> MakeRosette(std::uint32_t lobeCount, bool symmetric) {
    return std::make_shared<Rosette>(lobeCount, symmetric);
}

// ---- RosetteFunc ----

RosetteFunc::RosetteFunc(const ForwardTransformation& projectionClass, std::uint32_t lobeCount, bool symmetric)
    : fSymmetric(symmetric),
      fHalfWidth(lum::kTwoPi / (2.0 * lobeCount)),
      fNorthPole(projectionClass.Forward(Spherical(kHalfPi, 0, 0))),
      fOrigin(projectionClass.Forward(Spherical(0, 0, 0))),
      fSouthPole(projectionClass.Forward(Spherical(-kHalfPi, 0, 0))) {}

RosetteFunc::Placement RosetteFunc::Place(const Spherical& point) const noexcept {
    if (!Spherical::IsValid(point)) return {Spherical(kNaN, kNaN, 0), 0, false};
    const bool southern = point.latitude < 0;
    Spherical mapped(point.latitude, Angle::NormalizedRadians(point.longitude), 0);
    // From here the point projects as a northern one; the southern flag, taken before the sign
    // changed, tells Forward to mirror the result back.
    if (fSymmetric && southern) mapped.latitude = -mapped.latitude;
    // A valid longitude lies within half a turn, so each loop runs at most N / 2 + 1 times.
    const double w = 2 * fHalfWidth;
    // The shift gathers what the loops take off, so relative longitude plus shift gives back the
    // normalized longitude, up to rounding. With 4 lobes, half a lobe is 45 degrees: 100 becomes
    // 10 with shift 90, 45 becomes -45 with shift 90, and -45 stays with shift 0.
    double shift = 0;
    while (mapped.longitude >= fHalfWidth) {
        mapped.longitude -= w;
        shift += w;
    }
    if (mapped.longitude < -fHalfWidth) {
        do {
            mapped.longitude += w;
            shift -= w;
        } while (-fHalfWidth > mapped.longitude);
    }
    return {mapped, shift, southern};
}

Spherical RosetteFunc::MapToLobe(const Spherical& point) const { return Place(point).point; }

Vector2 RosetteFunc::Forward(const Spherical& point, const ForwardTransformation& projectionClass) const {
    const Placement placed = Place(point);
    if (!Spherical::IsValid(placed.point)) return {kNaN, kNaN};
    const Vector2 p = projectionClass.Forward(placed.point);
    const bool aboutSouthPole = placed.southern && !fSymmetric;
    const Vector2 pivot = aboutSouthPole ? fSouthPole : fNorthPole;
    GraphicsMatrix turn;
    // Longitude runs the opposite way round the south pole's image, so the turn changes sign
    // there. A mirrored southern point is still in its northern position here and turns like a
    // northern one.
    turn.Rotate(aboutSouthPole ? -placed.shift : placed.shift);
    const Vector2 turned = Vector2(p.x - pivot.x, p.y - pivot.y) * turn;
    Vector2 result(pivot.x + turned.x, pivot.y + turned.y);
    // Reflection in the horizontal line through the origin's image: with that line at y = 1, a
    // result at y = 4 goes to -2. It must follow the turn, which was made about the north pole's
    // image.
    if (placed.southern && fSymmetric) result.y = 2 * fOrigin.y - result.y;
    return result;
}

namespace {

// The flag exists so that its initializer runs at start-up and ties the class identifier to the
// stream constructor.
const bool gRegistered = [] {
    IPersistable::RegisterClass(Rosette::kClassID, [](PersistIStream& stream) -> IPersistable* {
        return new Rosette(stream);
    });
    return true;
}();

}  // namespace

}  // namespace IInterruption
