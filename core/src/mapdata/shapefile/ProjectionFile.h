#pragma once
// A shapefile's .prj side-car: WKT text naming the coordinate system of its coordinates. Only
// geographic coordinate systems are accepted, and of them only the kind, the axes, the prime
// meridian and the angular unit with its authority are used; the datum, every name and the
// other authorities make no difference.

#include "mapdata/shapefile/ShapefileError.h"
#include "runtime/files/FileAccess.h"

#include <memory>
#include <string_view>

namespace Shapefile {

// The largest .prj file read, in bytes.
inline constexpr std::uint64_t kMaxProjectionFileSize = 99999;

// The mapping of the file's text (read whole, handed to the parser byte for byte, no byte-order
// mark removed). Errors: 5 above 99999 bytes; 15 when the text is not WKT; 6 when it is not a
// geographic coordinate system; 7 for an axis pair outside the table (NORTH/SOUTH then EAST/WEST
// swap X and Y, EAST/WEST then NORTH/SOUTH do not; SOUTH and WEST negate); with a unit
// authority, 8 when it is not exactly "EPSG", 9 for a code other than 9101 (radian, factor
// exactly 1), 9102 and 9122 (degree, factor within 1e-7 of pi/180), 10 or 16 for a factor that
// does not match the code. The prime meridian and the unit factor are taken as written, except
// that a factor within 1e-12 of pi/180 (a degree with pi/180 rounded in print) is pi/180 exactly.
// The file layer's errors pass through.
CoordinateMapping ReadProjectionFile(const std::shared_ptr<File::IFileAccess>& file);

// The same checks on a text already read.
CoordinateMapping MappingFromProjectionText(std::string_view text);

}  // namespace Shapefile
