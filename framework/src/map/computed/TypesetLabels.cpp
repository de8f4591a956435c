#include "map/computed/TypesetLabels.h"

namespace Render {

void DrawTypesetLabels(const MapPageItemChurnDescriptor::Class& /*map*/, IGraphicsPort& /*port*/) {}

}  // namespace Render
