#pragma once
// Re-expresses a geodetic position on one datum as a position on another, through earth-centred
// Cartesian coordinates: the source datum's seven-parameter transformation takes the point to
// WGS 84, the inverse of the target datum's takes it from there. The full projection uses one
// as its pre-transform when a database is drawn on another datum than the map's. Immutable:
// Apply may run on any number of threads.

#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/geometry/Vector3.h"
#include "numerics/matrix33/Matrix33.h"

#include <memory>

class Datum;

class DatumShift final : public SphericalTransform {
public:
    // The shift from source datum d1 to target datum d2. Throws IntRangeError when a datum's
    // eccentricity lies outside [0, 1] (d1 tested first), DatumError 0 when a datum is not set,
    // and Matrix33::Error when d2's scale is 0 (its matrix is inverted even when unused).
    DatumShift(const Datum& d1, const Datum& d2);
    static std::shared_ptr<DatumShift> Make(const Datum& d1, const Datum& d2) { return std::make_shared<DatumShift>(d1, d2); }

    // point: latitude, longitude (radians) and height in units of d1's semimajor axis. Returns
    // the position on d2 (height in units of d2's semimajor axis) with wrap count 0; equal datums
    // return the point itself, wrap count included. NaN gives NaN.
    Spherical Apply(const Spherical& point) const noexcept override;

private:
    bool fSameDatum;
    bool fNoRotation1, fNoRotation2;
    bool fScaleOnly1, fScaleOnly2;
    bool fTranslationOnly1, fTranslationOnly2;
    bool fNull1, fNull2;  // the datum's transformation does nothing
    double fEccentricity1, fEccentricity2;
    double fScale1, fInverseScale2;
    double fSemiMajor1, fInverseSemiMajor2;  // metres, 1/metres
    Vector3 fTranslation1, fTranslation2;    // metres
    Matrix33 fRotation1;                     // d1's small-angle Helmert matrix (row vectors)
    Matrix33 fInverseRotation2;              // the inverse of d2's
};
