/*
 * Puts the document view's questions to the user and carries the answers back through the caller's
 * references. Some dialogs are assembled here from DynamicUI controls and run by RunDialog; the
 * others belong to WinForms managers that take an input record and fill a separate result. Unless
 * a method says otherwise, the caller's value is written only after the dialog ends in OK, so a
 * false answer means that nothing changed. Maps arrive as plain ModelObject pointers, and the
 * methods that read a map's settings cast them to MapPageItem first, doing nothing when the cast
 * fails.
 */
#include "win/portable/ShellViewUI.h"

#include "win/portable/ShellExport.h"

#include "win/portable/dialogs/BlendDlgManager.h"
#include "win/portable/dialogs/ChangeProjectionDlgManager.h"
#include "win/portable/dialogs/BoundariesDlgManager.h"
#include "win/portable/dialogs/DatabasesDlgManager.h"
#include "win/portable/dialogs/DatumDlgManager.h"
#include "win/portable/dialogs/DistortionVisualizationDlgManager.h"
#include "win/portable/dialogs/ExportAnimationFramesDlgManager.h"
#include "win/portable/dialogs/GlobalMapScaleDlgManager.h"
#include "win/portable/dialogs/GraticuleDlgManager.h"
#include "win/portable/dialogs/LineStylesDlgManager.h"
#include "win/portable/dialogs/MapSizeDlgManager.h"
#include "win/portable/dialogs/PasteAttributesDlgManager.h"
#include "win/portable/dialogs/ProjectPointDlgManager.h"
#include "win/portable/dialogs/ProjectionCenterDlgManager.h"
#include "win/portable/dialogs/StretchFactorDlgManager.h"
#include "win/portable/dialogs/UndistortedLocationDlgManager.h"

#include "controller/animation/AnimationExport.h"
#include "controller/documents/DocumentController.h"
#include "document/model/Model.h"
#include "map/blend/MapBlend.h"
#include "map/pageitem/MapPageItem.h"
#include "map/rangestate/RangeState.h"
#include "map/settings/MapParameters.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/dialogs/DialogPresenter.h"
#include "uimodel/dialogs/DynamicUI.h"
#include "uimodel/pasteattributes/PasteAttributes.h"
#include "uimodel/projectionparametersui/ParametersDialog.h"

#include "evaluation/full/IFullProjection.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The control is returned before it belongs to a dialog, so a caller can still adjust it, as
// RunDocumentLayout does with its unit lists.
std::shared_ptr<DynamicUI::UnitizedValueControl> ViewUIValue(std::int32_t kind, const char* label, double value) {
    auto control = std::make_shared<DynamicUI::UnitizedValueControl>(kind);
    control->SetLabel(UTF8String(label));
    control->SetValue(value);
    return control;
}

// One number with a unit in a dialog of its own; `value` replaced on OK.
bool ViewUIAskValue(const char* title, std::int32_t kind, const char* label, double& value) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String(title));
    // Held here as well as by the dialog, because the answer is read from the control after the
    // dialog has run.
    const auto control = ViewUIValue(kind, label, value);
    dialog->AddControl(control);
    if (!DynamicUI::RunDialog(dialog)) return false;
    value = control->GetValue();
    return true;
}

// The map's settings as the attribute clipboard reads them.
class ViewUIMapValues final : public PasteAttributes::IMapAttributes {
public:
    explicit ViewUIMapValues(const MapAttribute::Values& values) : fValues(values) {}
    std::any Get(int key) const override {
        // Looks the key up without inserting it. A missing key throws with its number in the
        // message instead of giving an empty std::any, so the clipboard code cannot take an absent
        // attribute for an empty one.
        const auto found = fValues.find(key);
        if (found == fValues.end())
            throw Formatting::Exception(Formatting::Substitute(UTF8String("The map has no attribute ^1."), Formatting::Int(key)));
        return found->second;
    }

private:
    // Borrowed, not copied: the values must outlive this object. CopyAttributes meets this by
    // making the object as a temporary for a single call over its own argument.
    const MapAttribute::Values& fValues;
};

}  // namespace

// The two arguments change places: this method takes the text first, CoreUI::ShowError the title.
void ShellViewUI::ShowError(const UTF8String& text, const UTF8String& title) { CoreUI::ShowError(title, text); }

