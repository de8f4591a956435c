#include "mapdata/shapefile/ProjectionFile.h"

#include "mapdata/wkt/WKTParser.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <string>

namespace Shapefile {

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kGrad = lum::kPi / 200;
constexpr double kDegreeTolerance = 1e-7;
// A factor this close to a degree's or a grad's is that unit written with a rounded pi (most
// files say 0.0174532925199433, a little more than pi/180): taken as the unit itself, so that a
// latitude of exactly 90 degrees (100 grads) stays on the pole instead of landing past it, where
// it would not pack.
constexpr double kRoundedUnit = 1e-12;
// The prime meridians of the systems that count in grads (Paris, and Paris RGS of the older
// French triangulation), in degrees, as both GDAL's and ESRI's writers put them beside a grad
// unit (in grads they are 2.5969213 and 2.596898148).
constexpr double kParisMeridiansInDegrees[] = {2.33722917, 2.33720833333333};
constexpr double kMeridianTolerance = 1e-8;

// The angular units an EPSG code may name: the radians per unit, the distance from it accepted
// (one ten-millionth of a degree, scaled to the unit) and the error of a factor beyond it.
struct AngularUnitCode {
    std::uint64_t code;
    double radians;
    double tolerance;
    bool exact;  // the factor must equal `radians` exactly
    Error::Code mismatch;
};
constexpr AngularUnitCode kAngularUnits[] = {
    {9101, 1.0, 0, true, Error::kUnitFactorMismatch},                               // radian
    {9102, kDegree, kDegreeTolerance, false, Error::kUnitFactorMismatch},            // degree
    {9105, kGrad, kDegreeTolerance * kGrad / kDegree, false, Error::kUnitFactorMismatch},        // grad
    {9106, kGrad, kDegreeTolerance * kGrad / kDegree, false, Error::kUnitFactorMismatch},        // gon, the same size
    {9122, kDegree, kDegreeTolerance, false, Error::kNonStandardDegrees},            // degree (supplier to define)
};

// The leading unsigned decimal number of an authority code: white space skipped, a '+' allowed,
// digits read up to the first other byte. False when there are no digits (or a '-').
bool LeadingUnsigned(const std::string& text, std::uint64_t& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    const std::size_t first = i;
    value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value > 1000000000000ull ? value : value * 10 + static_cast<unsigned>(text[i] - '0');  // saturates
    return i > first;
}

// A shapefile's X is the longitude and its Y the latitude whatever order the text's axes name
// (as every other reader of shapefiles takes them): the pair is checked and gives the senses only.
void DecideAxes(const WKTTwinAxes& axes, CoordinateMapping& mapping) {
    const auto first = axes.first.direction, second = axes.second.direction;
    const bool northSouthFirst = first == WKTAxis::NORTH || first == WKTAxis::SOUTH;
    const bool eastWestFirst = first == WKTAxis::EAST || first == WKTAxis::WEST;
    if (!northSouthFirst && !eastWestFirst) throw Error(Error::kUnexpectedAxis);
    const WKTAxis::Direction latitude = northSouthFirst ? first : second;
    const WKTAxis::Direction longitude = northSouthFirst ? second : first;
    const bool secondFits = northSouthFirst ? (second == WKTAxis::EAST || second == WKTAxis::WEST)
                                            : (second == WKTAxis::NORTH || second == WKTAxis::SOUTH);
    if (!secondFits) throw Error(Error::kUnexpectedAxis);
    mapping.swapAxes = false;
    mapping.negateLatitude = latitude == WKTAxis::SOUTH;
    mapping.negateLongitude = longitude == WKTAxis::WEST;
}

void CheckUnitAuthority(const WKTAuthority& authority, double factor) {
    if (authority.name.s != "EPSG") throw Error(Error::kUnitAuthorityNotEPSG);
    std::uint64_t code = 0;
    if (!LeadingUnsigned(authority.code.s, code)) throw Error(Error::kUnsupportedUnitCode);
    for (const AngularUnitCode& unit : kAngularUnits) {
        if (unit.code != code) continue;
        const bool fits = unit.exact ? factor == unit.radians : std::fabs(factor - unit.radians) <= unit.tolerance;
        if (!fits) throw Error(unit.mismatch);
        return;
    }
    throw Error(Error::kUnsupportedUnitCode);
}

bool StartsWithGCS(const std::string& name) {
    return name.size() >= 4 && (name[0] == 'G' || name[0] == 'g') && (name[1] == 'C' || name[1] == 'c') &&
           (name[2] == 'S' || name[2] == 's') && name[3] == '_';
}

// ESRI's form of the text, told apart as GDAL tells it: a name beginning "GCS_", or neither AXIS
// nor AUTHORITY anywhere (ESRI writes neither, GDAL's and the OGC's forms write both).
bool IsESRIForm(const WKTGeographicCS& cs) {
    if (StartsWithGCS(cs.name.s)) return true;
    if (cs.axes) return false;
    const bool anyAuthority = cs.authority || cs.datum.authority || cs.datum.spheroid.authority ||
                              cs.primeMeridian.authority || cs.unit.authority ||
                              (cs.linearUnit && cs.linearUnit->authority);
    return !anyAuthority;
}

// The prime meridian in degrees or in the text's angular unit. ESRI's form writes it in degrees
// whatever the unit; the other forms in the unit, except that GDAL's writer too puts the Paris
// meridians in degrees beside a grad unit.
bool PrimeMeridianInDegrees(const WKTGeographicCS& cs, double unitFactor) {
    if (IsESRIForm(cs)) return true;
    if (unitFactor != kGrad) return false;
    for (const double paris : kParisMeridiansInDegrees)
        if (std::fabs(cs.primeMeridian.longitude - paris) <= kMeridianTolerance) return true;
    return false;
}

}  // namespace

CoordinateMapping MappingFromProjectionText(std::string_view text) {
    const std::shared_ptr<WKTCoordinateSystem> cs = ParseWKT(text);
    if (!cs) throw Error(Error::kMalformedProjection);
    if (cs->Kind() != WKTCoordinateSystem::eGeographicCS) throw Error(Error::kNotGeographic);
    const auto& geographic = static_cast<const WKTGeographicCS&>(*cs);

    CoordinateMapping mapping;
    if (geographic.axes) DecideAxes(*geographic.axes, mapping);
    mapping.longitudeOffset = geographic.primeMeridian.longitude;
    mapping.unitFactor = geographic.unit.conversionFactor;
    if (geographic.unit.authority) CheckUnitAuthority(*geographic.unit.authority, mapping.unitFactor);
    for (const double unit : {kDegree, kGrad})
        if (std::fabs(mapping.unitFactor - unit) <= kRoundedUnit) mapping.unitFactor = unit;
    // The mapping holds the offset in the file's unit; a unit of no size leaves it as written.
    const double factor = mapping.unitFactor;
    if (factor != kDegree && factor != 0 && std::isfinite(factor) && PrimeMeridianInDegrees(geographic, factor))
        mapping.longitudeOffset = mapping.longitudeOffset * kDegree / factor;
    return mapping;
}

CoordinateMapping ReadProjectionFile(const std::shared_ptr<File::IFileAccess>& file) {
    const std::uint64_t size = file->GetSize();
    if (size > kMaxProjectionFileSize) throw Error(Error::kProjectionTooLarge);
    std::string text(static_cast<std::size_t>(size), '\0');
    file->SetPointer(File::kSeekBegin, 0);
    if (size > 0) file->Read(text.data(), size);
    return MappingFromProjectionText(text);
}

}  // namespace Shapefile
