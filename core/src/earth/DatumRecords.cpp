/*
 * Builds the three records and compares them, exactly or after rounding. An ellipsoid factory
 * fills a local record, has CheckAxes refuse bad axes, works out the derived values and ends in
 * Finish, which sets the moduli and marks the record set; an exception on the way discards the
 * local. Datums and transforms are made by copying the smaller record into their base part and
 * adding their own fields. Their comparisons likewise ask the base first.
 */
#include "earth/DatumRecords.h"

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace {

// round(x) to a whole number, halves to even; NaN stays NaN and never compares equal.
bool SameRounded(double x, double y) { return Math::RoundHalfEvenToDouble(x) == Math::RoundHalfEvenToDouble(y); }

using lum::kDegreesPerRadian;
// 3600 · 180/π: brings rotations held in radians to seconds of arc before they are rounded for
// matching.
constexpr double kSecondsPerRadian = 206264.80624709636;

// A length of finite size in a unit of finite positive size: its number finite and not below 0.
bool IsFiniteLength(const DistanceUnits& x) {
    // The metres in one unit. The product is tested as well as its factors, since a finite number
    // in a finite unit can still overflow: 1e300 units of 1e10 metres.
    const double unit = x.GetUnits()->ToMeters(1);
    return std::isfinite(unit) && unit > 0 && std::isfinite(x.GetValue()) && x.GetValue() >= 0 &&
           std::isfinite(x.ToMeters());
}

// The number of b in the units of a, for axes that passed CheckAxes: finite, and not above the
// number of a. (b itself in the units of b, a unit perhaps far from a's, could be anything.)
double MinorInMajorUnits(const DistanceUnits& a, const DistanceUnits& b) {
    // ConvertFrom keeps the units of its target, so a copy of a serves only to supply them; its
    // own number is overwritten.
    DistanceUnits converted = a;
    return converted.ConvertFrom(b).GetValue();
}

// b/a in [0, 1].
double AxisRatio(const DistanceUnits& a, const DistanceUnits& b) { return MinorInMajorUnits(a, b) / a.GetValue(); }

// 1 - (b·b)/(a·a) in the units of a, both numbers first scaled by the power of two that brings
// a's near 1: the same bits as the plain quotient of squares wherever those neither overflow nor
// underflow, and e² itself where they would (numbers beyond 1e154 or below 1e-154).
double EccentricitySquared(const DistanceUnits& a, const DistanceUnits& b) {
    // For a = 6378137, ilogb gives 22 and a is scaled to about 1.52. Both axes take the same power
    // of two, so it cancels in the quotient. Unscaled, a = 1e200 would square to infinity and the
    // quotient would be lost.
    const int scale = -std::ilogb(a.GetValue());
    const double as = std::scalbn(a.GetValue(), scale), bs = std::scalbn(MinorInMajorUnits(a, b), scale);
    return 1 - (bs * bs) / (as * as);
}

}  // namespace

// ---- Ellipsoid ----

Ellipsoid::Ellipsoid() : fModuli(0.0, 1.0) {}

// Assigning to a record whose axes are in feet leaves them in feet. The derived values are copied,
// not worked out again from the converted axes, so they keep the bits of the source. The
// assignments of the derived records come through here for their base part.
Ellipsoid& Ellipsoid::operator=(const Ellipsoid& other) {
    fName = other.fName;
    fSemiMajorAxis.ConvertFrom(other.fSemiMajorAxis);
    fSemiMinorAxis.ConvertFrom(other.fSemiMinorAxis);
    fFlattening = other.fFlattening;
    fModuli = other.fModuli;
    fEccentricitySquared = other.fEccentricitySquared;
    fEPSGCode = other.fEPSGCode;
    fSet = other.fSet;
    fDefinedByFlattening = other.fDefinedByFlattening;
    return *this;
}

Ellipsoid Ellipsoid::FromAxes(const UTF8String& name, const DistanceUnits& a, const DistanceUnits& b, std::int32_t code) {
    Ellipsoid e;
    e.fName = name;
    e.fSemiMajorAxis = a;
    e.fSemiMinorAxis = b;
    e.fEPSGCode = code;
    // Has to come before the ratios below, which divide by a.
    CheckAxes(a, b);
    // The comparison is between lengths, so axes in different units can make a sphere. Storing
    // exact zeros keeps rounding in the conversion from leaving a tiny flattening.
    if (a == b) {
        e.fFlattening = 0.0;
        e.fEccentricitySquared = 0.0;
    } else {
        // With a = 2 and b = 1 in one unit, f = 0.5 and e² = 0.75.
        e.fFlattening = 1 - AxisRatio(a, b);
        e.fEccentricitySquared = EccentricitySquared(a, b);
    }
    e.fDefinedByFlattening = false;
    e.Finish();
    return e;
}

