#pragma once
// Map settings records for the map tests and the layers above them, the benchmarks and the fuzz
// targets: a complete record of a catalogue projection at a chosen scale, resolution, datum and
// boundary, the database records of the world the map tests draw, and stream helpers.

#include "map/settings/MapDescriptor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Datum;
class PersistIStream;
class PersistOStream;
class UserPathSpec;

namespace MapTest {

using Bytes = std::vector<std::uint8_t>;

// A record of `projection` (a registered name) in its default aspect on `datum` (null: the
// default sphere), every member a creator sets set: the aspect's parameters, centre and
// interruption, the whole globe (or `boundary`), a 30-degree graticule, the new-map distortion
// visualisation, the built-in line styles, final quality, Douglas-Peucker at level 1. Not built.
MapPageItemChurnDescriptor::Class Record(const char* projection, double scale = 2, double resolution = 1,
                                         std::shared_ptr<const Datum> datum = nullptr,
                                         std::shared_ptr<const UserPathSpec> boundary = nullptr);
// The same, rebuilt.
MapPageItemChurnDescriptor::Class Built(const char* projection, double scale = 2, double resolution = 1,
                                        std::shared_ptr<const Datum> datum = nullptr,
                                        std::shared_ptr<const UserPathSpec> boundary = nullptr);

std::shared_ptr<const Datum> WGS84();
std::shared_ptr<const Datum> DefaultSphere();

// The earth image of Debian's package xplanet-images (2048 x 1024, plate carree of the globe).
inline const char* const kEarthImage = "/usr/share/xplanet/images/earth.jpg";
// An active raster-image database record of the earth image, on the map's datum.
DatabaseAttr::Class EarthDatabase();
// An active vector database record of the coastline shapefile fixture
// (framework/tests/map/vector/data/coast.shp, made absolute from the folder the tests run in, the
// checkout), its lines assigned the coverage "Coverage/Coast".
DatabaseAttr::Class CoastDatabase();

Bytes Written(const std::function<void(PersistOStream&)>& write, bool typed = true);
// The text of the exception `read` throws over `bytes`, or "no error"; with `whole`, input left
// over is an error too.
std::string ReadError(const Bytes& bytes, const std::function<void(PersistIStream&)>& read, bool typed = true,
                      bool whole = true);

}  // namespace MapTest
