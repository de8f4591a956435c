/*
 * Composes a text about a map and one point on it. A view pixel is carried into image coordinates,
 * then by the range map's matrix into the projection plane, and from there by the inverse
 * projection to the globe. The lines about the map need only a projection and a range map; the
 * distortion figures are added where the point is on the grid, is covered and has a valid
 * position. The figures share one stream, so a precision or notation set for one line lasts until
 * it is set again.
 */
#include "map/description/MapDescription.h"

#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ProjectionParameterValue.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/numbertext/NumberText.h"

#include <algorithm>
#include <cmath>
#include <ios>
#include <sstream>

namespace MapDescription {

namespace {

constexpr const char* kDegreeSign = "\u00B0";
constexpr const char* kEnDash = " \u2013 ";
// Values below this are written in fixed notation, never with an exponent.
constexpr double kFixedBelow = 0.1;

using lum::kDegreesPerRadian;

// Precision means decimals in fixed notation but significant digits in the default one. At
// precision 5, 0.00001234 reads 0.00001 when fixed and 1.234e-05 otherwise.
void SetNotation(std::ostream& out, bool fixed) {
    if (fixed)
        out.setf(std::ios::fixed, std::ios::floatfield);
    else
        out.unsetf(std::ios::floatfield);
}

// A NaN latitude or longitude fails its comparison and is refused that way. The height has no
// limit to be compared with, so it needs a NaN test of its own.
bool IsValidPosition(const Spherical& p) {
    return std::fabs(p.latitude) <= lum::kHalfPi && std::fabs(p.longitude) <= lum::kPi && !std::isnan(p.height);
}

SphericalDegrees InDegrees(double latitude, double longitude) {
    return SphericalDegrees(latitude * kDegreesPerRadian, longitude * kDegreesPerRadian);
}

void WriteDistortion(std::ostream& out, IFullProjection& projection, const Spherical& p) {
    out << "\u03C6,\u03BB = " << InDegrees(p.latitude, p.longitude) << '\n';
    const std::shared_ptr<IProjectionAnalyzer> analyzer = projection.GetAnalyzer();
    const double angular = analyzer->AngularDeformation(p) * kDegreesPerRadian;
    const double areal = analyzer->ArealScale(p);
    const IProjectionAnalyzer::Axes axes = analyzer->TissotAB(p);
    const double maximum = std::max(axes.a, axes.b), minimum = std::min(axes.a, axes.b);
    // Axes 2 and 1 have a mean of about 1.542, which reads as about 54.2%. The value is signed: a
    // mean below 1 gives a negative percentage, which is then written in fixed notation.
    const double scalar = (EllipticAxisMean(maximum, minimum) - 1) * 100;
    out.precision(5);
    SetNotation(out, angular < kFixedBelow);
    out << "Angular deformation = " << angular << kDegreeSign << '\n';
    SetNotation(out, areal < kFixedBelow);
    out << "Areal inflation = " << areal << '\n';
    SetNotation(out, scalar < kFixedBelow);
    out << "Scalar distortion = " << scalar << "%\n";
    out.precision(7);
    // This choice also governs h, k and the azimuths, as the notation is not set again below. With
    // a minimum of 0.05, an azimuth of 45 degrees is written 45.00000.
    SetNotation(out, minimum < kFixedBelow || maximum < kFixedBelow);
    out << "Scale factor range = " << minimum << kEnDash << maximum << '\n';
    out << "h = " << analyzer->ScaleH(p) << "; k = " << analyzer->ScaleK(p) << '\n';
    out.precision(5);
    out << "Azimuths:\n";
    out << "   Tissot major axis = " << analyzer->TissotAzimuth(p) * kDegreesPerRadian << kDegreeSign << '\n';
    out << "   Angular isocol = " << analyzer->AngularIsocol(p) * kDegreesPerRadian << kDegreeSign << '\n';
    out << "   Areal isocol = " << analyzer->ArealIsocol(p) * kDegreesPerRadian << kDegreeSign << '\n';
}

}  // namespace

// Gives the radius of the circle whose circumference equals that of the ellipse with semi-axes a
// and b, which may come in either order.
double EllipticAxisMean(double a, double b) {
    const double major = std::max(a, b), minor = std::min(a, b);
    // Equal axes need no integral, and two zero axes would make the ratio below 0 / 0.
    if (major == minor) return major;
    const double kc = minor / major;
    // With these arguments the general integral reduces to the complete elliptic integral of the
    // second kind. Axes 2 and 1 give kc = 0.5, an integral of about 1.2111 and a result of about
    // 1.542.
    return lum::kTwoOverPi * major * EllipticIntegrals::Cel(kc, 1, 1, kc * kc);
}

UTF8String ReciprocalText(double nominalScale) {
    const double denominator = 1 / nominalScale;
    // Smaller denominators get more decimals: 25000 gets one, 5000 two and 500 three. The last
    // bound is strict, so exactly 100 gets four.
    const int decimals = denominator >= 100000 ? 0 : denominator >= 10000 ? 1 : denominator >= 1000 ? 2 : denominator > 100 ? 3 : 4;
    return Formatting::Fixed(denominator, decimals, true);
}

UTF8String ScaleText(double nominalScale) { return UTF8String("1:" + ReciprocalText(nominalScale).s); }

UTF8String DescribeImagePoint(const MapPageItemChurnDescriptor::Class& map, Vector2 imagePoint) {
    // A record never rebuilt has nothing to describe.
    if (!map.fFullProjection || !map.fRangeMap) return UTF8String();
    IFullProjection& projection = *map.fFullProjection;
    // Has to precede the inverse projection below. As a local it lasts until the function returns
    // and so spans the distortion figures too.
    const IRangeMap::RangeTestOn rangeTest(&projection);
    std::ostringstream out;
    out << map.fProjectionName.s << '\n';
    // At most one property is named, the first that holds; a projection with none of them gets no
    // line.
    if (projection.IsEqualArea())
        out << "Equal-area\n";
    else if (projection.IsConformal())
        out << "Conformal\n";
    else if (projection.IsEquidistant())
        out << "Equidistant\n";
    out << ScaleText(map.GetNominalScale()).s << '\n';
    const GeodeticTransform& record = map.fDatum->GetTransformRecord();
    if (!record.GetDatumName().s.empty()) out << "Datum: " << record.GetDatumName().s << '\n';
    if (!record.GetName().s.empty()) out << "Ellipsoid: " << record.GetName().s << '\n';
    out << "Projection center = " << InDegrees(map.fCenter.GetLatitude(), map.fCenter.GetLongitude()) << '\n';
    out << "Projection spin = " << map.fCenter.GetRotation() * kDegreesPerRadian << kDegreeSign << '\n';
    if (map.fParameters) {
        const ProjectionParameterArray& parameters = *map.fParameters;
        for (std::uint64_t i = 0; i < parameters.Count(); ++i) {
            if (!parameters.IsVisible(static_cast<std::uint16_t>(i))) continue;
            const ProjectionParameterValue& value = *parameters.Value(i);
            out << value.GetLabel().s << " = " << value.Format(UTF8String("4")).s << '\n';
        }
    }
    // The plane is in units of the semi-major axis, hence the factor in the next line; the inverse
    // projection takes the unscaled value.
    const Vector2 plane = imagePoint * map.fRangeMap->GetMatrix(1, true);
    out << "x,y = " << plane * map.GetSemiMajorAxisMeters() << " m\n";

    const Spherical position = projection.Inverse(plane);
    // Pixel centres lie on whole numbers, so column 0 covers -0.5 to 0.5. Half-even rounding takes
    // -0.5 to 0, on the grid, while 799.5 in an image 800 wide goes to 800 and is off it.
    const std::int64_t column = Math::RoundHalfEven(imagePoint.x), row = Math::RoundHalfEven(imagePoint.y);
    // Must hold before the coverage lookup, whose casts to unsigned would turn a column of -1 into
    // 4294967295.
    const bool onGrid = column >= 0 && row >= 0 && column < map.fRangeMap->Width() && row < map.fRangeMap->Height();
    if (IsValidPosition(position) && onGrid &&
        map.fRangeMap->Coverage(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)) != 0)
        WriteDistortion(out, projection, position);
    return UTF8String(out.str());
}

UTF8String Describe(const IDescribedMap& map, Vector2 viewPixel, const GraphicsMatrix& view) {
    const MapPageItemChurnDescriptor::SharedConst descriptor = map.CurrentDescriptor();
    std::uint32_t width = 0, height = 0;
    // No descriptor or no raster size gives an empty text; the size is also needed for the mapping
    // below.
    if (!descriptor || !map.RasterImageSize(width, height)) return UTF8String();
    const Rect2 image(-0.5, -0.5, width - 0.5, height - 0.5);
    const GraphicsMatrix toImage = GraphicsMatrix::FromRects(map.PixelBounds(view), image);
    // Half a pixel is added to take the centre of the view pixel. If the bounds run from 0 to 400
    // over an image 800 wide, view pixel 0 goes to 0.5 * 2 - 0.5 = 0.5, midway between the two
    // image columns it covers.
    return DescribeImagePoint(*descriptor, (viewPixel + Vector2(0.5, 0.5)) * toImage);
}

}  // namespace MapDescription
