// libFuzzer target: metric-line text drawn on a small map, as a metric-line database of the map
// is drawn: the reader's calls go through the metric-line drawer to every figure class, the Tissot
// ellipses and the isocol tracer, into a port that drops everything. The reader's refusals
// (Formatting::Exception) are the expected outcome of bad text; anything else escaping, a crash
// or a hang is a finding.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/port/NullGraphicsPort.h"
#include "map/computed/MetricLineDrawing.h"
#include "map/settings/MapDescriptor.h"
#include "mapdata/metric/MetricLines.h"
#include "numerics/graticule/Graticule.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/formatting/Formatting.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

// A plate carree of the whole globe at half a pixel a degree: every figure has a map to land on,
// and isocols a sample grid, while one input stays fast.
const Descriptor& SmallMap() {
    static const Descriptor map = [] {
        const auto entry = ProjectionManager::FindEntry(UTF8String("Marinus"));
        const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
        Descriptor record;
        record.fProjectionName = UTF8String("Marinus");
        record.fParameters = factory->GetDefaultValues();
        record.fDatum = std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84")));
        record.fCenter = factory->GetDefaultCenter();
        record.fInterruption =
            factory->GetDefaultInterruption() ? factory->GetDefaultInterruption() : IInterruption::MakeNil();
        record.fScale = 0.5;
        record.fUserPathSpec = std::make_shared<GlobalUserPathSpec>();
        record.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
        record.fResolution = 1;
        record.fGraticule = Graticule::Create(30, 30);
        record.fDistortionSpec = DistortionSpec::NewMapDefault();
        record.fLineStyles = std::make_shared<LineStyles>();
        record.Rebuild();
        return record;
    }();
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Descriptor& map = SmallMap();
    const std::string text(reinterpret_cast<const char*>(data), size);
    NullGraphicsPort port;
    Render::MetricLinePathDrawerImpl pathDrawer(port, map);
    Render::MetricLineDrawer drawer(pathDrawer, *map.fLineStyles, port);
    try {
        MetricLines::Read(drawer, text);
    } catch (const Formatting::Exception&) {
        // The reader refused the text; the figures before the error were drawn.
    }
    return 0;
}
