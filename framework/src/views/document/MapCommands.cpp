/*
 * Runs the map-setting commands over the maps held in fSelection. A typical command reads the
 * current values from the map's settings, lets a dialog behind fUI edit a local copy, and writes
 * the result back only when the dialog returns true. Commands for a single map start from
 * fSelection.OneMap(), do nothing when it is null, and write through
 * fController.ChangeMapSettings. Commands for several maps fill the dialog from the first map, or
 * from the selected projection names, and hand one set of values to MapSelection::Apply for the
 * whole selection.
 */
#include "views/document/MapCommands.h"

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

// Unequal, or NaN on either side.
bool DiffersOrNaN(double a, double b) { return !(a == b); }

}  // namespace

// Needs no dialog: the reset travels as an attribute value, so it takes the same Apply route as an
// ordinary setting.
void MapCommands::ResetProjection() {
    MapSelection::Apply(fController, fSelection.maps, {{MapAttribute::kResetProjection, true}});
}

void MapCommands::SetNominalScale() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    const ViewDialogs::NominalScale given{MapSelection::Value<double>(map, MapAttribute::kNominalScale),
                                          MapSelection::Value<double>(map, MapAttribute::kSemiMajorAxis),
                                          MapSelection::Value<double>(map, MapAttribute::kResolution),
                                          MapSelection::Value<Vector2>(map, MapAttribute::kSize)};
    // The dialog edits this copy while `given` keeps the starting values for the comparison below.
    // Only scale and resolution are read back; whatever the dialog does to the semi-major axis or
    // the size is dropped.
    ViewDialogs::NominalScale record = given;
    if (!fUI.RunNominalScale(record)) return;
    // Only what the user changed: setting a map's scale or resolution to the value it has would
    // still rebuild the map and record an undo step, and mark an unchanged document changed.
    MapAttribute::Values values;
    if (DiffersOrNaN(record.scale, given.scale)) values[MapAttribute::kNominalScale] = record.scale;
    if (DiffersOrNaN(record.resolution, given.resolution)) values[MapAttribute::kResolution] = record.resolution;
    if (!values.empty()) fController.ChangeMapSettings(map, values);
}

// The map stores its size in pixels, but the dialog works in points, so the size is divided by the
// resolution on the way in and multiplied on the way out. A map 1000 pixels wide at resolution 2
// is shown as 500 points.
void MapCommands::SetMapSizeAndResolution() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    const auto pixels = MapSelection::Value<Vector2>(map, MapAttribute::kSize);
    const double r = MapSelection::Value<double>(map, MapAttribute::kResolution);
    const Vector2 given(pixels.x / r, pixels.y / r);
    ViewDialogs::MapSize record{given, r};
    if (!fUI.RunMapSize(record)) return;
    MapAttribute::Values values;
    // Compared in points, so changing the resolution alone does not write a size. When either side
    // changed, both are written, in pixels at the resolution the dialog returned: 600 points at
    // resolution 4 give 2400 pixels.
    if (DiffersOrNaN(record.sizeInPoints.x, given.x) || DiffersOrNaN(record.sizeInPoints.y, given.y))
        values[MapAttribute::kSize] = Vector2(record.sizeInPoints.x * record.resolution,
                                              record.sizeInPoints.y * record.resolution);
    if (DiffersOrNaN(record.resolution, r)) values[MapAttribute::kResolution] = record.resolution;
    fController.ChangeMapSettings(map, values);
}

void MapCommands::SetStretchAndRotation() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    // A copy of the map's coefficients, so a cancelled dialog leaves the map as it was.
    auto coefficients = MapSelection::Value<MapAttribute::AffineValue>(map, MapAttribute::kAffineTransformation);
    if (fUI.RunStretchAndRotation(coefficients))
        fController.ChangeMapSettings(map, {{MapAttribute::kAffineTransformation, coefficients}});
}

void MapCommands::SetUndistortedLocation() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    auto location = MapSelection::Value<MapAttribute::UndistortedLocationValue>(map, MapAttribute::kUndistortedLocation);
    if (fUI.RunUndistortedLocation(location))
        fController.ChangeMapSettings(map, {{MapAttribute::kUndistortedLocation, location}});
}

void MapCommands::SetProjectionCenter() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    auto& settings = MapSelection::SettingsOf(map);
    ViewDialogs::ProjectionCenterRecord record;
    // The boundary goes in for the dialog to read, but it is not among the attributes copied back
    // below.
    for (int id : {MapAttribute::kBoundary, MapAttribute::kCenter, MapAttribute::kBoundaryPolicy})
        record.in[id] = settings.GetAttribute(id);
    if (!fUI.RunProjectionCenter(record)) return;
    MapAttribute::Values values;
    // An entry missing from `out` is left out of the change, so that setting is not written.
    for (int id : {MapAttribute::kCenter, MapAttribute::kBoundaryPolicy})
        if (record.out.count(id)) values[id] = record.out.at(id);
    fController.ChangeMapSettings(map, values);
}