bool ShellViewUI::RunPlacedImageResolution(double& resolution) {
    return ViewUIAskValue("Placed Image Resolution", DynamicUI::UnitizedValueControl::kResolution, "Resolution", resolution);
}

bool ShellViewUI::RunDocumentLayout(Vector2& size, Vector2 pageSize) {
    // The controls keep pointers to the unit lists, which live until the dialog has closed.
    const std::vector<UnitEntry> widthUnits{UnitEntry(0, UTF8String("pages"), pageSize.x)};
    // Each axis needs a list of its own, since the "pages" entry carries the page's extent along
    // that axis and a page is seldom square.
    const std::vector<UnitEntry> heightUnits{UnitEntry(0, UTF8String("pages"), pageSize.y)};
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String("Document Layout"));
    const auto width = ViewUIValue(DynamicUI::UnitizedValueControl::kLength, "Document Width", size.x);
    const auto height = ViewUIValue(DynamicUI::UnitizedValueControl::kLength, "Document Height", size.y);
    width->SetUnit(&widthUnits);
    height->SetUnit(&heightUnits);
    dialog->AddControl(width);
    dialog->AddControl(height);
    if (!DynamicUI::RunDialog(dialog)) return false;
    // Width and height are replaced together, after OK, so the caller never sees one new side
    // beside an old one.
    size = Vector2(width->GetValue(), height->GetValue());
    return true;
}

bool ShellViewUI::RunSizeToContent(double& margin) {
    return ViewUIAskValue("Size Document to Content", DynamicUI::UnitizedValueControl::kLength, "Margin", margin);
}

// The gore count travels as text both ways and is neither parsed nor checked here; the caller has
// to handle an entry that is no number.
bool ShellViewUI::RunGores(ViewDialogs::Gores& gores) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String("Gores"));
    auto count = std::make_shared<DynamicUI::TextControl>(DynamicUI::TextControl::kEditField);
    count->SetLabel(UTF8String("Gore Count"));
    count->SetText(gores.countText);
    dialog->AddControl(count);
    // Stays null unless the gores form a rosette. The same pointer later tells whether there is a
    // selection to read back, so for other gores the caller's formulation is left alone.
    std::shared_ptr<DynamicUI::PopUpControl> formulation;
    if (gores.rosette) {
        formulation = std::make_shared<DynamicUI::PopUpControl>();
        formulation->SetLabel(UTF8String("Southern hemisphere formulation:"));
        formulation->AddChoice(UTF8String("Use southern\xE2\x80\x99s"));
        formulation->AddChoice(UTF8String("Use northern\xE2\x80\x99s for symmetry"));
        // Any stored value other than 1 shows the first choice: a formulation of 5 appears as
        // choice 0, and OK then writes 0 back.
        formulation->SetSelection(gores.formulation == 1 ? 1 : 0);
        dialog->AddControl(formulation);
    }
    if (!DynamicUI::RunDialog(dialog)) return false;
    gores.countText = count->GetText();
    if (formulation) gores.formulation = std::int32_t(formulation->GetSelection());
    return true;
}

bool ShellViewUI::RunGeneralizationLevel(UTF8String& text, const ViewDialogs::Validator& validate) {
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String("Generalization Level"));
    auto level = std::make_shared<DynamicUI::TextControl>(DynamicUI::TextControl::kEditField);
    level->SetLabel(UTF8String("Vector line work detail (normally 1.0):"));
    level->SetText(text);
    // Without a validator the field gets no check, and OK hands back whatever text was typed.
    if (validate) {
        // A raw pointer, because the lambda is stored in the control itself: capturing the
        // shared_ptr would make the control hold a reference to itself and never be freed. The
        // pointer stays good for as long as the control that keeps the lambda.
        DynamicUI::TextControl* const field = level.get();
        level->SetValidator([field, validate](UTF8String& message) {
            // The message doubles as the verdict: an empty one accepts the text, any other refuses
            // it and goes back to the dialog as the reason.
            message = validate(field->GetText());
            return message.empty();
        });
    }
    dialog->AddControl(level);
    if (!DynamicUI::RunDialog(dialog)) return false;
    text = level->GetText();
    return true;
}

