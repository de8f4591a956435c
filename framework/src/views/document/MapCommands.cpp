// The document view's commands on the settings of the selected maps: each reads the current
// values from the first (or only) map, lets the user edit them, and writes the result back as
// one attribute set: one transaction for one map, one for all maps together.

#include "views/document/LumDocumentView.h"

#include "map/pageitem/MapPageItem.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "databases/Recognition.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "graphics/linestyles/LineStyles.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"

#include <cmath>
#include <set>

namespace {

MapSettings::Class& MapSettingsOf(const std::shared_ptr<ModelObject>& object) {
    return dynamic_cast<MapSettings::Class&>(*object);
}

template <class T>
T MapValue(const std::shared_ptr<ModelObject>& map, int id) {
    return std::any_cast<T>(MapSettingsOf(map).GetAttribute(id));
}

// Unequal, or NaN on either side.
bool DiffersOrNaN(double a, double b) { return !(a == b); }

}  // namespace

void LumDocumentView::ResetProjection() { ApplyToMaps(SelectedMaps(), {{MapAttribute::kResetProjection, true}}); }

void LumDocumentView::SetNominalScale() {
    const auto map = OneMap();
    if (!map) return;
    ViewDialogs::NominalScale record{MapValue<double>(map, MapAttribute::kNominalScale),
                                     MapValue<double>(map, MapAttribute::kSemiMajorAxis),
                                     MapValue<double>(map, MapAttribute::kResolution)};
    if (!UI().RunNominalScale(record)) return;
    Controller().ChangeMapSettings(map, {{MapAttribute::kNominalScale, record.scale},
                                         {MapAttribute::kResolution, record.resolution}});
}

void LumDocumentView::SetMapSizeAndResolution() {
    const auto map = OneMap();
    if (!map) return;
    const auto pixels = MapValue<Vector2>(map, MapAttribute::kSize);
    const double r = MapValue<double>(map, MapAttribute::kResolution);
    const Vector2 given(pixels.x / r, pixels.y / r);
    ViewDialogs::MapSize record{given, r};
    if (!UI().RunMapSize(record)) return;
    MapAttribute::Values values;
    if (DiffersOrNaN(record.sizeInPoints.x, given.x) || DiffersOrNaN(record.sizeInPoints.y, given.y))
        values[MapAttribute::kSize] = Vector2(record.sizeInPoints.x * record.resolution,
                                              record.sizeInPoints.y * record.resolution);
    if (DiffersOrNaN(record.resolution, r)) values[MapAttribute::kResolution] = record.resolution;
    Controller().ChangeMapSettings(map, values);
}

void LumDocumentView::SetStretchAndRotation() {
    const auto map = OneMap();
    if (!map) return;
    auto coefficients = MapValue<MapAttribute::AffineValue>(map, MapAttribute::kAffineTransformation);
    if (UI().RunStretchAndRotation(coefficients))
        Controller().ChangeMapSettings(map, {{MapAttribute::kAffineTransformation, coefficients}});
}

void LumDocumentView::SetUndistortedLocation() {
    const auto map = OneMap();
    if (!map) return;
    auto location = MapValue<MapAttribute::UndistortedLocationValue>(map, MapAttribute::kUndistortedLocation);
    if (UI().RunUndistortedLocation(location))
        Controller().ChangeMapSettings(map, {{MapAttribute::kUndistortedLocation, location}});
}

void LumDocumentView::SetProjectionCenter() {
    const auto map = OneMap();
    if (!map) return;
    auto& settings = MapSettingsOf(map);
    ViewDialogs::ProjectionCenterRecord record;
    for (int id : {MapAttribute::kBoundary, MapAttribute::kCenter, MapAttribute::kBoundaryPolicy})
        record.in[id] = settings.GetAttribute(id);
    if (!UI().RunProjectionCenter(record)) return;
    MapAttribute::Values values;
    for (int id : {MapAttribute::kCenter, MapAttribute::kBoundaryPolicy})
        if (record.out.count(id)) values[id] = record.out.at(id);
    Controller().ChangeMapSettings(map, values);
}

void LumDocumentView::EditBoundaries() {
    const auto map = OneMap();
    if (!map || map->TypeName() != MapPageItem::kTypeName) return;
    MapAttribute::Values values;
    if (!UI().RunBoundaries(map, values)) return;
    MapAttribute::Values written;
    for (int id : {MapAttribute::kBoundary, MapAttribute::kBoundaryPolicy, MapAttribute::kCropping})
        if (values.count(id)) written[id] = values.at(id);
    Controller().ChangeMapSettings(map, written);
}

void LumDocumentView::EditGraticule() {
    const Objects maps = SelectedMaps();
    if (maps.empty()) return;
    auto graticule = MapValue<std::shared_ptr<const Graticule::Class>>(maps.front(), MapAttribute::kGraticule);
    if (UI().RunGraticule(graticule)) ApplyToMaps(maps, {{MapAttribute::kGraticule, graticule}});
}

void LumDocumentView::EditLineStyles() {
    const Objects maps = SelectedMaps();
    if (maps.empty()) return;
    if (maps.front()->TypeName() != MapPageItem::kTypeName) return;
    auto styles = MapValue<std::shared_ptr<const LineStyles>>(maps.front(), MapAttribute::kLineStyles);
    std::set<Path> names;
    LineStyles::StyleNames(names);
    for (const auto& database : MapValue<std::vector<DatabaseAttr::Class>>(maps.front(), MapAttribute::kDatabases))
        DatabaseAttr::CollectCoverages(database, names);
    if (UI().RunLineStyles(styles, names)) ApplyToMaps(maps, {{MapAttribute::kLineStyles, styles}});
}

