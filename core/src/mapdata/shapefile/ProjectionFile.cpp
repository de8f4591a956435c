#include "mapdata/shapefile/ProjectionFile.h"

#include "mapdata/wkt/WKTParser.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <string>

namespace Shapefile {

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kDegreeTolerance = 1e-7;
// A factor this close to a degree's is a degree written with a rounded pi/180 (most files say
// 0.0174532925199433, a little more than pi/180): taken as pi/180 itself, so that a latitude of
// exactly 90 degrees stays on the pole instead of landing past it, where it would not pack.
constexpr double kRoundedDegree = 1e-12;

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
    mapping.swapAxes = northSouthFirst;
    mapping.negateLatitude = latitude == WKTAxis::SOUTH;
    mapping.negateLongitude = longitude == WKTAxis::WEST;
}

void CheckUnitAuthority(const WKTAuthority& authority, double factor) {
    if (authority.name.s != "EPSG") throw Error(Error::kUnitAuthorityNotEPSG);
    std::uint64_t code = 0;
    if (!LeadingUnsigned(authority.code.s, code)) throw Error(Error::kUnsupportedUnitCode);
    switch (code) {
        case 9101:
            if (factor != 1.0) throw Error(Error::kUnitFactorMismatch);
            return;
        case 9102:
            if (!(std::fabs(factor - kDegree) <= kDegreeTolerance)) throw Error(Error::kUnitFactorMismatch);
            return;
        case 9122:
            if (!(std::fabs(factor - kDegree) <= kDegreeTolerance)) throw Error(Error::kNonStandardDegrees);
            return;
        default: throw Error(Error::kUnsupportedUnitCode);
    }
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
    if (std::fabs(mapping.unitFactor - kDegree) <= kRoundedDegree) mapping.unitFactor = kDegree;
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