bool ShellViewUI::RunAutoTest(ViewDialogs::AutoTestFields& fields) {
    static constexpr const char* kLabels[] = {"Scale Multiplier",
                                              "XLimit (wrapping) points",
                                              "transform[1,1]",
                                              "transform[1,2]",
                                              "transform[2,1]",
                                              "transform[2,2]",
                                              "ProjCenterOffset +phi,+lambda,+spin",
                                              "Resolution pixels/pt (blank=default)",
                                              "First test index",
                                              "Last test index"};
    // Zero-based index of the label that the quality list follows. Index 6 is the seventh label,
    // the centre offset, so the list stands between it and the resolution field at index 7.
    constexpr std::size_t kQualityAfter = 6;
    // Makes the list as long as the labels before the loop indexes it: three texts become ten with
    // seven empty ones, and twelve are cut to ten. This happens before the dialog runs, so the new
    // length stays even after Cancel.
    fields.texts.resize(std::size(kLabels));
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->SetTitle(UTF8String("AutoTest"));
    // Filled in label order, so that position i here, in kLabels and in fields.texts means the
    // same field when the answers are read back.
    std::vector<std::shared_ptr<DynamicUI::TextControl>> texts;
    std::shared_ptr<DynamicUI::PopUpControl> quality;
    for (std::size_t i = 0; i < std::size(kLabels); ++i) {
        auto text = std::make_shared<DynamicUI::TextControl>(DynamicUI::TextControl::kEditField);
        text->SetLabel(UTF8String(kLabels[i]));
        text->SetText(fields.texts[i]);
        dialog->AddControl(text);
        texts.push_back(text);
        if (i != kQualityAfter) continue;
        quality = std::make_shared<DynamicUI::PopUpControl>();
        quality->SetLabel(UTF8String("Quality"));
        for (const char* choice : {"Draft", "Proof", "Final"}) quality->AddChoice(UTF8String(choice));
        // Keeps the selection within the three choices: a stored 7 shows Final and a stored -1
        // shows Draft. The record's own quality changes only on OK.
        quality->SetSelection(std::uint64_t(std::clamp(fields.quality, 0, 2)));
        dialog->AddControl(quality);
    }
    if (!DynamicUI::RunDialog(dialog)) return false;
    for (std::size_t i = 0; i < texts.size(); ++i) fields.texts[i] = texts[i]->GetText();
    // The list always exists by now, since the loop over the ten labels passes index 6.
    fields.quality = std::int32_t(quality->GetSelection());
    return true;
}

// The semimajor axis and the pixel size are given to the dialog for its use only; just the scale
// and the resolution come back into the record.
bool ShellViewUI::RunNominalScale(ViewDialogs::NominalScale& record) {
    const WinForms::GlobalMapScaleDlgManager::Input input{record.scale, record.semimajorAxis, record.resolution,
                                                          record.sizeInPixels.x, record.sizeInPixels.y};
    WinForms::GlobalMapScaleDlgManager::Output output;
    if (!WinForms::GlobalMapScaleDlgManager::Run(input, output)) return false;
    record.scale = output.scale;
    record.resolution = output.resolution;
    return true;
}

bool ShellViewUI::RunMapSize(ViewDialogs::MapSize& record) {
    const WinForms::MapSizeDlgManager::Values input{record.sizeInPoints.x, record.sizeInPoints.y, record.resolution};
    WinForms::MapSizeDlgManager::Values result;
    if (!WinForms::MapSizeDlgManager::Run(input, result)) return false;
    record.sizeInPoints = Vector2(result.width, result.height);
    record.resolution = result.resolution;
    return true;
}

bool ShellViewUI::RunStretchAndRotation(MapAttribute::AffineValue& coefficients) {
    // These names refer into the caller's tuple rather than to copies. They are used only to fill
    // the input, before the assignment below overwrites what they refer to.
    const auto& [a, b, c, d] = coefficients;
    const WinForms::StretchFactorDlgManager::Values input{a, b, c, d, WinForms::StretchFactorDlgManager::kNone};
    WinForms::StretchFactorDlgManager::Values result;
    if (!WinForms::StretchFactorDlgManager::Run(input, result)) return false;
    coefficients = {result.a, result.b, result.c, result.d};
    return true;
}

