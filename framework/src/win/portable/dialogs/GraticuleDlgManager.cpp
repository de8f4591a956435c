/*
 * Lets the user edit a graticule in a dialog: the current one fills the controls, and OK builds a
 * new one from what the controls then hold. Two tables drive the work. One ties groups of controls
 * to the check boxes they depend on and serves the enabling, both at opening and after each click.
 * The other describes the four pruning rules and serves both the filling and the reading, so the
 * two directions stay in step. The current graticule is only read; a field that cannot be accepted
 * stops the reading with a message and leaves the dialog open.
 */
#include "win/portable/dialogs/GraticuleDlgManager.h"

#include "win/portable/dialogs/FormControls.h"

#include "numerics/graticule/Graticule.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/valuetexts/ValueTexts.h"

#include <cstdint>
#include <vector>

namespace {

using Dialog = WinForms::GraticuleDlgManager;

// Controls enabled together, while every box of `when` is checked.
struct GraticuleGroup {
    std::vector<int> controls;
    std::vector<int> when;
};

// These values index kGraticuleGroups, so the enumerators and the rows of that table must keep the
// same order.
enum GraticuleGroupIndex { kParallels, kMeridians, kNorthPrimary, kNorthSecondary, kSouthPrimary, kSouthSecondary };

// Each row lists its whole chain of boxes, because UpdateEnabling tests just the boxes of the row
// and does not look at the row of a parent. The secondary rows therefore name three boxes: their
// own, the primary one and the meridians.
const GraticuleGroup kGraticuleGroups[] = {
    {{1062, 1067, 1064, 1065, 1082, 1096, 1085, 1098, 1091, 1100}, {Dialog::kDrawParallels}},
    {{1063, 1070, 1066, 1076, 1084, 1095, 1083, 1097, 1086, 1099, 1092, 1101}, {Dialog::kDrawMeridians}},
    {{1068, 1069, 1071, 1072, 1073}, {Dialog::kNorthPrimary, Dialog::kDrawMeridians}},
    {{1074, 1075, 1087, 1088}, {Dialog::kNorthSecondary, Dialog::kNorthPrimary, Dialog::kDrawMeridians}},
    {{1077, 1078, 1089, 1090, 1079}, {Dialog::kSouthPrimary, Dialog::kDrawMeridians}},
    {{1080, 1081, 1093, 1094}, {Dialog::kSouthSecondary, Dialog::kSouthPrimary, Dialog::kDrawMeridians}},
};

// The groups a click on each check box updates.
std::vector<int> GraticuleGroupsOf(int clicked) {
    // A box must update every group whose `when` names it, so this switch has to follow the table
    // above: the meridians box occurs in five rows and returns five groups. The 0 comes from
    // OnOpen, where no box was clicked and all groups need their first state.
    switch (clicked) {
    case 0: return {kParallels, kMeridians, kNorthPrimary, kNorthSecondary, kSouthPrimary, kSouthSecondary};
    case Dialog::kDrawParallels: return {kParallels};
    case Dialog::kDrawMeridians: return {kMeridians, kNorthPrimary, kNorthSecondary, kSouthPrimary, kSouthSecondary};
    case Dialog::kNorthPrimary: return {kNorthPrimary, kNorthSecondary};
    case Dialog::kNorthSecondary: return {kNorthSecondary};
    case Dialog::kSouthPrimary: return {kSouthPrimary, kSouthSecondary};
    case Dialog::kSouthSecondary: return {kSouthSecondary};
    // An empty list makes UpdateEnabling leave all controls as they are.
    default: return {};
    }
}

// One pruning rule's controls and messages, with the boxes that must all be checked for it to be on.
struct GraticulePruning {
    // The first entry is the rule's own box, the one OnOpen checks or clears; a secondary rule
    // adds its primary box after it. The meridians box is absent, unlike in the enabling groups,
    // so a rule is stored as on even while meridians are not drawn.
    std::vector<int> on;
    int degrees;
    int count;
    const char* countMessage;
    const char* degreesMessage;
    // Returns whether the rule is on and hands back its count and degrees through the arguments.
    bool (Graticule::Class::*get)(std::uint32_t&, double&) const;
    void (Graticule::Class::*set)(bool, std::uint32_t, double);
};

// ApplyFields checks the rules in this order, so with several bad fields the message is about the
// first one here, the count before the degrees.
const GraticulePruning kGraticulePrunings[] = {
    {{Dialog::kNorthPrimary}, Dialog::kNorthPrimaryDegrees, Dialog::kNorthPrimaryCount,
     "Primary north prune retain count must be a non-negative integer",
     "Primary north prune degrees must be between 0 and 180 inclusive", &Graticule::Class::GetNorthPrimaryPruning,
     &Graticule::Class::SetNorthPrimaryPruning},
    {{Dialog::kNorthSecondary, Dialog::kNorthPrimary}, Dialog::kNorthSecondaryDegrees, Dialog::kNorthSecondaryCount,
     "Secondary north prune retain count must be a non-negative integer",
     "Secondary north prune degrees must be between 0 and 180 inclusive", &Graticule::Class::GetNorthSecondaryPruning,
     &Graticule::Class::SetNorthSecondaryPruning},
    {{Dialog::kSouthPrimary}, Dialog::kSouthPrimaryDegrees, Dialog::kSouthPrimaryCount,
     "Primary south prune retain count must be a non-negative integer",
     "Primary south prune degrees must be between 0 and 180 inclusive", &Graticule::Class::GetSouthPrimaryPruning,
     &Graticule::Class::SetSouthPrimaryPruning},
    {{Dialog::kSouthSecondary, Dialog::kSouthPrimary}, Dialog::kSouthSecondaryDegrees, Dialog::kSouthSecondaryCount,
     "Secondary south prune retain count must be a non-negative integer",
     "Secondary south prune degrees must be between 0 and 180 inclusive", &Graticule::Class::GetSouthSecondaryPruning,
     &Graticule::Class::SetSouthSecondaryPruning},
};

// The constant false lets ApplyFields show the message and fail in a single return statement.
bool GraticuleRefuse(const char* message) {
    CoreUI::ShowErrorMessage(UTF8String(message));
    return false;
}

// Reads a degree field with `read` and checks it lies within [low, high] (NaN never does).
bool GraticuleAngle(WinForms::IControls& controls, int id, bool (*read)(const CoreUI::ITextField&, double&),
                    double low, double high, double& value) {
    // The value is compared only after a successful read. Both bounds are included, so a caller
    // that cannot accept a bound has to test for it itself, as the two spacings do with 0.
    return read(WinForms::FormField(controls, id), value) && value >= low && value <= high;
}

}  // namespace