// Requires exactly the MapPageItem type name, not merely an item that offers map settings. The
// dialog gets the map itself and reports its result in `values`.
void MapCommands::EditBoundaries() {
    const auto map = fSelection.OneMap();
    if (!map || map->TypeName() != MapPageItem::kTypeName) return;
    MapAttribute::Values values;
    if (!fUI.RunBoundaries(map, values)) return;
    MapAttribute::Values written;
    // Lets through only these three attributes; anything else the dialog put in `values` is
    // ignored.
    for (int id : {MapAttribute::kBoundary, MapAttribute::kBoundaryPolicy, MapAttribute::kCropping})
        if (values.count(id)) written[id] = values.at(id);
    fController.ChangeMapSettings(map, written);
}

// The dialog starts from the first map's graticule, and accepting it gives that one graticule to
// all the selected maps, replacing any that differed.
void MapCommands::EditGraticule() {
    const MapSelection::Objects& maps = fSelection.maps;
    if (maps.empty()) return;
    auto graticule = MapSelection::Value<std::shared_ptr<const Graticule::Class>>(maps.front(), MapAttribute::kGraticule);
    if (fUI.RunGraticule(graticule)) MapSelection::Apply(fController, maps, {{MapAttribute::kGraticule, graticule}});
}

void MapCommands::EditLineStyles() {
    const MapSelection::Objects& maps = fSelection.maps;
    if (maps.empty()) return;
    if (maps.front()->TypeName() != MapPageItem::kTypeName) return;
    auto styles = MapSelection::Value<std::shared_ptr<const LineStyles>>(maps.front(), MapAttribute::kLineStyles);
    // Gathers the names offered for styling: those LineStyles supplies plus the coverages of the
    // first map's databases. Being a set, it lists a coverage shared by two databases once.
    std::set<Path> names;
    LineStyles::StyleNames(names);
    for (const auto& database : MapSelection::Value<std::vector<DatabaseAttr::Class>>(maps.front(), MapAttribute::kDatabases))
        DatabaseAttr::CollectCoverages(database, names);
    if (fUI.RunLineStyles(styles, names)) MapSelection::Apply(fController, maps, {{MapAttribute::kLineStyles, styles}});
}

void MapCommands::EditDatabases() {
    const MapSelection::Objects& maps = fSelection.maps;
    if (maps.empty()) return;
    auto databases = MapSelection::Value<std::vector<DatabaseAttr::Class>>(maps.front(), MapAttribute::kDatabases);
    const auto datum = MapSelection::Value<std::shared_ptr<const Datum>>(maps.front(), MapAttribute::kDatum);
    if (fUI.RunDatabases(databases, datum)) MapSelection::Apply(fController, maps, {{MapAttribute::kDatabases, databases}});
}

void MapCommands::EditDatum() {
    const MapSelection::Objects& maps = fSelection.maps;
    if (maps.empty()) return;
    auto datum = MapSelection::Value<std::shared_ptr<const Datum>>(maps.front(), MapAttribute::kDatum);
    auto latitude = MapSelection::Value<ProjectionSpec::AuxiliaryLatitude>(maps.front(), MapAttribute::kAuxiliaryLatitude);
    const auto name = MapSelection::Value<UTF8String>(maps.front(), MapAttribute::kProjectionName);
    const auto center = MapSelection::Value<ProjectionCenter>(maps.front(), MapAttribute::kCenter);
    const auto descriptor = ProjectionManager::FindDescriptor(name);
    // A map whose projection has no registered descriptor offers no Datum dialog: nothing changes.
    if (!descriptor || !datum) return;
    // What the Datum dialog asks of each datum it proposes; the descriptor and centre outlive it.
    const auto ask = [&descriptor, &center](const Datum& proposed) {
        return DefaultAuxiliaryLatitude(*descriptor, center, proposed);
    };
    // Replaces an unspecified latitude with the default for this projection, centre and datum
    // before the dialog opens. The dialog therefore starts from the resolved value, and accepting
    // it unchanged writes that value rather than kUnspecified.
    if (latitude == ProjectionSpec::kUnspecified) latitude = static_cast<ProjectionSpec::AuxiliaryLatitude>(ask(*datum));
    if (!fUI.RunDatum(datum, latitude, ask)) return;
    MapSelection::Apply(fController, maps, {{MapAttribute::kDatum, datum}, {MapAttribute::kAuxiliaryLatitude, latitude}});
}