bool ShellViewUI::RunUndistortedLocation(MapAttribute::UndistortedLocationValue& location) {
    // The attribute keeps its flag first, while the dialog's Location keeps it last. The order is
    // turned round for the input and back again for the answer, so a change to either layout has
    // to be matched in both places.
    const auto& [set, latitude, longitude] = location;
    const WinForms::UndistortedLocationDlgManager::Location input{latitude, longitude, set};
    WinForms::UndistortedLocationDlgManager::Location result;
    if (!WinForms::UndistortedLocationDlgManager::Run(input, result)) return false;
    location = {result.set, result.latitude, result.longitude};
    return true;
}

bool ShellViewUI::RunGraticule(std::shared_ptr<const Graticule::Class>& graticule) {
    // With no graticule to start from the dialog is not shown, and the caller gets the same false
    // as for Cancel.
    if (!graticule) return false;
    std::shared_ptr<Graticule::Class> result;
    if (!WinForms::GraticuleDlgManager::Run(graticule, result)) return false;
    // Only the caller's pointer moves to the edited graticule. The old object is not written
    // through here, so whoever else shares it keeps the old settings.
    graticule = result;
    return true;
}

bool ShellViewUI::HasParameters(const std::shared_ptr<const ProjectionParameterArray>& parameters) {
    return ProjectionParametersUI::HasEditableParameters(parameters);
}

bool ShellViewUI::RunParameters(std::shared_ptr<const ProjectionParameterArray>& parameters) {
    if (!parameters) return false;
    // The dialog edits its argument in place, and the caller's array is const and may be shared.
    // Working on a copy means that Cancel merely drops the copy, and that other holders of the old
    // array see no change after OK.
    const auto copy = std::make_shared<ProjectionParameterArray>(*parameters);
    if (!ProjectionParametersUI::EditParameters(UTF8String("Projection Parameters"), copy)) return false;
    parameters = copy;
    return true;
}

bool ShellViewUI::RunDistortion(ViewDialogs::Distortion& record) {
    // A record without a spec opens with the default for new maps. That default does not reach the
    // record by itself: after Cancel the record's spec is still null.
    const auto spec = record.spec ? record.spec : DistortionSpec::NewMapDefault();
    const WinForms::DistortionVisualizationDlgManager::Settings input{record.mode, spec};
    WinForms::DistortionVisualizationDlgManager::Settings output;
    if (!WinForms::DistortionVisualizationDlgManager::Run(input, output)) return false;
    record.mode = output.mode;
    record.spec = output.spec;
    return true;
}

bool ShellViewUI::RunChangeProjection(ChangeProjectionDialogOutput& output) {
    // The caller's record is both the starting point and the destination, so the choice is
    // collected apart from it and copied over only on OK.
    ChangeProjectionDialogOutput chosen;
    if (!WinForms::ChangeProjectionDlgManager::Run(output, chosen)) return false;
    output = chosen;
    return true;
}

bool ShellViewUI::RunLineStyles(std::shared_ptr<const LineStyles>& styles, const std::set<Path>& names) {
    // The names are copied into the set type the shell's dialog takes; the last member of the
    // input is left empty.
    const WinForms::LineStylesDlgManager::Input input{styles, WinForms::PathSet(names.begin(), names.end()), {}};
    std::shared_ptr<LineStyles> result;
    if (!WinForms::LineStylesDlgManager::Run(input, result)) return false;
    styles = result;
    return true;
}

bool ShellViewUI::RunDatabases(std::vector<DatabaseAttr::Class>& databases, std::shared_ptr<const Datum> datum) {
    const WinForms::DatabasesDlgManager::Input input{databases, std::move(datum)};
    // Collects the edited list apart from the caller's, which is replaced as a whole on OK rather
    // than changed entry by entry.
    std::vector<DatabaseAttr::Class> edited;
    if (!WinForms::DatabasesDlgManager::Run(input, edited)) return false;
    databases = std::move(edited);
    return true;
}

bool ShellViewUI::RunDatum(std::shared_ptr<const Datum>& datum, ProjectionSpec::AuxiliaryLatitude& latitude,
                           const std::function<std::int32_t(const Datum&)>& askIfHandlesDatum) {
    // The callback travels inside the selection, so the dialog can put its question about a datum
    // while it is still open. Only the datum and the auxiliary latitude are read from the result.
    const WinForms::DatumDlgManager::Selection input{datum, latitude, askIfHandlesDatum};
    WinForms::DatumDlgManager::Selection result;
    if (!WinForms::DatumDlgManager::Run(input, result)) return false;
    datum = result.datum;
    // The cast checks no range, so the dialog has to answer with a value that the enumeration
    // defines.
    latitude = static_cast<ProjectionSpec::AuxiliaryLatitude>(result.auxiliaryLatitude);
    return true;
}