bool WinForms::GraticuleDlgManager::Run(const std::shared_ptr<const Graticule::Class>& current,
                                        std::shared_ptr<Graticule::Class>& result) {
    // OnCommand ends the dialog with kOK only after ApplyFields has succeeded, so true means that
    // every field was accepted.
    GraticuleDlgManager dialog(current, result);
    return WinForms::Run(dialog) == kOK;
}

void WinForms::GraticuleDlgManager::OnOpen(IControls& controls) {
    // The current graticule is dereferenced without a test, so it must not be null.
    const Graticule::Class& g = *fCurrent;
    controls.SetChecked(kDrawParallels, g.GetDrawParallels());
    controls.SetChecked(kDrawMeridians, g.GetDrawMeridians());
    FormField parallelSpacing(controls, kParallelSpacing), meridianSpacing(controls, kMeridianSpacing);
    CoreUI::SetControlDMS(parallelSpacing, g.GetParallelSpacing());
    CoreUI::SetControlDMS(meridianSpacing, g.GetMeridianSpacing());
    controls.SetChecked(kTropics, g.GetDrawTropics());
    controls.SetChecked(kPolarCircles, g.GetDrawPolarCircles());
    for (const GraticulePruning& pruning : kGraticulePrunings) {
        std::uint32_t count = 0;
        double degrees = 0;
        // The getter runs while the argument is evaluated, so count and degrees are filled before
        // the two fields below show them. They are shown for a rule that is off too.
        controls.SetChecked(pruning.on.front(), (g.*pruning.get)(count, degrees));
        FormField degreesField(controls, pruning.degrees), countField(controls, pruning.count);
        CoreUI::SetControlDMS(degreesField, degrees);
        CoreUI::SetControlUnsigned(countField, count);
    }
    FormField prime(controls, kPrimeMeridian), latitudeOrigin(controls, kLatitudeOrigin),
        longitudeOrigin(controls, kLongitudeOrigin);
    CoreUI::SetControlLongitude(prime, g.GetPrimeMeridian());
    CoreUI::SetControlLatitude(latitudeOrigin, g.GetParallelOrigin());
    CoreUI::SetControlLongitude(longitudeOrigin, g.GetMeridianOrigin());
    FormField additionalParallels(controls, kAdditionalParallels), excludedParallels(controls, kExcludedParallels),
        additionalMeridians(controls, kAdditionalMeridians), excludedMeridians(controls, kExcludedMeridians);
    CoreUI::SetControlLatitudeList(additionalParallels, g.AdditionalParallels());
    CoreUI::SetControlLatitudeList(excludedParallels, g.ExcludedParallels());
    CoreUI::SetControlLongitudeList(additionalMeridians, g.AdditionalMeridians());
    CoreUI::SetControlLongitudeList(excludedMeridians, g.ExcludedMeridians());
    // This comes last because it reads the check boxes set above.
    UpdateEnabling(controls, 0);
}

