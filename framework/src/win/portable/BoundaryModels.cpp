/*
 * Holds the editing state behind the custom boundaries dialog and the region for a projection
 * centre. In the dialog helper the text fields are the source: typing, dragging on the globe and
 * the antipodal command all write texts, and the build method of the current kind parses them into
 * a path spec. Finish turns the spec into a region and stores the two as a pair; input that gives
 * no boundary goes to Fail. Both classes raise fChanged when they store a new region.
 * ProjectionCenterModel takes a ready spec and rebuilds its region when the centre or the mode
 * requires it.
 */
#include "win/portable/BoundaryModels.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/SphericalPoint.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/AngleParsing.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

UTF8String BoundaryLatitudeText(double degrees) { return Formatting::DMSText(degrees, false, 'N', 'S'); }
UTF8String BoundaryLongitudeText(double degrees) { return Formatting::DMSText(degrees, false, 'E', 'W'); }
UTF8String BoundaryRadiusText(double degrees) { return Formatting::DMSText(degrees, true, 0, 0); }
// A dragged radius is truncated to whole degrees, but the globe picks whole degrees too: a
// distance this close below a whole degree (rounding in the geodesic) counts as that degree.
constexpr double kBoundaryRadiusSlackDegrees = 1e-9;

// Leaves a trace on stderr and nothing else; the callers decide what state remains after the
// exception.
void SquelchBoundaryException() {
    std::fputs("CustomBoundariesDialogHelper squelched exception\n", stderr);
}

}  // namespace

const UTF8String& CustomBoundariesDialogHelper::DefaultCustomXML() {
    static const UTF8String text(
        "<!-- Custom boundaries are defined by XML that specifies an inside point -->\n"
        "<!-- and one or more closed paths built of small or great circle segments. -->\n"
        "<!-- To define an entire circular path, you must use at least two segments. -->\n"
        "<!-- Each segment requires a start, middle, and end point to make it unique. -->\n"
        "<!-- The interior is all points from which a path to the specified inside  -->\n"
        "<!-- point crosses the boundary an even number of times, or not at all. -->\n"
        "\n"
        "<boundary inside='90,0'>\n"
        "  <path>\n"
        "    <!-- The 50th parallel.  Note the use of two segments to define the small circle. -->\n"
        "    <segment start='50,0' middle='50,90' end='50,180' />\n"
        "    <segment start='50,180' middle='50,-90' end='50,0' />\n"
        "  </path>\n"
        "  <path>\n"
        "    <!-- A spherical quadrilateral.  Two segments are great circle segments. -->\n"
        "    <!-- You may use -, N, S, E, W, and either deg/min/sec or decimal values. -->\n"
        "    <segment start='20N,80W' middle='20,0' end='20N,90.5E' />\n"
        "    <segment start='20N,90/30/0E' middle='0,90/30' end='30S,90.5E' />\n"
        "    <segment start='-30,90.5' middle='30S,0' end='-30,-80' />\n"
        "    <segment start='-30,-80' middle='0,-80' end='20,-80' />\n"
        "  </path>\n"
        "</boundary>");
    return text;
}

CustomBoundariesDialogHelper::CustomBoundariesDialogHelper(EarthGLCore::SharedInRegion rangeRegion,
                                                           const SharedUserPathSpec& spec,
                                                           std::shared_ptr<const SphericalTransform> toGraticule,
                                                           std::shared_ptr<const SphericalTransform> fromGraticule,
                                                           int relativeToProjectionCenter)
    : fToGraticule(std::move(toGraticule)), fFromGraticule(std::move(fromGraticule)),
      fRelativeToProjectionCenter(relativeToProjectionCenter),
      fRangeRegion(std::make_shared<EarthGLCore::InMemoizedRegion>(std::move(rangeRegion))) {
    int kind = kUnconstrained;
    // A null spec makes every dynamic_cast below yield null, so it ends as kUnconstrained, like a
    // spec of a type not listed here. Only the fields of the matching kind are filled from the
    // spec.
    if (const auto* corners = dynamic_cast<const CornersUserPathSpec*>(spec.get())) {
        fNorth = BoundaryLatitudeText(corners->North());
        fSouth = BoundaryLatitudeText(corners->South());
        fWest = BoundaryLongitudeText(corners->West());
        fEast = BoundaryLongitudeText(corners->East());
        kind = kCorners;
    } else if (const auto* circle = dynamic_cast<const SmallCircleUserPathSpec*>(spec.get())) {
        fCenterLatitude = BoundaryLatitudeText(circle->Center().latitude);
        fCenterLongitude = BoundaryLongitudeText(circle->Center().longitude);
        fRadius = BoundaryRadiusText(circle->Radius());
        kind = kSmallCircle;
    } else if (const auto* xml = dynamic_cast<const XMLUserPathSpec*>(spec.get())) {
        fCustomXML = xml->XML();
        kind = kCustom;
    }
    // Must come before SetKind, because building the custom kind reads fCustomXML.
    if (fCustomXML.empty()) fCustomXML = DefaultCustomXML();
    SetKind(kind);
}

