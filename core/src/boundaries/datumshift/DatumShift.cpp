/*
 * Moves a geodetic position between datums through earth-centred metres. The constructor does the
 * work that depends on the datums once: it classes each transformation as null, translation only,
 * scale only or general, and stores the matrices, scales and axes. Apply reads these and takes the
 * shortest branch that fits, applying the source's steps forward and then undoing the target's in
 * reverse order.
 */
#include "boundaries/datumshift/DatumShift.h"

#include "earth/Datum.h"
#include "numerics/geometry/IntRange.h"

namespace {

bool NoRotation(const GeodeticTransform& t) { return t.GetRX() == 0 && t.GetRY() == 0 && t.GetRZ() == 0; }

// The position-vector form of the seven-parameter transformation for row vectors (v·H):
// X' = s (X - rZ Y + rY Z), Y' = s (rZ X + Y - rX Z), Z' = s (-rY X + rX Y + Z).
Matrix33 HelmertMatrix(const GeodeticTransform& t) {
    const double s = t.GetScale();
    // Each row is the image of a unit axis: (1, 0, 0) goes to s (1, rZ, -rY).
    return {s, t.GetRZ() * s, -t.GetRY() * s, -t.GetRZ() * s, s, t.GetRX() * s, t.GetRY() * s, -t.GetRX() * s, s};
}

Vector3 Translation(const GeodeticTransform& t) { return {t.GetDX(), t.GetDY(), t.GetDZ()}; }

bool IsNull(const GeodeticTransform& t) { return t.GetDX() == 0 && t.GetDY() == 0 && t.GetDZ() == 0; }

}  // namespace

DatumShift::DatumShift(const Datum& d1, const Datum& d2) {
    const GeodeticTransform& t1 = d1.GetTransformRecord();
    const GeodeticTransform& t2 = d2.GetTransformRecord();
    fSameDatum = d1.Equals(d2);
    fNoRotation1 = NoRotation(t1);
    fScaleOnly1 = t1.GetScale() != 1 && fNoRotation1;
    fTranslationOnly1 = t1.GetScale() == 1 && fNoRotation1;
    fNull1 = fTranslationOnly1 && IsNull(t1);
    fNoRotation2 = NoRotation(t2);
    fScaleOnly2 = t2.GetScale() != 1 && fNoRotation2;
    fTranslationOnly2 = t2.GetScale() == 1 && fNoRotation2;
    fNull2 = fTranslationOnly2 && IsNull(t2);
    fEccentricity1 = UnitInterval::Check(d1.GetModuli().GetK());
    fEccentricity2 = UnitInterval::Check(d2.GetModuli().GetK());
    fScale1 = t1.GetScale();
    fInverseScale2 = 1 / t2.GetScale();
    fSemiMajor1 = d1.GetSemiMajorAxis().ToMeters();
    fInverseSemiMajor2 = 1 / d2.GetSemiMajorAxis().ToMeters();
    fTranslation1 = Translation(t1);
    fTranslation2 = Translation(t2);
    fRotation1 = HelmertMatrix(t1);
    fInverseRotation2 = Matrix33::Inverse(HelmertMatrix(t2));
}

Spherical DatumShift::Apply(const Spherical& point) const noexcept {
    // Equal datums skip the Cartesian round trip, so the point comes back without rounding.
    if (fSameDatum) return point;
    Vector3 p = ToCartesianOnEllipsoid(point, fEccentricity1) * fSemiMajor1;
    if (!fNull1) {
        if (!fTranslationOnly1) p = fScaleOnly1 ? fScale1 * p : p * fRotation1;
        p += fTranslation1;
    }
    if (!fNull2) {
        // The translation was added last, so it comes off first. With scale 2 and translation 10,
        // 1 became 12: (12 - 10) / 2 gives 1 again, while 12 / 2 - 10 would give -4.
        p -= fTranslation2;
        if (!fTranslationOnly2) p = fScaleOnly2 ? fInverseScale2 * p : p * fInverseRotation2;
    }
    Spherical result = ToSphericalOnEllipsoid(p * fInverseSemiMajor2, fEccentricity2);
    result.wrap = 0;
    return result;
}