void ShellViewUI::RunProjectPoint(const std::shared_ptr<ModelObject>& map) {
    const auto* item = dynamic_cast<const MapPageItem*>(map.get());
    // An object that is no map, a map without a descriptor and a map without a full projection all
    // end the command here, before a dialog appears.
    const auto descriptor = item ? item->GetDescriptor() : nullptr;
    if (!descriptor || !descriptor->fFullProjection) return;
    // The lambda below takes its own share of the projection, so the projection lives as long as
    // the callback does and stays the same one even if the map is given a new descriptor
    // meanwhile.
    const std::shared_ptr<const IFullProjection> projection = descriptor->fFullProjection;
    WinForms::ProjectPointDlgManager::Run([projection](double latitude, double longitude, double& x, double& y) {
        // A longitude typed past 180 (the dialog reads up to 360) names the meridian a turn
        // back: not every projection class takes its longitudes modulo a turn.
        Spherical point(latitude, longitude, 0);
        // For a typed longitude of 270 the projection is asked about -90, the same meridian.
        point.Normalize();
        const Vector2 p = projection->Forward(point);
        x = p.x;
        y = p.y;
    });
}

void ShellViewUI::CopyAttributes(const MapAttribute::Values& values) {
    PasteAttributes::CopyAttributes(ViewUIMapValues(values));
}

bool ShellViewUI::HasCopiedAttributes() { return PasteAttributes::HasCopiedAttributes(); }

bool ShellViewUI::RunPasteAttributes(MapAttribute::Values& values) {
    std::vector<int> keys;
    std::vector<UTF8String> names;
    // Fills two parallel lists: the name at position i describes the group whose key is at
    // position i. Both are copied below in their given order, and sorting or filtering one alone
    // would put names on the wrong groups.
    PasteAttributes::ListGroups(keys, names);
    WinForms::PasteAttributesDlgManager::GroupList groups;
    groups.keys.assign(keys.begin(), keys.end());
    for (const UTF8String& name : names) groups.names.push_back(name.s);
    std::vector<std::int32_t> chosen;
    if (!WinForms::PasteAttributesDlgManager::Run(groups, chosen)) return false;
    // Set only by the callback. If GatherAttributes never calls it, the method answers false
    // although the dialog ended in OK, and the values stay as they were.
    bool gathered = false;
    // The callback captures this method's locals by reference, so it has to run before
    // GatherAttributes returns.
    PasteAttributes::GatherAttributes(std::vector<int>(chosen.begin(), chosen.end()),
                                      [&](const PasteAttributes::AttributeBag& bag) {
                                          // Replaces everything the caller passed in; entries
                                          // under other keys are not merged but lost.
                                          values = bag;
                                          gathered = true;
                                      });
    return gathered;
}

namespace {

// Where the map's projection is defined, asked of the map each time (on the UI thread).
class InMapNaturalBoundary final : public EarthGLCore::IInRegion {
public:
    explicit InMapNaturalBoundary(std::shared_ptr<const MapPageItem> map) : fMap(std::move(map)) {}
    bool Contains(const Spherical& point) const override { return fMap->InNaturalBoundary(point); }

private:
    // Shared ownership keeps the map alive for as long as the dialog's input holds this region.
    std::shared_ptr<const MapPageItem> fMap;
};

}  // namespace

