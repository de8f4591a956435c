#include "win/portable/dialogs/BlendDlgManager.h"

#include "win/portable/dialogs/FormControls.h"
#include "win/portable/dialogs/PagePreview.h"

#include "map/comparison/MapComparison.h"
#include "map/pageitem/MapPageItem.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include "numerics/geometry/IntRange.h"
#include "runtime/formatting/Formatting.h"

#include <chrono>
#include <exception>

namespace {

// How long the dialog waits, when it opens, for a map still being drawn (after a change of its
// settings) before showing it as it stands.
constexpr std::chrono::milliseconds kPreviewPatience(3000);

// The lines joined by line feeds; a non-empty join of the differing lines ends with one more.
std::string BlendJoin(const MapComparison::Texts& lines, bool differing) {
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) text += (k ? "\n" : "") + lines[k].s;
    if (differing && !text.empty()) text += "\n";
    return text;
}

const MapPageItemChurnDescriptor::Class& BlendSettingsOf(const std::shared_ptr<ModelObject>& map) {
    const auto* item = dynamic_cast<const MapPageItem*>(map.get());
    const auto descriptor = item ? item->GetDescriptor() : nullptr;
    if (!descriptor) throw Formatting::Exception(UTF8String("A blend needs two maps."));
    return *descriptor;
}

}  // namespace

bool WinForms::BlendDlgManager::Run(const Maps& maps, double& p) {
    double accepted = p;
    BlendDlgManager dialog(maps, accepted);
    if (WinForms::Run(dialog) != kOK) return false;
    p = accepted;
    return true;
}

void WinForms::BlendDlgBaseManager::InitPreviews(IControls& controls) const {
    for (const auto& [id, map] : {std::pair{kLeftPreview, fMaps.left}, std::pair{kRightPreview, fMaps.right}}) {
        const Rect place = controls.Bounds(id);
        controls.ReplacePlaceholder(id, CustomWindow::kPicture);
        if (map)
            controls.SetPicture(id, RenderPreview(map, place.right - place.left, place.bottom - place.top, kPreviewPatience));
    }
}

void WinForms::BlendDlgManager::OnOpen(IControls& controls) {
    InitPreviews(controls);
    FormField field(controls, kProportion);
    CoreUI::SetControlDouble(field, fP, 4);
    ShowDifferences(controls, fP);
}

void WinForms::BlendDlgBaseManager::ShowDifferences(IControls& controls, double p) const {
    if (p < 0) throw IntRangeError(IntRangeError::kUnderflow);
    if (p > 1) throw IntRangeError(IntRangeError::kOverflow);
    // Each pane lists its map's settings: those in which the maps differ first, in red (the ones
    // that block a blend before the others), then those they share. The right map is the
    // comparison's first: its texts come in the first lists.
    MapComparison::Texts rightDiffering, rightOther, leftDiffering, leftOther, rightShared, leftShared;
    try {
        const auto& right = BlendSettingsOf(fMaps.right);
        const auto& left = BlendSettingsOf(fMaps.left);
        MapComparison::Write(right, left, rightDiffering, rightOther, leftDiffering, leftOther, p);
        MapComparison::WriteAgreements(right, left, rightShared, leftShared);
    } catch (const std::exception& error) {
        const UTF8String line("Error while analyzing differences: " + std::string(error.what()));
        rightDiffering = {line};
        leftDiffering = {line};
        rightOther.clear();
        leftOther.clear();
        rightShared.clear();
        leftShared.clear();
    }
    rightDiffering.insert(rightDiffering.end(), rightOther.begin(), rightOther.end());
    leftDiffering.insert(leftDiffering.end(), leftOther.begin(), leftOther.end());
    controls.SetRichText(kLeftPane, BlendJoin(leftDiffering, true), BlendJoin(leftShared, false), kDifferenceColor);
    controls.SetRichText(kRightPane, BlendJoin(rightDiffering, true), BlendJoin(rightShared, false), kDifferenceColor);
}

void WinForms::BlendDlgManager::OnCommand(IControls& controls, int id, int notification) {
    if (notification != kClicked) return;
    if (id == kCancel) {
        controls.End(0);
    } else if (id == kOK) {
        FormField field(controls, kProportion);
        double p = 0;
        if (!CoreUI::GetControlDouble(field, p) || !(p >= 0 && p <= 1)) {
            CoreUI::ShowErrorMessage(UTF8String("Legal values for P are between 0.0 and 1.0"));
            return;
        }
        fP = p;
        controls.End(kOK);
    }
}
