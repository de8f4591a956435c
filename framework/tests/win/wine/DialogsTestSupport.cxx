// The dialog tests' window into the core, built by g++ into the tests' copy of the core
// (lum_shell_core_testing): a document with maps, a document view answered by the shell's
// dialogs, and the maps' attributes as plain values.

#include "DialogsTestSupport.h"

#include "../support/EditableParameters.h"

#include "win/portable/ShellViewUI.h"

#include "controller/documents/DocumentController.h"
#include "controller/newmap/NewMapPreferences.h"
#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/undo/ModelTransactionManager.h"
#include "evaluation/interruption/Presets.h"
#include "map/settings/MapAttributes.h"
#include "map/settings/MapParameters.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "uimodel/projectionparametersui/ParametersDialog.h"
#include "views/document/LumDocumentView.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "graphics/linestyles/LineStyles.h"
#include "mapdata/record/DatabaseAttr.h"
#include "numerics/graticule/Graticule.h"
#include "runtime/persist/PreferenceStore.h"
#include "projection/parameters/DistortionSpec.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

namespace DialogsTestSupport {
namespace {

// The one document the functions below share. The view is declared last, so at plain destruction
// it goes first, while the model it watches is still held.
struct MapDocument {
    std::shared_ptr<Model> model;
    std::shared_ptr<DocumentController> controller;
    // The maps in the order the `map` arguments index them. The list is filled on opening and not
    // updated by commands, and its shared pointers keep a map alive, so an index stays usable
    // after the map leaves the page.
    std::vector<std::shared_ptr<ModelObject>> maps;
    std::unique_ptr<LumDocumentView> view;
};

// Created empty on the first call, so queries made before OpenMapDocument find a null model and no
// maps.
MapDocument& Document() {
    static MapDocument document;
    return document;
}

// The map's attribute, or nothing when there is no such map or attribute.
template <class T>
bool MapValue(int map, int id, T& value) {
    // The cast needs exactly the type the attribute is stored as; a wrong T throws, as does a
    // failed dynamic_cast, and both end as false. `value` is then left alone, so callers preset it
    // with the answer they want for a failure.
    try {
        const auto& maps = Document().maps;
        if (map < 0 || std::size_t(map) >= maps.size()) return false;
        value = std::any_cast<T>(dynamic_cast<MapSettings::Class&>(*maps[std::size_t(map)]).GetAttribute(id));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool OpenMapDocument() noexcept {
    try {
        MapDocument& d = Document();
        d.model = LumDocumentUtils::NewDocument(Vector2(2000, 1500));
        d.controller = std::make_shared<DocumentController>(d.model);
        for (const char* projection : {"sinusoidal", "Mollweide"}) {
            if (!d.controller->AddMap(1, UTF8String(projection), 0, 2.0)) return false;
            // The added map is read back as the first child of the root's first child, and goes to
            // the front of the list. After both rounds maps[0] is the Mollweide map and maps[1]
            // the sinusoidal one.
            d.maps.insert(d.maps.begin(), d.model->GetRoot()->GetChild(0)->GetChild(0));
        }
        d.view = std::make_unique<LumDocumentView>(d.model, nullptr, d.controller, std::make_shared<ShellViewUI>());
        d.view->Select(d.maps[0]);
        return true;
    } catch (...) {
        return false;
    }
}

void CloseMapDocument() noexcept {
    // The view leaves the model first: it unregisters from a model that must still exist.
    MapDocument& d = Document();
    // The assignment below moves member by member in declaration order and would release the model
    // before the view, hence the separate reset.
    d.view.reset();
    d = MapDocument();
}

void SelectMap(int map) noexcept {
    MapDocument& d = Document();
    // Checked before anything is deselected, so a bad index leaves the selection as it was. The
    // negative test comes first because the cast would turn -1 into a huge number.
    if (!d.view || map < 0 || std::size_t(map) >= d.maps.size()) return;
    d.view->DeselectAll();
    d.view->Select(d.maps[std::size_t(map)]);
}

// False stands for no open view, for a command that reports false and for one that throws; the
// caller cannot tell them apart.
bool Command(int id) noexcept {
    try {
        return Document().view && Document().view->DoCommand(id);
    } catch (...) {
        return false;
    }
}

// -1 means no document, which keeps it apart from an open document with nothing to undo.
int UndoCount() noexcept { return Document().model ? int(Document().model->GetTransactionManager().UndoCount()) : -1; }

void Undo() noexcept {
    if (Document().model && Document().model->GetTransactionManager().CanUndo())
        Document().model->GetTransactionManager().Undo();
}

// NaN survives when the attribute cannot be read. It compares unequal to everything, itself
// included, so a test for an expected scale fails rather than passing by chance.
double NominalScale(int map) noexcept {
    double value = std::nan("");
    MapValue(map, MapAttribute::kNominalScale, value);
    return value;
}

double Resolution(int map) noexcept {
    double value = std::nan("");
    MapValue(map, MapAttribute::kResolution, value);
    return value;
}

// Counts whatever lies on the page, and gives 0 without a document or when the root has no
// children.
int PageItemCount() noexcept {
    try {
        const auto& model = Document().model;
        const auto root = model ? model->GetRoot() : nullptr;
        return root && root->ChildCount() > 0 ? int(root->GetChild(0)->ChildCount()) : 0;
    } catch (...) {
        return 0;
    }
}

double PageWidth() noexcept {
    try {
        const auto& model = Document().model;
        // The pointer form of dynamic_cast gives null for a root of another type, which falls
        // through to NaN instead of throwing.
        if (auto* document = model ? dynamic_cast<ILumDocument*>(model->GetRoot().get()) : nullptr) {
            const Rect2 page = document->GetBounds();
            return page.x1 - page.x0;
        }
    } catch (...) {
    }
    return std::nan("");
}

// -1 means the attribute could not be read or classified, while a null scheme is a valid answer,
// kNone. `count` is zeroed first and set only after Classify succeeds, so it never keeps the
// caller's old value.
int InterruptionKind(int map, unsigned& count) noexcept {
    count = 0;
    std::shared_ptr<const IInterruption::Base> scheme;
    if (!MapValue(map, MapAttribute::kInterruption, scheme)) return -1;
    if (!scheme) return IInterruption::kNone;
    try {
        bool symmetric = false;
        std::uint32_t n = 0;
        const int kind = IInterruption::Classify(*scheme, n, symmetric);
        count = n;
        return kind;
    } catch (...) {
        return -1;
    }
}

double GeneralizationLevel(int map) noexcept {
    double value = std::nan("");
    MapValue(map, MapAttribute::kGeneralizationLevel, value);
    return value;
}

std::string ProjectionName(int map) noexcept {
    UTF8String name;
    MapValue(map, MapAttribute::kProjectionName, name);
    return name.s;
}

double ParallelSpacing(int map) noexcept {
    std::shared_ptr<const Graticule::Class> graticule;
    // The pointer is tested only after MapValue has filled it; a map whose graticule is null gives
    // NaN like one that cannot be read.
    return MapValue(map, MapAttribute::kGraticule, graticule) && graticule ? graticule->GetParallelSpacing() : std::nan("");
}

// False also covers a missing map or graticule; ParallelSpacing returning a number shows that
// there is one.
bool DrawsMeridians(int map) noexcept {
    std::shared_ptr<const Graticule::Class> graticule;
    return MapValue(map, MapAttribute::kGraticule, graticule) && graticule && graticule->GetDrawMeridians();
}

std::vector<double> Affine(int map) noexcept {
    MapAttribute::AffineValue affine;
    // An empty vector means unreadable; otherwise there are always four values, in stored order.
    if (!MapValue(map, MapAttribute::kAffineTransformation, affine)) return {};
    const auto& [a, b, c, d] = affine;
    return {a, b, c, d};
}

std::vector<double> UndistortedLocation(int map) noexcept {
    MapAttribute::UndistortedLocationValue location;
    if (!MapValue(map, MapAttribute::kUndistortedLocation, location)) return {};
    const auto& [set, latitude, longitude] = location;
    // The flag travels as a number in front: a location set at latitude 10, longitude 20 gives {1,
    // 10, 20}. An unset one still has three elements, starting with 0.
    return {set ? 1.0 : 0.0, latitude, longitude};
}

int DistortionMeasure(int map) noexcept {
    MapPageItemChurnDescriptor::DescriptorKind kind{};
    std::shared_ptr<const DistortionSpec> spec;
    // The kind is settled first, so a map that is not a distortion map answers -1 whether or not
    // it carries a spec.
    if (!MapValue(map, MapAttribute::kKind, kind) || kind != MapPageItemChurnDescriptor::kDistortionMap) return -1;
    return MapValue(map, MapAttribute::kDistortionSpec, spec) && spec ? spec->GetMeasure() : -1;
}

void SelectBothMaps() noexcept {
    MapDocument& d = Document();
    if (d.view && d.maps.size() >= 2) d.view->SelectList({d.maps[0], d.maps[1]});
}

// Read from the model and not from the list of maps, so maps that a command adds or deletes change
// the count.
int MapCount() noexcept {
    const MapDocument& d = Document();
    return d.model ? int(d.model->GetRoot()->GetChild(0)->ChildCount()) : -1;
}

std::string DatumName(int map) noexcept {
    std::shared_ptr<const Datum> datum;
    return MapValue(map, MapAttribute::kDatum, datum) && datum ? datum->GetTransformRecord().GetDatumName().s : std::string();
}

bool DatumIsSphere(int map) noexcept {
    std::shared_ptr<const Datum> datum;
    return MapValue(map, MapAttribute::kDatum, datum) && datum && datum->IsSphere();
}

std::vector<std::string> Databases(int map) noexcept {
    std::vector<DatabaseAttr::Class> databases;
    std::vector<std::string> paths;
    if (!MapValue(map, MapAttribute::kDatabases, databases)) return paths;
    // An inactive database is marked by a leading minus: active "coast" and inactive "rivers" give
    // {"coast", "-rivers"}.
    for (const DatabaseAttr::Class& database : databases)
        paths.push_back((database.fActive ? "" : "-") + database.fLink.GetPath().s);
    return paths;
}

double LineWidth(int map, const std::string& path) noexcept {
    std::shared_ptr<const LineStyles> styles;
    // MapValue catches its own exceptions; this block is for the path lookup and the style
    // resolution after it.
    try {
        if (!MapValue(map, MapAttribute::kLineStyles, styles) || !styles) return std::nan("");
        return styles->Resolve(Path::Intern(UTF8String(path))).GetWidth();
    } catch (...) {
        return std::nan("");
    }
}

std::string CheckoutFile(const std::string& relative) noexcept {
    try {
        // Resolved against the working directory, so the result depends on where the process was
        // started. Normalizing works on the text alone: "a/../b" becomes "b" whether or not the
        // file exists.
        return (std::filesystem::current_path() / relative).lexically_normal().string();
    } catch (...) {
        return relative;
    }
}

// `missing` is both the store's fallback and the answer after an exception, so pass a number the
// setting cannot hold.
int PreferenceInt(const std::string& key, int missing) noexcept {
    try {
        return PreferenceStore::GetInt32(UTF8String(key), missing);
    } catch (...) {
        return missing;
    }
}

std::string PreferenceText(const std::string& key) noexcept {
    try {
        return PreferenceStore::GetString(UTF8String(key), UTF8String()).s;
    } catch (...) {
        return std::string();
    }
}

std::vector<std::uint32_t> PreferenceList(const std::string& key) noexcept {
    try {
        return PreferenceStore::GetUInt32List(UTF8String(key), {});
    } catch (...) {
        return {};
    }
}

// A failed write is silent; reading the key back with PreferenceList shows whether it took.
void SetPreferenceList(const std::string& key, const std::vector<std::uint32_t>& values) noexcept {
    try {
        PreferenceStore::SetUInt32List(UTF8String(key), values);
    } catch (...) {
    }
}

double NewMapParallelSpacing() noexcept {
    try {
        return NewMapPreferences::Get().GetGraticule()->GetParallelSpacing();
    } catch (...) {
        return std::nan("");
    }
}

// The size goes in as the dialog's starting value and is overwritten only when the dialog reports
// success. No open document is needed, as the dialog gets its own ShellViewUI.
bool DocumentLayout(double& width, double& height, double pageWidth, double pageHeight) noexcept {
    try {
        ShellViewUI ui;
        Vector2 size(width, height);
        if (!ui.RunDocumentLayout(size, Vector2(pageWidth, pageHeight))) return false;
        width = size.x;
        height = size.y;
        return true;
    } catch (...) {
        return false;
    }
}

// Opens one dialog for each distinct sequence of row kinds, not for each catalogue entry: entries
// laid out "tt", "tp" and "tt" give `aspects` 3 and a result of 2. Each dialog must be confirmed
// and leave the values as they were.
int ParametersDialogOfEachLayout(int& aspects, std::string& failures) noexcept {
    int dialogs = 0;
    aspects = 0;
    try {
        std::set<std::string> layouts;
        for (const auto& [name, defaults] : EditableParameters::OfTheCatalogue()) {
            ++aspects;
            // The rows' kinds in order: "t" a text field, "p" a list.
            std::string layout;
            // The bound keeps the index within 16 bits; at 65536 the cast below would wrap round
            // to row 0.
            for (std::uint64_t k = 0; k < defaults->Count() && k < 65536; ++k) {
                if (!defaults->IsVisible(std::uint16_t(k))) continue;
                // The bridge is built on a clone, so finding out the row's kind cannot alter the
                // catalogue's value. A value without a bridge adds no letter.
                const auto bridge = ProjectionParametersUI::MakeBridge(defaults->Value(k)->Clone());
                if (bridge) layout += dynamic_cast<DynamicUI::PopUpControl*>(bridge.get()) ? "p" : "t";
            }
            // insert reports false in `second` for a layout already seen, and the entry is
            // skipped.
            if (!layouts.insert(layout).second) continue;
            ++dialogs;
            // Copied before the dialog runs, to compare the edited array with afterwards.
            const auto before = defaults->Clone();
            const auto edited = std::make_shared<ProjectionParameterArray>(*defaults);
            if (!ProjectionParametersUI::EditParameters(UTF8String(name), edited)) failures += name + ": not confirmed\n";
            else if (!edited->Equals(*before)) failures += name + ": a value changed\n";
        }
    } catch (const std::exception& error) {
        // An exception ends the whole walk, but the counts reached so far are still reported with
        // the error.
        failures += std::string("error: ") + error.what() + "\n";
    }
    return dialogs;
}

std::vector<double> ProjectionCenterDegrees(int map) noexcept {
    ProjectionCenter center;
    if (!MapValue(map, MapAttribute::kCenter, center)) return {};
    // The centre is held in radians, so a latitude of pi/2 comes out as 90.
    return {center.GetLatitude() * lum::kDegreesPerRadian, center.GetLongitude() * lum::kDegreesPerRadian,
            center.GetRotation() * lum::kDegreesPerRadian};
}

int BoundaryPolicy(int map) noexcept {
    MapParameters::BoundaryPolicy policy{};
    return MapValue(map, MapAttribute::kBoundaryPolicy, policy) ? int(policy) : -1;
}

void SetPreferenceBool(const std::string& key, bool value) noexcept {
    try {
        PreferenceStore::SetBool(UTF8String(key), value);
    } catch (...) {
    }
}

bool SetSmallCircleBoundary(int map, double latitude, double longitude, double radius) noexcept {
    try {
        MapDocument& d = Document();
        if (map < 0 || std::size_t(map) >= d.maps.size()) return false;
        const SharedUserPathSpec circle =
            std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(latitude, longitude, 0), radius);
        // The circle and its policy go through the controller in a single call, as one change of
        // settings.
        return d.controller->ChangeMapSettings(
            d.maps[std::size_t(map)], {{MapAttribute::kBoundary, circle},
                                       {MapAttribute::kBoundaryPolicy, MapParameters::kRelativeToGraticule}});
    } catch (...) {
        return false;
    }
}

std::string BoundaryXML(int map) noexcept {
    std::shared_ptr<const UserPathSpec> spec;
    if (!MapValue(map, MapAttribute::kBoundary, spec)) return std::string();
    const auto* xml = dynamic_cast<const XMLUserPathSpec*>(spec.get());
    // A boundary of another type than XMLUserPathSpec gives an empty string, the same as one that
    // cannot be read.
    return xml ? xml->XML().s : std::string();
}

bool HasCropping(int map) noexcept {
    std::shared_ptr<const PostProjectionCropping> cropping;
    // The attribute can be read and still hold a null pointer, which means no cropping; both tests
    // are needed.
    return MapValue(map, MapAttribute::kCropping, cropping) && cropping;
}

}  // namespace DialogsTestSupport