void WinForms::GraticuleDlgManager::UpdateEnabling(IControls& controls, int clicked) {
    for (int index : GraticuleGroupsOf(clicked)) {
        const GraticuleGroup& group = kGraticuleGroups[index];
        bool enabled = true;
        // All boxes must be checked: with north secondary and north primary checked but meridians
        // cleared, the secondary controls are disabled.
        for (int box : group.when) enabled = enabled && controls.IsChecked(box);
        for (int id : group.controls) controls.SetEnabled(id, enabled);
    }
}

void WinForms::GraticuleDlgManager::OnCommand(IControls& controls, int id, int /*notification*/) {
    // Dispatched on the id alone, as the check boxes send nothing but clicks.
    switch (id) {
    case kOK:
        // After a refusal the dialog is not ended, so the user can correct the field and press OK
        // again.
        if (ApplyFields(controls)) controls.End(kOK);
        return;
    // Any code other than kOK makes Run return false.
    case kCancel: controls.End(0); return;
    case kDrawParallels:
    case kDrawMeridians:
    case kNorthPrimary:
    case kNorthSecondary:
    case kSouthPrimary:
    case kSouthSecondary: UpdateEnabling(controls, id); return;
    default: return;
    }
}

bool WinForms::GraticuleDlgManager::ApplyFields(IControls& controls) {
    // Each OK starts from a new graticule, so lines added by an earlier attempt cannot pile up.
    // Nothing is copied from the current one, so a property that no control covers would have to
    // be carried over here. The setters run as the fields pass, so after a refusal this object is
    // only partly filled.
    fResult = Graticule::Create(15, 15);
    Graticule::Class& g = *fResult;
    g.SetDrawLines(controls.IsChecked(kDrawParallels), controls.IsChecked(kDrawMeridians));

    double spacing = 0;
    // The range check includes 0, which is no usable spacing, hence the extra test: 0 is refused,
    // while 0.5 and 180 are accepted.
    if (!GraticuleAngle(controls, kParallelSpacing, CoreUI::GetControlDMS, 0, 180, spacing) || spacing == 0)
        return GraticuleRefuse("Latitude spacing must be larger than 0 and less than or equal to 180");
    g.SetParallelSpacing(spacing);
    if (!GraticuleAngle(controls, kMeridianSpacing, CoreUI::GetControlDMS, 0, 360, spacing) || spacing == 0)
        return GraticuleRefuse("Longitude spacing must be larger than 0 and less than or equal to 360");
    g.SetMeridianSpacing(spacing);

    g.SetDrawTropics(controls.IsChecked(kTropics));
    g.SetDrawPolarCircles(controls.IsChecked(kPolarCircles));

    for (const GraticulePruning& pruning : kGraticulePrunings) {
        unsigned count = 0;
        // Count and degrees are read whether or not the rule is on, so a text that does not read
        // is refused even under a cleared box.
        if (!CoreUI::GetControlUnsigned(FormField(controls, pruning.count), count))
            return GraticuleRefuse(pruning.countMessage);
        double degrees = 0;
        // 180 itself passes here, as the message says; the graticule then refuses it with its
        // own error, which is reported while the dialog stays open.
        if (!GraticuleAngle(controls, pruning.degrees, CoreUI::GetControlDMS, 0, 180, degrees))
            return GraticuleRefuse(pruning.degreesMessage);
        // A secondary rule whose own box is checked while its primary box is not comes out as off,
        // yet its count and degrees are still passed to the setter.
        bool on = true;
        for (int box : pruning.on) on = on && controls.IsChecked(box);
        (g.*pruning.set)(on, count, degrees);
    }

    double value = 0;
    if (!GraticuleAngle(controls, kPrimeMeridian, CoreUI::GetControlLongitude, -180, 180, value))
        return GraticuleRefuse("Prime meridian offset must be between -180 and 180 inclusive");
    g.SetPrimeMeridian(value);
    if (!GraticuleAngle(controls, kLatitudeOrigin, CoreUI::GetControlLatitude, -90, 90, value))
        return GraticuleRefuse("Origin of latitude spacing must be between -90 and 90 inclusive");
    g.SetParallelOrigin(value);
    if (!GraticuleAngle(controls, kLongitudeOrigin, CoreUI::GetControlLongitude, -180, 180, value))
        return GraticuleRefuse("Origin of longitude spacing must be between -180 and 180 inclusive");
    g.SetMeridianOrigin(value);

    // A list that does not read whole is refused rather than cut short at its first bad piece:
    // the user would otherwise lose lines without a word.
    struct ListField {
        int id;
        bool (*read)(const CoreUI::ITextField&, std::vector<double>&);
        void (Graticule::Class::*add)(double);
        const char* message;
    };
    // The position in this table links a list to its entry in `values`, so a new row also needs
    // the size of that array and both loop bounds changed.
    const ListField lists[] = {
        {kAdditionalParallels, CoreUI::GetControlLatitudeList, &Graticule::Class::AddParallel,
         "Additional parallels must be latitudes separated by semicolons"},
        {kAdditionalMeridians, CoreUI::GetControlLongitudeList, &Graticule::Class::AddMeridian,
         "Additional meridians must be longitudes separated by semicolons"},
        {kExcludedParallels, CoreUI::GetControlLatitudeList, &Graticule::Class::ExcludeParallel,
         "Excluded parallels must be latitudes separated by semicolons"},
        {kExcludedMeridians, CoreUI::GetControlLongitudeList, &Graticule::Class::ExcludeMeridian,
         "Excluded meridians must be longitudes separated by semicolons"},
    };
    std::vector<double> values[4];
    // All four lists are read before the first line is added, so a bad list is refused before any
    // of them reaches the graticule.
    for (std::size_t i = 0; i < 4; ++i)
        if (!lists[i].read(FormField(controls, lists[i].id), values[i])) return GraticuleRefuse(lists[i].message);
    for (std::size_t i = 0; i < 4; ++i)
        for (double item : values[i]) (g.*lists[i].add)(item);
    return true;
}