// Each setter passes its own field and the build method that reads it. That method returns at once
// when its kind is not the current one, so a text of another kind is stored without touching the
// region and takes effect when SetKind selects it. The address test skips the copy when a caller
// passes the field itself.
void CustomBoundariesDialogHelper::StoreAndRebuild(UTF8String& field, const UTF8String& text, Rebuild rebuild) {
    if (&field != &text) field = text;
    (this->*rebuild)();
}

void CustomBoundariesDialogHelper::SetNorth(const UTF8String& text) { StoreAndRebuild(fNorth, text, &CustomBoundariesDialogHelper::BuildCorners); }
void CustomBoundariesDialogHelper::SetSouth(const UTF8String& text) { StoreAndRebuild(fSouth, text, &CustomBoundariesDialogHelper::BuildCorners); }
void CustomBoundariesDialogHelper::SetWest(const UTF8String& text) { StoreAndRebuild(fWest, text, &CustomBoundariesDialogHelper::BuildCorners); }
void CustomBoundariesDialogHelper::SetEast(const UTF8String& text) { StoreAndRebuild(fEast, text, &CustomBoundariesDialogHelper::BuildCorners); }
void CustomBoundariesDialogHelper::SetCenterLatitude(const UTF8String& text) {
    StoreAndRebuild(fCenterLatitude, text, &CustomBoundariesDialogHelper::BuildSmallCircle);
}
void CustomBoundariesDialogHelper::SetCenterLongitude(const UTF8String& text) {
    StoreAndRebuild(fCenterLongitude, text, &CustomBoundariesDialogHelper::BuildSmallCircle);
}
void CustomBoundariesDialogHelper::SetRadius(const UTF8String& text) { StoreAndRebuild(fRadius, text, &CustomBoundariesDialogHelper::BuildSmallCircle); }
void CustomBoundariesDialogHelper::SetCustomXML(const UTF8String& text) { StoreAndRebuild(fCustomXML, text, &CustomBoundariesDialogHelper::BuildCustom); }

// Switching kinds keeps the texts of the other kinds, so going back to one builds it again from
// what was last entered.
void CustomBoundariesDialogHelper::SetKind(int kind) {
    if (kind == fKind) return;
    fKind = kind;
    RebuildCurrentKind();
}

void CustomBoundariesDialogHelper::SetRelativeToProjectionCenter(int mode) {
    if (mode == fRelativeToProjectionCenter) return;
    fRelativeToProjectionCenter = mode;
    // Marked here because the mode itself has changed; the rebuild below does nothing for a kind
    // outside its four cases.
    fChanged = true;
    RebuildCurrentKind();
}

void CustomBoundariesDialogHelper::RebuildCurrentKind() {
    switch (fKind) {
    case kUnconstrained: BuildUnconstrained(); break;
    case kCorners: BuildCorners(); break;
    case kSmallCircle: BuildSmallCircle(); break;
    case kCustom: BuildCustom(); break;
    default: break;
    }
}

