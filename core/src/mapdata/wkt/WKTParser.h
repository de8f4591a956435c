#pragma once
// Reads one coordinate system written in Well-Known Text into the tree of WKTModel.h.
//
// The language, exactly: keywords upper case, matched as a prefix (no word boundary needed),
// each directly followed by its opening bracket; "[" or "(" open and "]" or ")" close, each
// tested alone (so "(" may be closed by "]"); a name is a double quote, any bytes but a double
// quote, a double quote; numbers are decimal ([sign] digits with an optional point, digits on at
// least one side, optional exponent with digits), never infinite; white space (space, \t, \n,
// \v, \f, \r) is skipped before every keyword, name, number and comma, but before a closing
// bracket only in the coordinate-system and transform elements, AUTHORITY, PROJECTION without
// AUTHORITY and DATUM without TOWGS84 or AUTHORITY. Parts come in their fixed order. Beside
// the grammar, two clauses that common writers add are read: ESRI's LINUNIT[name, number] right
// after a GEOGCS's UNIT (a three-dimensional geographic system), and GDAL's EXTENSION[name,
// name] after the AXIS pair of a GEOGCS or PROJCS, before its AUTHORITY.
//
// Nested coordinate systems and transforms (COMPD_CS, FITTED_CS, CONCAT_MT, INVERSE_MT,
// PASSTHROUGH_MT) may nest at most kMaxNesting levels deep; deeper text is refused, so a hostile
// text cannot exhaust the stack.

#include "mapdata/wkt/WKTModel.h"

#include <memory>
#include <string_view>

inline constexpr int kMaxWKTNesting = 64;

// The outermost coordinate system of `text` (which ends at its first NUL byte; white space
// before it is skipped, anything after its closing bracket is not looked at), or null when the
// text does not begin with a complete coordinate system. Keeps no state between calls, so it
// may run on several threads at once.
std::shared_ptr<WKTCoordinateSystem> ParseWKT(std::string_view text);
