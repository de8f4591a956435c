/*
 * Builds map settings records and database records for tests, and runs persistence callbacks
 * against memory. A settings record starts from the catalogue entry of a projection, takes its
 * defaults from the first aspect listed there and gets fixed values for the remaining settings;
 * the built variant goes the same way and then rebuilds the record. Of the two stream helpers, one
 * returns the bytes a callback writes and the other runs a callback over given bytes and reports
 * the outcome as text.
 */
#include "framework/tests/support/map/MapTestSupport.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/persist/PersistMemStream.h"

#include <filesystem>
#include <stdexcept>

namespace MapTest {

std::shared_ptr<const Datum> WGS84() { return std::make_shared<const Datum>(Datum::FromName(UTF8String("WGS 84"))); }
std::shared_ptr<const Datum> DefaultSphere() { return std::make_shared<const Datum>(Datum::DefaultSphere()); }

DatabaseAttr::Class EarthDatabase() {
    DatabaseAttr::Class record;
    record.fLink.SetPath(UTF8String(kEarthImage));
    record.fKind = DatabaseAttr::kRasterImage;
    record.fActive = true;
    return record;
}

DatabaseAttr::Class CoastDatabase() {
    DatabaseAttr::Class record;
    // Resolved against the working directory at the time of the call, so a later change of
    // directory does not move the link.
    record.fLink = Link(UTF8String(std::filesystem::absolute("framework/tests/map/vector/data/coast.shp").string()));
    record.fActive = true;
    record.fKind = DatabaseAttr::kVectorDatabase;
    record.fCoverageMode = DatabaseAttr::kAssignedCoverage;
    record.fCoverage = UTF8String("Coverage/Coast");
    return record;
}

MapPageItemChurnDescriptor::Class Record(const char* projection, double scale, double resolution,
                                         std::shared_ptr<const Datum> datum,
                                         std::shared_ptr<const UserPathSpec> boundary) {
    // The name has to be a registered one and its entry must list at least one aspect, since both
    // are used directly below.
    const auto entry = ProjectionManager::FindEntry(UTF8String(projection));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    MapPageItemChurnDescriptor::Class record;
    record.fProjectionName = UTF8String(projection);
    record.fParameters = factory->GetDefaultValues();
    record.fDatum = datum ? datum : DefaultSphere();
    record.fCenter = factory->GetDefaultCenter();
    // An aspect without a default interruption gets the nil interruption instead of a null
    // pointer.
    record.fInterruption = factory->GetDefaultInterruption() ? factory->GetDefaultInterruption() : IInterruption::MakeNil();
    record.fScale = scale;
    record.fUserPathSpec = boundary ? boundary : std::make_shared<GlobalUserPathSpec>();
    record.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
    record.fResolution = resolution;
    record.fGraticule = Graticule::Create(30, 30);
    record.fDistortionSpec = DistortionSpec::NewMapDefault();
    record.fLineStyles = std::make_shared<LineStyles>();
    record.fRenderQuality = 2;
    record.fGeneralizationLevel = 1;
    record.fGeneralizationKind = kDouglasPeucker;
    record.fConvertToBezier = false;
    record.fShowTissotNetwork = 0;
    return record;
}

MapPageItemChurnDescriptor::Class Built(const char* projection, double scale, double resolution,
                                        std::shared_ptr<const Datum> datum,
                                        std::shared_ptr<const UserPathSpec> boundary) {
    MapPageItemChurnDescriptor::Class record = Record(projection, scale, resolution, std::move(datum), std::move(boundary));
    record.Rebuild();
    return record;
}

Bytes Written(const std::function<void(PersistOStream&)>& write, bool typed) {
    PersistMemIOBuffer buffer;
    {
        // The stream has a scope of its own, so whatever it does on destruction is done before the
        // buffer's bytes are returned.
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        write(out);
    }
    return buffer.fBytes;
}

std::string ReadError(const Bytes& bytes, const std::function<void(PersistIStream&)>& read, bool typed, bool whole) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    try {
        read(in);
        // Tested inside the try, so an exception from AtEnd is reported as text as well; with
        // `whole` false, trailing input still counts as no error.
        if (whole && !in.AtEnd()) return "input left over";
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception become text; others go on to the caller.
        return e.what();
    }
    return "no error";
}

}  // namespace MapTest
