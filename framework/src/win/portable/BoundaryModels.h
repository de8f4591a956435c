#pragma once
// The models behind the boundary dialogs: the custom pre-projection boundary of the Boundaries
// dialog (its kind, the field texts exactly as typed, the stored description they make and the
// region the globe shades, and drags on the globe turned into fields) and the Projection Center
// dialog's region, which moves with the centre when the boundary does. UI thread only; angles in
// radians unless a name says degrees.

#include "win/portable/RegionPredicates.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/geometry/Spherical.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/encoding/UTFString.h"

#include <memory>

class CustomBoundariesDialogHelper {
public:
    enum Kind : int { kUnconstrained = 1, kCorners = 2, kSmallCircle = 3, kCustom = 4 };

    // The example boundary the Custom XML field starts with.
    static const UTF8String& DefaultCustomXML();

    // The fields are filled from `spec` (corners, small circle or XML; any other: unconstrained),
    // then the boundary is built. `toGraticule` carries boundaries given relative to the projection
    // centre to geographic coordinates, `fromGraticule` back.
    CustomBoundariesDialogHelper(EarthGLCore::SharedInRegion rangeRegion, const SharedUserPathSpec& spec,
                                 std::shared_ptr<const SphericalTransform> toGraticule,
                                 std::shared_ptr<const SphericalTransform> fromGraticule, int relativeToProjectionCenter);
    CustomBoundariesDialogHelper(const CustomBoundariesDialogHelper&) = delete;
    CustomBoundariesDialogHelper& operator=(const CustomBoundariesDialogHelper&) = delete;

    int GetKind() const { return fKind; }
    int GetRelativeToProjectionCenter() const { return fRelativeToProjectionCenter; }
    // Null after a failed rebuild (the region then contains nothing).
    SharedUserPathSpec GetSpec() const { return fSpec; }
    EarthGLCore::SharedInRegion GetRegion() const { return fRegion; }
    EarthGLCore::SharedInRegion GetRangeRegion() const { return fRangeRegion; }
    bool fChanged = true;

    UTF8String North() const { return fNorth; }
    UTF8String South() const { return fSouth; }
    UTF8String West() const { return fWest; }
    UTF8String East() const { return fEast; }
    UTF8String CenterLatitude() const { return fCenterLatitude; }
    UTF8String CenterLongitude() const { return fCenterLongitude; }
    UTF8String Radius() const { return fRadius; }
    UTF8String CustomXML() const { return fCustomXML; }
    // Each setter stores the text, then rebuilds if the text belongs to the current kind.
    void SetNorth(const UTF8String& text);
    void SetSouth(const UTF8String& text);
    void SetWest(const UTF8String& text);
    void SetEast(const UTF8String& text);
    void SetCenterLatitude(const UTF8String& text);
    void SetCenterLongitude(const UTF8String& text);
    void SetRadius(const UTF8String& text);
    void SetCustomXML(const UTF8String& text);

    void SetKind(int kind);
    void SetRelativeToProjectionCenter(int mode);

    // The rebuilds. A failure (unreadable text, a band of no height, a radius outside (0, 180),
    // bad XML) leaves no boundary: the spec null, the region empty; the texts stay.
    void BuildUnconstrained();
    void BuildCorners();
    void BuildSmallCircle();
    void BuildCustom();
    // The same circle seen from the other side: centre antipodal, radius 180 - radius.
    void MakeAntipodal();
    // A selection on the globe: its start sets the anchor (corners: North and West; circle: the
    // centre), each drag point the other corner or the radius (whole degrees, truncated).
    void StartSelection(const Spherical& point);
    void DragSelection(const Spherical& point);

private:
    using Rebuild = void (CustomBoundariesDialogHelper::*)();
    void StoreAndRebuild(UTF8String& field, const UTF8String& text, Rebuild rebuild);
    void RebuildCurrentKind();
    void Finish(SharedUserPathSpec spec);
    void Fail();
    Spherical Normalised(const Spherical& point) const;

    int fKind = 0;
    UTF8String fNorth, fSouth, fWest, fEast, fCenterLatitude, fCenterLongitude, fRadius, fCustomXML;
    SharedUserPathSpec fSpec;
    std::shared_ptr<const SphericalTransform> fToGraticule;
    std::shared_ptr<const SphericalTransform> fFromGraticule;
    int fRelativeToProjectionCenter;
    EarthGLCore::SharedInRegion fRegion;
    std::shared_ptr<EarthGLCore::InMemoizedRegion> fRangeRegion;
    Spherical fDragAnchor{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
    Spherical fDragLast{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
};

class ProjectionCenterModel {
public:
    ProjectionCenterModel(SharedUserPathSpec spec, const ProjectionCenter& center, int relativeToProjectionCenter);
    ProjectionCenterModel(const ProjectionCenterModel&) = delete;
    ProjectionCenterModel& operator=(const ProjectionCenterModel&) = delete;

    // Stores a different centre; the region moves only when the boundary moves with the centre.
    // A boundary that fails to build throws with the new centre stored and the old region kept.
    void SetCenter(const ProjectionCenter& center);
    void SetRelativeToProjectionCenter(int mode);
    const EarthGLCore::SharedInRegion& GetRegion() const { return fRegion; }
    const ProjectionCenter& GetCenter() const { return fCenter; }
    int GetRelativeToProjectionCenter() const { return fRelativeToProjectionCenter; }
    bool fChanged = true;

private:
    void Rebuild();

    SharedUserPathSpec fSpec;
    ProjectionCenter fCenter;
    int fRelativeToProjectionCenter;
    EarthGLCore::SharedInRegion fRegion;
};