void LumDocumentView::EditDatabases() {
    const Objects maps = SelectedMaps();
    if (maps.empty()) return;
    auto databases = MapValue<std::vector<DatabaseAttr::Class>>(maps.front(), MapAttribute::kDatabases);
    const auto datum = MapValue<std::shared_ptr<const Datum>>(maps.front(), MapAttribute::kDatum);
    if (UI().RunDatabases(databases, datum)) ApplyToMaps(maps, {{MapAttribute::kDatabases, databases}});
}

void LumDocumentView::EditDatum() {
    const Objects maps = SelectedMaps();
    if (maps.empty()) return;
    auto datum = MapValue<std::shared_ptr<const Datum>>(maps.front(), MapAttribute::kDatum);
    auto latitude = MapValue<ProjectionSpec::AuxiliaryLatitude>(maps.front(), MapAttribute::kAuxiliaryLatitude);
    const auto name = MapValue<UTF8String>(maps.front(), MapAttribute::kProjectionName);
    const auto center = MapValue<ProjectionCenter>(maps.front(), MapAttribute::kCenter);
    const auto descriptor = ProjectionManager::FindDescriptor(name);
    // A map whose projection has no registered descriptor offers no Datum dialog: nothing changes.
    if (!descriptor || !datum) return;
    // What the Datum dialog asks of each datum it proposes; the descriptor and centre outlive it.
    const auto ask = [&descriptor, &center](const Datum& proposed) {
        return DefaultAuxiliaryLatitude(*descriptor, center, proposed);
    };
    if (latitude == ProjectionSpec::kUnspecified) latitude = static_cast<ProjectionSpec::AuxiliaryLatitude>(ask(*datum));
    if (!UI().RunDatum(datum, latitude, ask)) return;
    ApplyToMaps(maps, {{MapAttribute::kDatum, datum}, {MapAttribute::kAuxiliaryLatitude, latitude}});
}

UTF8String LumDocumentView::ValidateGeneralizationLevel(const UTF8String& text) {
    double value = 0;
    if (Parsing::Double(text, value) && !std::isnan(value) && value > 0.01 && value < 100) return UTF8String();
    return UTF8String("The generalization level must be greater than 0.01 and less than 100.0.");
}

void LumDocumentView::SetGeneralizationLevel() {
    const Objects maps = SelectedMaps();
    if (maps.empty()) return;
    UTF8String text = Formatting::Double(MapValue<double>(maps.front(), MapAttribute::kGeneralizationLevel), 2);
    if (!UI().RunGeneralizationLevel(text, &LumDocumentView::ValidateGeneralizationLevel)) return;
    double value = 0;
    if (!ValidateGeneralizationLevel(text).s.empty() || !Parsing::Double(text, value)) return;
    ApplyToMaps(maps, {{MapAttribute::kGeneralizationLevel, value}});
}

bool LumDocumentView::CanEditParameters() const {
    const auto map = OneMap();
    return map && MapSettingsOf(map).HasAttribute(MapAttribute::kParameters) && UI().HasParameters(MapValue<std::shared_ptr<const ProjectionParameterArray>>(map, MapAttribute::kParameters));
}

void LumDocumentView::EditParameters() {
    const auto map = OneMap();
    if (!map) return;
    auto parameters = MapValue<std::shared_ptr<const ProjectionParameterArray>>(map, MapAttribute::kParameters);
    if (UI().RunParameters(parameters)) Controller().ChangeMapSettings(map, {{MapAttribute::kParameters, parameters}});
}

void LumDocumentView::ChangeProjection() {
    const Objects maps = SelectedMaps();
    std::set<std::string> names;
    for (const auto& map : maps) names.insert(MapValue<UTF8String>(map, MapAttribute::kProjectionName).s);
    ChangeProjectionDialogOutput output;
    if (!names.empty()) output.fProjectionName = UTF8String(*names.begin());
    if (!UI().RunChangeProjection(output)) return;
    for (const auto& map : maps) Controller().ChangeMapSettings(map, {{MapAttribute::kChangeProjection, output}});
}

void LumDocumentView::VisualizeDistortion() {
    const auto map = OneMap();
    if (!map) return;
    const auto spec = MapValue<std::shared_ptr<const DistortionSpec>>(map, MapAttribute::kDistortionSpec);
    const auto kind = MapValue<MapPageItemChurnDescriptor::DescriptorKind>(map, MapAttribute::kKind);
    ViewDialogs::Distortion record;
    record.spec = spec;
    record.mode = kind != MapPageItemChurnDescriptor::kDistortionMap ? 0 : (spec && spec->GetMeasure() == 2 ? 2 : 1);
    if (!UI().RunDistortion(record)) return;
    const auto newKind = record.mode == 0 ? MapPageItemChurnDescriptor::kRasterDatabases : MapPageItemChurnDescriptor::kDistortionMap;
    Controller().ChangeMapSettings(map, {{MapAttribute::kKind, newKind}, {MapAttribute::kDistortionSpec, record.spec}});
}

void LumDocumentView::CopyAttributes() {
    const Objects selection = GetSelection();
    const auto map = OneMap();
    if (selection.size() != 1 || !map) return;
    UI().CopyAttributes(MapSettingsOf(map).GetAllAttributes());
}

void LumDocumentView::PasteAttributes() {
    const Objects maps = SelectedMaps();
    MapAttribute::Values values;
    if (!UI().RunPasteAttributes(values) || maps.empty()) return;
    ApplyToMaps(maps, values);
}

void LumDocumentView::ProjectPoint() {
    const auto map = OneMap();
    if (map && map->TypeName() == MapPageItem::kTypeName) UI().RunProjectPoint(map);
}
