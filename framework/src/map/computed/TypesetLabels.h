#pragma once
// Typeset labels: the toponyms of the map's active typesetting databases drawn as vector text
// over the rest of the computed layer.

#include "map/settings/MapDescriptor.h"

class IGraphicsPort;

namespace Render {

// Draws every active, findable typesetting database of the map, with the user-boundary range
// test on (toponyms outside the boundary are left out).
void DrawTypesetLabels(const MapPageItemChurnDescriptor::Class& map, IGraphicsPort& port);

}  // namespace Render