// The starting settings come from the map's descriptor, not from the values argument, which serves
// for output alone. On OK three keys are written there and entries under other keys are kept.
bool ShellViewUI::RunBoundaries(const std::shared_ptr<ModelObject>& map, MapAttribute::Values& values) {
    const auto item = std::dynamic_pointer_cast<MapPageItem>(map);
    if (!item) return false;
    const auto descriptor = item->GetDescriptor();
    WinForms::BoundariesDlgManager::Input input;
    input.naturalRegion = std::make_shared<InMapNaturalBoundary>(item);
    input.spec = descriptor->fUserPathSpec;
    input.center = descriptor->fCenter;
    input.policy = descriptor->fBoundaryPolicy;
    // A map whose projection did not build has no range to sample: the diagram says so.
    if (descriptor->fBaseProjection && descriptor->fFullProjection)
        input.rangeStates = std::make_shared<RangeStateFactory>(*descriptor->fBaseProjection,
                                                                *descriptor->fFullProjection, descriptor->fCenterRotation);
    input.cropping = descriptor->fCropping;
    WinForms::BoundariesDlgManager::Result result;
    if (!WinForms::BoundariesDlgManager::Run(input, result)) return false;
    values[MapAttribute::kBoundary] = result.spec;
    // Stored under exactly this type because a std::any gives its content back only to a cast
    // naming the same type; RunProjectionCenter casts the policy to MapParameters::BoundaryPolicy.
    values[MapAttribute::kBoundaryPolicy] = MapParameters::BoundaryPolicy(result.policy);
    values[MapAttribute::kCropping] = result.cropping;
    return true;
}

bool ShellViewUI::RunBlend(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right,
                           double& fraction) {
    // The caller's fraction goes straight to the dialog with no copy between, so what it holds
    // after Cancel is decided by the dialog manager. The two objects are not checked here for
    // being maps.
    return WinForms::BlendDlgManager::Run({left, right}, fraction);
}

void ShellViewUI::PlaceBlendedMap(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right,
                                  double fraction) {
    const auto* a = dynamic_cast<const MapPageItem*>(left.get());
    const auto* b = dynamic_cast<const MapPageItem*>(right.get());
    // The new map goes into the left map's document; the right map contributes only its settings.
    // Testing the pointer first lets a null left object reach the common exit below.
    const auto model = left ? left->GetModel() : nullptr;
    if (!a || !b || !model || !a->GetDescriptor() || !b->GetDescriptor()) return;
    DocumentController(model).AddMapWithSettings(BlendedProjection::BlendMaps(*a->GetDescriptor(), *b->GetDescriptor(), fraction));
}

bool ShellViewUI::RunProjectionCenter(ViewDialogs::ProjectionCenterRecord& record) {
    WinForms::ProjectionCenterDlgManager::Input input;
    // An absent key and a key holding an empty value both come out as an empty std::any, so in
    // either case the matching input field keeps its initial value. Looking before reading also
    // avoids the exception that at() throws for a missing key.
    const auto take = [&](int key) { return record.in.count(key) ? record.in.at(key) : std::any(); };
    // The casts here need the exact stored type: a boundary stored as a pointer to a non-const
    // UserPathSpec would throw std::bad_any_cast instead of converting.
    if (const std::any boundary = take(MapAttribute::kBoundary); boundary.has_value())
        input.boundary = std::any_cast<std::shared_ptr<const UserPathSpec>>(boundary);
    if (const std::any center = take(MapAttribute::kCenter); center.has_value())
        input.center = std::any_cast<ProjectionCenter>(center);
    if (const std::any policy = take(MapAttribute::kBoundaryPolicy); policy.has_value())
        input.policy = std::any_cast<MapParameters::BoundaryPolicy>(policy);
    WinForms::ProjectionCenterDlgManager::Result result;
    if (!WinForms::ProjectionCenterDlgManager::Run(input, result)) return false;
    // Answers go to the record's out side and its in side stays as given. The boundary is input
    // only, so no entry is written for it.
    record.out[MapAttribute::kCenter] = result.center;
    record.out[MapAttribute::kBoundaryPolicy] = static_cast<MapParameters::BoundaryPolicy>(result.policy);
    return true;
}

void ShellViewUI::ExportAnimationFrames(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right) {
    const auto first = std::dynamic_pointer_cast<MapPageItem>(left);
    const auto second = std::dynamic_pointer_cast<MapPageItem>(right);
    if (!first || !second) return;
    AnimationSettings settings;
    // The defaults are worked out from both maps in left-to-right order and offered by the dialog;
    // the export uses what the dialog put into settings. After Cancel nothing is exported.
    if (WinForms::ExportAnimationFramesDlgManager::Run(DefaultAnimationSettings(first, second), settings))
        AnimationExport::ExportFrames(settings);
}

void ShellViewUI::ExportDocument(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& items) {
    ShellExport::RunExport(model, items);
}
