/*
 * Fills the settings for a new map from a projection name and a mode number. MakeMapSettings looks
 * the projection up, settles datum and centre, and builds a temporary projection from them. That
 * projection is asked whether it is conformal or equal-area and, when no graticule is stored in
 * the preferences, how it maps the poles. Boundary and distortion limits come from the name and
 * mode through the helpers above it, graticule, databases and line styles from the preferences.
 * The settings are written only after the projection has been built, so a failed lookup or
 * construction leaves the caller's object as it was.
 */
#include "controller/newmap/NewMapDefaults.h"

#include "controller/newmap/NewMapPreferences.h"

#include "uimodel/coreui/CoreUI.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"
#include "runtime/persist/PreferenceStore.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace NewMapDefaults {
namespace {

// Stands for "no limit" in the distortion limits; an infinite axis ratio must be caught before the
// angle formula, where it would give NaN.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The match is on exact UTF-8 bytes, so a name spelled with another form of the umlaut falls
// outside the family. Membership alone changes nothing: the mode decides which special settings
// apply.
bool InTransverseMercatorFamily(const std::string& name) {
    static const std::set<std::string> family = {"Gauss conformal", "Gauss-Kr\xC3\xBCger", "transverse Mercator",
                                                  "ellipsoidal transverse Mercator"};
    return family.count(name) != 0;
}

bool IsPolyhedralPolar(const std::string& name) {
    static const std::set<std::string> names = {"Peirce quincuncial", "van Leeuwen", "Snyder equal-area tetrahedron",
                                                 "small circle equal-area tetrahedron",
                                                 "great circle equal-area tetrahedron"};
    return names.count(name) != 0;
}

// These names skip the look at the aspect's datum requirement, so they stay on the default sphere
// even if the aspect asks for an ellipsoid.
bool KeepsFactoryCentreOnSphere(const std::string& name) {
    return name == "quasiazimuthal equal-area apple" || name == "GS50" || name == "Canters EU";
}

// The four lobes of mode 3, one decimal, each element on its own line indented two spaces a level.
UTF8String FourLobeBoundaryXML() {
    struct Segment {
        double lat0, lon0, lat1, lon1, lat2, lon2;
    };
    // Each lobe is a closed loop: every segment starts where the one before ended, and the fourth
    // returns to the first start. The lobes stay 3 degrees off the equator, the poles and the
    // meridians 0 and 180, which leaves 6-degree gaps, and the inside point 0, 0 lies in such a
    // gap. Middles are halfway values, such as (3 + 90) / 2 = 46.5, so one decimal prints them
    // exactly.
    const Segment lobes[4][4] = {
        {{3, -90, 3, -46.5, 3, -3}, {3, -3, 45, -46.5, 87, -90}, {87, -90, 45, -133.5, 3, -177}, {3, -177, 3, -133.5, 3, -90}},
        {{3, 90, 3, 133.5, 3, 177}, {3, 177, 45, 133.5, 87, 90}, {87, 90, 45, 46.5, 3, 3}, {3, 3, 3, 46.5, 3, 90}},
        {{-3, -90, -3, -133.5, -3, -177}, {-3, -177, -45, -133.5, -87, -90}, {-87, -90, -45, -46.5, -3, -3}, {-3, -3, -3, -46.5, -3, -90}},
        {{-3, 90, -3, 46.5, -3, 3}, {-3, 3, -45, 46.5, -87, 90}, {-87, 90, -45, 133.5, -3, 177}, {-3, 177, -3, 133.5, -3, 90}},
    };
    std::string text = "<boundary inside='0.0, 0.0'>\n";
    for (const auto& lobe : lobes) {
        text += "  <path>\n";
        for (const Segment& s : lobe)
            text += Formatting::Printf("    <segment start='%.1f, %.1f' middle='%.1f, %.1f' end='%.1f, %.1f'/>\n", s.lat0,
                                       s.lon0, s.lat1, s.lon1, s.lat2, s.lon2)
                        .s;
        text += "  </path>\n";
    }
    text += "</boundary>\n";
    return UTF8String(text);
}

// The upper ends of the distortion scale, with its mapping and number of gradations. The axis
// ratio is turned into an angle by MakeMapSettings before it is stored.
struct DistortionLimits {
    std::int32_t mapping;
    std::uint16_t gradations;
    double maximumArea;
    double axisRatio;
};

DistortionLimits LimitsFor(const std::string& name, bool familyMode2) {
    // Tested before any name, so mode 2 of the transverse Mercator family gets the tight area
    // limit of 1.035 whatever the projection.
    if (familyMode2) return {DistortionSpec::kFinitized, 17, 1.035, kInfinity};
    if (name == "van Leeuwen" || (IsPolyhedralPolar(name) && name != "Peirce quincuncial")) {
        const double s = lum::Sin(0.4537856055185257);
        // Inverts the angle formula of MakeMapSettings: (d - 1) / (d + 1) gives s back, so the
        // maximum angle becomes twice 0.4538, about 0.9076 radians or 52 degrees. Here d is about
        // 2.561 and limits area and axis ratio alike.
        const double d = (1 + s) / (1 - s);
        return {DistortionSpec::kLinear, 13, d, d};
    }
    if (name == "GS50") return {DistortionSpec::kLinear, 17, 1.2, kInfinity};
    if (name == "Canters EU") return {DistortionSpec::kLinear, 17, 1.2, 1.2};
    if (name == "Chamberlin trimetric") return {DistortionSpec::kLinear, 17, 2, 2};
    return {DistortionSpec::kFinitized, 17, kInfinity, kInfinity};
}

// Whether the projection takes the pole at `latitude` (radians, +-(pi/2 - 0.01)) to a point.
bool PoleIsAPoint(const IProjection& projection, double latitude) {
    // Two points 0.01 radians short of the pole and 0.01 apart in longitude are compared, which
    // avoids evaluating the pole itself, where a projection may be singular.
    const Vector2 a = projection.Forward(Spherical(latitude, 0.01, 0));
    const Vector2 b = projection.Forward(Spherical(latitude, 0.02, 0));
    const double dx = a.x - b.x, dy = a.y - b.y;
    // The squared distance is compared, so the threshold is about 0.0022. At unit radius a
    // cylindrical projection keeps the points 0.01 apart (1e-4, a line), while an azimuthal one
    // centred on the pole brings them to about 0.0001 (1e-8, a point). NaN compares false and
    // counts as not a point.
    return dx * dx + dy * dy < 5e-6;
}

// The default graticule, pruned near each pole the projection maps to a point.
std::shared_ptr<Graticule::Class> PrunedGraticule(const IProjection& projection) {
    auto graticule = NewMapPreferences::DefaultGraticule();
    const double nearPole = lum::kPi / 2 - 0.01;
    // The poles are tested separately, since a projection may map one to a point and the other to
    // a line or an arc.
    if (PoleIsAPoint(projection, nearPole)) {
        graticule->SetNorthPrimaryPruning(true, 2, 30);
        graticule->SetNorthSecondaryPruning(true, 2, 15);
    }
    if (PoleIsAPoint(projection, -nearPole)) {
        graticule->SetSouthPrimaryPruning(true, 2, 30);
        graticule->SetSouthSecondaryPruning(true, 2, 15);
    }
    return graticule;
}

}  // namespace