Ellipsoid Ellipsoid::FromFlattening(const UTF8String& name, const DistanceUnits& a, UnitInterval f, std::int32_t code) {
    Ellipsoid e;
    e.fName = name;
    e.fSemiMajorAxis = a;
    e.fEPSGCode = code;
    e.fFlattening = f;
    // The new record's axis is in metres, so b ends up in metres whatever the units of a. A NaN
    // flattening makes b NaN.
    e.fSemiMinorAxis.ConvertFrom(a * (1 - f));
    // Through metres, b can come back a unit in the last place longer than a (f = 0 in feet):
    // it is shortened to a's length, as the flattening means.
    for (int step = 0; step < 4 && std::isfinite(e.fSemiMinorAxis.GetValue()) && a < e.fSemiMinorAxis; ++step)
        e.fSemiMinorAxis = DistanceUnits(e.fSemiMinorAxis.GetUnits(), std::nextafter(e.fSemiMinorAxis.GetValue(), 0.0));
    // A NaN or infinite b skips the loop above and is refused here, as is a b still too long after
    // its four steps.
    CheckAxes(a, e.fSemiMinorAxis);
    // The same as 1 - (1 - f)², but without subtracting two nearly equal numbers when f is small;
    // f = 0.5 gives 0.75.
    e.fEccentricitySquared = f * (2 - f);
    // Must be set before Finish, which then takes k' from f itself and not from the rounded axes.
    e.fDefinedByFlattening = true;
    e.Finish();
    return e;
}

Ellipsoid Ellipsoid::FromEccentricitySquared(const UTF8String& name, const DistanceUnits& a, UnitInterval e2,
                                             std::int32_t code) {
    // e² = 0 gives b = a, a sphere; e² = 0.75 gives b = a/2. FromAxes derives e² again from b, so
    // the stored value can differ from the argument in its last bits.
    return FromAxes(name, a, a * std::sqrt(1 - e2), code);
}

void Ellipsoid::CheckAxes(const DistanceUnits& a, const DistanceUnits& b) {
    // Finiteness is tested first, so NaN never reaches a < b, where it would compare false and
    // pass. b = 0 is accepted and gives f = e² = 1.
    if (!(IsFiniteLength(a) && a.GetValue() > 0 && IsFiniteLength(b)) || a < b) throw DatumError(DatumError::kBadEllipsoid);
}

void Ellipsoid::Finish() {
    // Equal axes keep the moduli (0, 1) of the empty record. If Moduli throws, fSet is still
    // false.
    if (fSemiMajorAxis != fSemiMinorAxis) {
        const double kPrime = fDefinedByFlattening ? 1 - fFlattening : AxisRatio(fSemiMajorAxis, fSemiMinorAxis);
        fModuli = Moduli(std::sqrt(fEccentricitySquared.Value()), kPrime);
    }
    fSet = true;
}

DistanceUnits Ellipsoid::GetSemiMajorAxis() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fSemiMajorAxis;
}

DistanceUnits Ellipsoid::GetSemiMinorAxis() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fSemiMinorAxis;
}

Moduli Ellipsoid::GetModuli() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fModuli;
}

double Ellipsoid::GetEccentricitySquared() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fEccentricitySquared;
}

double Ellipsoid::GetFlattening() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fFlattening;
}

bool Ellipsoid::IsSphere() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fSemiMajorAxis == fSemiMinorAxis;
}

bool Ellipsoid::IsEllipsoid() const {
    if (!fSet) throw DatumError(DatumError::kUninitialized);
    return fSemiMajorAxis != fSemiMinorAxis;
}

// A record that is not set equals nothing, not even itself. Given equal major axes, any one of the
// later tests is enough, so two ellipsoids whose minor axes differ only by rounding can still be
// equal through a shared e² or flattening.
bool Ellipsoid::operator==(const Ellipsoid& other) const {
    if (!fSet || !other.fSet) return false;
    if (fSemiMajorAxis != other.fSemiMajorAxis) return false;
    if (fSemiMinorAxis == other.fSemiMinorAxis) return true;
    if (fModuli.GetK() == other.fModuli.GetK() && fModuli.GetKPrime() == other.fModuli.GetKPrime()) return true;
    if (fEccentricitySquared.Value() == other.fEccentricitySquared.Value()) return true;
    return fFlattening.Value() == other.fFlattening.Value();
}

