// libFuzzer target: metric-line text drawn on a small map, as a metric-line database of the map
// is drawn: the reader's calls go through the metric-line drawer to every figure class, the Tissot
// ellipses and the isocol tracer, into a port that drops everything. The reader's refusals
// (Formatting::Exception) are the expected outcome of bad text; anything else escaping, a crash
// or a hang is a finding.

#include "framework/tests/support/map/MapTestSupport.h"

#include "graphics/linestyles/LineStyles.h"
#include "graphics/port/NullGraphicsPort.h"
#include "map/computed/MetricLineDrawing.h"
#include "map/settings/MapDescriptor.h"
#include "mapdata/metric/MetricLines.h"
#include "runtime/formatting/Formatting.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

// A plate carree of the whole globe at half a pixel a degree on WGS 84: every figure has a map to
// land on, and isocols a sample grid, while one input stays fast.
const Descriptor& SmallMap() {
    static const Descriptor map = MapTest::Built("Marinus", 0.5, 1, MapTest::WGS84());
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Descriptor& map = SmallMap();
    const std::string text(reinterpret_cast<const char*>(data), size);
    NullGraphicsPort port;
    Render::MetricLinePathDrawer pathDrawer(port, map);
    Render::MetricLineDrawer drawer(pathDrawer, *map.fLineStyles, port);
    try {
        MetricLines::Read(drawer, text);
    } catch (const Formatting::Exception&) {
        // The reader refused the text; the figures before the error were drawn.
    }
    return 0;
}