double NewMapResolution() { return AppInfo::ScaledScreenResolution(); }

// Proportional to the resolution, about 1.2687 times it: a resolution of 2 gives about 2.537.
double PageSizeValue(double resolution) {
    return resolution * 72 / 25.4 * 0.0256442780225 * lum::kTwoPi * 2.7777777777777777;
}

void MakeMapSettings(std::int32_t kind, const UTF8String& name, std::int32_t mode, MapPageItemChurnDescriptor::Class& settings) {
    const double resolution = NewMapResolution();
    const auto entry = ProjectionManager::FindEntry(name);
    const auto descriptor = ProjectionManager::FindDescriptor(name);
    // Must precede the use of the first aspect, as front() on an empty list is undefined.
    if (!descriptor || !entry || entry->aspects.empty()) throw Formatting::Exception("Unknown projection from test menu.");
    const auto factory = descriptor->GetAspectList()->At(entry->aspects.front());
    const auto parameters = factory->GetDefaultValues();

    const bool family = InTransverseMercatorFamily(name.s);
    // Mode 1 is left out, so a family member then keeps the factory's centre and takes its datum
    // from the aspect, like an ordinary projection.
    const bool familyMode = family && (mode == 0 || mode == 2 || mode == 3);
    const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    const auto wgs84 = std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84")));
    std::shared_ptr<const Datum> datum = sphere;
    ProjectionCenter centre = factory->GetDefaultCenter();
    if (familyMode) {
        centre = ProjectionCenter(0, 0, lum::kPi / 2);
        // The plain transverse Mercator stays on the sphere; the other three names go on WGS 84.
        if (name.s != "transverse Mercator") datum = wgs84;
    } else if (IsPolyhedralPolar(name.s)) {
        centre = ProjectionCenter(lum::kPi / 2, 0, 0);
    } else if (!KeepsFactoryCentreOnSphere(name.s)) {
        // Without an aspect or a requirement the sphere chosen above stays, as it does for a
        // requirement of another kind.
        const auto requirement = factory->GetAspect() ? factory->GetAspect()->GetAspectDatum() : nullptr;
        if (requirement && requirement->GetKind() == AspectDatum::kCustom) {
            if (const auto* custom = dynamic_cast<const CustomAspectDatum*>(requirement.get())) datum = custom->GetDatum();
        } else if (requirement && requirement->GetKind() == AspectDatum::kEllipsoid) {
            datum = wgs84;
        }
    }
    // Lives only for this call, to answer questions about its properties. It takes the same datum,
    // centre and parameters that are stored below, so the answers hold for the map made from them.
    const std::unique_ptr<IProjection> projection = factory->Create(datum, centre, centre, parameters);

    // The factory's extent is the starting point and may be null; modes 2 and 3 of the family
    // replace it, and the whole globe fills in last, so the stored boundary is never null.
    std::shared_ptr<const UserPathSpec> boundary = factory->GetExtentSpec();
    if (family && mode == 2) boundary = std::make_shared<CornersUserPathSpec>(90, -90, -8, 8);
    if (family && mode == 3) boundary = std::make_shared<XMLUserPathSpec>(FourLobeBoundaryXML());
    if (!boundary) boundary = std::make_shared<GlobalUserPathSpec>();

    const DistortionLimits limits = LimitsFor(name.s, family && mode == 2);
    // Shows the distortion the projection does have: a conformal one distorts no angles, so areas
    // are measured, and an equal-area one the reverse. Anything else gets the mixed measure.
    const std::int32_t measure = projection->IsConformal()   ? DistortionSpec::kAreal
                                 : projection->IsEqualArea() ? DistortionSpec::kAngular
                                                             : DistortionSpec::kMixed;
    // The greatest angular deformation that belongs to an axis ratio a is 2 asin((a - 1) / (a +
    // 1)): a ratio of 2 gives 2 asin(1/3), about 0.68 radians or 39 degrees. No limit becomes pi.
    const double maximumAngular =
        std::isinf(limits.axisRatio) ? lum::kPi : 2 * lum::Asin((limits.axisRatio - 1) / (limits.axisRatio + 1)).ToScalar();

    // Any kind other than 1 yields a distortion map.
    settings.fKind = kind == 1 ? MapPageItemChurnDescriptor::kRasterDatabases : MapPageItemChurnDescriptor::kDistortionMap;
    settings.fProjectionName = name;
    settings.fTestMapVariant = static_cast<std::uint16_t>(mode);
    settings.fScale = PageSizeValue(resolution);
    settings.fResolution = resolution;
    settings.fParameters = parameters;
    settings.fUserPathSpec = boundary;
    settings.fAffineTransformation = Matrix22::Identity();
    settings.fDistortionSpec = std::make_shared<DistortionSpec>(measure, limits.mapping, limits.gradations, 0, 0.0,
                                                                maximumAngular, 1.0, limits.maximumArea);
    // Extents of centre-following aspects are circles about (0, 0): fixed to the graticule they
    // would lie far from a polar default centre, out to where the map has no edge.
    settings.fBoundaryPolicy =
        factory->GetDefaultBoundaryPolicy() != 0 ? MapParameters::kMovesWithCenter : MapParameters::kRelativeToGraticule;
    settings.fDatum = datum;
    settings.fCenter = centre;
    // A factory without an interruption gets the nil object, so that readers of the settings find
    // an object rather than null.
    settings.fInterruption = factory->GetDefaultInterruption() ? factory->GetDefaultInterruption() : IInterruption::MakeNil();
    settings.fAuxiliaryLatitude = ProjectionSpec::kUnspecified;
    settings.fRenderQuality = 0;
    settings.fGeneralizationKind = kDouglasPeucker;
    settings.fGeneralizationLevel = 1.0;
    settings.fConvertToBezier = false;
    settings.fShowTissotNetwork = 0;

    const NewMapPreferences& preferences = NewMapPreferences::Get();
    // A graticule from the preferences is taken as it stands; pole pruning applies only to the
    // default one.
    settings.fGraticule = preferences.HasGraticule() ? preferences.GetGraticule() : PrunedGraticule(*projection);
    settings.fDatabases = preferences.GetDatabases();
    settings.fLineStyles = preferences.GetLineStyles();
}

}  // namespace NewMapDefaults