// Returns an empty string for a valid text and the message otherwise. Both limits are excluded:
// 0.02 and 99.9 pass, 0.01 and 100 do not.
UTF8String MapCommands::ValidateGeneralizationLevel(const UTF8String& text) {
    double value = 0;
    if (Parsing::Double(text, value) && !std::isnan(value) && value > 0.01 && value < 100) return UTF8String();
    return UTF8String("The generalization level must be greater than 0.01 and less than 100.0.");
}

void MapCommands::SetGeneralizationLevel() {
    const MapSelection::Objects& maps = fSelection.maps;
    if (maps.empty()) return;
    UTF8String text = Formatting::Double(MapSelection::Value<double>(maps.front(), MapAttribute::kGeneralizationLevel), 2);
    if (!fUI.RunGeneralizationLevel(text, &MapCommands::ValidateGeneralizationLevel)) return;
    double value = 0;
    // Checks the text again after the dialog, so a level out of range is not applied whatever the
    // dialog returned; the parse then supplies the number.
    if (!ValidateGeneralizationLevel(text).s.empty() || !Parsing::Double(text, value)) return;
    MapSelection::Apply(fController, maps, {{MapAttribute::kGeneralizationLevel, value}});
}

bool MapCommands::CanEditParameters() const {
    const auto map = fSelection.OneMap();
    // The order matters: the map must exist before its settings are asked, and the attribute must
    // be present before its value is read.
    return map && MapSelection::SettingsOf(map).HasAttribute(MapAttribute::kParameters) &&
           fUI.HasParameters(MapSelection::Value<std::shared_ptr<const ProjectionParameterArray>>(map, MapAttribute::kParameters));
}

void MapCommands::EditParameters() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    auto parameters = MapSelection::Value<std::shared_ptr<const ProjectionParameterArray>>(map, MapAttribute::kParameters);
    if (fUI.RunParameters(parameters)) fController.ChangeMapSettings(map, {{MapAttribute::kParameters, parameters}});
}

void MapCommands::ChangeProjection() {
    const MapSelection::Objects& maps = fSelection.maps;
    std::set<std::string> names;
    for (const auto& map : maps) names.insert(MapSelection::Value<UTF8String>(map, MapAttribute::kProjectionName).s);
    ChangeProjectionDialogOutput output;
    // The set is sorted, so with differing projections the dialog starts from the first name in
    // byte order, not from the first map selected: Robinson and Mercator give Mercator.
    if (!names.empty()) output.fProjectionName = UTF8String(*names.begin());
    if (!fUI.RunChangeProjection(output)) return;
    // Every selected map takes the new projection in one step, undone as one.
    MapSelection::Apply(fController, maps, {{MapAttribute::kChangeProjection, output}});
}

void MapCommands::VisualizeDistortion() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    const auto spec = MapSelection::Value<std::shared_ptr<const DistortionSpec>>(map, MapAttribute::kDistortionSpec);
    const auto kind = MapSelection::Value<MapPageItemChurnDescriptor::DescriptorKind>(map, MapAttribute::kKind);
    ViewDialogs::Distortion record;
    record.spec = spec;
    // Mode 0 is any map that is not a distortion map, 2 a distortion map whose measure is 2, and 1
    // any other distortion map, including one without a spec.
    record.mode = kind != MapPageItemChurnDescriptor::kDistortionMap ? 0 : (spec && spec->GetMeasure() == 2 ? 2 : 1);
    if (!fUI.RunDistortion(record)) return;
    // Modes 1 and 2 give the same kind; what tells them apart has to come back in record.spec,
    // which is written in mode 0 too.
    const auto newKind = record.mode == 0 ? MapPageItemChurnDescriptor::kRasterDatabases : MapPageItemChurnDescriptor::kDistortionMap;
    fController.ChangeMapSettings(map, {{MapAttribute::kKind, newKind}, {MapAttribute::kDistortionSpec, record.spec}});
}

void MapCommands::CopyAttributes() {
    const auto map = fSelection.OneMap();
    if (!map) return;
    fUI.CopyAttributes(MapSelection::SettingsOf(map).GetAllAttributes());
}

// Whatever attributes the dialog leaves in `values` go to all the selected maps together, without
// a filter here.
void MapCommands::PasteAttributes() {
    const MapSelection::Objects& maps = fSelection.maps;
    MapAttribute::Values values;
    if (!fUI.RunPasteAttributes(values) || maps.empty()) return;
    MapSelection::Apply(fController, maps, values);
}

// Writes no settings itself; it only hands the map to the dialog, and only for the MapPageItem
// type.
void MapCommands::ProjectPoint() {
    const auto map = fSelection.OneMap();
    if (map && map->TypeName() == MapPageItem::kTypeName) fUI.RunProjectPoint(map);
}