void CustomBoundariesDialogHelper::Finish(SharedUserPathSpec spec) {
    try {
        // The region is built into a local before anything is stored. fSpec and fRegion are
        // therefore replaced together, and a spec from which no region can be made does not appear
        // beside the region of an earlier one.
        EarthGLCore::SharedInRegion region = EarthGLCore::MakeInRegion(spec, *fToGraticule, fRelativeToProjectionCenter);
        fSpec = std::move(spec);
        fRegion = std::move(region);
        fChanged = true;
    } catch (const std::exception&) {
        SquelchBoundaryException();
        Fail();
    }
}

// Leaves a null spec beside a region that contains nothing, so a reader of the region gets an
// object and not a null pointer. The early return applies only while neither has been set.
void CustomBoundariesDialogHelper::Fail() {
    if (!fSpec && !fRegion) return;
    fSpec = nullptr;
    fRegion = std::make_shared<EarthGLCore::InNothing>();
    fChanged = true;
}

void CustomBoundariesDialogHelper::BuildUnconstrained() { Finish(std::make_shared<GlobalUserPathSpec>()); }

void CustomBoundariesDialogHelper::BuildCorners() {
    if (fKind != kCorners) return;
    double north, south, west, east;
    // Any text that does not parse rejects the whole input, and so do equal latitudes, which
    // enclose no area. The order of north and south and the two longitudes are not checked here.
    if (!Parsing::DMSLatitude(fNorth, north) || !Parsing::DMSLatitude(fSouth, south) ||
        !Parsing::DMSLongitude(fWest, west) || !Parsing::DMSLongitude(fEast, east) || north == south)
        return Fail();
    Finish(std::make_shared<CornersUserPathSpec>(north, south, west, east));
}

void CustomBoundariesDialogHelper::BuildSmallCircle() {
    if (fKind != kSmallCircle) return;
    double latitude, longitude, radius;
    // The radius must lie strictly between 0 and 180 degrees: at 0 the circle shrinks to its
    // centre, at 180 to the opposite point. The negated form also rejects a NaN.
    if (!Parsing::DMSLatitude(fCenterLatitude, latitude) || !Parsing::DMSLongitude(fCenterLongitude, longitude) ||
        !Parsing::DMS(fRadius, radius) || !(radius > 0 && radius < 180))
        return Fail();
    Finish(std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(latitude, longitude, 0), radius));
}

void CustomBoundariesDialogHelper::BuildCustom() {
    if (fKind != kCustom) return;
    Finish(std::make_shared<XMLUserPathSpec>(fCustomXML));
}

// Describes the same circle from the opposite side of the globe, which swaps inside and outside:
// points 40 degrees from a centre are 140 degrees from its antipode. A centre of 50 N, 30 E with
// radius 40 becomes 50 S, 150 W with radius 140. Input that does not parse or is out of range
// leaves the three texts as they are.
void CustomBoundariesDialogHelper::MakeAntipodal() {
    try {
        double latitude, longitude, radius;
        if (!Parsing::DMSLatitude(fCenterLatitude, latitude) || !Parsing::DMSLongitude(fCenterLongitude, longitude) ||
            !Parsing::DMS(fRadius, radius) || !(radius > 0 && radius < 180))
            return;
        fCenterLatitude = BoundaryLatitudeText(-latitude);
        // Subtracting for positive and adding for the others keeps the result within -180 to 180:
        // 30 becomes -150, -30 becomes 150 and 0 becomes 180.
        fCenterLongitude = BoundaryLongitudeText(longitude > 0 ? longitude - 180 : longitude + 180);
        fRadius = BoundaryRadiusText(180 - radius);
        BuildSmallCircle();
    } catch (const std::exception&) {
        SquelchBoundaryException();
    }
}

// In mode 1 the picked point goes back through fFromGraticule first, so that the texts are written
// in the coordinates in which the boundary is defined. The angles are radians; the callers
// multiply by kDegreesPerRadian before making texts.
Spherical CustomBoundariesDialogHelper::Normalised(const Spherical& point) const {
    const Spherical p = fRelativeToProjectionCenter == 1 ? fFromGraticule->Apply(point) : point;
    return Spherical::FromVector2(Vector2(p.latitude, p.longitude));
}

