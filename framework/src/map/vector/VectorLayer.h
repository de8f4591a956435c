#pragma once
// The map's "vector" layer: every active vector database attached to the map, read, cleaned,
// projected through the map (each on its own datum), styled by coverage and recorded into one
// display list anchored on the map's image.

#include "map/settings/MapDescriptor.h"
#include "runtime/encoding/UTFString.h"

#include <memory>
#include <utility>
#include <vector>

class AnchoredDisplayList;

namespace VectorLayer {

// Caption and text of a warning the renderer shows after the layer is drawn.
using Warnings = std::vector<std::pair<UTF8String, UTF8String>>;

// Draws the vector layer of `map` (a built record: range map, matrix, projection) in layer
// points. Databases are taken in list order, the inactive ones and those of another kind
// skipped, a file in no known format skipped silently. A database whose file cannot be found
// ends the layer with Formatting::Exception "Database not available: ^1" (the link's file name).
// A read error of the database's own format (VectorDatabaseReader::Error) appends one warning
// ("Error in database " and the file's path, with the error's text) and the segments read before
// it are still drawn; any other error of a reader ends the layer. Line segments are cleaned
// unless the special setting "map/clean_vector_databases" is false, then drawn per coverage
// style with the map's generalisation (as fitted curves when fConvertToBezier is set); point
// features become filled discs as wide as their style's line. A style that draws nothing
// (hidden, width or alpha 0) skips its segments and points. The cancel flag is checked before
// each database is read and after every record read and every segment or point drawn
// (cancel_exception). The map's projection is not changed.
std::shared_ptr<AnchoredDisplayList> DrawVectorLayer(Warnings& warnings, const MapPageItemChurnDescriptor::Class& map);

}  // namespace VectorLayer
