#pragma once
// A shapefile's .prj side-car: WKT text naming the coordinate system of its coordinates. Only
// geographic coordinate systems are accepted, and of them only the kind, the axes, the prime
// meridian and the angular unit with its authority are used; the datum and the other names and
// authorities make no difference, beyond telling ESRI's form of the text from the others.

#include "mapdata/shapefile/ShapefileError.h"
#include "runtime/files/FileAccess.h"

#include <memory>
#include <string_view>

namespace Shapefile {

// The largest .prj file read, in bytes.
inline constexpr std::uint64_t kMaxProjectionFileSize = 99999;

// The mapping of the file's text (read whole, handed to the parser byte for byte, no byte-order
// mark removed). Errors: 5 above 99999 bytes; 15 when the text is not WKT; 6 when it is not a
// geographic coordinate system; 7 for an axis pair outside the table (one of NORTH/SOUTH and one
// of EAST/WEST, in either order; SOUTH and WEST negate, and X stays the longitude whatever the
// order); with a unit authority, 8 when it is not exactly "EPSG", 9 for a code other than 9101
// (radian, factor exactly 1), 9102 and 9122 (degree, factor within 1e-7 of pi/180), 9105 and
// 9106 (grad, factor within 0.9e-7 of pi/200), 10 or (9122) 16 for a factor that does not
// match the code. The unit factor is taken as written, except that one within 1e-12 of pi/180 or
// pi/200 (rounded in print) is that value exactly. The prime meridian is in the unit, except in
// ESRI's form (a name beginning "GCS_", or no AXIS and no AUTHORITY anywhere), which writes it
// in degrees, and except the Paris meridians written in degrees (2.33722917, 2.33720833)
// beside a grad unit, as GDAL writes them; the mapping holds it in the unit. The file layer's errors pass through.
CoordinateMapping ReadProjectionFile(const std::shared_ptr<File::IFileAccess>& file);

// The same checks on a text already read.
CoordinateMapping MappingFromProjectionText(std::string_view text);

}  // namespace Shapefile