void CustomBoundariesDialogHelper::StartSelection(const Spherical& point) {
    const Spherical p = Normalised(point);
    // The anchor stays fixed for the whole drag, while fDragLast follows the pointer and lets
    // DragSelection skip repeated points.
    fDragAnchor = fDragLast = p;
    if (fKind == kCorners) {
        fNorth = BoundaryLatitudeText(p.latitude * lum::kDegreesPerRadian);
        fWest = BoundaryLongitudeText(p.longitude * lum::kDegreesPerRadian);
        // One point fixes only one corner, so the opposite one is cleared here and filled in by
        // the first DragSelection that moves.
        fSouth = UTF8String();
        fEast = UTF8String();
        BuildCorners();
    } else if (fKind == kSmallCircle) {
        fCenterLatitude = BoundaryLatitudeText(p.latitude * lum::kDegreesPerRadian);
        fCenterLongitude = BoundaryLongitudeText(p.longitude * lum::kDegreesPerRadian);
        // A radius of 0 fails the range test in BuildSmallCircle, so a click alone sets the centre
        // but selects no region yet.
        fRadius = BoundaryRadiusText(0);
        BuildSmallCircle();
    }
}

void CustomBoundariesDialogHelper::DragSelection(const Spherical& point) {
    const Spherical p = Normalised(point);
    if (SphericalPoint::SamePoint(p, fDragLast)) return;
    if (fKind == kCorners) {
        // Latitudes are sorted, so the drag may go up or down: an anchor at 20 N and a pointer at
        // 45 N give north 45 and south 20. Longitudes are not sorted: west stays at the anchor and
        // east is the pointer, so an anchor at 10 E dragged to 30 W gives west 10 E and east 30 W.
        fNorth = BoundaryLatitudeText(std::fmax(fDragAnchor.latitude, p.latitude) * lum::kDegreesPerRadian);
        fSouth = BoundaryLatitudeText(std::fmin(fDragAnchor.latitude, p.latitude) * lum::kDegreesPerRadian);
        fEast = BoundaryLongitudeText(p.longitude * lum::kDegreesPerRadian);
        BuildCorners();
    } else if (fKind == kSmallCircle) {
        const auto geodesics = IGeodesicsFromOrigin::Create(fDragAnchor, Moduli());
        const double degrees = geodesics->Distance(p) * lum::kDegreesPerRadian;
        // A distance of 12.7 degrees gives 12, while 12.9999999999 is lifted over the whole degree
        // by the slack and gives 13. Below one degree the result is 0, which BuildSmallCircle
        // rejects, so the region is empty until the drag is long enough.
        fRadius = BoundaryRadiusText(std::trunc(degrees + kBoundaryRadiusSlackDegrees));
        BuildSmallCircle();
    }
    // Recorded last, so a point whose build threw is not taken for a repeated one when it comes
    // again.
    fDragLast = p;
}

ProjectionCenterModel::ProjectionCenterModel(SharedUserPathSpec spec, const ProjectionCenter& center,
                                             int relativeToProjectionCenter)
    : fSpec(std::move(spec)), fCenter(center), fRelativeToProjectionCenter(relativeToProjectionCenter) {
    Rebuild();
}

// Makes the region from the rotation between the current centre and (0, 0, 0). There is no catch
// here, unlike in the dialog helper: an exception from MakeInRegion goes to the caller, with
// fRegion and fChanged left as they were.
void ProjectionCenterModel::Rebuild() {
    const CoordinateRotation rotation(fCenter, ProjectionCenter(0, 0, 0));
    fRegion = EarthGLCore::MakeInRegion(fSpec, rotation, fRelativeToProjectionCenter);
    fChanged = true;
}

void ProjectionCenterModel::SetCenter(const ProjectionCenter& center) {
    if (center.Equals(fCenter)) return;
    fCenter = center;
    // In other modes the new centre is just stored, without marking a change; the next Rebuild,
    // for instance after a switch of mode, picks it up.
    if (fRelativeToProjectionCenter == 1) Rebuild();
}

void ProjectionCenterModel::SetRelativeToProjectionCenter(int mode) {
    if (mode == fRelativeToProjectionCenter) return;
    // Stored before the rebuild, which reads the mode from the field.
    fRelativeToProjectionCenter = mode;
    Rebuild();
}