// At precision 10000, 6378137.00001 and 6378137.00004 both round to 63781370000 and match, while
// 6378137.00004 and 6378137.00006 fall on either side of a half and do not. There is no test of
// fSet: the NaN axes of an empty record fail by themselves.
bool Ellipsoid::Matches(const Ellipsoid& other, double precision) const {
    return SameRounded(precision * fSemiMajorAxis.GetValue(), precision * other.fSemiMajorAxis.GetValue()) &&
           SameRounded(precision * fSemiMinorAxis.GetValue(), precision * other.fSemiMinorAxis.GetValue());
}

// ---- GeodeticDatum ----

GeodeticDatum::GeodeticDatum(const Ellipsoid& ellipsoid) : Ellipsoid(ellipsoid), fPrimeMeridian(0) {}

GeodeticDatum GeodeticDatum::FromEllipsoid(const UTF8String& datumName, const Ellipsoid& ellipsoid,
                                           double primeMeridian, std::int32_t code) {
    // Copies the ellipsoid part only, even when the argument is a larger record. The meridian is
    // stored unchecked; with NaN the datum would not equal itself.
    GeodeticDatum d(ellipsoid);
    d.fDatumName = datumName;
    d.fPrimeMeridian = primeMeridian;
    d.fDatumEPSGCode = code;
    return d;
}

std::int32_t GeodeticDatum::GetEPSGCode() const {
    if (!IsSet()) throw DatumError(DatumError::kUninitialized);
    return fDatumEPSGCode;
}

bool GeodeticDatum::operator==(const GeodeticDatum& other) const {
    return Ellipsoid::operator==(other) && fPrimeMeridian == other.fPrimeMeridian;
}

bool GeodeticDatum::Matches(const GeodeticDatum& other, double precision) const {
    return Ellipsoid::Matches(other, precision) &&
           SameRounded(precision * kDegreesPerRadian * fPrimeMeridian, precision * kDegreesPerRadian * other.fPrimeMeridian);
}

// ---- GeodeticTransform ----

GeodeticTransform::GeodeticTransform(const Ellipsoid& ellipsoid) : GeodeticTransform(GeodeticDatum(ellipsoid)) {}

// The other two converting constructors end up with this neutral transformation or a copied
// record; scale is a factor, so 1, not 0, means no change.
GeodeticTransform::GeodeticTransform(const GeodeticDatum& datum)
    : GeodeticDatum(datum), fDX(0), fDY(0), fDZ(0), fRX(0), fRY(0), fRZ(0), fScale(1) {}

GeodeticTransform::GeodeticTransform(const Datum& datum) : GeodeticTransform(datum.GetTransformRecord()) {}

GeodeticTransform GeodeticTransform::FromParameters(const UTF8String& methodName, const GeodeticDatum& datum, double dX,
                                                    double dY, double dZ, double rX, double rY, double rZ, double scale,
                                                    std::int32_t code) {
    GeodeticTransform t(datum);
    t.fMethodName = methodName;
    t.fDX = dX;
    t.fDY = dY;
    t.fDZ = dZ;
    t.fRX = rX;
    t.fRY = rY;
    t.fRZ = rZ;
    // A factor, not a difference: one part per million is 1.000001.
    t.fScale = scale;
    t.fTransformEPSGCode = code;
    return t;
}

bool GeodeticTransform::operator==(const GeodeticTransform& other) const {
    return GeodeticDatum::operator==(other) && fDX == other.fDX && fDY == other.fDY && fDZ == other.fDZ &&
           fRX == other.fRX && fRY == other.fRY && fRZ == other.fRZ && fScale == other.fScale;
}

// One precision serves metres, seconds of arc and the bare scale factor. At 10000, scales 1 and
// 1.000005 become 10000 and 10000.05 and match, so small scale differences go unseen.
bool GeodeticTransform::Matches(const GeodeticTransform& other, double precision) const {
    const double p = precision;
    return GeodeticDatum::Matches(other, p) && SameRounded(p * fDX, p * other.fDX) &&
           SameRounded(p * fDY, p * other.fDY) && SameRounded(p * fDZ, p * other.fDZ) &&
           SameRounded(fRX * p * kSecondsPerRadian, other.fRX * p * kSecondsPerRadian) &&
           SameRounded(fRY * p * kSecondsPerRadian, other.fRY * p * kSecondsPerRadian) &&
           SameRounded(fRZ * p * kSecondsPerRadian, other.fRZ * p * kSecondsPerRadian) &&
           SameRounded(p * fScale, p * other.fScale);
}
